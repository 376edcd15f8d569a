#pragma once

#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;
class CShapeFormatter;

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
// sheet's edge is pulled back to 0, as the host keeps shapes on the sheet.
LabelPlace BranchLabelPlace(const LabelBox& decision, float labelWidth, float labelHeight, float rowUnit,
                            bool offset, int side);

// Whether two boxes overlap; boxes that only meet, within the slack of the
// host's single-precision geometry, do not.
bool LiesOver(const LabelBox& a, const LabelBox& b);
LabelBox BoxOf(excel::Shape& shape);

// A new label: a borderless white text box holding the text in the label
// font, sized to its text, moving with its cells. Not yet placed.
std::shared_ptr<excel::Shape> AddBranchLabelBox(excel::Worksheet& sheet, const std::string& text,
                                                const CConfig& config, CShapeFormatter& formatter);

}  // namespace quillfen
