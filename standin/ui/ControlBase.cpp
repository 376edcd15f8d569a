/*
 * Converts between twips and the container's scale and raises a failure a test injected into a
 * control's member. It also applies the host's two refusals before moving the focus. Only pixel
 * scale converts, so 10 pixels become 150 twips and other modes pass through unchanged.
 */
#include "standin/ui/ControlBase.h"

#include "runtime/VbError.h"
#include "standin/ui/Form.h"

namespace quillfen::standin {

double ToTwips(double value, int scaleMode) {
    return scaleMode == ui::kScalePixels ? value * kTwipsPerPixel : value;
}

double FromTwips(double twips, int scaleMode) {
    return scaleMode == ui::kScalePixels ? twips / kTwipsPerPixel : twips;
}

void CheckFault(Widget& widget, const char* member) {
    // HasFaults is checked first, so no name is built when nothing was injected. The member is
    // named as the label, a dot and the member.
    if (widget.OwnerForm().HasFaults()) widget.OwnerForm().CheckFault(widget.Label() + "." + member);
}

void FocusOn(Widget& widget) {
    // Focusable is tested first, so a control that cannot take focus raises 438 even when it is
    // also out of reach.
    if (!widget.Focusable()) throw VbError(438, "Object doesn't support this property or method");
    // The host refuses the focus for a control the user could not reach either.
    if (!widget.Reachable()) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    widget.OwnerForm().MoveFocus(&widget);
}

}  // namespace quillfen::standin
