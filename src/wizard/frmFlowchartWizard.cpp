/*
 * A dialog that turns the non-blank cells of the active worksheet into a flowchart. On load it
 * reads the used cells column by column, classifies each text with CEntryClassifier and fills one
 * grid row per cell. Hidden columns hold branch labels, the source address, the target cell and
 * later the created shape's name, and the grid is the record every later step reads. The four
 * branch-label boxes mirror the current Decision row and are written back when the row changes. OK
 * first checks that the re-spaced layout fits the sheet, then draws each symbol, moves its text
 * out of the cell and finally adds the flow lines by entry number.
 */
#include "wizard/frmFlowchartWizard.h"

#include <cmath>

#include "foundation/CConfig.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MShapeRanges.h"
#include "foundation/MUtilities.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Window.h"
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
#include "platform/ui/TextBox.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/CPageLayout.h"
#include "shapes/CShapeAlignment.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/CShapeWizard.h"
#include "shapes/StyleColors.h"
#include "shapes/SymbolGridLists.h"
#include "shapes/TextPieces.h"
#include "shapes/frmFlowLineStyles.h"
#include "shapes/frmStyles.h"
#include "wizard/CEntryClassifier.h"

namespace quillfen {

namespace {

using MGlobalVariables::App;
using SymbolGridLists::kStylePictureBase;

// The record's columns; the grid's events name them by position.
struct Column {
    const char* key;
    const char* header;
    bool shown;
    // The combo list a column's cells pick from, or null for a plain cell; every list except
    // Entries shows pictures.
    const char* list;
};
// entry_id is position 1, so symbol_id is 2, style_id 3, entry 4 and the three arrow columns 5 to
// 7, matching the constants below.
constexpr Column kColumns[] = {
    {"entry_id", "#", true, nullptr},
    {"symbol_id", "Symbol", true, "Symbols"},
    {"style_id", "Style", true, "ShapeStyles"},
    {"entry", "Text", true, nullptr},
    {"connect1", "Arrow To (1)", true, "Entries"},
    {"connect2", "Arrow To (2)", true, "Entries"},
    {"connect3", "Arrow To (3)", true, "Entries"},
    {"branchtop", "BranchTop", false, nullptr},
    {"branchright", "BranchRight", false, nullptr},
    {"branchbottom", "BranchBottom", false, nullptr},
    {"branchleft", "BranchLeft", false, nullptr},
    {"celladdress", "CellAddress", false, nullptr},
    {"shapename", "ShapeName", false, nullptr},
    {"target_column", "TargetColumn", false, nullptr},
    {"target_row", "TargetRow", false, nullptr},
    {"updated", "Updated", false, nullptr},
};
constexpr long kColSymbol = 2;
constexpr long kColStyle = 3;
constexpr long kColText = 4;
constexpr long kColFirstArrow = 5;
constexpr long kColLastArrow = 7;
constexpr const char* kArrowKeys[] = {"connect1", "connect2", "connect3"};
// Both key lists follow the grid's column order, and kBranchKeys also matches the order of the
// four label boxes used by ShowBranchLabels and SaveBranchLabels.
constexpr const char* kBranchKeys[] = {"branchtop", "branchright", "branchbottom", "branchleft"};

using SymbolIds::kDecision;
// Symbols are stored as picture indexes one below their id, so the Decision's picture index is
// kDecision − 1.
constexpr long kDecisionPicture = kDecision - 1;
// Serves both as the grid's background and as the mark on an arrow cell given a target.
constexpr long kMarkColour = 0xFAFAFA;  // RGB(250, 250, 250)
constexpr std::int16_t kDefaultLineStyle = 1;
constexpr std::int16_t kLineStyles = SymbolGridLists::kLineStyles;
constexpr int kHourglass = 11;
constexpr int kDefaultPointer = 0;

template <class T>
T& Obj(const std::unique_ptr<T>& object) {
    // Raises the VB 'object not set' error instead of dereferencing a null pointer, so a missing
    // object surfaces as an ordinary VbError.
    if (!object) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *object;
}

// The text of item i of the "Entries" list: the number framed by blanks so
// that one and two digit numbers line up.
std::string EntryItemText(std::int32_t i) {
    // Example: 7 gives '  7  ' and 12 gives ' 12  '.
    return (i < 10 ? "  " : " ") + std::to_string(i) + "  ";
}

// The number a text starts with, blanks skipped; 0 when there is none.
long LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Reading stops once the value passes 100000000, so the result stays below about 1.0e9 and
        // fits a 32-bit long. Example: '  3  ' gives 3, ' ' gives 0 and '-2' gives −2.
        if (value > 100000000L) break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::int16_t LineStyleShown(std::int16_t style) {
    // Styles outside 1 to kLineStyles are shown as style 1; the stored setting itself is left
    // unchanged.
    return style >= 1 && style <= kLineStyles ? style : kDefaultLineStyle;
}

}  // namespace

frmFlowchartWizard::frmFlowchartWizard()
    : CDialogFrame("frmFlowchartWizard", " Text to Flowchart Wizard", MUtilities::HelpContext::frmFlowchartWizard),
      m_ModuleName("frmFlowchartWizard") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    LayOutWindow(9675, 7395, 9480, 6765);

