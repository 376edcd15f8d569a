/*
 * Builds the " Insert Branch" dialog in three steps. Step 1 picks the symbol to connect from,
 * listed nearest first to a reference point. Step 2 picks the branch type and spacing. Step 3
 * builds the list of new items in an editable grid. Display resets the per-run state, loads the
 * symbol rules, fills both grids and shows the dialog modally. On OK, AddBranches turns each item
 * row into a BranchItem and asks BranchLayout to build the branch. If the branch does not fit, it
 * warns and keeps the dialog open. The spacing scroll bar and text box mirror each other, with
 * m_SkipScroll and m_SkipCheck stopping each one's write from echoing back.
 */
#include "flowcharting/frmInsertTree.h"

#include <algorithm>
#include <vector>

#include "flowcharting/BranchLayout.h"
#include "flowcharting/ConnectionShapeList.h"
#include "shapes/SymbolGridLists.h"
#include "shapes/SymbolPictures.h"
#include "foundation/CConfig.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/VScrollBar.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

constexpr long kGridBackColour = 0xFAFAFA;
// The picture of a Process in the grid's list (picture = symbol id - 1).
constexpr long kProcessIcon = SymbolIds::kProcess - 1;
constexpr const char* kSymbolsList = "Symbols";

// Rounds with VbRules::Round and truncates the result to long, for pixel sizes and shape centres.
long HalfEven(double value) { return static_cast<long>(VbRules::Round(value)); }

void Warn(const std::string& text, const std::string& title) {
    MUtilities::MsgBox(text, ui::vbExclamation | ui::vbOKOnly, title);
}

}  // namespace

