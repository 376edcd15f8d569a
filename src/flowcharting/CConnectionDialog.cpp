/*
 * Builds the common part of the flow-line dialogs and reacts to the user's choices in it. The
 * constructor sizes the form and outlines its panel, and AddListBlock places each symbol list.
 * AddSidesAndButtons adds the picture list, the side pickers and the buttons, and must run before
 * InitializeListGrid, which hands that picture list to each grid. Grid events do nothing until
 * ShowStartArrows sets m_Ready; after that, each selection change proposes sides again through the
 * derived SetArrowPositions. AddFlowLine draws the line and then closes the form, and Cancel frees
 * what the dialog holds and hides it.
 */
#include "flowcharting/CConnectionDialog.h"

#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/SymbolPictures.h"

namespace quillfen {

namespace {

constexpr long kGridBackColour = 0xFAFAFA;  // RGB(250, 250, 250)
// Must stay the index the grid gives the hidden shapename column, the fourth column added in
// InitializeListGrid; FindListed reads the shape's name from it.
constexpr int kNameColumn = 4;

}  // namespace

CConnectionDialog::CConnectionDialog(const std::string& name, const std::string& caption, MUtilities::HelpContext helpContext,
                                     double width, double height, double panelWidth, double panelHeight,
                                     const std::string& symbolColumn)
    : CDialogFrame(name, caption, helpContext), m_ModuleName(name), m_SymbolColumn(symbolColumn) {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(width);
    form.SetHeight(height);
    ui::PictureBox& panel = AddPanel(panelWidth, panelHeight);
    // The panel is outlined by four lines, one per edge, drawn inside it.
    PlacePanelOutline(panel, f.NewLine(form, "Line1", &panel), f.NewLine(form, "Line2", &panel),
                      f.NewLine(form, "Line3", &panel), f.NewLine(form, "Line4", &panel));
}

CConnectionDialog::~CConnectionDialog() = default;

ui::Grid& CConnectionDialog::AddListBlock(const ListBlock& b) {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    ui::PictureBox& block = f.NewPictureBox(form, b.name, picPanel);
    block.SetBorderStyle(0);
    block.SetBackColor(kPanelColour);
    // Every list block sits 90 twips down the panel and is 3255 twips tall; only its left edge and
    // width vary.
    block.Move(b.left, 90, b.width, 3255);
    AddHeading(b.headingName, b.heading, &block).Move(30, 30, b.headingWidth, 240);
    // Takes the block's name from its fourth character on, so a block named picFrom gives
    // lineFrom; a name shorter than three characters makes substr throw.
    ui::Line& rule = f.NewLine(form, "line" + std::string(b.name).substr(3), &block);
    // The rule runs at y 180, from 100 twips past the heading to 60 twips short of the block's
    // right edge.
    rule.SetX1(b.headingWidth + 100);
    rule.SetY1(180);
    rule.SetX2(b.width - 60);
    rule.SetY2(180);
    rule.SetBorderColor(kRuleColour);
    ui::Grid& grid = f.NewGrid(form, b.gridName, &block);
    grid.Move(30, 390, b.width - 45, b.gridHeight);
    return grid;
}

void CConnectionDialog::AddSidesAndButtons(const SidePanels& s, double buttonTop, double okLeft) {
    // Later grids keep this pointer, so it must exist before InitializeListGrid runs.
    m_imlShapes = &Controls().NewImageList(*m_Form, "imlShapes");
    m_Sides = std::make_unique<ConnectionSidePicker>(m_ModuleName, *m_Form, picPanel, s.fromCaption, s.toCaption,
                                                     s.fromLeft, s.top, s.fromWidth, s.toLeft, s.top, s.toWidth,
                                                     s.height);
    AddStandardButtons(true);
    cmdHelp->Move(90, buttonTop, 1110, 345);
    cmdOK->SetCaption("&Add flow line");
    cmdOK->Move(okLeft, buttonTop, 1650, 345);
    cmdCancel->SetCaption("&Don't add flow line");
    cmdCancel->Move(okLeft + 1710, buttonTop, 1650, 345);
    // A failure to load the pictures is swallowed, so the dialog still opens and its lists simply
    // show no icons.
    IgnoreErrors([&] { SymbolPictures::LoadInto(*m_imlShapes, 16); });
}

void CConnectionDialog::InitializeListGrid(ui::Grid& g) {
    g.SetCellFont(ui::Font{"Tahoma", 8});
    ui::Font header{"Tahoma", 8};
    header.bold = true;
    g.SetHeaderFont(header);
    g.SetOption("BackColorBkg", ui::Value(static_cast<long>(kGridBackColour)));
    g.SetEditable(false);
    g.SetRowMode(true);
    const int tpp = Controls().TwipsPerPixelY();
    // Converts 240 twips to pixels and adds one; at 15 twips per pixel this gives 240 / 15 + 1 =
    // 17 pixels.
    g.SetDefaultRowHeight(static_cast<long>(VbRules::Round(240.0 / tpp + 1)));
    g.SetImageList(m_imlShapes);
    g.AddCol(m_SymbolColumn, "Symbol");
    g.AddCol("topleftcell", "Cell");
    g.AddCol("shapetext", "Text");
    g.AddCol("shapename", "ShapeName", false);
}

long CConnectionDialog::AddListedRow(ui::Grid& g, const ConnectionShapeList::Item& item) {
    const long row = g.AddRow();
    // Icon indexes count from zero, so AutoShape type 1 shows the image list's first picture.
    g.SetCellIcon(row, m_SymbolColumn, item.autoShapeType - 1);
    g.SetCellValue(row, "topleftcell", ui::Value(item.cell));
    g.SetCellValue(row, "shapetext", ui::Value(item.text));
    g.SetCellValue(row, "shapename", ui::Value(item.name));
    return row;
}

void CConnectionDialog::FitListColumns(ui::Grid& g) {
    g.AutoWidthCol(m_SymbolColumn);
    g.AutoWidthCol("topleftcell");
    g.AutoWidthCol("shapetext");
}

void CConnectionDialog::ListenToSelection(ui::Grid& g, long& chosenRow, const std::string& afterChangeName) {
    // The grid reports the row that gained the selection last, so the row
    // kept is the selected one whatever the flag says.
    g.CellSelectionChange.Connect([this, &chosenRow](long row, long, bool) {
        // While the grids are still being filled, m_Ready is false, so those selection events
        // leave chosenRow alone.
        if (m_Ready) chosenRow = row;
    });
    g.AfterSelectionChange.Connect([this, afterChangeName] {
        if (!m_Ready) return;
        // A failure in the derived proposal is trapped and logged under afterChangeName instead of
        // escaping the grid event.
        Trap({m_ModuleName, afterChangeName}, [&] { SetArrowPositions(); });
    });
}

void CConnectionDialog::ShowStartArrows() {
    m_Sides->ShowLastConnectionArrows(2);
    m_Sides->ShowCurrentConnectionArrows(0);
    // Set last, so the grid handlers only start responding once the start arrows are in place.
    m_Ready = true;
}

void CConnectionDialog::ProposeSides() {
    // Gives the same proposal as a selection change, but it does not check m_Ready, so it can run
    // before ShowStartArrows.
    Trap({m_ModuleName, "SetArrowPositions"}, [&] { SetArrowPositions(); });
}

std::shared_ptr<excel::Shape> CConnectionDialog::FindListed(ui::Grid& g, long row) {
    const std::string name = g.CellValue(row, kNameColumn).ToText();
    return ConnectionShapeList::Find(VbRules::Obj(m_Worksheet), name);
}

void CConnectionDialog::ShapeNotFound(const std::string& text) {
    MUtilities::MsgBox(text, ui::vbCritical | ui::vbOKOnly, "Shape not found");
}

void CConnectionDialog::AddFlowLine(const std::shared_ptr<excel::Shape>& from,
                                    const std::shared_ptr<excel::Shape>& to, const CConfig* config) {
    // A null config raises the object-not-set error before anything is drawn, so the dialog stays
    // open.
    if (config == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    {
        // Scoped so the adder is destroyed before the form hides.
        CFlowLineAdder adder;
        adder.AddUserDefinedFlowLine(VbRules::Obj(m_Worksheet), from, to, m_Sides->FromSide(), m_Sides->ToSide(),
                                     *config, false);
    }
    // What the dialog holds is released only now that it closes, so a
    // failure above leaves it usable for another try.
    m_Form->Hide();
    FreeObjects();
}

void CConnectionDialog::cmdCancel_Click() {
    // Unlike AddFlowLine, this frees before hiding, and any error here is swallowed rather than
    // shown.
    IgnoreErrors([&] {
        FreeObjects();
        m_Form->Hide();
    });
}

}  // namespace quillfen
