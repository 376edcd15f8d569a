/*
 * Drives the flowchart wizard dialog against a scripted host worksheet. Each test puts text into
 * cells and builds the dialog, which has already read the sheet into its grid once constructed. It
 * then queues a script of user actions that Show runs while the dialog is modal. Results are read
 * back through frmFlowchartWizardAccess (the shape grid and the four branch boxes), or from the
 * sheet's cells, shapes, connectors, stored configuration and error log. Scripts for dialogs the
 * wizard opens, such as the style pickers, are queued with Answer beforehand and consumed in order
 * as those dialogs open. Injected host faults check that a failure leaves screen updating and
 * events on and unfinished source cells untouched.
 */
#include "wizard/frmFlowchartWizard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Window.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextBox.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include <functional>
#include "support/DrawnFlowchart.h"
#include "support/PickerAnswers.h"
#include "support/StandinTest.h"

namespace quillfen {

// Gives the tests direct access to the dialog's shape grid and its four branch label text boxes,
// which the dialog does not expose otherwise.
class frmFlowchartWizardAccess {
public:
    static ui::Grid& Grid(frmFlowchartWizard& d) { return *d.iGridShapes; }
    // side picks top, right, bottom or left as 0 to 3, the same order Boxes prints them in; the
    // array has no other entries, so side must stay in 0..3.
    static ui::TextBox& Box(frmFlowchartWizard& d, int side) {
        ui::TextBox* boxes[] = {d.txtTopBranchLabel, d.txtRightBranchLabel, d.txtBottomBranchLabel,
                                d.txtLeftBranchLabel};
        return *boxes[side];
    }
};

namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;
using standin::UserDriver;
using testing::AnswerStylePicker;
using Access = frmFlowchartWizardAccess;

// Helpers for filling cells, running the dialog with a script, and reading back the grid, the
// drawn shapes and the log of the active worksheet.
class frmFlowchartWizardTest : public testing::StandinTest {
protected:
    excel::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }
    void Put(const std::string& cell, const std::string& text) { Sheet().Range(cell).SetValue(text.c_str()); }
    void Put(const std::map<std::string, std::string>& cells) {
        for (const auto& [cell, text] : cells) Put(cell, text);
    }
    // The script is queued under the dialog's name before ShowModal, because the modal dialog only
    // returns once the script has clicked a closing button.
    void Show(frmFlowchartWizard& dlg, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue("frmFlowchartWizard", std::move(script));
        dlg.ShowModal();
    }
    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue(dialog, std::move(script));
    }
    // Loads the stored settings, applies the change and writes them back, so a dialog built
    // afterwards starts from the changed configuration.
    void StoreConfig(const std::function<void(CConfig&)>& change) {
        CConfig config;
        config.LoadConfigData();
        change(config);
        config.StoreConfigData();
    }

    // Errors the wizard catches are written to error.log in the user folder; an empty log means
    // nothing was caught.
    std::string Log() { return ReadFile(UserFolder() + "/error.log"); }
    // Renders the four boxes as top|right|bottom|left|, each prefixed with '-' when disabled: a
    // Decision with the configured labels shows as '|No|Yes||', and the boxes of a non-Decision
    // row as '-|-|-|-|'.
    static std::string Boxes(frmFlowchartWizard& dlg) {
        std::string out;
        for (int side = 0; side < 4; ++side) {
            ui::TextBox& box = Access::Box(dlg, side);
            out += (box.Enabled() ? "" : "-") + box.Text() + "|";
        }
        return out;
    }
    // Grid rows are 1-based; each row's value under the column key is read as text, so an unset
    // value reads as an empty string.
    static std::vector<std::string> Column(frmFlowchartWizard& dlg, const char* key) {
        ui::Grid& grid = Access::Grid(dlg);
        std::vector<std::string> out;
        for (long r = 1; r <= grid.RowCount(); ++r) out.push_back(grid.CellValue(r, key).ToText());
        return out;
    }
    static std::vector<long> Icons(frmFlowchartWizard& dlg, const char* key) {
        ui::Grid& grid = Access::Grid(dlg);
        std::vector<long> out;
        for (long r = 1; r <= grid.RowCount(); ++r) out.push_back(grid.CellIcon(r, key));
        return out;
    }

    // Keeps shapes of type 1 that are not connectors, in the sheet's shape order; connectors and
    // shapes of other types, such as the branch labels counted later, are left out.
    std::vector<ShapePtr> Symbols() {
        std::vector<ShapePtr> out;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            ShapePtr s = Shapes().Item(i);
            if (s->Type() == 1 && !s->Connector()) out.push_back(s);
        }
        return out;
    }
    std::vector<ShapePtr> Connectors() {
        std::vector<ShapePtr> out;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Connector()) out.push_back(Shapes().Item(i));
        return out;
    }
    static std::string Text(const ShapePtr& s) { return s->TextFrame().Characters()->Text(); }
    // Everything a user could see of the cells and the drawing.
    std::string Snapshot() {
        std::string out;
        excel::Range used = Sheet().UsedRange();
        // Runs one row and one column past the used range's far edge, starting from A1 wherever
        // the range begins, so every used cell is covered; only non-empty texts are recorded, as
        // address=text;.
        for (long r = 1; r <= used.Row() + used.RowsCount(); ++r)
            for (long c = 1; c <= used.Column() + used.ColumnsCount(); ++c) {
                const std::string t = Sheet().Cells(r, c).Text();
                if (!t.empty()) out += excel::Range::ColumnLetters(c) + std::to_string(r) + "=" + t + ";";
            }
        out += "shapes=" + std::to_string(Shapes().Count());
        // A1's width and height show whether OK turned the sheet into the square drawing grid.
        out += ";width=" + std::to_string(Sheet().Cells(1, 1).ColumnWidth());
        out += ";height=" + std::to_string(Sheet().Cells(1, 1).RowHeight());
        return out;
    }
};

