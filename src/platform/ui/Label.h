#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace quillfen::ui {

// A static text. It never takes the focus.
class Label : public Control {
public:
    virtual const std::string& Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual bool AutoSize() const = 0;
    virtual void SetAutoSize(bool on) = 0;
    virtual bool WordWrap() const = 0;
    virtual void SetWordWrap(bool on) = 0;
    // 0 transparent, 1 opaque.
    virtual int BackStyle() const = 0;
    virtual void SetBackStyle(int style) = 0;

    Event<> Click;
};

}  // namespace quillfen::ui
