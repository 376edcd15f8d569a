/*
 * Exercises CExtractText::ExtractTextFromFlowchartSymbols against a scripted host. Each test
 * places shapes with Symbol and TextBox, queues the answers for the range prompt and any message
 * box before Run, runs the command, and then checks the cells, bold, selection, journaled prompts
 * and boxes, and the error log. The queued answers are consumed while the command runs, so a test
 * that runs twice queues a second answer before its second Run. placed_ stacks the shapes down the
 * sheet so they never overlap, and must be reset to 0 whenever the host is restarted.
 */
#include "tools/CExtractText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/SymbolIds.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheets.h"
#include "platform/ui/MessageBoxes.h"
#include "shapes/CDecisionLabelAdder.h"
#include "shapes/CShapeFormatter.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShapes.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

// Fixture whose helpers all act on the host's active worksheet, which is the sheet the command
// reads its shapes from.
class CExtractTextTest : public testing::StandinTest {
protected:
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }

    // A symbol at the next free place down the sheet, with its text.
    std::shared_ptr<excel::Shape> Symbol(const std::string& text, long type = SymbolIds::kProcess) {
        // Top is 20 + 40 * placed_ before the increment, so the third shape placed (placed_ 2)
        // sits at top 100; the default type makes a Process symbol.
        auto shape = Sheet().Shapes().AddShape(type, 300, 20 + 40 * placed_++, 90, 30);
        shape->TextFrame().Characters()->SetText(text);
        return shape;
    }
    std::shared_ptr<excel::Shape> TextBox(const std::string& text) {
        // Text boxes go in a column to the right of the symbols; these are user-drawn boxes, which
        // IsBranchLabel does not take for branch labels.
        auto box = Sheet().Shapes().AddTextbox(1, 420, 20 + 40 * placed_++, 90, 30);
        box->TextFrame().Characters()->SetText(text);
        return box;
    }

    // A fresh extractor each time, since the command keeps nothing between runs.
    void Run() {
        CExtractText extractor;
        extractor.ExtractTextFromFlowchartSymbols();
    }

    excel::CellValue At(const std::string& cell) { return Sheet().Range(cell).Value(); }
    std::optional<bool> BoldAt(const std::string& cell) { return Sheet().Range(cell).Font().Bold(); }
    // The journal accumulates over a test, so after two runs these hold the entries of both runs.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
    std::vector<standin::JournalEntry> Prompts() { return host().Journal().OfKind("inputbox"); }
    // Gives "" when the log file does not exist, so comparing with "" means nothing was logged.
    std::string ErrorLog() {
        const std::string path = UserFolder() + "/error.log";
        return fs::exists(path) ? ReadFile(path) : "";
    }

    int placed_ = 0;
};

// Five symbols give three rows: "   " trims to empty and "" is empty, so neither gets a row, and
// the order is the shapes' collection order.
TEST_F(CExtractTextTest, HeadingAndTrimmedTextsGoBelowTheChosenCellInCollectionOrder) {
    Symbol("Receive order");
    Symbol("   ");  // only spaces: no row
    Symbol("  Check credit  ", SymbolIds::kDecision);
    Symbol("");
    Symbol("Ship\norder ");  // a line break inside stays
    // Prefilled C6:C10 shows that only C6 to C8 are overwritten and that C9 and C10 keep "old".
    Sheet().Range("C6:C10").SetValue("old");
    host().QueueInputBox("C5");

    Run();

    EXPECT_EQ(At("C5"), excel::CellValue(std::string("Process Steps")));
    EXPECT_EQ(BoldAt("C5"), true);
    EXPECT_EQ(At("C6"), excel::CellValue(std::string("Receive order")));
    EXPECT_EQ(At("C7"), excel::CellValue(std::string("Check credit")));
    EXPECT_EQ(At("C8"), excel::CellValue(std::string("Ship\norder")));
    EXPECT_EQ(BoldAt("C6:C8"), false);
    // Only the rows written are overwritten.
    EXPECT_EQ(At("C9"), excel::CellValue(std::string("old")));
    // The command selects the output cell before it writes the heading.
    EXPECT_EQ(Sheet().SelectionRange().Address(), "$C$5");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ErrorLog(), "");
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].title, "Extract Text Location");
    EXPECT_EQ(Prompts()[0].text,
              "Click on the worksheet cell where you would like to output the flowchart text, then click OK.");
    EXPECT_EQ(Prompts()[0].Detail("type"), "range");
}

