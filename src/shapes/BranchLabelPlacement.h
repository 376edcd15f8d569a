#pragma once

namespace quillfen {

// Where a branch label goes beside a Decision, shared by the flowcharter's
// and the wizard's labels. Sides: 1 top, 2 right, 3 bottom, 4 left.
struct LabelBox {
    float left, top, width, height;
};

struct LabelPlace {
    float left;
    float top;
};

// The label's near edge lies one row unit beyond the Decision's side.
// Centred puts the label's middle on the side's axis; offset puts it beside
// the axis with one row unit of clearance. A place above or left of the
// sheet's edge is pulled back to 0.
LabelPlace BranchLabelPlace(const LabelBox& decision, float labelWidth, float labelHeight, float rowUnit,
                            bool offset, int side);

}  // namespace quillfen
