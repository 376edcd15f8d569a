// Text extraction driven as the host drives it: a flowchart typed into the
// sheet, then the ribbon's Extract Text with the cell prompt answered as a
// user answers it, and the cells read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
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

namespace fs = std::filesystem;

class ExtractTextTest : public testing::RibbonTest {
protected:
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    std::string TextAt(const std::string& cell) {
        const auto value = Sheet().Range(cell).Value();
        const auto* text = std::get_if<std::string>(&value);
        return text ? *text : "<not a text>";
    }
    std::string ErrorLog() {
        const std::string path = UserFolder() + "/error.log";
        return fs::exists(path) ? ReadFile(path) : "";
    }
};

TEST_F(ExtractTextTest, AFlowchartsTextsComeBackIntoACellColumn) {
    DrawFlowchart({"Receive order", "Check credit", "Ship order"});
    // The user retypes a step's text in its symbol: a text the host would
    // take for a number if it were typed into a cell.
    auto& shapes = Sheet().Shapes();
    for (long i = 1; i <= shapes.Count(); ++i) {
        auto shape = shapes.Item(i);
        if (!shape->Connector() && shape->Type() == 1 &&
            shape->TextFrame().Characters()->Text() == "Check credit")
            shape->TextFrame().Characters()->SetText("007");
    }
    // The run's terminators and its steps, in the order they were drawn.
    const std::vector<std::string> symbols = {"Start", "Receive order", "007", "Ship order", "End"};
    const long shapesBefore = Sheet().Shapes().Count();

    host().QueueInputBox("N2");
    ASSERT_EQ(Press("ExtractText"), Click::Done);

    EXPECT_EQ(TextAt("N2"), "Process Steps");
    EXPECT_EQ(Sheet().Range("N2").Font().Bold(), true);
    for (size_t i = 0; i < symbols.size(); ++i)
        EXPECT_EQ(TextAt("N" + std::to_string(3 + i)), symbols[i]) << i;
    EXPECT_TRUE(excel::IsEmpty(Sheet().Range("N" + std::to_string(3 + symbols.size())).Value()));
    // Writing the column draws nothing: no run is listening any more.
    EXPECT_EQ(Sheet().Shapes().Count(), shapesBefore);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    EXPECT_EQ(ErrorLog(), "");
}

// A run's Decision comes back with its own text (not its branch labels);
// a group the user made gives nothing. A cell too low for every text is
// refused with the sheet left as it was.
TEST_F(ExtractTextTest, OnlyTheRunsOwnGroupsGiveTextAndTextThatWouldRunOffTheSheetIsRefused) {
    DrawFlowchart({"Receive order", "In stock?", "Ship order", "Send invoice"});
    auto& shapes = Sheet().Shapes();
    auto a = shapes.AddShape(61, 600, 20, 90, 30);
    a->TextFrame().Characters()->SetText("Own process");
    auto b = shapes.AddShape(1, 600, 80, 90, 30);
    b->TextFrame().Characters()->SetText("Own rectangle");
    shapes.Range({a->Name(), b->Name()})->Group();
    const std::vector<std::string> symbols = {"Start", "Receive order", "In stock?", "Ship order", "Send invoice",
                                              "End"};
    const auto cellsBefore = Sheet().ValueCells().size();

    host().QueueInputBox("A1048574");
    host().QueueMsgBox(ui::vbOK, "There is no room below cell A1048574 for the flowchart text");
    ASSERT_EQ(Press("ExtractText"), Click::Done);
    EXPECT_EQ(Sheet().ValueCells().size(), cellsBefore);

    host().QueueInputBox("A1048570");
    ASSERT_EQ(Press("ExtractText"), Click::Done);
    EXPECT_EQ(TextAt("A1048570"), "Process Steps");
    for (size_t i = 0; i < symbols.size(); ++i)
        EXPECT_EQ(TextAt("A" + std::to_string(1048571 + i)), symbols[i]) << i;
    EXPECT_EQ(Sheet().ValueCells().size(), cellsBefore + 1 + symbols.size());
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ExtractTextTest, AnEmptySheetIsToldSoAndACancelledPromptLeavesTheSheetAlone) {
    host().QueueMsgBox(ui::vbOK, "There are no shapes on the current sheet.");
    ASSERT_EQ(Press("ExtractText"), Click::Done);
    EXPECT_TRUE(host().Journal().OfKind("inputbox").empty());

    DrawFlowchart({"Receive order"});
    const auto cellsBefore = Sheet().ValueCells().size();
    host().QueueInputBox(std::nullopt);
    ASSERT_EQ(Press("ExtractText"), Click::Done);
    EXPECT_EQ(Sheet().ValueCells().size(), cellsBefore);
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 1u);
    EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
}  // namespace quillfen
