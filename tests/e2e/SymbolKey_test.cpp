// The symbol key driven as the host drives it: a short flowchart typed into
// the sheet, then the ribbon's Create Key with the cell prompt answered as a
// user answers it, and the sheet read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;

class SymbolKeyTest : public testing::RibbonTest {
protected:
    // A flowchart with a question, so the key holds a Decision.
    void DrawFlowchart() { RibbonTest::DrawFlowchart({"Receive order", "Is the credit good?", "Ship order"}); }
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }
    ShapePtr Key() {
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Name() == "Flowchart Key") return Shapes().Item(i);
        return nullptr;
    }
    // The label texts of the key, in entry order.
    std::vector<std::string> Labels(excel::Shape& key) {
        std::vector<std::string> texts;
        excel::GroupShapes& items = key.GroupItems();
        for (long i = 3; i <= items.Count(); i += 2) texts.push_back(items.Item(i)->TextFrame().Characters()->Text());
        return texts;
    }
};

TEST_F(SymbolKeyTest, TheRibbonKeysTheFlowchartAndReplacesItOnRequest) {
    DrawFlowchart();
    const long shapes = Shapes().Count();
    ASSERT_GE(shapes, 5);

    host().QueueInputBox("M2");
    ASSERT_EQ(Press("CreateKey"), Click::Done);
    ShapePtr key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Shapes().Count(), shapes + 1);
    // Every symbol of the run and its flow lines, in the order the sheet
    // holds them; the names are the installed symbol list's.
    const std::vector<std::string> labels = Labels(*key);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front(), "Terminator");
    EXPECT_EQ(labels.back(), "Flow Line");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Process"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Decision"), labels.end());
    EXPECT_EQ(key->GroupItems().Item(1)->TextFrame().Characters()->Text(), "Flowchart Key");
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());

    const float firstLeft = key->Left();
    // Again, confirmed: one key, listing the same, at the new place.
    host().QueueMsgBox(ui::vbOK);
    host().QueueInputBox("P2");
    ASSERT_EQ(Press("CreateKey"), Click::Done);
    ShapePtr second = Key();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, key);
    EXPECT_NE(testing::ErrorOf([&] { key->Name(); }), 0);
    EXPECT_EQ(Shapes().Count(), shapes + 1);
    EXPECT_EQ(Labels(*second), labels);
    EXPECT_GT(second->Left(), firstLeft);
    EXPECT_FALSE(std::ifstream(UserFolder() + "/error.log").good());
}

// Asked for at the sheet's far corner, the key is not drawn somewhere else:
// the user is told why, and nothing is added; the key asked for where it
// fits is drawn there.
TEST_F(SymbolKeyTest, AKeyAskedForAtTheSheetsFarCornerIsRefusedNotDrawnElsewhere) {
    DrawFlowchart();
    const long shapes = Shapes().Count();
    host().QueueInputBox("XFD1048576");
    host().QueueMsgBox(ui::vbOK, "The Flowchart Key does not fit at cell XFD1048576");
    ASSERT_EQ(Press("CreateKey"), Click::Done);
    EXPECT_EQ(Key(), nullptr);
    EXPECT_EQ(Shapes().Count(), shapes);

    host().QueueInputBox("XEU1048560");
    ASSERT_EQ(Press("CreateKey"), Click::Done);
    ShapePtr key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->TopLeftCell().Address(false, false), "XEU1048560");
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 1u);
    EXPECT_FALSE(std::ifstream(UserFolder() + "/error.log").good());
}

TEST_F(SymbolKeyTest, WithoutAWorkbookTheCommandEndsSilently) {
    while (app().Workbooks().Count() > 0) app().Workbooks().Item(1)->Close(false);
    EXPECT_EQ(Press("CreateKey"), Click::Done);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    EXPECT_TRUE(host().Journal().OfKind("inputbox").empty());
}

TEST_F(SymbolKeyTest, AnEmptySheetGetsTheNoShapesMessage) {
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(Press("CreateKey"), Click::Done);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "No shapes found");
    EXPECT_EQ(Shapes().Count(), 0);
}

}  // namespace
}  // namespace quillfen