frmInsertTree::frmInsertTree()
    : CDialogFrame("frmInsertTree", " Insert Branch", MUtilities::HelpContext::frmInsertTree),
      m_ModuleName("frmInsertTree") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    UseFixedSingleBorder();
    form.SetStartUpPosition(ui::kStartWindowsDefault);
    form.SetWidth(7650);
    form.SetHeight(7815);

    ui::PictureBox& panel = AddPanel(7470, 7140);
    PlacePanelOutline(panel, f.NewLine(form, "bdrLine", &panel, 0), f.NewLine(form, "bdrLine", &panel, 1),
                      f.NewLine(form, "bdrLine", &panel, 2), f.NewLine(form, "bdrLine", &panel, 3));
    // Draws a horizontal rule from x1 to the panel's right edge at height y, beside a step
    // heading.
    auto rule = [&](int index, double x1, double y) {
        ui::Line& line = f.NewLine(form, "Line1", &panel, index);
        line.SetX1(x1);
        line.SetY1(y);
        line.SetX2(7380);
        line.SetY2(y);
        line.SetBorderColor(kRuleColour);
    };

    AddHeading("lblConnect", "Step 1 - Select Shape to Connect From", &panel).Move(90, 60, 3600, 240);
    rule(0, 3750, 180);
    iGridLastShape = &f.NewGrid(form, "iGridLastShape", &panel);
    iGridLastShape->Move(90, 360, 7290, 1800);
    imlShapes = &f.NewImageList(form, "imlShapes");
    imlGrid = &f.NewImageList(form, "imlGrid");

    AddHeading("lblInsert", "Step 2 - Choose Branch Type", &panel).Move(90, 2280, 2700, 240);
    rule(1, 2850, 2400);
    const char* types[] = {"Standard", "Left Hanging", "Right Hanging"};
    for (int i = 0; i < 3; ++i) {
        optBranchType[i] = &f.NewOptionButton(form, "optBranchType", &panel, i);
        optBranchType[i]->SetCaption(types[i]);
        optBranchType[i]->Move(90 + i * 1500, 2580, 1400, 255);
        ui::Image& picture = f.NewImage(form, "imgBranch", &panel, i);
        picture.Move(90 + i * 1500, 2880, 1200, 600);
        // The option button and its picture both choose the type; a click on the picture also sets
        // the button, which the button's own click does by itself.
        optBranchType[i]->Click.Connect([this, i] { ChooseBranchType(i); });
        picture.Click.Connect([this, i] {
            optBranchType[i]->SetValue(true);
            ChooseBranchType(i);
        });
    }
    // Made before lblSortMessage exists, which is why ChooseBranchType returns early on a null
    // label.
    optBranchType[0]->SetValue(true);

    f.NewLabel(form, "lblSpacing", &panel).SetCaption("Branch spacing:");
    txtSpacing = &f.NewTextBox(form, "txtSpacing", &panel);
    txtSpacing->SetText("4");
    // Two characters allow up to 99; txtSpacing_LostFocus clamps the value to 1..10.
    txtSpacing->SetMaxLength(2);
    txtSpacing->SetToolTipText("The grid spacing between branch items.");
    txtSpacing->Move(6000, 2880, 450, 285);
    scrSpacing = &f.NewVScrollBar(form, "scrSpacing", &panel);
    scrSpacing->SetMin(1);
    scrSpacing->SetMax(10);
    // The bar runs opposite to the spacing, which is 11 minus its value: 7 here matches the "4" in
    // the text box, and the bar's 1..10 covers spacing 10..1.
    scrSpacing->SetValue(7);
    scrSpacing->Move(6450, 2880, 255, 285);
    SelectAllOnFocus(*txtSpacing);
    scrSpacing->Change.Connect([this] { scrSpacing_Change(); });
    txtSpacing->LostFocus.Connect([this] { txtSpacing_LostFocus(); });

    AddHeading("lblAddShape", "Step 3 - Add Branch Items", &panel).Move(90, 3600, 2400, 240);
    rule(2, 2550, 3720);
    f.NewLabel(form, "lblText", &panel).SetCaption("Text in Shape:");
    txtShapeText = &f.NewTextBox(form, "txtShapeText", &panel);
    txtShapeText->SetToolTipText("Enter text for branch item. A pipe symbol | will add a line break.");
    txtShapeText->Move(1500, 3900, 4500, 285);
    cmdAdd = &AddButton("cmdAdd", "&Add", &panel);
    cmdAdd->SetToolTipText("Add shape");
    cmdAdd->Move(6150, 3900, 1110, 345);
    // Add stays off until the text box holds text; the Change handler below keeps it in step.
    cmdAdd->SetEnabled(false);
    f.NewLabel(form, "lblLabel", &panel).SetCaption("Label (Optional):");
    txtBranchLabel = &f.NewTextBox(form, "txtBranchLabel", &panel);
    txtBranchLabel->SetToolTipText("Enter text for a label to appear along the flow line connector.");
    txtBranchLabel->Move(1500, 4260, 4500, 285);

    iGridNewShapes = &f.NewGrid(form, "iGridNewShapes", &panel);
    iGridNewShapes->Move(90, 4650, 6800, 2100);
    const char* tips[] = {"Move row up", "Move row down"};
    for (int i = 0; i < 2; ++i) {
        cmdMove[i] = &AddButton("cmdMove", "", &panel, i);
        cmdMove[i]->SetToolTipText(tips[i]);
        cmdMove[i]->Move(6960, 4650 + i * 420, 390, 390);
        cmdMove[i]->SetEnabled(false);
        cmdMove[i]->Click.Connect([this, i] { cmdMove_Click(i); });
    }
    cmdEdit = &AddButton("cmdEdit", "", &panel);
    cmdEdit->SetToolTipText("Edit selected row");
    cmdEdit->Move(6960, 5490, 390, 390);
    cmdEdit->SetEnabled(false);
    cmdDelete = &AddButton("cmdDelete", "", &panel);
    cmdDelete->SetToolTipText("Delete selected row");
    cmdDelete->Move(6960, 5910, 390, 390);
    cmdDelete->SetEnabled(false);
    lblSortMessage = &f.NewLabel(form, "lblSortMessage", &panel);
    lblSortMessage->SetCaption("(Shapes are sorted left to right)");
    ui::Font italic = lblSortMessage->GetFont();
    italic.italic = true;
    lblSortMessage->SetFont(italic);
    lblSortMessage->Move(90, 6800, 4000, 240);

    // Carriers of an item taken back by Edit until the next Add.
    txtSymbolId = &f.NewTextBox(form, "txtSymbolId", &panel);
    txtSymbolId->SetVisible(false);
    chkDashed = &f.NewCheckBox(form, "chkDashed", &panel);
    chkDashed->SetVisible(false);
    ui::Label& hidden = f.NewLabel(form, "lblSymbolId", &panel);
    hidden.SetCaption("hidden controls");
    hidden.SetVisible(false);

    AddStandardButtons(true);
    cmdHelp->Move(90, 7320, 1110, 345);
    cmdOK->Move(5010, 7320, 1110, 345);
    cmdCancel->Move(6180, 7320, 1110, 345);

    txtShapeText->Change.Connect([this] { cmdAdd->SetEnabled(!txtShapeText->Text().empty()); });
    SelectAllOnFocus(*txtShapeText);
    SelectAllOnFocus(*txtBranchLabel);
    // Editing is switched off while the user types, so Edit cannot pull a row out over pending
    // text.
    txtShapeText->GotFocus.Connect([this] { cmdEdit->SetEnabled(false); });
    txtBranchLabel->GotFocus.Connect([this] { cmdEdit->SetEnabled(false); });
    // Clicking the row that is already current raises no selection event, so
    // coming back to the list turns Edit on again for its current row;
    // otherwise the only row left after an Edit could never be edited.
    iGridNewShapes->GotFocus.Connect([this] {
        IgnoreErrors([&] {
            const long row = iGridNewShapes->CurRow();
            if (row < 1) return;
            m_LastRow = row;
            SetMoveButtons(row);
            cmdEdit->SetEnabled(true);
        });
    });
    cmdAdd->Click.Connect([this] { cmdAdd_Click(); });
    cmdEdit->Click.Connect([this] { cmdEdit_Click(); });
    cmdDelete->Click.Connect([this] { cmdDelete_Click(); });
    iGridNewShapes->CellSelectionChange.Connect([this](long row, long, bool selected) {
        // A failure in the selection handler is ignored so it cannot break the grid's event.
        IgnoreErrors([&] { ItemSelected(row, selected); });
    });

    // A failure loading either picture list is ignored, so the dialog still opens.
    IgnoreErrors([&] { SymbolPictures::LoadInto(*imlShapes, 16); });
    IgnoreErrors([&] { SymbolPictures::LoadInto(*imlGrid, 32); });
}