TEST_F(frmFlowchartWizardTest, ReadsEveryNonBlankCellColumnByColumnWithSymbolStyleLinksAndBranchTexts) {
    // C4 holds only spaces and is skipped; B5's 'D: ' prefix is removed and its first letter
    // capitalised in the Text column.
    Put({{"B2", "Receive order"}, {"B5", "D: is it in stock"}, {"D3", "Ship"}, {"C4", "   "}, {"F9", "12"}});
    frmFlowchartWizard dlg;
    ui::Grid& grid = Access::Grid(dlg);
    ASSERT_EQ(grid.RowCount(), 4);
    // Cells are read column by column, so D3 follows B5 though it sits higher; entries are
    // numbered 1 to 4 in that order.
    EXPECT_EQ(Column(dlg, "celladdress"), (std::vector<std::string>{"B2", "B5", "D3", "F9"}));
    EXPECT_EQ(Column(dlg, "entry_id"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(dlg, "entry"), (std::vector<std::string>{"Receive order", "Is it in stock", "Ship", "12"}));
    // B5's prefix gives it another symbol than plain text, and the number in F9 yet another; every
    // entry starts in the same style.
    EXPECT_EQ(Icons(dlg, "symbol_id"), (std::vector<long>{60, 62, 60, 73}));
    EXPECT_EQ(Icons(dlg, "style_id"), (std::vector<long>{166, 166, 166, 166}));
    // B2 leads to B5 below it; D3 is not linked from B5.
    // An Arrow To that never got a value is empty, which counts as none.
    EXPECT_EQ(Column(dlg, "connect1"), (std::vector<std::string>{"2", "", "0", "0"}));
    EXPECT_EQ(Column(dlg, "connect2"), (std::vector<std::string>{"0", "0", "0", "0"}));
    // A link's shown text pads its number, so 2 shows as '  2  ', and a link of 0 shows as a
    // single space.
    EXPECT_EQ(grid.CellText(1, "connect1"), "  2  ");
    EXPECT_EQ(grid.CellText(3, "connect1"), " ");
    for (long r = 1; r <= 4; ++r) {
        EXPECT_EQ(grid.CellText(r, "branchright"), "No");
        EXPECT_EQ(grid.CellText(r, "branchbottom"), "Yes");
        EXPECT_EQ(grid.CellText(r, "branchtop"), "");
        EXPECT_EQ(grid.CellText(r, "updated"), "False");
        EXPECT_EQ(grid.RowHeight(r), 33);
    }
    // Columns 2, 4 and 6 spread 12 apart (widest symbol 8), then moved to
    // start at column 3 and row 3.
    EXPECT_EQ(Column(dlg, "target_column"), (std::vector<std::string>{"3", "3", "15", "27"}));
    EXPECT_EQ(Column(dlg, "target_row"), (std::vector<std::string>{"3", "6", "4", "10"}));
    // The current cell starts on row 1 in column 4, the Text column, ready for typing.
    EXPECT_EQ(grid.CurRow(), 1);
    EXPECT_EQ(grid.CurCol(), 4);
    EXPECT_TRUE(grid.Redraw());

    const char* headers[] = {"#", "Symbol", "Style", "Text", "Arrow To (1)", "Arrow To (2)", "Arrow To (3)",
                             "BranchTop", "BranchRight", "BranchBottom", "BranchLeft", "CellAddress", "ShapeName",
                             "TargetColumn", "TargetRow", "Updated"};
    // Only the first seven columns are visible; branch texts, source address, shape name, target
    // position and the updated flag live in hidden columns.
    ASSERT_EQ(grid.ColCount(), 16);
    for (long c = 1; c <= 16; ++c) {
        EXPECT_EQ(grid.ColHeader(c), headers[c - 1]);
        EXPECT_EQ(grid.ColVisible(c), c <= 7) << c;
    }
    EXPECT_EQ(dlg.Form().Caption(), " Text to Flowchart Wizard");
    // Reading changed nothing.
    EXPECT_EQ(Sheet().Range("B5").Text(), "D: is it in stock");
    EXPECT_EQ(Shapes().Count(), 0);
}

TEST_F(frmFlowchartWizardTest, EntriesListNumbersEveryEntryAndPadsOneDigitNumbersMore) {
    // Twelve entries in C2..C13 give both one- and two-digit entry numbers.
    for (int r = 1; r <= 12; ++r) Put("C" + std::to_string(r + 1), "Step " + std::to_string(r));
    frmFlowchartWizard dlg;
    const auto items = Access::Grid(dlg).ComboItems("Entries");
    ASSERT_EQ(items.size(), 13u);
    // Item 0 is the no-link choice with value 0 shown as one space; numbers 1 to 9 get two spaces
    // on the left and 10 and up one, so the list lines up.
    EXPECT_EQ(items[0].text, " ");
    EXPECT_EQ(items[0].value.ToDouble(), 0);
    EXPECT_EQ(items[1].text, "  1  ");
    EXPECT_EQ(items[9].text, "  9  ");
    EXPECT_EQ(items[10].text, " 10  ");
    EXPECT_EQ(items[12].text, " 12  ");
    EXPECT_EQ(items[12].value.ToDouble(), 12);
    EXPECT_EQ(Access::Grid(dlg).ComboItems("Symbols").size(), 123u);
    EXPECT_EQ(Access::Grid(dlg).ComboItems("ShapeStyles").size(), 84u);
}

// With no entries there is no symbol to draw, but OK still makes the sheet
// the drawing grid, with snapping on and the gridlines hidden as configured;
// the cells of blanks stay as they were.
TEST_F(frmFlowchartWizardTest, CellsOfBlanksOnlyGiveAnEmptyGridAndOkStillMakesTheDrawingGrid) {
    Put({{"B2", "  "}, {"C7", " "}});
    // The default cell is more than twice as wide as high, so the later near-equality can only
    // hold if OK reshaped the grid.
    ASSERT_GT(Sheet().Cells(9, 30).Width(), 2 * Sheet().Cells(9, 30).Height());
    frmFlowchartWizard dlg;
    // Blank cells give no rows, and the Entries list holds only the no-link item.
    EXPECT_EQ(Access::Grid(dlg).RowCount(), 0);
    EXPECT_EQ(Access::Grid(dlg).ComboItems("Entries").size(), 1u);
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_EQ(Sheet().Range("B2").Text(), "  ");
    EXPECT_EQ(Sheet().Range("C7").Text(), " ");
    EXPECT_NEAR(Sheet().Cells(9, 30).Width(), Sheet().Cells(9, 30).Height(), 0.76);
    EXPECT_TRUE(app().SnapToGrid());
    EXPECT_TRUE(app().SnapToShape());
    EXPECT_FALSE(app().ActiveWindow()->DisplayGridlines());
    EXPECT_TRUE(app().ScreenUpdating());
    EXPECT_TRUE(app().EnableEvents());
    EXPECT_EQ(Log(), "");
}

TEST_F(frmFlowchartWizardTest, CancelLeavesTheSheetExactlyAsItWas) {
    Put({{"B2", "Receive order"}, {"B3", "In stock?"}, {"D2", "Reorder"}});
    // The snapshot covers cell texts, shape count and A1's size; edits made in the grid before
    // Cancel must not reach any of them.
    const std::string before = Snapshot();
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) {
        user.Cell("iGridShapes", 2, "symbol_id", "60");
        user.Cell("iGridShapes", 1, "connect2", "  3  ");
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(Snapshot(), before);
}

// Two columns of steps: the main line with a Decision, and a side line the
// Decision branches to, which leads back.
TEST_F(frmFlowchartWizardTest, OkDrawsEverySymbolInPlaceWithItsTextSizeAndFlowLines) {
    Put({{"B2", "Start order"},
         {"B3", "Receive order"},
         {"B4", "In stock?"},
         {"B5", "Ship order"},
         {"B6", "T: Done"},
         {"D2", "Order from supplier"},
         {"D3", "IO: Update stock"}});
    frmFlowchartWizard dlg;
    ASSERT_EQ(Access::Grid(dlg).RowCount(), 7);
    // 'T: Done' and 'IO: Update stock' take their symbols from their prefixes, the others from
    // their text alone.
    EXPECT_EQ(Icons(dlg, "symbol_id"), (std::vector<long>{68, 60, 62, 60, 68, 60, 63}));
    Show(dlg, [](UserDriver& user) {
        // The Decision in row 3 gets a second link to entry 6, and entry 7 links back to entry 4;
        // the first links come from the reading itself.
        user.Cell("iGridShapes", 3, "connect2", "  6  ");
        user.Cell("iGridShapes", 7, "connect1", "  4  ");
        user.Click("cmdOK");
    });
    EXPECT_TRUE(dlg.OK());

    // Sizes are compared in multiples of the global row height u, which the square grid makes the
    // side of a cell.
    const float u = MGlobalVariables::GlobalRowHeight;
    ASSERT_GT(u, 0);
    std::map<std::string, ShapePtr> byText;
    for (const ShapePtr& s : Symbols())
        if (s->AutoShapeType() >= 61 && s->AutoShapeType() <= 88) byText[Text(s)] = s;
    ASSERT_EQ(byText.size(), 7u);
    struct Expected {
        const char* text;
        long type;
        const char* cell;
    };
    // Main line in column C from row 3, each below the one before it with
    // three free rows (version 16); the side line at column O.
    const Expected expected[] = {{"Start order", 69, "C3"},  {"Receive order", 61, "C8"},
                                 {"In stock?", 63, "C13"},   {"Ship order", 61, "C20"},
                                 {"Done", 69, "C25"},        {"Order from supplier", 61, "O3"},
                                 {"Update stock", 64, "O8"}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(byText.count(e.text)) << e.text;
        const ShapePtr& s = byText[e.text];
        EXPECT_EQ(s->AutoShapeType(), e.type) << e.text;
        EXPECT_EQ(s->TopLeftCell().Address(false, false), e.cell) << e.text;
        EXPECT_NEAR(s->Width(), 8 * u, 0.01) << e.text;
        EXPECT_GE(s->Height(), 2 * u - 0.01) << e.text;
    }
    // The Decision is 4 units high against at least 2 for the others, which is why Ship order
    // starts at C20, seven rows below C13, while the others are five apart.
    EXPECT_NEAR(byText["In stock?"]->Height(), 4 * u, 0.01);
    // Every source cell was emptied; the grid is square.
    for (const char* cell : {"B2", "B3", "B4", "B5", "B6", "D2", "D3"}) EXPECT_EQ(Sheet().Range(cell).Text(), "") << cell;
    EXPECT_NEAR(Sheet().Range("A1").Width(), Sheet().Range("A1").Height(), 0.01);

    // EndsOf names each connector as text/site -> text/site at its two ends; sorting makes the
    // comparison independent of the order they were drawn.
    std::vector<std::string> lines;
    for (const ShapePtr& c : Connectors()) lines.push_back(testing::EndsOf(*c));
    std::sort(lines.begin(), lines.end());
    // Down the columns by default lines (bottom site to top site); the
    // Decision to the side line on the right, and from its foot up-left
    // back to Ship order.
    const std::vector<std::string> want = {"In stock?/bottom -> Ship order/top",
                                           "In stock?/right -> Order from supplier/left",
                                           "Order from supplier/bottom -> Update stock/top",
                                           "Receive order/bottom -> In stock?/top",
                                           "Ship order/bottom -> Done/top",
                                           "Start order/bottom -> Receive order/top",
                                           "Update stock/left -> Ship order/right"};
    EXPECT_EQ(lines, want);
    // The Decision got its configured labels.
    int labels = 0;
    for (long i = 1; i <= Shapes().Count(); ++i)
        if (Shapes().Item(i)->Type() == 17) ++labels;
    // Only the Decision carries labels, so exactly two such shapes are drawn.
    EXPECT_EQ(labels, 2);
    // Drawing leaves screen updating and events switched back on.
    EXPECT_TRUE(app().ScreenUpdating());
    EXPECT_TRUE(app().EnableEvents());
}


TEST_F(frmFlowchartWizardTest, BranchBoxesFollowTheCurrentDecisionAndKeepWhatWasTyped) {
    Put({{"B2", "Receive order"}, {"B3", "In stock?"}, {"B4", "Paid?"}});
    frmFlowchartWizard dlg;
    // Each push records the boxes after one step; the expected list pairs with the pushes in
    // order.
    std::vector<std::string> seen;
    Show(dlg, [&](UserDriver& user) {
        seen.push_back(Boxes(dlg));  // row 1, a Process
        // Run takes the same actions as command strings, here moving the current row of the grid.
        user.Run("row iGridShapes 2");
        seen.push_back(Boxes(dlg));
        user.Run("set txtTopBranchLabel Maybe");
        user.Run("set txtRightBranchLabel Back-order");
        user.Run("row iGridShapes 2");  // the same row again changes nothing
        seen.push_back(Boxes(dlg));
        user.Run("row iGridShapes 3");  // leaving the row saves the boxes into it
        seen.push_back(Boxes(dlg));
        user.Run("row iGridShapes 2");
        seen.push_back(Boxes(dlg));
        // Picking another symbol saves what was typed and empties the boxes;
        // picking the Decision again brings the texts back.
        user.Run("set txtLeftBranchLabel Later");
        user.Run("cell iGridShapes 2 symbol_id 60");
        seen.push_back(Boxes(dlg));
        user.Run("cell iGridShapes 2 symbol_id 62");
        seen.push_back(Boxes(dlg));
        user.Run("click cmdCancel");
    });
    // Row 3 is a Decision too, with the configured texts.
    EXPECT_EQ(seen, (std::vector<std::string>{"-|-|-|-|", "|No|Yes||", "Maybe|Back-order|Yes||",
                                              "|No|Yes||", "Maybe|Back-order|Yes||",
                                              "-|-|-|-|", "Maybe|Back-order|Yes|Later|"}));
    ui::Grid& grid = Access::Grid(dlg);
    // Row 2 kept everything typed into it, including the left label typed just before its symbol
    // changed; row 3 was never edited and has no top text.
    EXPECT_EQ(grid.CellText(2, "branchtop"), "Maybe");
    EXPECT_EQ(grid.CellText(2, "branchleft"), "Later");
    EXPECT_EQ(grid.CellText(3, "branchtop"), "");
    EXPECT_EQ(grid.CellIcon(2, "style_id"), 166);  // a new symbol keeps its style
}

TEST_F(frmFlowchartWizardTest, TextIsTrimmedAndArrowToAcceptsAnyEntryAndMarksItsCell) {
    Put({{"B2", "Receive order"}, {"B3", "Ship"}});
    frmFlowchartWizard dlg;
    ui::Grid& grid = Access::Grid(dlg);
    std::vector<long> results;
    Show(dlg, [&](UserDriver& user) {
        // Each edit returns 1: the trimmed text, a link to the row's own entry, a link to another
        // entry and a reset to no link are all accepted.
        results.push_back(user.Cell("iGridShapes", 1, "entry", "  Take the order "));
        results.push_back(user.Cell("iGridShapes", 2, "connect2", "2"));  // its own entry
        results.push_back(user.Cell("iGridShapes", 2, "connect3", "1"));
        results.push_back(user.Cell("iGridShapes", 2, "connect3", " "));
        user.Click("cmdCancel");
    });
    EXPECT_EQ(results, (std::vector<long>{1, 1, 1, 1}));
    EXPECT_EQ(grid.CellText(1, "entry"), "Take the order");
    EXPECT_EQ(grid.CellValue(2, "connect2").ToDouble(), 2);
    // An accepted link marks its cell with background 0xFAFAFA.
    EXPECT_EQ(grid.CellBackColor(2, "connect2"), 0xFAFAFA);
    // The mark stays after the cell is set back to no flow line.
    EXPECT_EQ(grid.CellValue(2, "connect3").ToDouble(), 0);
    EXPECT_EQ(grid.CellBackColor(2, "connect3"), 0xFAFAFA);
    EXPECT_NE(grid.CellBackColor(1, "connect3"), 0xFAFAFA);
}

TEST_F(frmFlowchartWizardTest, ChangeStyleAppliesToTheRowsThePickerSays) {
    // Rows: Process, Decision, Process, Terminator, all in style 43; row 1
    // first gets style 5, so that its previous style is its own.
    struct Case {
        // appliesTo is the picker's answer for which rows take the new style, from 0 to 3.
        int appliesTo;
        std::vector<long> styles;
    };
    // 0 changes the current row only; 1 changes every row; 2 changes the rows whose style was the
    // current row's previous one, here row 1 alone; 3 changes rows of the same symbol, the two
    // Processes.
    const Case cases[] = {
        {0, {50, 43, 43, 43}},
        {1, {50, 50, 50, 50}},
        {2, {50, 43, 43, 43}},
        {3, {50, 43, 50, 43}},
    };
    for (const Case& c : cases) {
        Sheet().Range("A1:Z30").ClearContents();
        Put({{"B2", "Receive order"}, {"B3", "In stock?"}, {"B4", "Ship"}, {"B5", "End"}});
        frmFlowchartWizard dlg;
        // The two answers are consumed by the two clicks in order: first style 5 for the current
        // row only, then style 50 with the case's choice.
        AnswerStylePicker(host(), 5, 0);
        AnswerStylePicker(host(), 50, c.appliesTo);
        Show(dlg, [](UserDriver& user) {
            user.Click("cmdChangeStyle");
            user.Click("cmdChangeStyle");
            user.Click("cmdCancel");
        });
        std::vector<long> styles;
        // Style icons are offset by 123 from the style numbers, so style 43 shows as icon 166.
        for (long icon : Icons(dlg, "style_id")) styles.push_back(icon - 123);
        EXPECT_EQ(styles, c.styles) << c.appliesTo;
    }
}

TEST_F(frmFlowchartWizardTest, StylePickerCancelChangesNothingAndOffersNoTypeChoiceForAnUnlistedSymbol) {
    Put({{"B2", "Receive order"}, {"B3", "Ship"}});
    frmFlowchartWizard dlg;
    // Starts true so the check fails if the second picker never opened.
    bool typeChoiceShown = true;
    Answer("frmStyles", [](UserDriver& user) {
        user.Click("picTab(1)");
        // The first picker gets a tab click and a mouse press on a panel, then Cancel, which must
        // leave the style unchanged.
        user.MouseDown("picPanel(1)", 30.0, 30.0);
        user.Click("cmdCancel");
    });
    Answer("frmStyles", [&](UserDriver& user) {
        // The second picker opens while row 1 holds a symbol outside the list, and records whether
        // the option that applies the style to a type is shown.
        typeChoiceShown = user.Find("optApplyStyle(3)").AsControl().Visible();
        user.Click("cmdCancel");
    });
    Show(dlg, [](UserDriver& user) {
        user.Click("cmdChangeStyle");
        user.Run("cell iGridShapes 1 symbol_id 4");  // a Diamond, not in the symbol list
        user.Click("cmdChangeStyle");
        user.Click("cmdCancel");
    });
    // Both rows keep the default style after both pickers were cancelled.
    EXPECT_EQ(Icons(dlg, "style_id"), (std::vector<long>{166, 166}));
    EXPECT_FALSE(typeChoiceShown);
}

TEST_F(frmFlowchartWizardTest, FlowLineStyleDrawsEveryLineInItAndIsNotStored) {
    Put({{"B2", "Receive order"}, {"B3", "Ship"}});
    frmFlowchartWizard dlg;
    // The config file is read before the dialog, to prove the flow line style picked in it is
    // never saved.
    const std::string stored = ReadFile(UserFolder() + "/quillfen.cfg");
    Answer("frmFlowLineStyles", testing::LinePickerAnswer(12));
    Show(dlg, [](UserDriver& user) {
        user.Click("cmdChangeFlowlineStyle");
        user.Click("cmdOK");
    });
    // Two entries one above the other give one flow line.
    ASSERT_EQ(Connectors().size(), 1u);
    CConfig config;
    config.LoadConfigData();
    EXPECT_EQ(config.FlowLineStyle, 1);
    // The colour and weight of line style 12 are taken as the reference the drawn line must match.
    const testing::LineLook reference = testing::LineLookOf(Shapes(), 12);
    EXPECT_EQ(Connectors()[0]->Line().ForeColor().RGB(), reference.colour);
    EXPECT_EQ(Connectors()[0]->Line().Weight(), reference.weight);
    EXPECT_EQ(ReadFile(UserFolder() + "/quillfen.cfg"), stored);
}

TEST_F(frmFlowchartWizardTest, HelpButtonAndF1OpenTheWizardsTopic) {
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    Put("B2", "Receive order");
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) {
        user.Key("F1");
        user.Click("cmdHelp");
        user.Click("cmdCancel");
    });
    // F1 and the Help button each log one help request, both for the same topic.
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].Detail("topic"), "2100");
    EXPECT_EQ(help[1].Detail("topic"), "2100");
}

