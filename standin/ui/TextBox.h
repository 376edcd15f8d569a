#pragma once

#include "platform/ui/TextBox.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class TextBox : public ControlBase<ui::TextBox> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "text box"; }
    bool Focusable() const override { return true; }

    const std::string& Text() const override { return text_; }
    void SetText(const std::string& text) override;
    long SelStart() const override { return selStart_; }
    void SetSelStart(long start) override;
    long SelLength() const override { return selLength_; }
    void SetSelLength(long length) override;
    long MaxLength() const override { return maxLength_; }
    // A negative MaxLength is stored as 0, and UserType treats 0 as no limit.
    void SetMaxLength(long length) override { maxLength_ = length < 0 ? 0 : length; }
    bool MultiLine() const override { return multiLine_; }
    void SetMultiLine(bool on) override { multiLine_ = on; }
    bool Locked() const override { return locked_; }
    void SetLocked(bool on) override { locked_ = on; }

    // The user types: the selection is replaced by what fits under MaxLength.
    void UserType(const std::string& typed);
    // The user selects the whole text (as with a double click).
    void UserSelectAll();

private:
    std::string text_;
    // Stays within 0 to the text length. SetText resets both the caret and the selection length to
    // 0.
    long selStart_ = 0;
    long selLength_ = 0;
    long maxLength_ = 0;
    bool multiLine_ = false;
    // Blocks only user typing: SetText still changes the text.
    bool locked_ = false;
};

}  // namespace quillfen::standin
