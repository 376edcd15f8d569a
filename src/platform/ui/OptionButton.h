#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace quillfen::ui {

// An option button. The options of one container form a group in which one is
// chosen. Choosing one in code clears the others and raises its Click.
class OptionButton : public Control {
public:
    virtual const std::string& Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual bool Value() const = 0;
    virtual void SetValue(bool value) = 0;

    Event<> Click;
};

}  // namespace quillfen::ui