frmInsertTree::~frmInsertTree() = default;

void frmInsertTree::Display(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet,
                            const std::string& LastShapeName) {
    // Every per-run member is reset here, so the same dialog can be shown again after FreeObjects.
    Trap({m_ModuleName, "InitializeParameters"}, [&] {
        m_Worksheet = CurrentWorksheet;
        m_LastShapeName = LastShapeName;
        m_OK = false;
        m_BranchSpacing = 4;
        m_SkipScroll = false;
        m_SkipCheck = false;
        m_LastRow = 0;
        // m_Symbols is created before InitializeGrids, whose symbol combo filter queries it.
        m_Symbols = std::make_unique<CSymbolData>();
        {
            // The scope limits the reader's lifetime to loading the rules.
            CIniSymbolDataAccess access;
            access.InitializeRules(*m_Symbols, m_Prefixes, m_Keywords);
        }
        InitializeGrids();
        DrawPanelBorder();
        ShowModal();
    });
}

void frmInsertTree::InitializeGrids() {
    Trap({m_ModuleName, "InitializeGrids"}, [&] {
        // Row heights are given in pixels: a 240-twip row at 15 twips per pixel gives HalfEven(16
        // + 1) = 17.
        const int tpp = Controls().TwipsPerPixelY();
        ui::Font header{"Tahoma", 8};
        header.bold = true;
        auto look = [&](ui::Grid& g, bool editable, ui::ImageList* pictures) {
            g.SetOption("BackColorBkg", ui::Value(kGridBackColour));
            g.SetEditable(editable);
            g.SetRowMode(true);
            g.SetImageList(pictures);
            g.SetCellFont(ui::Font{"Tahoma", 8});
            g.SetHeaderFont(header);
        };
        ui::Grid& shapes = *iGridLastShape;
        // Only the shape grid's redraw is held off, since it is the one filled row by row here.
        shapes.SetRedraw(false);
        look(shapes, false, imlShapes);
        shapes.AddCol("symbol", "Symbol");
        shapes.AddCol("cell", "Cell");
        shapes.AddCol("shape_text", "Text");
        shapes.AddCol("shape_name", "Name", false);
        shapes.AddCol("distance", "Distance", false);
        shapes.SetDefaultRowHeight(HalfEven(240.0 / tpp + 1));

        ui::Grid& items = *iGridNewShapes;
        look(items, true, imlGrid);
        SymbolGridLists::AddSymbolList(items, kSymbolsList,
                                       [&](std::int16_t id) { return m_Symbols && m_Symbols->Exists(id) >= 0; });
        items.AddCol("symbol", "Symbol");
        items.AddCol("dashed_line", "Dashed Line");
        items.AddCol("symbol_text", "Text");
        items.AddCol("branch_label", "Label");
        items.SetColCellType("symbol", ui::GridCellType::kCombo, kSymbolsList);
        items.SetColCellType("dashed_line", ui::GridCellType::kCheck);
        items.AutoWidthCol("symbol");
        items.AutoWidthCol("dashed_line");
        items.SetColWidth("symbol_text", 200);
        items.StretchCol("branch_label");
        // Item rows are twice as tall as the shape rows, 33 pixels at 15 twips per pixel, to fit
        // the 32-pixel pictures.
        items.SetDefaultRowHeight(HalfEven(480.0 / tpp + 1));

        PopulateLastGrid();
        shapes.SetRedraw(true);
    });
}

