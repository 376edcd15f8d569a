/*
 * Keeps a scroll bar's Min, Max and Value consistent. Moving either bound pulls an out-of-range
 * Value onto that bound and raises Change. SetValue rejects a value outside the range with error
 * 380. UserScrollTo first checks that a user could reach the control, then fails the script
 * instead.
 */
#include "standin/ui/VScrollBar.h"

#include <algorithm>

#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

// The bounds may come in either order: with Min 10 and Max 0, every value from 0 to 10 is
// accepted.
bool VScrollBar::InRange(int v) const { return v >= std::min(min_, max_) && v <= std::max(min_, max_); }

void VScrollBar::SetMin(int v) {
    min_ = v;
    if (!InRange(value_)) SetValue(min_);
}

void VScrollBar::SetMax(int v) {
    max_ = v;
    if (!InRange(value_)) SetValue(max_);
}

void VScrollBar::SetValue(int v) {
    if (!InRange(v)) throw VbError(380, "Invalid property value");
    if (v == value_) return;
    value_ = v;
    Change.Raise();
}

void VScrollBar::UserScrollTo(int v) {
    UserReachAndFocus();
    if (!InRange(v)) throw ScriptFailure(Label() + " cannot scroll to " + std::to_string(v));
    SetValue(v);
}

}  // namespace quillfen::standin
