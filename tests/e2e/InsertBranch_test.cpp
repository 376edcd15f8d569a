// The Insert Branch tool driven through the ribbon: refused on a sheet
// without shapes, and during a flowcharting run offered from the run's last
// symbol, building its branch below it while the run goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {


class InsertBranchTest : public testing::RibbonTest {
protected:
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }
    std::shared_ptr<excel::Shape> WithText(const std::string& text) {
        for (long i = 1; i <= Shapes().Count(); ++i) {
            auto s = Shapes().Item(i);
            if (!s->Connector() && s->TextFrame().Characters()->Text() == text) return s;
        }
        return nullptr;
    }
    std::shared_ptr<excel::Shape> LineTo(const std::string& name) {
        for (long i = 1; i <= Shapes().Count(); ++i) {
            auto s = Shapes().Item(i);
            if (s->Connector() && s->ConnectorFormat().EndConnectedShape()->Name() == name) return s;
        }
        return nullptr;
    }
};

TEST_F(InsertBranchTest, ASheetWithoutShapesIsRefused) {
    host().QueueMsgBox(ui::vbOK, "Cannot Insert Branch");
    EXPECT_EQ(Press("InsertBranch"), Click::Done);
    EXPECT_EQ(Shapes().Count(), 0);
}

TEST_F(InsertBranchTest, DuringARunTheBranchHangsBelowTheLastSymbolAndTheRunGoesOnFromIt) {
    standin::DialogsOf(host()).QueueSteps("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    host().UserEnterActive("Receive order");
    host().UserEnterActive("Check stock");
    auto check = WithText("Check stock");
    ASSERT_TRUE(check);

    standin::DialogsOf(host()).Queue("frmInsertTree", [&](standin::UserDriver& user) {
        auto& shapes = dynamic_cast<ui::Grid&>(user.Find("iGridLastShape").AsControl());
        ASSERT_GE(shapes.CurRow(), 1);
        EXPECT_EQ(shapes.CellValue(shapes.CurRow(), "shape_name").ToText(), check->Name());
        EXPECT_EQ(shapes.CurRow(), 1);  // the last symbol itself is nearest
        user.Click("optBranchType(2)");
        user.Set("txtShapeText", "Order more");
        user.Set("txtBranchLabel", "Low");
        user.Click("cmdAdd");
        user.Set("txtShapeText", "Wait");
        user.Click("cmdAdd");
        user.Click("cmdOK");
    });
    ASSERT_EQ(Press("InsertBranch"), Click::Done);

    auto more = WithText("Order more");
    auto wait = WithText("Wait");
    ASSERT_TRUE(more && wait);
    EXPECT_GT(more->Top(), check->Top() + check->Height());
    EXPECT_GT(wait->Top(), more->Top() + more->Height());
    EXPECT_EQ(more->TopLeftCell().Column(), wait->TopLeftCell().Column());
    EXPECT_GT(more->Left(), check->Left() + check->Width() / 2);
    auto line = LineTo(wait->Name());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ConnectorFormat().BeginConnectedShape()->Name(), check->Name());

    // The run goes on after the branch: the next entry becomes a symbol too.
    standin::DialogsOf(host()).QueueSteps("frmFlowLinePrompt", {"click cmdCancel"});
    host().UserEnterActive("Ship order");
    EXPECT_TRUE(WithText("Ship order"));
    standin::DialogsOf(host()).QueueSteps("frmTerminator", {"click cmdOK"});
    EXPECT_EQ(Press("StopFlowcharting"), Click::Done);
}

}  // namespace
}  // namespace quillfen