bool frmInsertTree::GetReferencePoint() {
    // Returns false when no point could be found, and also when the trapped work fails.
    return Trap({m_ModuleName, "InitializeGrids"}, false, [&] {
        m_RefX = 0;
        m_RefY = 0;
        excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
        // The named last shape's centre is the reference point when it still exists; for Left 100
        // and Width 60, m_RefX is 130.
        if (!m_LastShapeName.empty()) {
            excel::Shapes& shapes = wks.Shapes();
            for (long i = 1; i <= shapes.Count(); ++i) {
                std::shared_ptr<excel::Shape> shape = shapes.Item(i);
                if (shape->Name() != m_LastShapeName) continue;
                m_RefX = HalfEven(shape->Left() + shape->Width() / 2);
                m_RefY = HalfEven(shape->Top() + shape->Height() / 2);
                return true;
            }
        }
        // A name not found is cleared, so PopulateLastGrid selects the nearest row instead of
        // searching for it.
        m_LastShapeName.clear();
        excel::Application* app = MGlobalVariables::ExcelApp;
        if (app == nullptr) return false;
        bool determined = false;
        // Falls back to the active cell's top-left corner; if reading it fails, the function
        // returns false.
        IgnoreErrors([&] {
            excel::Range cell = app->ActiveCell();
            m_RefX = HalfEven(static_cast<float>(cell.Left()));
            m_RefY = HalfEven(static_cast<float>(cell.Top()));
            determined = true;
        });
        return determined;
    });
}

void frmInsertTree::PopulateLastGrid() {
    Trap({m_ModuleName, "PopulateLastGrid"}, [&] {
        const bool determined = GetReferencePoint();
        ui::Grid& g = *iGridLastShape;
        ConnectionShapeList::Populate(VbRules::Obj(m_Worksheet), "", [&](const ConnectionShapeList::Item& item) {
            const long row = g.AddRow();
            // The icon is the autoshape type less one, matching the picture numbering of the
            // lists.
            g.SetCellIcon(row, "symbol", item.autoShapeType - 1);
            g.SetCellValue(row, "cell", ui::Value(item.cell));
            g.SetCellValue(row, "shape_text", ui::Value(item.text));
            g.SetCellValue(row, "shape_name", ui::Value(item.name));
            g.SetCellValue(row, "distance",
                           ui::Value(ConnectionShapeList::Distance(static_cast<double>(m_RefX),
                                                                   static_cast<double>(m_RefY), item.centreX,
                                                                   item.centreY)));
        });
        g.AutoWidthCol("symbol");
        g.AutoWidthCol("cell");
        g.StretchCol("shape_text");
        // Without a reference point, distances are measured from wherever m_RefX and m_RefY were
        // left, so the grid is left unsorted and unselected.
        if (g.RowCount() < 1 || !determined) return;
        SortLastGrid();
        // With no last shape, row 1 is the symbol nearest the active cell.
        if (m_LastShapeName.empty()) {
            g.SetCurRow(1);
            return;
        }
        // The last shape is selected by name, not by position, so a tie at distance 0 with another
        // symbol cannot pick the wrong row.
        for (long r = 1; r <= g.RowCount(); ++r) {
            if (g.CellValue(r, "shape_name").ToText() == m_LastShapeName) {
                g.SetCurRow(r);
                return;
            }
        }
    });
}

void frmInsertTree::SortLastGrid() {
    Trap({m_ModuleName, "SortLastGrid"}, [&] { iGridLastShape->Sort("distance"); });
}

