/*
 * Works out where a branch label box goes beside a Decision, tests whether two boxes overlap, and
 * creates the label text box itself. BranchLabelPlace is pure arithmetic on LabelBox values, and
 * BoxOf reads a shape's geometry into a LabelBox. AddBranchLabelBox makes an unplaced text box
 * sized to its text, which a caller then moves to the computed place.
 */
#include "shapes/BranchLabelPlacement.h"

#include "foundation/MGlobalVariables.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Worksheet.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StyleColors.h"

namespace quillfen {

// Worked example: a Decision {100, 200, 120, 60}, a 20 x 10 label and unit 15 give cx 160 and cy
// 230. Side 1 centred gives (150, 175), side 1 offset gives (175, 175), and side 2 offset gives
// (235, 205).
LabelPlace BranchLabelPlace(const LabelBox& d, float w, float h, float u, bool offset, int side) {
    // Single-precision throughout, as the host's shape geometry is.
    const float cx = d.left + d.width / 2;
    const float cy = d.top + d.height / 2;
    float left = 0;
    float top = 0;
    switch (side) {
        case 1:
            left = offset ? cx + u : cx - w / 2;
            top = d.top - h - u;
            break;
        case 2:
            left = d.left + d.width + u;
            top = offset ? cy - (h + u) : cy - h / 2;
            break;
        case 3:
            left = offset ? cx + u : cx - w / 2;
            top = d.top + d.height + u;
            break;
        case 4:
            left = d.left - w - u;
            top = offset ? cy - (h + u) : cy - h / 2;
            break;
        // Any side outside 1 to 4 leaves the place at (0, 0).
        default:
            break;
    }
    // Each axis is clamped on its own, so a label near the top edge keeps its computed left: a
    // Decision at (5, 5) on side 1 gives a top of -20, which is pulled to 0, and a left of 55.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    return {left, top};
}

bool LiesOver(const LabelBox& a, const LabelBox& b) {
    constexpr double kSlack = 0.01;
    // The edges are summed in double, so a float left plus its width is not rounded again before
    // the slack comparison.
    const double aRight = static_cast<double>(a.left) + a.width, aBottom = static_cast<double>(a.top) + a.height;
    const double bRight = static_cast<double>(b.left) + b.width, bBottom = static_cast<double>(b.top) + b.height;
    // The comparisons are strict, with 0.01 taken off the far edges: a box ending at 30 and one
    // starting at 29.995 do not overlap, but one starting at 29.9 does.
    return a.left < bRight - kSlack && b.left < aRight - kSlack && a.top < bBottom - kSlack &&
           b.top < aBottom - kSlack;
}

LabelBox BoxOf(excel::Shape& shape) { return {shape.Left(), shape.Top(), shape.Width(), shape.Height()}; }

std::shared_ptr<excel::Shape> AddBranchLabelBox(excel::Worksheet& sheet, const std::string& text,
                                                const CConfig& config, CShapeFormatter& formatter) {
    // The row height is the unit: the box starts three units wide and one unit high at the sheet's
    // corner, and is resized to its text below.
    const float u = MGlobalVariables::GlobalRowHeight;
    std::shared_ptr<excel::Shape> label = sheet.Shapes().AddTextbox(excel::msoTextOrientationHorizontal, 0, 0, 3 * u, u);
    label->TextFrame().Characters()->SetText(text);
    // Text and format are set before the autosize, so the fitted size follows the formatted text.
    formatter.SetTextBoxFormat(label, config);
    label->Line().SetVisible(excel::msoFalse);
    label->Fill().ForeColor().SetRGB(kWhite);
    // Hosts with a version below 12 use the older TextFrame autosize; the others turn word wrap
    // off, so shape-to-fit sizes the box around unwrapped text.
    if (MGlobalVariables::ExcelVersion < 12) {
        label->TextFrame().SetAutoSize(true);
    } else {
        label->TextFrame2().SetWordWrap(excel::msoFalse);
        label->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
    }
    label->SetPlacement(excel::xlMove);
    return label;
}

}  // namespace quillfen