TEST_F(frmFlowchartWizardTest, ALayoutBeyondTheSheetCreatesNothingAndSaysWhy) {
    RestartHost("11.0");
    // Twenty-five columns of text, each spread 12 columns apart, need more
    // than the 256 columns of the older host.
    for (int c = 0; c < 25; ++c) Put(excel::Range::ColumnLetters(2 + c) + "2", "Step " + std::to_string(c + 1));
    // Twenty-five entries from column 3, 12 apart, put the last at column 3 + 24 * 12 = 291,
    // beyond the 256 columns.
    const std::string before = Snapshot();
    frmFlowchartWizard dlg;
    // Queues the OK answer for the message box the wizard shows; its title is checked below, and
    // the snapshot proves nothing was drawn or cleared.
    host().QueueMsgBox(ui::vbOK, "beyond its last column (IV)");
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Flowchart Too Large");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(app().ScreenUpdating());
    EXPECT_TRUE(app().EnableEvents());
}

TEST_F(frmFlowchartWizardTest, ASourceCellIsClearedOnlyWhenItsTextReachedTheSymbol) {
    RestartHost("11.0");
    const std::string longText = std::string(300, 'x');
    // B3 holds 300 characters and B4 250; the 250 go in with one insertion, so only B3 depends on
    // the failing Characters.Insert.
    Put({{"B2", "Receive order"}, {"B3", longText}, {"B4", std::string(250, 'y')}});
    // Pieces of a long text are inserted; the host refuses every one.
    host().Faults().Fail("Characters.Insert", 1004, "Insert method of the Characters class failed");
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    // All three symbols are still drawn; only the cell whose text was cut short keeps its text,
    // and the log names that cell.
    EXPECT_EQ(Symbols().size(), 3u);
    EXPECT_EQ(Sheet().Range("B2").Text(), "");
    EXPECT_EQ(Sheet().Range("B3").Text(), longText);
    EXPECT_EQ(Sheet().Range("B4").Text(), "");  // 250 characters go in at once
    EXPECT_NE(Log().find("B3 did not reach its symbol"), std::string::npos);
    host().Faults().ClearAll();
}

