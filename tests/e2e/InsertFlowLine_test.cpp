// The ribbon's Insert Flow Line driven as the host drives it: a flowchart
// typed into the sheet, then two of its symbols joined through the dialog,
// and the command's refusals when the sheet has too few symbols.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {


class InsertFlowLineTest : public testing::RibbonTest {
protected:
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }
    // Collects the connectors in the order of the sheet's shape collection.
    std::vector<std::shared_ptr<excel::Shape>> Lines() {
        std::vector<std::shared_ptr<excel::Shape>> lines;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Connector()) lines.push_back(Shapes().Item(i));
        return lines;
    }
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

// DrawFlowchart from RibbonTest types the flowchart in; the dialog's answers pick each grid row by
// its shape text.
TEST_F(InsertFlowLineTest, TwoSymbolsOfAFlowchartAreJoinedThroughTheDialog) {
    DrawFlowchart();
    const auto before = Lines();
    Answer("frmFlowLineInsert", {"pick iGridLastShape shapetext \"Receive order\"",
                                 "pick iGridCurShape shapetext \"Ship order\"", "click cmdOK"});
    ASSERT_EQ(Press("InsertFlowLine"), Click::Done);
    const auto after = Lines();
    // Exactly one connector is added; the symbols themselves are not counted here.
    ASSERT_EQ(after.size(), before.size() + 1);
    // Flow lines go behind the symbols, so the new one is found by name.
    std::shared_ptr<excel::Shape> added;
    for (const auto& line : after) {
        bool known = false;
        // A line whose name matches none of the earlier lines is the new one.
        for (const auto& old : before) known = known || old->Name() == line->Name();
        if (!known) added = line;
    }
    ASSERT_TRUE(added);
    excel::ConnectorFormat& ends = added->ConnectorFormat();
    ASSERT_TRUE(ends.BeginConnected());
    ASSERT_TRUE(ends.EndConnected());
    EXPECT_EQ(ends.BeginConnectedShape()->TextFrame().Characters()->Text(), "Receive order");
    EXPECT_EQ(ends.EndConnectedShape()->TextFrame().Characters()->Text(), "Ship order");
    EXPECT_TRUE(Boxes().empty());
    const auto shown = host().Journal().OfKind("dialog");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Detail("name"), "frmFlowLineInsert");
    // The dialog's title begins with a space, and the test keeps it.
    EXPECT_EQ(shown.back().title, " Insert Flow Line Connector");
    // An owner handle of "0" would mean the dialog has no owner window.
    EXPECT_NE(shown.back().Detail("ownerHwnd"), "0");
}

TEST_F(InsertFlowLineTest, CancelAddsNoLine) {
    DrawFlowchart();
    const long count = Shapes().Count();
    // A row is chosen before Cancel, so a selection made in the dialog still adds nothing.
    Answer("frmFlowLineInsert", {"row iGridCurShape 2", "click cmdCancel"});
    ASSERT_EQ(Press("InsertFlowLine"), Click::Done);
    EXPECT_EQ(Shapes().Count(), count);
}

// The cases build on each other: symbol, captured by reference, is set in the second case and
// deleted in the fourth.
TEST_F(InsertFlowLineTest, FewerThanTwoSymbolsAreRefused) {
    // Each step changes the sheet left by the one before.
    std::shared_ptr<excel::Shape> symbol;
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"empty sheet", [] {}},
        {"one symbol", [&] { symbol = Shapes().AddShape(1, 10, 10, 60, 30); }},
        {"one symbol and templates",
         [&] {
             // Both names begin with "template", in either case, and the sheet is still refused
             // with these three shapes, so they are not counted as symbols.
             Shapes().AddShape(1, 10, 80, 60, 30)->SetName("TEMPLATE one");
             Shapes().AddShape(1, 10, 150, 60, 30)->SetName("template two");
         }},
        {"only templates", [&] { symbol->Delete(); }},
        {"no workbook",
         [&] {
             // Every workbook is closed without saving, so there is no sheet left to draw on.
             auto& books = app().Workbooks();
             while (books.Count() > 0) books.Item(1)->Close(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        host().Journal().Clear();
        // One OK answer is queued for each press, and exactly one box is expected.
        host().QueueMsgBox(ui::vbOK);
        ASSERT_EQ(Press("InsertFlowLine"), Click::Done);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Cannot Insert Flow Line");
        // The line break inside the message is "\r\n".
        EXPECT_EQ(boxes[0].text,
                  "There must be at least 2 shapes on the current\r\nworksheet to use the Insert Flow Line feature.");
        EXPECT_EQ(boxes[0].Detail("icon"), "exclamation");
        // A refused command never shows the dialog.
        EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
    }
}

}  // namespace
}  // namespace quillfen