    // Draws a horizontal divider on the panel from x1 to x2 at height y.
    auto rule = [&](const std::string& name, double x1, double x2, double y) {
        ui::Line& line = f.NewLine(form, name, picPanel);
        line.SetX1(x1);
        line.SetY1(y);
        line.SetX2(x2);
        line.SetY2(y);
        line.SetBorderColor(kRuleColour);
    };

    Label2 = &AddHeading("Label2", "Set the Symbol Type, Style, and Outgoing Flow Lines for Each Entry", picPanel);
    Label2->SetLeft(90);
    Label2->SetTop(90);
    rule("Line1", 6030, 9270, 225);

    iGridShapes = &f.NewGrid(form, "iGridShapes", picPanel);
    iGridShapes->Move(90, 360, 9225, 4320);

    lblBranchMessage = &f.NewLabel(form, "lblBranchMessage", picPanel);
    lblBranchMessage->SetBackStyle(0);
    lblBranchMessage->SetAutoSize(true);
    lblBranchMessage->SetFont(ui::Font{"Tahoma", 8.25, false, true});
    lblBranchMessage->SetCaption("(Select a shape from the list above to edit its properties below)");
    lblBranchMessage->SetLeft(2430);
    lblBranchMessage->SetTop(4695);

    lblStyle = &AddHeading("lblStyle", "Styles", picPanel);
    lblStyle->SetLeft(180);
    lblStyle->SetTop(4950);
    rule("Line2", 900, 3510, 5070);
    picCurrentStyle = &f.NewPictureBox(form, "picCurrentStyle", picPanel);
    picCurrentStyle->Move(502, 5280, 720, 720);
    picCurrentStyle->SetBackColor(kWhite);
    picCurrentStyle->SetBorderStyle(0);
    picCurrentStyle->SetToolTipText("Preview of shape");
    picFlowLineStyle = &f.NewPictureBox(form, "picFlowLineStyle", picPanel);
    picFlowLineStyle->Move(2295, 5460, 720, 360);
    picFlowLineStyle->SetBackColor(kWhite);
    picFlowLineStyle->SetBorderStyle(0);
    cmdChangeStyle = &AddButton("cmdChangeStyle", "Change &Style...", picPanel);
    cmdChangeStyle->Move(90, 6180, 1545, 345);
    cmdChangeFlowlineStyle = &AddButton("cmdChangeFlowlineStyle", "Flow &Line Style...", picPanel);
    cmdChangeFlowlineStyle->Move(1890, 6180, 1545, 345);

    Label1 = &AddHeading("Label1", "Decision Branch Labels", picPanel);
    Label1->SetLeft(3780);
    Label1->SetTop(4950);
    rule("Line3", 5940, 6660, 5070);
    struct Box {
        const char* label;
        const char* caption;
        const char* box;
        const char* text;
        const char* tip;
        double top;
        ui::TextBox** field;
    };
    // Right starts as 'No' and Bottom as 'Yes'; all four boxes start disabled until a Decision row
    // is selected.
    const Box boxes[] = {
        {"lblTop", "Top:", "txtTopBranchLabel", "", "Enter the text to appear in the 1st choice label", 5310,
         &txtTopBranchLabel},
        {"lblLeft", "Left:", "txtLeftBranchLabel", "", "", 5640, &txtLeftBranchLabel},
        {"lblRight", "Right:", "txtRightBranchLabel", "No", "Enter the text to appear in the 2nd choice label", 5970,
         &txtRightBranchLabel},
        {"lblBottom", "Bottom:", "txtBottomBranchLabel", "Yes", "", 6300, &txtBottomBranchLabel},
    };
    for (const Box& b : boxes) {
        ui::Label& label = f.NewLabel(form, b.label, picPanel);
        label.SetBackStyle(0);
        label.SetAutoSize(true);
        label.SetCaption(b.caption);
        label.SetLeft(3960);
        label.SetTop(b.top + 30);
        ui::TextBox& box = f.NewTextBox(form, b.box, picPanel);
        box.Move(5010, b.top, 1725, 285);
        box.SetText(b.text);
        box.SetToolTipText(b.tip);
        box.SetEnabled(false);
        SelectAllOnFocus(box);
        *b.field = &box;
    }

    AddStandardButtons(true);
    cmdHelp->Move(90, 7005, 1110, 315);
    cmdOK->Move(7200, 7005, 1110, 315);
    cmdCancel->Move(8460, 7005, 1110, 315);

    SymbolGridLists::AddPictureLists(form, imlGrid, imlStyles, imlFLStyles);

    cmdChangeStyle->Click.Connect([this] { cmdChangeStyle_Click(); });
    cmdChangeFlowlineStyle->Click.Connect([this] { cmdChangeFlowlineStyle_Click(); });
    iGridShapes->BeforeCommitEdit.Connect([this](ui::GridCommitEdit& edit) { iGridShapes_BeforeCommitEdit(edit); });
    iGridShapes->CellSelectionChange.Connect(
        [this](long row, long col, bool selected) { iGridShapes_CellSelectionChange(row, col, selected); });

    // Runs last, after every control exists and the events are connected, because it fills the
    // grid and both previews before the constructor returns.
    Form_Load();
}

frmFlowchartWizard::~frmFlowchartWizard() = default;

// ---- reading the sheet -----------------------------------------------------