TEST_F(frmFlowchartWizardTest, LongTextsGoInPiecesAndEndUpWhole) {
    // Runs against both an older and a newer host version.
    for (const char* version : {"11.0", "16.0"}) {
        RestartHost(version);
        const std::string longText = "a" + std::string(300, 'x');
        // B4's prefix alone leaves an empty text; its symbol is still drawn and its cell cleared.
        Put({{"B2", longText}, {"B3", "ship it"}, {"B4", "D:"}});
        frmFlowchartWizard dlg;
        EXPECT_EQ(Column(dlg, "entry")[1], "ship it");  // no prefix: the grid keeps the case
        Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
        std::vector<std::string> texts;
        for (const ShapePtr& s : Symbols())
            if (s->AutoShapeType() != 1) texts.push_back(Text(s));
        // Drawn texts get a capital first letter, 'a' to 'A' and 'ship it' to 'Ship it', while the
        // grid keeps the case as typed.
        EXPECT_EQ(texts, (std::vector<std::string>{"A" + std::string(300, 'x'), "Ship it", ""})) << version;
        EXPECT_EQ(Sheet().Range("B2").Text(), "") << version;
        EXPECT_EQ(Sheet().Range("B4").Text(), "") << version;
    }
}

TEST_F(frmFlowchartWizardTest, AFailingSymbolStopsTheDrawingWithTheSheetStillUsable) {
    Put({{"B2", "Receive order"}, {"B3", "Ship"}});
    host().Faults().Fail("Shapes.AddShape", 1004, "AddShape method failed");
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    host().Faults().ClearAll();
    // The failure stops the drawing before any source cell is emptied, and the log names the
    // method that caught it.
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_EQ(Sheet().Range("B2").Text(), "Receive order");
    EXPECT_EQ(Sheet().Range("B3").Text(), "Ship");
    EXPECT_TRUE(app().ScreenUpdating());
    EXPECT_TRUE(app().EnableEvents());
    EXPECT_NE(Log().find("frmFlowchartWizard.CreateFlowchart"), std::string::npos);
}

