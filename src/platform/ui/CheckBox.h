#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace quillfen::ui {

constexpr int kUnchecked = 0;
constexpr int kChecked = 1;
constexpr int kGrayed = 2;

// A check box. Changing Value in code raises Click, as a user's click does.
class CheckBox : public Control {
public:
    virtual const std::string& Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual int Value() const = 0;
    virtual void SetValue(int value) = 0;

    Event<> Click;
};

}  // namespace quillfen::ui