void frmFlowchartWizard::Form_Load() {
    Trap({m_ModuleName, "Form_Load"}, [&] {
        // Only a worksheet can take the chart; any other kind of active sheet raises a type
        // mismatch before anything else is set up.
        m_Worksheet = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        if (!m_Worksheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        m_SymbolData = std::make_unique<CSymbolData>();
        {
            // The access object lives only for this block; it fills the symbol data and both rule
            // tables, which the classifier reads later by reference.
            CIniSymbolDataAccess access;
            access.InitializeRules(*m_SymbolData, m_Prefixes, m_Keywords);
        }
        m_Config = std::make_unique<CConfig>();
        m_Config->LoadConfigData();
        m_FlowLineAdder = std::make_unique<CFlowLineAdder>();
        m_CurrentRow = 0;
        m_PreviousCurrentRow = 0;
        // InitializeGrid needs the config and symbol data made above, since classifying and
        // styling the rows reads both.
        InitializeGrid();
        m_Columns.Clear();
        // Target columns are spread once, right after the rows are filled, so every later step
        // reads spread targets.
        UpdateGridColumns();
        ShowFlowLineStylePreview();
    });
    // Called after the trapped block rather than inside it.
    DrawPanelShadow();
}

void frmFlowchartWizard::InitializeGrid() {
    Trap({m_ModuleName, "InitializeGrid"}, [&] {
        ui::Grid& grid = *iGridShapes;
        // Redraw stays off while columns and rows are built; PopulateGridRows turns it back on at
        // its end.
        grid.SetRedraw(false);
        ApplyListGridDesign(grid);
        grid.SetEditable(true);
        grid.SetOption("HighlightSelIcons", true);
        grid.SetDefaultRowHeight(32);
        grid.SetOption("DefaultRowNormalCellHeight", 32L);
        grid.SetCellFont(kGridFont);
        grid.SetHeaderFont(kGridHeaderFont);
        grid.SetImageList(imlGrid);
        grid.SetOption("BackColor", kMarkColour);
        grid.SetOption("GridLines", 3L);
        grid.SetOption("HeaderFlat", true);
        grid.SetOption("TabKeyMovesFocus", true);
        grid.SetOption("FocusRect", false);
        grid.SetOption("ShowControlsInAllCells", false);
        grid.SetOption("RowSelectionBar", false);
        grid.SetOption("HeaderButtons", 0L);

        grid.AddComboList("Entries");
        // Item 0 is a blank with value 0, so an arrow cell can be set back to no target;
        // CreateFlowlines skips 0.
        grid.AddComboItem("Entries", " ", 0L);
        std::string address;
        // GetEntryCount keeps the cells it read along with their address, so PopulateGridRows can
        // use them without searching the sheet again.
        const std::int32_t count = GetEntryCount(address);
        for (std::int32_t i = 1; i <= count; ++i) grid.AddComboItem("Entries", EntryItemText(i), static_cast<long>(i));
        grid.SetComboListFont("Entries", kGridFont);
        SymbolGridLists::AddSymbolList(grid);
        SymbolGridLists::AddStyleList(grid, MGlobalVariables::ExcelVersion);

        for (const Column& c : kColumns) {
            grid.AddCol(c.key, c.header, c.shown);
            if (c.shown) {
                // Columns with a picture list and the number column keep a fixed width; the
                // Entries columns and plain text columns can be resized.
                const bool picture = c.list != nullptr && std::string(c.list) != "Entries";
                const bool plainNumber = std::string(c.key) == "entry_id";
                grid.SetColOption(c.key, "Sizable", !(picture || plainNumber));
                grid.SetColOption(c.key, "HeaderFormat", plainNumber ? 11L : 14L);
            }
            if (c.list != nullptr) grid.SetColCellType(c.key, ui::GridCellType::kCombo, c.list);
        }
        PopulateGridRows(address);
    });
}

std::vector<frmFlowchartWizard::SourceCell> frmFlowchartWizard::NonBlankCells(const std::string& address) {
    std::vector<SourceCell> cells;
    if (address.empty()) return cells;
    excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
    const excel::Range block = sheet.Range(address);
    // Searching on from the block's last cell wraps to its first non-empty
    // cell; the search ends when it comes round to that cell again.
    const excel::FindOptions byColumns{excel::xlFormulas, excel::xlPart, excel::xlByColumns, excel::xlNext, false};
    const excel::Range last = block.Cells(block.RowsCount(), block.ColumnsCount());
    const excel::Range first = block.Find("*", last, byColumns);
    for (excel::Range cell = first; cell;) {
        // A cell that holds only blanks is found by '*' but trims to nothing and gets no row.
        const std::string text = VbRules::Trim(cell.Text());
        if (!text.empty()) cells.push_back({static_cast<std::int32_t>(cell.Row()),
                                            static_cast<std::int32_t>(cell.Column()), cell.AddressLocal(false, false),
                                            text});
        cell = block.Find("*", cell, byColumns);
        // The loop also ends when Find returns an empty range, as on a block with no non-empty
        // cell.
        if (cell == first) break;
    }
    return cells;
}

std::int32_t frmFlowchartWizard::GetEntryCount(std::string& address) {
    std::int32_t count = 0;
    Trap({m_ModuleName, "GetEntryCount"}, [&] {
        // The address is handed back so the caller reads the same block again when the rows are
        // filled.
        address = MShapeRanges::GetUsedCellsAddress(VbRules::Obj(m_Worksheet));
        m_CountedCells = NonBlankCells(address);
        // The cached cells belong to this address; PopulateGridRows takes them only when it is
        // asked for the same one.
        m_CountedAddress = address;
        count = static_cast<std::int32_t>(m_CountedCells.size());
    });
    return count;
}

void frmFlowchartWizard::PopulateGridRows(const std::string& address) {
    Trap({m_ModuleName, "PopulateGridRows"}, [&] {
        ui::Grid& grid = *iGridShapes;
        grid.SetRedraw(false);
        const CConfig& config = Obj(m_Config);
        // The classifier borrows the config and both rule tables by reference and lives only for
        // this call.
        const CEntryClassifier classifier(config, m_Prefixes, m_Keywords);
        std::int32_t previousColumn = 0;
        // Nothing changes the sheet between the count and the reading.
        std::vector<SourceCell> cells =
            address == m_CountedAddress ? std::move(m_CountedCells) : NonBlankCells(address);
        m_CountedCells.clear();
        for (SourceCell& cell : cells) {
            const long r = grid.AddRow();
            grid.SetCellValue(r, "entry_id", r);
            // SetShapeType may strip a known prefix from cell.text, so the grid shows the text
            // without it.
            const std::int16_t symbol = classifier.SetShapeType(cell.text);
            // Stored one below the symbol id; SymbolOf adds the one back.
            grid.SetCellIcon(r, "symbol_id", symbol - 1);
            // The style is the symbol's default from the symbol data, normalised and then offset
            // by kStylePictureBase into the style list's picture index.
            const std::int16_t style = SymbolGridLists::NormalizedStyle(Obj(m_SymbolData).GetStyle(symbol));
            grid.SetCellIcon(r, "style_id", style + kStylePictureBase);
            grid.SetCellValue(r, "entry", cell.text);
            // Consecutive entries of one column are chained: the row before points its first arrow
            // at this row, while a row starting a new column gets 0. Example: cells B2, B3, D2
            // give row 1 the arrow 2 and row 3 the arrow 0.
            if (r > 1 && cell.column == previousColumn)
                grid.SetCellValue(r - 1, "connect1", r);
            else
                grid.SetCellValue(r, "connect1", 0L);
            grid.SetCellValue(r, "connect2", 0L);
            grid.SetCellValue(r, "connect3", 0L);
            // Every row gets the configured branch texts, though only Decision rows show or use
            // them.
            grid.SetCellValue(r, "branchtop", config.TopBranchText);
            grid.SetCellValue(r, "branchright", config.RightBranchText);
            grid.SetCellValue(r, "branchbottom", config.BottomBranchText);
            grid.SetCellValue(r, "branchleft", config.LeftBranchText);
            grid.SetCellValue(r, "celladdress", cell.address);
            grid.SetCellValue(r, "target_column", static_cast<long>(cell.column));
            grid.SetCellValue(r, "target_row", static_cast<long>(cell.row));
            grid.SetCellValue(r, "updated", "False");
            previousColumn = cell.column;
        }
        // With no rows the sizing and selection are skipped, but redraw is still switched back on.
        if (grid.RowCount() == 0) {
            grid.SetRedraw(true);
            return;
        }
        // 480 twips converted to pixels, plus one: with 15 twips per pixel, 480 / 15 + 1 gives
        // rows 33 pixels high.
        const long height = VbRules::CLng(480.0 / Controls().TwipsPerPixelY() + 1);
        for (long r = 1; r <= grid.RowCount(); ++r) grid.SetRowHeight(r, height);
        for (long c = 1; c <= grid.ColCount(); ++c) grid.AutoWidthCol(c);
        grid.StretchCol("entry");
        grid.SetRedraw(true);
        grid.SetCurCell(1, kColText);
        // Row 1 is recorded as current, so the selection event for row 1 that may follow is
        // ignored and saves no labels.
        m_CurrentRow = 1;
        ShowStylePreview(StyleOf(1));
    });
}

void frmFlowchartWizard::UpdateGridColumns() {
    Trap({m_ModuleName, "UpdateGridColumns"}, [&] {
        ui::Grid& grid = *iGridShapes;
        const long n = grid.RowCount();
        // One row or none is left as read, just as SpreadTargets would leave it.
        if (n < 2) return;
        std::vector<WizardLayout::Target> targets;
        for (long r = 1; r <= n; ++r) targets.push_back({WholeNumber(r, "target_column"), WholeNumber(r, "target_row")});
        WizardLayout::SpreadTargets(targets, Obj(m_SymbolData).GetMaxWidth());
        for (long r = 1; r <= n; ++r) {
            grid.SetCellValue(r, "target_column", VbRules::CStr(static_cast<long>(targets[r - 1].column)));
            grid.SetCellValue(r, "target_row", VbRules::CStr(static_cast<long>(targets[r - 1].row)));
        }
    });
}

// ---- the record -------------------------------------------------------------

std::int16_t frmFlowchartWizard::SymbolOf(long row) const {
    return static_cast<std::int16_t>(iGridShapes->CellIcon(row, "symbol_id") + 1);
}

std::int16_t frmFlowchartWizard::StyleOf(long row) const {
    return SymbolGridLists::NormalizedStyle(iGridShapes->CellIcon(row, "style_id") - kStylePictureBase);
}

// Compares picture indexes, so it uses kDecisionPicture rather than kDecision.
bool frmFlowchartWizard::IsDecision(long row) const { return iGridShapes->CellIcon(row, "symbol_id") == kDecisionPicture; }

std::int32_t frmFlowchartWizard::WholeNumber(long row, const char* key) const {
    return VbRules::CLng(iGridShapes->CellValue(row, key).ToDouble());
}

void frmFlowchartWizard::ShowStylePreview(long styleId) {
    picCurrentStyle->SetPicture(imlStyles->ItemPicture(SymbolGridLists::NormalizedStyle(styleId)));
}

void frmFlowchartWizard::ShowFlowLineStylePreview() {
    picFlowLineStyle->SetPicture(imlFLStyles->ItemPicture(LineStyleShown(Obj(m_Config).FlowLineStyle)));
}

// ---- editing ----------------------------------------------------------------

void frmFlowchartWizard::ShowBranchLabels(std::int32_t row, bool isDecision) {
    ui::TextBox* boxes[] = {txtTopBranchLabel, txtRightBranchLabel, txtBottomBranchLabel, txtLeftBranchLabel};
    for (int i = 0; i < 4; ++i) {
        // A non-Decision row empties and disables the boxes; its stored labels stay in the grid
        // untouched.
        boxes[i]->SetEnabled(isDecision);
        boxes[i]->SetText(isDecision ? iGridShapes->CellValue(row, kBranchKeys[i]).ToText() : "");
    }
}

void frmFlowchartWizard::SaveBranchLabels(std::int32_t row) {
    ui::TextBox* boxes[] = {txtTopBranchLabel, txtRightBranchLabel, txtBottomBranchLabel, txtLeftBranchLabel};
    // Each write is wrapped on its own, so a failing cell does not stop the other labels from
    // being saved.
    for (int i = 0; i < 4; ++i) IgnoreErrors([&] { iGridShapes->SetCellValue(row, kBranchKeys[i], boxes[i]->Text()); });
}

void frmFlowchartWizard::iGridShapes_BeforeCommitEdit(ui::GridCommitEdit& edit) {
    Trap({m_ModuleName, "iGridShapes_BeforeCommitEdit"}, [&] {
        if (edit.col == kColSymbol) {
            // What was typed for a Decision reaches its row before the boxes
            // show the row's new symbol.
            if (edit.row == m_CurrentRow && IsDecision(edit.row)) SaveBranchLabels(static_cast<std::int32_t>(edit.row));
            // The new value is a picture index, so it is compared with kDecisionPicture; the boxes
            // follow the symbol being chosen, not the one the row held.
            ShowBranchLabels(static_cast<std::int32_t>(edit.row), VbRules::CLng(edit.newValue.ToDouble()) == kDecisionPicture);
        } else if (edit.col == kColStyle) {
            // Subtracting kStylePictureBase turns the chosen picture index back into a style id
            // for the preview.
            ShowStylePreview(VbRules::CLng(edit.newValue.ToDouble()) - kStylePictureBase);
        } else if (edit.col == kColText) {
            // Typed texts are trimmed on commit, matching the trimmed texts read from the sheet.
            edit.newValue = ui::Value(VbRules::Trim(edit.newText));
        } else if (edit.col >= kColFirstArrow && edit.col <= kColLastArrow) {
            // An arrow cell given an entry number such as '  3  ' takes the mark colour; the blank
            // item reads as 0 and leaves the colour as it is.
            if (LeadingNumber(edit.newText) > 0) iGridShapes->SetCellBackColor(edit.row, edit.col, kMarkColour);
        }
        edit.result = ui::kCommitAccept;
    });
}

void frmFlowchartWizard::iGridShapes_CellSelectionChange(long row, long, bool selected) {
    // Deselections, moves within the current row and rows below 1 are ignored, so changing columns
    // in one row saves nothing.
    if (!selected || row == m_CurrentRow || row < 1) return;
    Trap({m_ModuleName, "iGridShapes_CellSelectionChange"}, [&] {
        m_PreviousCurrentRow = m_CurrentRow;
        m_CurrentRow = static_cast<std::int32_t>(row);
        ShowStylePreview(StyleOf(m_CurrentRow));
        // The previous row's labels are saved before the boxes are refilled for the new row; the
        // other order would overwrite what was typed.
        if (m_PreviousCurrentRow >= 1 && IsDecision(m_PreviousCurrentRow)) SaveBranchLabels(m_PreviousCurrentRow);
        ShowBranchLabels(m_CurrentRow, IsDecision(m_CurrentRow));
    });
}

void frmFlowchartWizard::cmdChangeStyle_Click() {
    Trap({m_ModuleName, "cmdChangeStyle_Click"}, [&] {
        ui::Grid& grid = *iGridShapes;
        // Takes the grid's own current row, which becomes the row the change and the preview apply
        // to.
        m_CurrentRow = static_cast<std::int32_t>(grid.CurRow());
        const std::int16_t oldStyle = StyleOf(m_CurrentRow);
        const std::string name = Obj(m_SymbolData).GetDisplayName(SymbolOf(m_CurrentRow));
        frmStyles::Choice choice;
        // A cancelled dialog leaves the style and preview as they were.
        if (!frmStyles::Choose(*this, oldStyle, name, choice)) return;
        ShowStylePreview(choice.style);
        frmStyles::RestyleRows(grid, m_CurrentRow, choice, frmStyles::StyleCell::kPicture);
    });
}

void frmFlowchartWizard::cmdChangeFlowlineStyle_Click() {
    Trap({m_ModuleName, "cmdChangeFlowlineStyle_Click"}, [&] {
        // The preview is redrawn only when Choose reports a choice.
        if (frmFlowLineStyles::Choose(*this, Obj(m_Config).FlowLineStyle)) ShowFlowLineStylePreview();
    });
}

// ---- creating the flowchart -------------------------------------------------

void frmFlowchartWizard::RunFlowchartWizard() {
    IgnoreErrors([&] { m_Form->SetMousePointer(kHourglass); });
    Trap({m_ModuleName, "RunFlowchartWizard"}, [&] {
        ui::Grid& grid = *iGridShapes;
        // A sheet whose cells hold only blanks gives no entries; it still
        // becomes the drawing grid the user asked for.
        const long current = grid.CurRow();
        // What was typed last for the current Decision row has not been saved by any selection
        // change, so it is stored before the grid is read.
        if (current >= 1 && IsDecision(current)) SaveBranchLabels(static_cast<std::int32_t>(current));
        // The fit is checked before anything is drawn, so a chart that is too large leaves the
        // sheet as it was.
        if (!LayoutFitsSheet()) return;
        CreateGrid();
        CreateFlowchart();
    });
    // The pointer is set back after the trapped block.
    IgnoreErrors([&] { m_Form->SetMousePointer(kDefaultPointer); });
}

bool frmFlowchartWizard::LayoutFitsSheet() {
    ui::Grid& grid = *iGridShapes;
    excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
    const CSymbolData& symbols = Obj(m_SymbolData);
    const long n = grid.RowCount();
    std::vector<WizardLayout::ReSpaceEntry> entries;
    for (long r = 1; r <= n; ++r) entries.push_back({SymbolOf(r), WholeNumber(r, "target_column")});
    // The re-spacing is worked out here on a copy; the grid's target columns change only when
    // CreateFlowchart calls ReSpaceColumns, which repeats the same computation.
    WizardLayout::ReSpaceColumns(entries, symbols.GetMaxWidth(),
                                 [&](std::int16_t id) { return static_cast<std::int32_t>(symbols.GetWidth(id)); });
    // Rows are worked out as the stacking places symbols of their listed
    // height; a symbol that grows with its text may need a little more.
    const double unit = 1.0;
    std::int32_t previousColumn = 0, previousRow = 0;
    bool columnsFit = true, rowsFit = true;
    for (long r = 1; r <= n; ++r) {
        const std::int16_t symbol = entries[r - 1].symbolId;
        const std::int32_t column = entries[r - 1].column;
        std::int32_t row = WholeNumber(r, "target_row");
        // Same-column entries are stacked below the previous entry's worked-out row, so a long
        // column can run past the last row even when each target row alone fits.
        if (r > 1 && column == previousColumn)
            row = WizardLayout::NextRow(previousRow, symbols.GetMinHeight(SymbolOf(r - 1)) * unit, unit,
                                        SymbolOf(r - 1) == kDecision, MGlobalVariables::ExcelVersion, row);
        // Example: a symbol 10 columns wide at column 16380 would end in column 16389, beyond a
        // sheet whose MaxColumns is 16384.
        if (column < 1 || column + symbols.GetWidth(symbol) - 1 > sheet.MaxColumns()) columnsFit = false;
        if (row < 1 || row + symbols.GetMinHeight(symbol) - 1 > sheet.MaxRows()) rowsFit = false;
        previousColumn = column;
        previousRow = row;
    }
    if (columnsFit && rowsFit) return true;
    // When both overflow, only the column limit is named.
    const std::string beyond = !columnsFit ? "last column (" + excel::Range::ColumnLetters(sheet.MaxColumns()) + ")"
                                           : "last row (" + std::to_string(sheet.MaxRows()) + ")";
    MUtilities::MsgBox("The flowchart does not fit on this worksheet: some symbols would lie beyond its " + beyond +
                           ".\r\nNothing was created. Put the text on fewer columns or rows and run the wizard again.",
                       ui::vbOKOnly | ui::vbExclamation, "Flowchart Too Large");
    return false;
}

void frmFlowchartWizard::CreateGrid() {
    Trap({m_ModuleName, "CreateGrid"}, [&] {
        {
            CPageLayout layout;
            layout.CreateGrid();
            layout.SnapToGrid(true);
            layout.SnapToShape(true);
        }
        // Gridlines are hidden on the active window only when the setting asks for it.
        if (Obj(m_Config).HideGridlines) VbRules::Obj(App().ActiveWindow()).SetDisplayGridlines(false);
    });
}

void frmFlowchartWizard::ReSpaceColumns() {
    Trap({m_ModuleName, "ReSpaceColumns"}, [&] {
        ui::Grid& grid = *iGridShapes;
        const CSymbolData& symbols = Obj(m_SymbolData);
        const long n = grid.RowCount();
        std::vector<WizardLayout::ReSpaceEntry> entries;
        for (long r = 1; r <= n; ++r) entries.push_back({SymbolOf(r), WholeNumber(r, "target_column")});
        const bool moved = WizardLayout::ReSpaceColumns(
            entries, symbols.GetMaxWidth(), [&](std::int16_t id) { return static_cast<std::int32_t>(symbols.GetWidth(id)); });
        // The cells are rewritten only when some column moved.
        if (!moved) return;
        for (long r = 1; r <= n; ++r)
            grid.SetCellValue(r, "target_column", VbRules::CStr(static_cast<long>(entries[r - 1].column)));
    });
}

std::int32_t frmFlowchartWizard::GetNextRow(excel::Shape& previous, std::int32_t row) {
    return Trap({m_ModuleName, "GetNextRow"}, std::int32_t{0}, [&] {
        // The previous shape's drawn height in points is divided by the row height, so a symbol
        // that grew with its text pushes the next one further down than LayoutFitsSheet reckoned.
        const bool decision = previous.AutoShapeType() == kDecision;
        return WizardLayout::NextRow(static_cast<std::int32_t>(previous.TopLeftCell().Row()), previous.Height(),
                                     MGlobalVariables::GlobalRowHeight, decision, MGlobalVariables::ExcelVersion, row);
    });
}

bool frmFlowchartWizard::PutText(excel::Shape& shape, const std::string& text) {
    CShapeWizard shapeWizard;
    // Text longer than one piece goes through AddTextToShape instead of a direct write.
    if (CharCount(text) > kTextPieceLength) {
        shapeWizard.AddTextToShape(shape, text);
    } else if (MGlobalVariables::ExcelVersion >= 12) {
        // From version 12 on, a direct write that fails falls back to AddTextToXL2007Shape.
        if (!IgnoreErrors([&] { VbRules::Obj(shape.TextFrame().Characters()).SetText(text); }))
            shapeWizard.AddTextToXL2007Shape(shape, text);
    } else {
        VbRules::Obj(shape.TextFrame().Characters()).SetText(text);
    }
    std::string readBack;
    if (!IgnoreErrors([&] { readBack = VbRules::Obj(shape.TextFrame().Characters()).Text(); })) return false;
    // The text is read back and compared, so the caller clears the source cell only when the
    // symbol holds exactly this text; a failed read answers false.
    return readBack == text;
}

void frmFlowchartWizard::CreateFlowchart() {
    excel::Application& app = App();
    std::shared_ptr<excel::Shape> previous;
    bool complete = false;
    Trap({m_ModuleName, "CreateFlowchart"}, [&] {
        // Falls back to the active sheet when no worksheet is held.
        if (!m_Worksheet) m_Worksheet = std::dynamic_pointer_cast<excel::Worksheet>(app.ActiveSheet());
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        ui::Grid& grid = *iGridShapes;
        const CConfig& config = Obj(m_Config);
        const CSymbolData& symbols = Obj(m_SymbolData);
        const long n = grid.RowCount();
        // Screen updating and events stay off while the symbols are drawn; they are switched back
        // on at the end of this method and again by CreateFlowlines.
        app.SetScreenUpdating(false);
        app.SetEnableEvents(false);
        // Target columns are re-spaced in the grid before the loop reads them.
        ReSpaceColumns();

        const std::string fontName = config.FontName;
        // The font size is truncated to whole points.
        const std::int16_t fontSize = VbRules::CInt(VbRules::Fix(config.FontSize));
        const float unit = MGlobalVariables::GlobalRowHeight;
        CShapeFormatter formatter;
        CShapeWizard shapeWizard;
        CShapeAlignment alignment;
        std::int32_t previousColumn = 0, previousRow = 0;
        for (long i = 1; i <= n; ++i) {
            const std::int32_t column = WholeNumber(i, "target_column");
            std::int32_t row = WholeNumber(i, "target_row");
            // Same-column entries stack under the shape just drawn, and never above their own
            // target row.
            if (i > 1 && column == previousColumn) row = GetNextRow(VbRules::Obj(previous), row);
            const excel::Range cell = sheet.Range(excel::Range::ColumnLetters(column) + std::to_string(row));
            const std::int16_t symbol = SymbolOf(i);
            // Width and height are the symbol data's listed sizes times GlobalRowHeight, in
            // points.
            std::shared_ptr<excel::Shape> shape =
                sheet.Shapes().AddShape(symbol, static_cast<float>(cell.Left()), static_cast<float>(cell.Top()),
                                        static_cast<float>(symbols.GetWidth(symbol)) * unit,
                                        static_cast<float>(symbols.GetMinHeight(symbol)) * unit);
            excel::Shape& s = VbRules::Obj(shape);
            // The shape name is recorded in the row so that flow lines can find the shape by entry
            // number.
            grid.SetCellValue(i, "shapename", s.Name());
            std::string text = grid.CellValue(i, "entry").ToText();
            // Capitalised here as well, so entries without a prefix are capitalised too when the
            // setting is on.
            if (config.Capitalize) text = CapitalizeFirst(text);
            // The cell is emptied only once its text is safely in the symbol.
            const std::string source = grid.CellValue(i, "celladdress").ToText();
            if (PutText(s, text))
                sheet.Range(source).ClearContents();
            else
                MErrorHandler::LogEvent(m_ModuleName, "CreateFlowchart",
                                        "The text of " + source + " did not reach its symbol; the cell keeps it");
            formatter.SetWizardFormatSettings(shape, fontName, fontSize, config.FontBold, config.FontItalic,
                                              config.HorizontalAlignment, config.VerticalAlignment, StyleOf(i));
            shapeWizard.SetShapeDimensions(shape, symbol, text, symbols.GetMinHeight(symbol), symbols.GetWidth(symbol),
                                           config);
            // The first shape has no predecessor to align with.
            if (previous)
                alignment.AlignShapes(sheet, previous, shape, column, previousColumn, row, previousRow);
            if (symbol == kDecision) {
                auto branch = [&](const char* key) { return VbRules::Trim(grid.CellValue(i, key).ToText()); };
                shapeWizard.AddBranchLabels(sheet, shape, config, branch("branchtop"), branch("branchright"),
                                            branch("branchbottom"), branch("branchleft"));
            }
            // These three values feed the next entry's stacking and alignment.
            previous = shape;
            previousColumn = column;
            previousRow = row;
        }
        complete = true;
    });
    // Flow lines are added only when every symbol was made, since they look up shapes by the names
    // recorded above.
    if (complete) CreateFlowlines();
    // The last shape reference is released before events and screen updating come back.
    previous.reset();
    IgnoreErrors([&] { app.SetEnableEvents(true); });
    IgnoreErrors([&] { app.SetScreenUpdating(true); });
}

// ---- flow lines ---------------------------------------------------------------

void frmFlowchartWizard::CreateFlowlines() {
    Trap({m_ModuleName, "CreateFlowlines"}, [&] {
        ui::Grid& grid = *iGridShapes;
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        const long n = grid.RowCount();
        for (long i = 1; i <= n; ++i) {
            std::shared_ptr<excel::Shape> source = sheet.Shapes().Item(grid.CellValue(i, "shapename").ToText());
            for (const char* key : kArrowKeys) {
                const std::int32_t t = WholeNumber(i, key);
                // Targets outside 1 to n, including the blank 0, are skipped; each row adds up to
                // three outgoing lines.
                if (t > 0 && t <= n) ConnectEntries(source, t);
            }
        }
    });
    IgnoreErrors([&] { App().SetEnableEvents(true); });
    IgnoreErrors([&] { App().SetScreenUpdating(true); });
}

void frmFlowchartWizard::ConnectEntries(const std::shared_ptr<excel::Shape>& source, std::int32_t target) {
    Trap({m_ModuleName, "ConnectEntries"}, [&] {
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        // The target shape is found by the name stored in its entry's row.
        std::shared_ptr<excel::Shape> to = sheet.Shapes().Item(iGridShapes->CellValue(target, "shapename").ToText());
        // If either shape is missing, no line is added.
        if (!source || !to) return;
        const excel::Range from = source->TopLeftCell();
        const excel::Range into = to->TopLeftCell();
        CShapeAlignment alignment;
        const ShapeDirection direction = alignment.GetFlowDirection(source, to);
        const bool aligned = alignment.IsAligned(source, to, static_cast<std::int32_t>(into.Column()),
                                                 static_cast<std::int32_t>(from.Column()),
                                                 static_cast<std::int32_t>(into.Row()),
                                                 static_cast<std::int32_t>(from.Row()));
        // Only an aligned pair's line depends on what stands between them.
        const bool adjacent = aligned && alignment.IsAdjacent(sheet, source, to, direction);
        // Only unaligned pairs need the angle; aligned ones pass 0, which ChooseSides does not
        // read.
        const std::int32_t angle = aligned ? 0 : GetAngleBetweenShapes(*source, *to);
        const WizardLayout::LineSides sides = WizardLayout::ChooseSides(aligned, adjacent, direction, angle);
        const CConfig& config = Obj(m_Config);
        CFlowLineAdder& adder = Obj(m_FlowLineAdder);
        if (sides.useDefault)
            adder.AddDefaultFlowLine(sheet, source, to, config);
        else
            adder.AddUserDefinedFlowLine(sheet, source, to, sides.sourceSide, sides.targetSide, config, false);
    });
}

std::int32_t frmFlowchartWizard::GetAngleBetweenShapes(excel::Shape& first, excel::Shape& second) {
    return Trap({m_ModuleName, "GetAngleBetweenShapes"}, std::int32_t{0}, [&] {
        // Boxes in points; AngleBetween compares only their centres.
        const WizardLayout::Box a{first.Left(), first.Top(), first.Width(), first.Height()};
        const WizardLayout::Box b{second.Left(), second.Top(), second.Width(), second.Height()};
        return WizardLayout::AngleBetween(a, b);
    });
}

// ---- closing --------------------------------------------------------------------

void frmFlowchartWizard::FreeObjects() {
    // Drops everything Form_Load made; after this, the local Obj raises 'object not set' for any
    // further use of these objects.
    m_SymbolData.reset();
    m_Worksheet.reset();
    m_Config.reset();
    m_FlowLineAdder.reset();
    m_Keywords.clear();
    m_Prefixes.clear();
}

void frmFlowchartWizard::cmdOK_Click() {
    CloseAfterWork([&] { RunFlowchartWizard(); }, [&] { FreeObjects(); });
}

void frmFlowchartWizard::cmdCancel_Click() {
    CloseCancelled([&] { FreeObjects(); });
}

}  // namespace quillfen
