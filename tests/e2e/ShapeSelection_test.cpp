// The shape selection tool driven as the host drives it: a flowchart typed
// into the sheet, then the ribbon's Shape Selection Tool with the dialog
// answered as a user answers it, and the spreadsheet's selection read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/shapes/StandinShape.h"
#include "standin/shapes/StandinShapes.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {


class ShapeSelectionTest : public testing::RibbonTest {
protected:
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }
    std::vector<std::string> Selected() {
        std::vector<std::string> names;
        for (const auto& s : dynamic_cast<standin::StandinShapes&>(Shapes()).Selection())
            names.push_back(s->NameValue());
        return names;
    }
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

// Connector names are gathered in Item index order before the press, so the comparison below
// expects the filter to select the lines in that same order. The count taken before the press
// shows the tool only selects and never adds or removes shapes.
TEST_F(ShapeSelectionTest, TheFlowLinesAreSelectedThroughTheFilter) {
    DrawFlowchart();
    std::vector<std::string> flowLines;
    for (long i = 1; i <= Shapes().Count(); ++i) {
        auto s = Shapes().Item(i);
        if (s->Connector()) flowLines.push_back(s->Name());
    }
    ASSERT_GE(flowLines.size(), 2u);
    const long count = Shapes().Count();
    Answer("frmSelectShapes", {"check lstFilter \"Flow Line\"", "click cmdApplyFilter", "click cmdOK"});
    ASSERT_EQ(Press("ShapeSelectionTool"), Click::Done);
    EXPECT_EQ(Selected(), flowLines);
    EXPECT_EQ(Shapes().Count(), count);
    EXPECT_TRUE(Boxes().empty());
    // The tool's form must be the last dialog shown, with the title as it stands, leading space
    // included. A non-zero ownerHwnd shows the form was opened with an owner window.
    const auto shown = host().Journal().OfKind("dialog");
    ASSERT_EQ(shown.back().Detail("name"), "frmSelectShapes");
    EXPECT_EQ(shown.back().title, " Shape Selection Tool");
    EXPECT_NE(shown.back().Detail("ownerHwnd"), "0");
}

TEST_F(ShapeSelectionTest, CancelLeavesTheSelectionAsItWas) {
    DrawFlowchart();
    // Putting the selection on a cell first means an empty shape selection after Cancel proves
    // that the picks from Select All Shapes were dropped, not applied.
    host().UserSelect("A1");
    Answer("frmSelectShapes", {"click cmdSelectAllShapes", "click cmdCancel"});
    ASSERT_EQ(Press("ShapeSelectionTool"), Click::Done);
    EXPECT_TRUE(Selected().empty());
}

// The first press happens on the fixture's fresh sheet, which has no shapes, so the command's own
// exclamation box appears and the queued OK answers it.
TEST_F(ShapeSelectionTest, AnEmptySheetIsToldByTheCommandAndAChartSheetIsAnError) {
    host().QueueMsgBox(ui::vbOK);
    ASSERT_EQ(Press("ShapeSelectionTool"), Click::Done);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "No Shapes Found");
    EXPECT_EQ(Boxes()[0].text,
              "There must be at least 1 shape on the current\r\nworksheet to use the Shape Selection Tool.");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "exclamation");

    host().App().ActiveBook()->Sheets().Add(excel::SheetKind::Chart);
    host().QueueMsgBox(ui::vbOK);
    ASSERT_EQ(Press("ShapeSelectionTool"), Click::Done);
    // The journal is not cleared between presses, so a count of 2 means the chart sheet raised
    // exactly one new box. The error log names the form-showing method, and an empty dialog
    // journal shows the form never opened on either sheet.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("CEventHandler.ShowShapeSelectionForm"), std::string::npos);
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
}

}  // namespace
}  // namespace quillfen
