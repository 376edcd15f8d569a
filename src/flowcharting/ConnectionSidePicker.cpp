/*
 * Builds and drives the two side panels of the flow-line dialogs. Each panel is a picture box that
 * holds a heading and a rectangle, and, for each of the four sides, an arrow of three lines, a
 * transparent clickable label over it and an option button. Sides are numbered 0 top, 1 right, 2
 * bottom and 3 left throughout, and these numbers index the captions, the step tables and every
 * panel array. A click on an option or a label records that side and shows only that side's arrow.
 * SetArrowPositions instead asks CShapeAlignment about two shapes, turns the answer into sides
 * with ProposeSides and applies them through SetSides.
 */
#include "flowcharting/ConnectionSidePicker.h"

#include <algorithm>
#include <cmath>

#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CShapeAlignment.h"

namespace quillfen {

namespace {

// These sizes set the rectangle in the middle of each panel, the shaft's length out from a side,
// and how far back and to each side of the tip the two head lines end.
constexpr double kRectWidth = 615;
constexpr double kRectHeight = 240;
constexpr double kShaft = 300;
constexpr double kHeadBack = 120;
constexpr double kHeadSide = 90;
const char* const kSideCaptions[4] = {"Top", "Right", "Bottom", "Left"};
// Unit steps of the sides: top, right, bottom, left.
const double kDx[4] = {0, 1, 0, -1};
const double kDy[4] = {-1, 0, 1, 0};

// Every control comes from the platform's control factory; with none installed this raises Object
// required and no panel can be built.
ui::ControlFactory& Factory() {
    ui::ControlFactory* f = platform::Current().controls;
    if (f == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *f;
}

void PlaceLine(ui::Line& line, double x1, double y1, double x2, double y2) {
    line.SetX1(x1);
    line.SetY1(y1);
    line.SetX2(x2);
    line.SetY2(y2);
}

}  // namespace

// The two outer boxes are created and placed first, because BuildPanel draws into the box already
// stored in each Panel.
ConnectionSidePicker::ConnectionSidePicker(const std::string& moduleName, ui::Form& form, ui::PictureBox* container,
                                           const std::string& fromCaption, const std::string& toCaption,
                                           double fromLeft, double fromTop, double fromWidth, double toLeft,
                                           double toTop, double toWidth, double height)
    : m_ModuleName(moduleName) {
    ui::ControlFactory& f = Factory();
    m_picLastFlowLine = &f.NewPictureBox(form, "picLastFlowLine", container);
    m_picLastFlowLine->Move(fromLeft, fromTop, fromWidth, height);
    m_picCurFlowLine = &f.NewPictureBox(form, "picCurFlowLine", container);
    m_picCurFlowLine->Move(toLeft, toTop, toWidth, height);
    m_From.box = m_picLastFlowLine;
    m_To.box = m_picCurFlowLine;
    // The from panel gets outward arrows and rectangle index 0, and the to panel gets inward
    // arrows and index 1; both rectangles are named shapeFrom.
    BuildPanel(form, m_From, true, fromCaption, fromWidth, height, 0);
    BuildPanel(form, m_To, false, toCaption, toWidth, height, 1);
    // Both panels start on Bottom (from) and Top (to).
    m_From.options[2]->SetValue(true);
    // These buttons agree with the fields' starting values, m_FromSide 2 and m_ToSide 0.
    m_To.options[0]->SetValue(true);
}

void ConnectionSidePicker::BuildPanel(ui::Form& form, Panel& panel, bool outward, const std::string& caption,
                                      double width, double height, int rectIndex) {
    ui::ControlFactory& f = Factory();
    ui::PictureBox* box = panel.box;
    box->SetBorderStyle(0);
    box->SetBackColor(0xF2F5F6);
    ui::Label& heading = f.NewLabel(form, outward ? "lblLastFlowLine" : "lblCurFlowLine", box);
    heading.SetBackStyle(0);
    heading.SetAutoSize(true);
    heading.SetCaption(caption);
    // The heading spans from 30 to 225 down and sits 90 in from each edge, which leaves the space
    // below 225 for the figure.
    heading.Move(90, 30, width - 180, 195);

    const double cx = width / 2;
    // cy is the middle of the space under the heading, 225 + (height - 225) / 2. With width 3255
    // and height 2070 the centre is 1627.5,1147.5, so the rectangle's top left is 1320,1027.5.
    const double cy = (height + 225) / 2;
    ui::PictureBox& rect = f.NewPictureBox(form, "shapeFrom", box, rectIndex);
    rect.SetBorderStyle(1);
    rect.Move(cx - kRectWidth / 2, cy - kRectHeight / 2, kRectWidth, kRectHeight);

    const std::string optName = outward ? "optConnectionFrom" : "optConnectionTo";
    const std::string hitName = outward ? "lblFrom" : "lblTo";
    const std::string l1 = outward ? "lineF1" : "lineT1";
    const std::string l2 = outward ? "lineF2" : "lineT2";
    const std::string l3 = outward ? "lineF3" : "lineT3";
    for (int s = 0; s < 4; ++s) {
        // The top and bottom sides lie half the rectangle's height from the centre, and the left
        // and right sides half its width.
        const double half = (s % 2 == 0) ? kRectHeight / 2 : kRectWidth / 2;
        const double mx = cx + kDx[s] * half, my = cy + kDy[s] * half;
        // mx,my is the middle of side s, and ox,oy is the shaft's outer end, 300 further out along
        // that side's step.
        const double ox = mx + kDx[s] * kShaft, oy = my + kDy[s] * kShaft;
        // The head: at the outer end pointing away, or at the side pointing in.
        const double tipX = outward ? ox : mx, tipY = outward ? oy : my;
        // An outward head steps back toward the rectangle and an inward one away from it, so each
        // base lies 120 behind its tip along the shaft.
        const double back = outward ? -kHeadBack : kHeadBack;
        const double baseX = tipX + kDx[s] * back, baseY = tipY + kDy[s] * back;
        // px,py is a 90-long step across the shaft, and the two head lines end either side of the
        // base. On the from panel's top side the tip is cx,cy-420, the base is at cy-300, and the
        // heads end at cx-90 and cx+90.
        const double px = kDy[s] * kHeadSide, py = -kDx[s] * kHeadSide;

        Arrow& a = panel.arrows[s];
        a.shaft = &f.NewLine(form, l2, box, s);
        PlaceLine(*a.shaft, mx, my, ox, oy);
        a.head1 = &f.NewLine(form, l1, box, s);
        PlaceLine(*a.head1, tipX, tipY, baseX + px, baseY + py);
        a.head2 = &f.NewLine(form, l3, box, s);
        PlaceLine(*a.head2, tipX, tipY, baseX - px, baseY - py);

        // The label covers the shaft with a 90 margin all round, so a click near the arrow picks
        // that side; on the top side it spans 180 by 480.
        ui::Label& hit = f.NewLabel(form, hitName, box, s);
        hit.SetBackStyle(0);
        const double hl = std::min(mx, ox) - kHeadSide, ht = std::min(my, oy) - kHeadSide;
        hit.Move(hl, ht, std::abs(ox - mx) + 2 * kHeadSide, std::abs(oy - my) + 2 * kHeadSide);
        panel.hits[s] = &hit;

        ui::OptionButton& opt = f.NewOptionButton(form, optName, box, s);
        opt.SetCaption(kSideCaptions[s]);
        // Each option sits 150 beyond the shaft's end. It is shifted left by its full 855 width on
        // the left side and by half that on top and bottom. It is shifted up by its full 255
        // height on top and by half that on left and right, so it stays clear of the arrow.
        const double oxp = cx + kDx[s] * (half + kShaft + 150), oyp = cy + kDy[s] * (half + kShaft + 150);
        opt.Move(oxp - (s == 3 ? 855 : s == 1 ? 0 : 427), oyp - (s == 0 ? 255 : s == 2 ? 0 : 127), 855, 255);
        panel.options[s] = &opt;

        // The handlers copy the side and which panel it belongs to, and reach the picker through
        // this.
        const bool from = outward;
        // An option click leaves the button just as the user set it, whereas a label click must
        // also select the matching option.
        opt.Click.Connect([this, s, from] {
            if (from) ChooseFrom(s, false);
            else ChooseTo(s, false);
        });
        hit.Click.Connect([this, s, from] {
            if (from) ChooseFrom(s, true);
            else ChooseTo(s, true);
        });
    }
}

// The side is stored before anything is drawn, and IgnoreErrors swallows any failure in selecting
// or drawing, so a click never raises out of its handler.
void ConnectionSidePicker::ChooseFrom(int side, bool selectOption) {
    IgnoreErrors([&] {
        m_FromSide = side;
        if (selectOption) m_From.options[side]->SetValue(true);
        ShowLastConnectionArrows(static_cast<std::int16_t>(side));
    });
}

void ConnectionSidePicker::ChooseTo(int side, bool selectOption) {
    IgnoreErrors([&] {
        m_ToSide = side;
        if (selectOption) m_To.options[side]->SetValue(true);
        ShowCurrentConnectionArrows(static_cast<std::int16_t>(side));
    });
}

// Each arrow is visible only when its index equals side, so a side outside 0 to 3 hides all four.
void ConnectionSidePicker::ShowArrows(Panel& panel, std::int16_t side) {
    for (int s = 0; s < 4; ++s) {
        const bool on = s == side;
        panel.arrows[s].head1->SetVisible(on);
        panel.arrows[s].shaft->SetVisible(on);
        panel.arrows[s].head2->SetVisible(on);
    }
}

// Runs under Trap with this module's name and the method name; ShowCurrentConnectionArrows does
// the same for the to panel.
void ConnectionSidePicker::ShowLastConnectionArrows(std::int16_t side) {
    Trap({m_ModuleName, "ShowLastConnectionArrows"}, [&] { ShowArrows(m_From, side); });
}

void ConnectionSidePicker::ShowCurrentConnectionArrows(std::int16_t side) {
    Trap({m_ModuleName, "ShowCurrentConnectionArrows"}, [&] { ShowArrows(m_To, side); });
}

// When not blocked, the pair is the direction as the from side and the opposite side as the to
// side: 1 gives 1,3 and 3 gives 3,1, while 2 and any unlisted value fall to the default 2,0. When
// blocked, direction 0 and the default both use the right side, 1,1, and directions 1 and 3 both
// use the top, 0,0.
std::pair<std::int32_t, std::int32_t> ConnectionSidePicker::ProposeSides(std::int32_t direction, bool aligned,
                                                                          bool adjacent) {
    const bool blocked = aligned && !adjacent;
    switch (direction) {
        case 0:
            return blocked ? std::pair{1, 1} : std::pair{0, 2};
        case 1:
            return blocked ? std::pair{0, 0} : std::pair{1, 3};
        case 3:
            return blocked ? std::pair{0, 0} : std::pair{3, 1};
        default:
            return blocked ? std::pair{1, 1} : std::pair{2, 0};
    }
}

// Both sides index the option arrays directly, so each must be 0 to 3. Nothing here swallows
// errors, and the from side is stored and shown before the to side, so a failure part way leaves
// the to side unchanged.
void ConnectionSidePicker::SetSides(std::int32_t fromSide, std::int32_t toSide) {
    m_FromSide = fromSide;
    m_From.options[fromSide]->SetValue(true);
    ShowLastConnectionArrows(static_cast<std::int16_t>(fromSide));
    m_ToSide = toSide;
    m_To.options[toSide]->SetValue(true);
    ShowCurrentConnectionArrows(static_cast<std::int16_t>(toSide));
}

void ConnectionSidePicker::SetArrowPositions(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& from,
                                             const std::shared_ptr<excel::Shape>& to) {
    excel::Shape& f = VbRules::Obj(from);
    excel::Shape& t = VbRules::Obj(to);
    // Each shape's top-left cell gives the row and column that IsAligned takes, in the order to
    // column, from column, to row, from row.
    const long fromRow = f.TopLeftCell().Row(), fromColumn = f.TopLeftCell().Column();
    const long toRow = t.TopLeftCell().Row(), toColumn = t.TopLeftCell().Column();
    std::int32_t direction = 0;
    bool aligned = false, adjacent = false;
    {
        // The alignment object lives only for these three questions, and IsAdjacent needs the
        // direction found first.
        CShapeAlignment alignment;
        direction = alignment.GetFlowDirection(from, to);
        aligned = alignment.IsAligned(from, to, toColumn, fromColumn, toRow, fromRow);
        adjacent = alignment.IsAdjacent(wks, from, to, direction);
    }
    const auto [fromSide, toSide] = ProposeSides(direction, aligned, adjacent);
    SetSides(fromSide, toSide);
}

}  // namespace quillfen
