#include "standin/ui/TextBox.h"

#include <algorithm>

#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

void TextBox::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    // The host puts the caret at the start when code replaces the text.
    selStart_ = 0;
    selLength_ = 0;
    Change.Raise();
}

void TextBox::SetSelStart(long start) {
    if (start < 0) throw VbError(380, "Invalid property value");
    // Clamped to the end of the text, so SelStart 10 on "abc" gives 3, and the selection
    // collapses.
    selStart_ = std::min<long>(start, static_cast<long>(text_.size()));
    selLength_ = 0;
}

void TextBox::SetSelLength(long length) {
    if (length < 0) throw VbError(380, "Invalid property value");
    // Capped at what lies after the caret: with "abcdef" and SelStart 4, SelLength 9 gives 2.
    selLength_ = std::min<long>(length, static_cast<long>(text_.size()) - selStart_);
}

void TextBox::UserType(const std::string& typed) {
    UserReachAndFocus();
    // The focus has already moved when a locked box fails the script.
    if (locked_) throw ScriptFailure(Label() + " is locked");
    std::string insert = typed;
    if (maxLength_ > 0) {
        // room is MaxLength minus the text the replacement keeps. With MaxLength 5, text "abcd"
        // and 2 characters selected, room is 3, so typing "xyzw" inserts "xyz". A negative room
        // inserts nothing but still deletes the selection.
        const long room = maxLength_ - (static_cast<long>(text_.size()) - selLength_);
        insert.resize(static_cast<size_t>(std::clamp<long>(room, 0, static_cast<long>(insert.size()))));
    }
    std::string next = text_.substr(0, selStart_) + insert + text_.substr(selStart_ + selLength_);
    const long caret = selStart_ + static_cast<long>(insert.size());
    // Retyping the same text over a selection leaves Change unraised.
    if (next != text_) {
        text_ = std::move(next);
        Change.Raise();
    }
    selStart_ = std::min<long>(caret, static_cast<long>(text_.size()));
    selLength_ = 0;
}

void TextBox::UserSelectAll() {
    UserReachAndFocus();
    selStart_ = 0;
    selLength_ = static_cast<long>(text_.size());
}

}  // namespace quillfen::standin