void frmInsertTree::DrawPanelBorder() {
    // The outline was laid with the panel; the shadow follows the panel.
    DrawPanelShadow();
}

// Up is off on row 1 and Down on the last row; a single row turns both off.
void frmInsertTree::SetMoveButtons(long row) {
    cmdMove[0]->SetEnabled(row != 1);
    cmdMove[1]->SetEnabled(row != iGridNewShapes->RowCount());
}

void frmInsertTree::ItemSelected(long row, bool selected) {
    // Deselect events and a repeat of the current row are ignored, so buttons are only updated on
    // a real move.
    if (!selected || row == m_LastRow) return;
    m_LastRow = row;
    SetMoveButtons(row);
    cmdEdit->SetEnabled(true);
}

void frmInsertTree::cmdAdd_Click() {
    if (txtShapeText->Text().empty()) {
        Warn("You must enter text for the shape.", "No Text Entered");
        return;
    }
    ui::Grid& g = *iGridNewShapes;
    const long row = g.AddRow();
    // A new item is a Process unless Edit left the id of the row it took back in the hidden box.
    long icon = kProcessIcon;
    if (!txtSymbolId->Text().empty()) icon = VbRules::CInt(txtSymbolId->Text());
    g.SetCellIcon(row, "symbol", icon);
    // The icon also goes in as the cell value, so the symbol combo shows the same choice.
    g.SetCellValue(row, "symbol", ui::Value(icon));
    g.SetCellValue(row, "dashed_line", ui::Value(chkDashed->Value() == ui::kChecked ? 1L : 0L));
    g.SetCellValue(row, "symbol_text", ui::Value(txtShapeText->Text()));
    g.SetCellValue(row, "branch_label", ui::Value(txtBranchLabel->Text()));
    txtShapeText->SetText("");
    txtBranchLabel->SetText("");
    // The hidden carriers are cleared so the next Add starts as a Process again.
    txtSymbolId->SetText("");
    chkDashed->SetValue(ui::kUnchecked);
    g.SetCurRow(row);
    cmdAdd->SetEnabled(false);
    cmdDelete->SetEnabled(true);
    cmdEdit->SetEnabled(true);
    const long text = g.ColWidth("symbol_text");
    const long label = g.ColWidth("branch_label");
    // Widens the text column when the label column is wider: widths 200 and 400 give the text
    // column 300, and the label column stretches over the rest.
    if (text < label) {
        g.SetColWidth("symbol_text", HalfEven((text + label) / 2.0));
        g.StretchCol("branch_label");
    }
    IgnoreErrors([&] { txtShapeText->SetFocus(); });
}

void frmInsertTree::cmdEdit_Click() {
    ui::Grid& g = *iGridNewShapes;
    g.SetRedraw(false);
    const long row = g.CurRow();
    if (g.RowCount() > 0 && row >= 1) {
        // Copies the row into the input boxes and removes it, so the next Add puts it back at the
        // end of the list.
        txtSymbolId->SetText(std::to_string(g.CellIcon(row, "symbol")));
        chkDashed->SetValue(g.CellValue(row, "dashed_line").ToDouble() == 1 ? ui::kChecked : ui::kUnchecked);
        txtShapeText->SetText(g.CellValue(row, "symbol_text").ToText());
        txtBranchLabel->SetText(g.CellValue(row, "branch_label").ToText());
        g.RemoveRow(row);
        // The current row moves to the one above: removing row 3 selects 2, and removing row 1
        // selects the new row 1.
        if (g.RowCount() > 0) g.SetCurRow(row > 1 ? row - 1 : 1);
        IgnoreErrors([&] { txtShapeText->SetFocus(); });
    }
    const long rows = g.RowCount();
    if (rows == 0) {
        cmdDelete->SetEnabled(false);
        cmdEdit->SetEnabled(false);
        cmdMove[0]->SetEnabled(false);
        cmdMove[1]->SetEnabled(false);
    } else if (rows == 1) {
        cmdMove[0]->SetEnabled(false);
        cmdMove[1]->SetEnabled(false);
    } else {
        // Two or more rows left: the move buttons follow the new current row.
        SetMoveButtons(g.CurRow());
    }
    g.SetRedraw(true);
}

