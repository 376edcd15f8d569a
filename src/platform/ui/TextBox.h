#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace quillfen::ui {

// A text box. Setting Text in code raises Change when the text differs.
class TextBox : public Control {
public:
    virtual const std::string& Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual long SelStart() const = 0;
    virtual void SetSelStart(long start) = 0;
    virtual long SelLength() const = 0;
    virtual void SetSelLength(long length) = 0;
    // The longest text the user can type; 0 for no limit. Code is not limited.
    virtual long MaxLength() const = 0;
    virtual void SetMaxLength(long length) = 0;
    virtual bool MultiLine() const = 0;
    virtual void SetMultiLine(bool on) = 0;
    virtual bool Locked() const = 0;
    virtual void SetLocked(bool on) = 0;

    Event<> Change;
    // Key code and shift state, after the form's preview.
    Event<int&, int> KeyDown;
};

}  // namespace quillfen::ui
