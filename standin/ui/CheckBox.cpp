/*
 * Keeps a box's value in the three-state range and raises Click only on a real change. A user
 * click first reaches and focuses the box, then toggles it.
 */
#include "standin/ui/CheckBox.h"

#include "runtime/VbError.h"

namespace quillfen::standin {

void CheckBox::SetValue(int value) {
    if (value < ui::kUnchecked || value > ui::kGrayed) throw VbError(380, "Invalid property value");
    if (value == value_) return;
    value_ = value;
    Click.Raise();
}

void CheckBox::UserClick() {
    UserReachAndFocus();
    SetValue(value_ == ui::kUnchecked ? ui::kChecked : ui::kUnchecked);
}

}  // namespace quillfen::standin