void frmInsertTree::cmdDelete_Click() {
    ui::Grid& g = *iGridNewShapes;
    const long row = g.CurRow();
    // Nothing happens when the list is empty or no row is current.
    if (g.RowCount() < 1 || row < 1) return;
    g.RemoveRow(row);
    if (g.RowCount() > 0) {
        // Selection returns to row 1, where Up cannot apply.
        g.SetCurRow(1);
        cmdMove[0]->SetEnabled(false);
    } else {
        cmdDelete->SetEnabled(false);
        cmdEdit->SetEnabled(false);
        cmdMove[0]->SetEnabled(false);
        cmdMove[1]->SetEnabled(false);
    }
}

void frmInsertTree::cmdMove_Click(int index) {
    IgnoreErrors([&] {
        ui::Grid& g = *iGridNewShapes;
        const long row = g.CurRow();
        if (row < 1) return;
        // Index 0 moves the row up and index 1 moves it down; a target outside 1..RowCount does
        // nothing.
        const long other = index == 0 ? row - 1 : row + 1;
        if (other < 1 || other > g.RowCount()) return;
        const long icon = g.CellIcon(row, "symbol");
        g.SetCellIcon(row, "symbol", g.CellIcon(other, "symbol"));
        g.SetCellIcon(other, "symbol", icon);
        // Swaps the icon and all four values, so the whole item changes place with its neighbour.
        for (const char* key : {"symbol", "dashed_line", "symbol_text", "branch_label"}) {
            const ui::Value value = g.CellValue(row, key);
            g.SetCellValue(row, key, g.CellValue(other, key));
            g.SetCellValue(other, key, value);
        }
        // The selection follows the moved item.
        g.SetCurRow(other);
        SetMoveButtons(other);
        IgnoreErrors([&] { g.SetFocus(); });
    });
}

void frmInsertTree::ChooseBranchType(int index) {
    if (lblSortMessage == nullptr) return;  // the choice made while the window is built
    lblSortMessage->SetCaption(index == 0 ? "(Shapes are sorted left to right)" : "(Shapes are sorted top to bottom)");
}

void frmInsertTree::scrSpacing_Change() {
    // The text box set the bar itself, and its value is already in m_BranchSpacing.
    if (m_SkipScroll) {
        m_SkipScroll = false;
        return;
    }
    // The text now matches the bar, so the next LostFocus skips checking it.
    m_SkipCheck = true;
    // Bar value 1 gives spacing 10 and value 10 gives spacing 1.
    m_BranchSpacing = static_cast<std::int16_t>(11 - scrSpacing->Value());
    txtSpacing->SetText(std::to_string(m_BranchSpacing));
}

void frmInsertTree::txtSpacing_LostFocus() {
    const std::string text = VbRules::Trim(txtSpacing->Text());
    // The skip covers only what the scroll bar wrote: a value the user typed
    // over it afterwards is checked and wins.
    if (m_SkipCheck) {
        m_SkipCheck = false;
        if (text == std::to_string(m_BranchSpacing)) return;
    }
    // Blank or non-numeric text is replaced by the last good spacing.
    if (text.empty() || !VbRules::IsNumeric(text)) {
        txtSpacing->SetText(std::to_string(m_BranchSpacing));
        return;
    }
    // Rounded and clamped as a double, so a long number cannot overflow.
    const double spacing = std::clamp(VbRules::Round(VbRules::CDbl(text)), 1.0, 10.0);
    m_BranchSpacing = static_cast<std::int16_t>(spacing);
    const int value = 11 - m_BranchSpacing;
    // Only a real change raises the scroll bar's event; a flag set without
    // one would swallow the user's next scroll.
    if (scrSpacing->Value() != value) {
        m_SkipScroll = true;
        scrSpacing->SetValue(value);
    }
}

