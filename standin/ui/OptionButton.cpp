#include "standin/ui/OptionButton.h"

#include "standin/ui/Form.h"

namespace quillfen::standin {

void OptionButton::SetValue(bool value) {
    if (value == value_) return;
    value_ = value;
    if (!value) return;
    // The other options of the same container give up their choice quietly.
    for (Widget* w : form_.Widgets()) {
        auto* other = dynamic_cast<OptionButton*>(w);
        if (other != nullptr && other != this && other->parent_ == parent_) other->value_ = false;
    }
    Click.Raise();
}

void OptionButton::UserClick() {
    UserReachAndFocus();
    SetValue(true);
}

}  // namespace quillfen::standin