// Each text is written with a leading apostrophe, so both Value and Text equal the symbol's text;
// " 42 " is trimmed to "42" and still stays text, and "'quoted" keeps its own apostrophe.
TEST_F(CExtractTextTest, TextsAreWrittenLiterallyNeverReadAsNumbersDatesOrFormulas) {
    const std::vector<std::string> texts = {"=1+1", "1/2", "007", "TRUE", "12%", "'quoted", "-5", "1e3", " 42 "};
    for (const auto& t : texts) Symbol(t);
    host().QueueInputBox("A1");

    Run();

    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string expected = texts[i] == " 42 " ? "42" : texts[i];
        const excel::Range cell = Sheet().Range("A1").Offset(static_cast<long>(i) + 1, 0);
        EXPECT_EQ(cell.Value(), excel::CellValue(expected)) << texts[i];
        EXPECT_EQ(cell.Text(), expected) << texts[i];
    }
    // The row after the last text is still empty, so no extra row was written.
    EXPECT_TRUE(excel::IsEmpty(Sheet().Range("A1").Offset(static_cast<long>(texts.size()) + 1, 0).Value()));
}

// A text box, a connector, a line and a group of two Process symbols named like the key all give
// nothing, so only "First" and "Last" follow the heading.
TEST_F(CExtractTextTest, FlowLinesTextBoxesAndTheSymbolKeyGiveNoRows) {
    auto a = Symbol("First");
    TextBox("A note");
    Sheet().Shapes().AddConnector(1, 10, 10, 100, 100);
    Sheet().Shapes().AddLine(10, 200, 100, 200);
    auto g1 = Symbol("Grouped one");
    auto g2 = Symbol("Grouped two");
    auto group = Sheet().Shapes().Range({g1->Name(), g2->Name()})->Group();
    group->SetName("Flowchart Key");
    Symbol("Last");
    host().QueueInputBox("B2");

    Run();

    EXPECT_EQ(At("B3"), excel::CellValue(std::string("First")));
    EXPECT_EQ(At("B4"), excel::CellValue(std::string("Last")));
    EXPECT_TRUE(excel::IsEmpty(At("B5")));
    // The three values are the heading and the two texts, counted over a block of 100 rows by 50
    // columns.
    EXPECT_EQ(Sheet().CountValues({1, 1, 100, 50}), 3);
}

// Only the group a run makes, a Decision with its branch labels (text boxes
// without an outline, sized to their text), is entered; the user's own
// groups give nothing: one of a Decision and a text box of the user's, also
// with its outline taken away, one that holds such a group, or a single
// symbol with text boxes that is no Decision.
TEST_F(CExtractTextTest, ADecisionGroupedWithItsLabelsGivesItsTextInItsPlaceOtherGroupsNothing) {
    // One run-made group is surrounded by the user's groups; only the run-made one should add its
    // Decision's text, and it should appear in its collection place.
    Symbol("Receive order");
    // As a run labels it: "No" to the right, "Yes" below, grouped.
    auto decision = Symbol("In stock?", SymbolIds::kDecision);
    CConfig config;
    config.LoadConfigData();
    // The run must group its labels, or the Decision would not end up in a group of three.
    ASSERT_TRUE(config.GroupBranchLabels);
    CShapeFormatter formatter;
    CDecisionLabelAdder().AddBranchLabels(Sheet(), decision, config, formatter);
    // Three members: the Decision and its "Yes" and "No" labels. The labels are text boxes, so
    // read skips them.
    ASSERT_EQ(decision->ParentGroup()->GroupItems().Count(), 3);
    // Groups the given shapes by their names and returns the new group.
    auto group = [&](const std::vector<std::shared_ptr<excel::Shape>>& shapes) {
        std::vector<std::string> names;
        for (const auto& s : shapes) names.push_back(s->Name());
        return Sheet().Shapes().Range(names)->Group();
    };
    // The user's own groups.
    group({Symbol("A process"), Symbol("A rectangle", 1)});
    // The user's text box fails IsBranchLabel, and a group holding this group fails because a
    // member of type msoGroup is neither a text box nor an AutoShape.
    auto inner = group({Symbol("Paid?", SymbolIds::kDecision), TextBox("No")});
    group({inner, Symbol("Ask for payment")});
    // Each of these is refused by IsDecisionWithLabels: two Decisions, a Process with a note, a
    // connector member, and a user text box with its outline.
    group({Symbol("Two?", SymbolIds::kDecision), Symbol("Decisions?", SymbolIds::kDecision), TextBox("Yes")});
    group({Symbol("Noted step"), TextBox("A note")});
    group({Symbol("Joined?", SymbolIds::kDecision), TextBox("Yes"), Sheet().Shapes().AddConnector(1, 1, 1, 9, 9)});
    group({Symbol("Mine?", SymbolIds::kDecision), TextBox("Yes")});
    auto plain = TextBox("No");
    plain->Line().SetVisible(excel::msoFalse);
    // With its outline hidden the box still is not sized to its text, so it is no branch label.
    group({Symbol("Plain?", SymbolIds::kDecision), plain});
    Symbol("Ship order");
    host().QueueInputBox("A1");

    Run();

    const char* expected[] = {"Receive order", "In stock?", "Ship order"};
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(Sheet().Range("A1").Offset(i + 1, 0).Value(), excel::CellValue(std::string(expected[i]))) << i;
    // Four values: the heading and the three expected texts.
    EXPECT_EQ(Sheet().CountValues({1, 1, 100, 50}), 4);
    EXPECT_EQ(ErrorLog(), "");
}