void frmInsertTree::AddBranches(bool& stayOpen) {
    Trap({m_ModuleName, "AddBranches"}, [&] {
        ui::Grid& items = *iGridNewShapes;
        // An empty item list adds nothing, and the dialog closes as if OK succeeded.
        if (items.RowCount() == 0) return;
        const long chosen = iGridLastShape->CurRow();
        if (chosen < 1) {
            Warn("There is no shape selected to attach the branches to.\r\nPlease select a shape and try again or "
                 "click Cancel to exit.",
                 "No Shape selected");
            stayOpen = true;
            return;
        }
        // The symbol data and config are loaded afresh for building, apart from the rules loaded
        // by Display.
        CSymbolData symbols;
        {
            CIniSymbolDataAccess access;
            access.SetSymbolData(symbols, true);
        }
        CConfig config;
        config.LoadConfigData();
        // The offered name is kept so it can be restored when the branch does not fit, keeping the
        // user's original choice.
        const std::string offered = m_LastShapeName;
        m_LastShapeName = iGridLastShape->CellValue(chosen, "shape_name").ToText();
        std::vector<BranchItem> branch;
        for (long r = 1; r <= items.RowCount(); ++r) {
            BranchItem item;
            // Adds back the one taken off when the icon was set, giving the symbol id.
            item.symbolId = static_cast<std::int16_t>(items.CellIcon(r, "symbol") + 1);
            item.dashed = items.CellValue(r, "dashed_line").ToDouble() == 1;
            item.text = items.CellValue(r, "symbol_text").ToText();
            item.label = items.CellValue(r, "branch_label").ToText();
            branch.push_back(std::move(item));
        }
        BranchType type = BranchType::Standard;
        if (optBranchType[1]->Value()) type = BranchType::LeftHanging;
        else if (optBranchType[2]->Value()) type = BranchType::RightHanging;
        BranchLayout layout(m_Worksheet, symbols, config);
        const BranchRoom room = layout.Build(type, branch, m_BranchSpacing, m_LastShapeName);
        // Once the branch fits, stayOpen stays false and cmdOK closes the dialog.
        if (room == BranchRoom::Fits) return;
        // Nothing was added: the user can change the branch or cancel.
        m_LastShapeName = offered;
        stayOpen = true;
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        std::string past;
        std::string remedy;
        switch (room) {
            case BranchRoom::PastLastRow:
                // Names the sheet's own last row, so the message matches the workbook in use.
                past = "some items would lie beyond its last row (" + std::to_string(sheet.MaxRows()) + ")";
                remedy = "Use fewer items or a smaller branch spacing, or branch from a symbol higher up.";
                break;
            case BranchRoom::PastFirstColumn:
                past = "some labels, kept at its first column (A), would cover their items";
                // Shorter labels only where a one-character label would clear them.
                remedy = layout.ShorterLabelsFit()
                             ? "Use shorter labels or another branch type, or branch from a symbol further right."
                             : "Use another branch type, or branch from a symbol further right.";
                break;
            default:
                past = "some items or labels would lie beyond its last column (" +
                       excel::Range::ColumnLetters(sheet.MaxColumns()) + ")";
                remedy = "Use fewer items, shorter labels or a smaller branch spacing, or branch from a symbol "
                         "further left.";
                break;
        }
        Warn("The branch does not fit on this worksheet: " + past + ".\r\nNothing was added. " + remedy,
             "Branch Too Large");
    });
    // Screen updating is turned back on after the trapped work, whether it succeeded or not.
    IgnoreErrors([] {
        if (MGlobalVariables::ExcelApp != nullptr) MGlobalVariables::ExcelApp->SetScreenUpdating(true);
    });
}

void frmInsertTree::cmdOK_Click() {
    // Text not yet added is handled first. From the text box, focus moves on to the label box;
    // otherwise the pending item is added. The dialog stays open either way.
    if (!txtShapeText->Text().empty() || !txtBranchLabel->Text().empty()) {
        IgnoreErrors([&] {
            if (m_Form->ActiveControl() == txtShapeText) txtBranchLabel->SetFocus();
            else cmdAdd_Click();
        });
        return;
    }
    bool stayOpen = false;
    // Errors escaping AddBranches are ignored, and a stayOpen set before one is kept.
    IgnoreErrors([&] { AddBranches(stayOpen); });
    if (stayOpen) return;
    // m_OK is set only when the branch was built or there was nothing to add.
    m_OK = true;
    IgnoreErrors([&] { FreeObjects(); });
    IgnoreErrors([&] { m_Form->Hide(); });
}

void frmInsertTree::cmdCancel_Click() {
    // m_OK false tells the opener that nothing was inserted.
    m_OK = false;
    IgnoreErrors([&] { FreeObjects(); });
    IgnoreErrors([&] { m_Form->Hide(); });
}

void frmInsertTree::FreeObjects() {
    // Releases the worksheet and symbol rules; Display loads them again before the next showing.
    m_Worksheet.reset();
    m_Symbols.reset();
    m_Prefixes.clear();
    m_Keywords.clear();
}

}  // namespace quillfen