// The symbols' font size is a 16-bit whole number: a stored size beyond it
// is an overflow, logged, and the entries stay in their cells.
TEST_F(frmFlowchartWizardTest, AFontSizeBeyondAWholeNumberIsAnOverflowThatDrawsNothing) {
    // 1e30 fits a float but no 16-bit whole number.
    StoreConfig([](CConfig& config) { config.FontSize = 1e30f; });
    Put({{"B2", "Receive order"}, {"B3", "Ship"}});
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_EQ(Sheet().Range("B2").Text(), "Receive order");
    EXPECT_EQ(Sheet().Range("B3").Text(), "Ship");
    EXPECT_NE(Log().find("frmFlowchartWizard.CreateFlowchart; Error 6: Overflow (CreateFlowchart)"), std::string::npos);
}

TEST_F(frmFlowchartWizardTest, AFarCornerIsReadWithoutVisitingTheCellsBetween) {
    // A1 and the far corner stretch the used range over the whole sheet; reading must still yield
    // just the three entries, column by column.
    Put({{"A1", "Start"}, {"XFD1048576", "End"}, {"C5", "Middle"}});
    frmFlowchartWizard dlg;
    EXPECT_EQ(Column(dlg, "celladdress"), (std::vector<std::string>{"A1", "C5", "XFD1048576"}));
}