// The heading and every text must fit above the sheet's last row, on either
// side of version 12; otherwise the user is told and nothing is written.
TEST_F(CExtractTextTest, TextThatWouldRunPastTheLastRowIsRefusedWholeAndNothingWritten) {
    // Both versions run, because the sheet's last row differs on either side of version 12.
    for (const char* version : {"11.0", "16.0"}) {
        // Restarting gives a new sheet, so placed_ goes back to 0 to stack the shapes from the top
        // again.
        RestartHost(version);
        placed_ = 0;
        for (const char* t : {"Start", "One", "Two", "Three", "Four", "End"}) Symbol(t);
        // A whitespace-only symbol trims to empty, leaving six texts.
        Symbol("  ");  // needs no row
        const long last = Sheet().MaxRows();
        // Selecting B1 first lets the test show that a refusal leaves the selection where it was.
        Sheet().Range("B1").Select();
        // One row too low: the last text would need the row after the last.
        const std::string low = "B" + std::to_string(last - 5);
        // A block is given, so the check uses its top-left cell in row last-5.
        host().QueueInputBox(low + ":C" + std::to_string(last));
        host().QueueMsgBox(ui::vbOK);
        Run();
        ASSERT_EQ(Boxes().size(), 1u) << version;
        EXPECT_EQ(Boxes()[0].title, "Quillfen - Extract Text");
        EXPECT_EQ(Boxes()[0].text, "There is no room below cell " + low +
                                       " for the flowchart text: the heading and 6 texts would reach row " +
                                       std::to_string(last + 1) + ", beyond the worksheet's last row (" +
                                       std::to_string(last) +
                                       ").\r\nNothing was written. Please choose a cell higher up on the worksheet.");
        EXPECT_EQ(Boxes()[0].Detail("icon"), "none");
        // Nothing is written, bold is not set and the selection does not move, because the room
        // check runs before Select and AddHeading.
        EXPECT_TRUE(Sheet().ValueCells().empty()) << version;
        EXPECT_EQ(BoldAt(low), false);
        EXPECT_EQ(Sheet().SelectionRange().Address(), "$B$1");
        // One row higher all of it fits, the last text in the last row.
        const std::string fits = "B" + std::to_string(last - 6);
        host().QueueInputBox(fits);
        Run();
        EXPECT_EQ(At(fits), excel::CellValue(std::string("Process Steps"))) << version;
        EXPECT_EQ(Sheet().Range("B" + std::to_string(last)).Value(), excel::CellValue(std::string("End")));
        EXPECT_EQ(Sheet().ValueCells().size(), 7u);
        // Still one box: the journal keeps the first run's message, and the second run adds none.
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(ErrorLog(), "");
    }
}

TEST_F(CExtractTextTest, ABlockAnchorsAtItsTopLeftCell) {
    Symbol("Only step");
    // Only the block's top-left cell E3 is used, both for the heading and for the selection.
    host().QueueInputBox("E3:G8");

    Run();

    EXPECT_EQ(At("E3"), excel::CellValue(std::string("Process Steps")));
    EXPECT_EQ(At("E4"), excel::CellValue(std::string("Only step")));
    EXPECT_EQ(Sheet().SelectionRange().Address(), "$E$3");
    EXPECT_EQ(Sheet().CountValues({1, 1, 100, 50}), 2);
}

TEST_F(CExtractTextTest, TheProposedCellIsTheActiveCellOnlyWhenCellsAreSelected) {
    auto shape = Symbol("Step");
    // With cells selected, the proposed default is the active cell's absolute address.
    Sheet().Range("D4:E6").Select();
    Sheet().Range("E5").Activate();
    host().QueueInputBox(std::nullopt);
    Run();
    // With a shape selected, SelectionShapeRange returns shapes, so "A1" is proposed; both prompts
    // are cancelled.
    shape->Select();
    host().QueueInputBox(std::nullopt);
    Run();
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[0].Detail("default"), "$E$5");
    EXPECT_EQ(Prompts()[1].Detail("default"), "A1");
}