TEST_F(frmFlowchartWizardTest, StylesOutsideThePaletteReadAsTheDefault) {
    // Uses the user's symbols.ini and falls back to the installed one.
    std::string ini = ReadFile(UserFolder() + "/symbols.ini");
    if (ini.empty()) ini = ReadFile(InstallFolder() + "/symbols.ini");
    ASSERT_FALSE(ini.empty());
    // Replaces the value after style_id= in the named section up to the end of that line; the
    // section and its key must exist.
    auto setStyle = [&](const std::string& section, const std::string& style) {
        const auto at = ini.find("[" + section + "]");
        const auto key = ini.find("style_id=", at);
        const auto end = ini.find_first_of("\r\n", key);
        ini.replace(key, end - key, "style_id=" + style);
    };
    // Neither 0 nor 90 is in the palette, so both rows show the default icon 166.
    setStyle("Shape 61", "0");
    setStyle("Shape 63", "90");
    WriteFile(UserFolder() + "/symbols.ini", ini);
    Put({{"B2", "Receive order"}, {"B3", "In stock?"}});
    frmFlowchartWizard dlg;
    EXPECT_EQ(Icons(dlg, "style_id"), (std::vector<long>{166, 166}));
}

TEST_F(frmFlowchartWizardTest, FlowLinesGoAroundSymbolsBetweenAndSkipLinksToNoEntry) {
    Put({{"B2", "One"}, {"B3", "Two"}, {"B4", "Three"}, {"D2", "Four"}, {"F2", "Five"}});
    frmFlowchartWizard dlg;
    ui::Grid& grid = Access::Grid(dlg);
    // Before drawing, One, Two and Three stack in rows 3 to 5 of one column, while Four and Five
    // share row 3.
    ASSERT_EQ(Column(dlg, "target_row"), (std::vector<std::string>{"3", "4", "5", "3", "3"}));
    // A value beyond the entries can only come from code; it is no link.
    grid.SetCellValue(5, "connect1", 9L);
    Show(dlg, [](UserDriver& user) {
        user.Run("cell iGridShapes 1 connect2 3");  // past Two, below it
        user.Run("cell iGridShapes 1 connect3 5");  // past Four, beside it
        user.Run("cell iGridShapes 4 connect1 5");
        user.Run("cell iGridShapes 4 connect2 5");  // the same target twice
        user.Click("cmdOK");
    });
    std::vector<std::string> lines;
    for (const ShapePtr& c : Connectors()) lines.push_back(testing::EndsOf(*c));
    std::sort(lines.begin(), lines.end());
    // Links that would cross a symbol go around it: One to Three runs right side to right side,
    // and One to Five top to top. The same link from Four to Five twice gives two lines, and
    // Five's link to 9 draws nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{"Four/right -> Five/left", "Four/right -> Five/left",
                                               "One/bottom -> Two/top", "One/right -> Three/right",
                                               "One/top -> Five/top", "Two/bottom -> Three/top"}));
}

TEST_F(frmFlowchartWizardTest, AFailingFlowLineDoesNotStopTheOthers) {
    Put({{"B2", "One"}, {"B3", "Two"}, {"B4", "Three"}});
    // The trailing 1 lets only the first connector fail, as the result shows; the next one is
    // still drawn.
    host().Faults().Fail("Shapes.AddConnector", 1004, "AddConnector method failed", 1);
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    std::vector<std::string> lines;
    for (const ShapePtr& c : Connectors()) lines.push_back(testing::EndsOf(*c));
    // Only the second link survives; all three symbols are drawn regardless.
    EXPECT_EQ(lines, (std::vector<std::string>{"Two/bottom -> Three/top"}));
    EXPECT_EQ(Symbols().size(), 3u);
    EXPECT_TRUE(app().ScreenUpdating());
    EXPECT_TRUE(app().EnableEvents());
}

}  // namespace
}  // namespace quillfen