TEST_F(CExtractTextTest, CancellingThePromptWritesAndLogsNothing) {
    Symbol("Receive order");
    // A cancelled prompt returns before the second Trap, so nothing is written, shown or logged.
    host().QueueInputBox(std::nullopt);

    Run();

    EXPECT_TRUE(Sheet().ValueCells().empty());
    EXPECT_EQ(BoldAt("A1"), false);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ErrorLog(), "");
}

// The command stops at the message, before any prompt is shown.
TEST_F(CExtractTextTest, ASheetWithoutShapesIsToldSoAndNothingIsAsked) {
    host().QueueMsgBox(ui::vbOK);

    Run();

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "Quillfen - Extract Text");
    EXPECT_EQ(Boxes()[0].text, "There are no shapes on the current sheet.");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "none");
    EXPECT_EQ(Boxes()[0].Detail("buttons"), "OK");
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(Sheet().ValueCells().empty());
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(CExtractTextTest, AShapeWhoseTextCannotBeReadIsSkipped) {
    Symbol("Before");
    auto broken = Symbol("Unreadable");
    Symbol("After");
    // The failure is raised only for this shape's text; the IgnoreErrors in read swallows it, so
    // the shape is skipped and nothing is logged.
    dynamic_cast<standin::StandinShapes&>(Sheet().Shapes())
        .Failures()
        .Fail("Characters.Text@" + broken->Name(), 1004, "Unable to get the Text property");
    host().QueueInputBox("A1");

    Run();

    EXPECT_EQ(At("A2"), excel::CellValue(std::string("Before")));
    EXPECT_EQ(At("A3"), excel::CellValue(std::string("After")));
    EXPECT_TRUE(excel::IsEmpty(At("A4")));
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(CExtractTextTest, AFailedBoldStillLeavesTheHeadingAndTheTexts) {
    Symbol("Step");
    // The heading's value and its bold are set in separate IgnoreErrors calls, so a failed bold
    // still leaves the value and the texts.
    host().Fail("Range.Font.Bold", 1004, "Unable to set the Bold property of the Font class");
    host().QueueInputBox("A1");

    Run();

    EXPECT_EQ(At("A1"), excel::CellValue(std::string("Process Steps")));
    EXPECT_EQ(BoldAt("A1"), false);
    EXPECT_EQ(At("A2"), excel::CellValue(std::string("Step")));
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(CExtractTextTest, ACellOnAnotherSheetCannotBeSelectedAndIsOnlyLogged) {
    auto first = host().ActiveWorksheet();
    Symbol("Step");
    auto other = app().Worksheets().Add();
    other->SetName("Other");
    first->Activate();
    // A single cell is used as it stands on the other sheet. Its Select raises error 1004 inside
    // Trap before AddHeading runs, so both sheets stay empty and the error is logged under the
    // module and procedure.
    host().QueueInputBox("Other!B2");

    Run();

    EXPECT_TRUE(first->ValueCells().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<standin::Worksheet>(other)->ValueCells().empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(ErrorLog().find("[Error]; CExtractText.ExtractTextFromFlowchartSymbols; Error 1004: "),
              std::string::npos);
    EXPECT_NE(ErrorLog().find("(ExtractTextFromFlowchartSymbols)"), std::string::npos);
    EXPECT_EQ(ErrorLog().find("Entry point"), std::string::npos);
}

TEST_F(CExtractTextTest, ABlockOnAnotherSheetIsReadOnTheSheetTheCommandStartedOn) {
    auto first = host().ActiveWorksheet();
    Symbol("Step");
    auto other = app().Worksheets().Add();
    other->SetName("Other");
    first->Activate();
    // A block is re-anchored through sheet->Cells on the sheet that was active at the start, so B2
    // and B3 are written there.
    host().QueueInputBox("Other!B2:C3");

    Run();

    EXPECT_EQ(first->Range("B2").Value(), excel::CellValue(std::string("Process Steps")));
    EXPECT_EQ(first->Range("B3").Value(), excel::CellValue(std::string("Step")));
    EXPECT_TRUE(std::dynamic_pointer_cast<standin::Worksheet>(other)->ValueCells().empty());
}

TEST_F(CExtractTextTest, AChartSheetIsLoggedWithoutAMessage) {
    // The active sheet is not a worksheet, but it is not null either, so Trap logs error 13 with
    // no message and no prompt.
    app().ActiveWorkbook()->Sheets().Add(excel::SheetKind::Chart);

    Run();

    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Prompts().empty());
    EXPECT_NE(ErrorLog().find("CExtractText.ExtractTextFromFlowchartSymbols; Error 13: Type mismatch "
                              "(ExtractTextFromFlowchartSymbols)"),
              std::string::npos);
}

}  // namespace
}  // namespace quillfen
