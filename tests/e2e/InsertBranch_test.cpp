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
#include "platform/excel/ShapeConstants.h"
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

// Labels that reach left of the sheet from a run's usual columns are kept
// at column A, clear of their items, and the branch is drawn whole: on the
// drawing grid a right-hanging label wider than the room left of its item,
// and with the user's own column widths one whose item stands in column C,
// four columns left of which there is no cell.
TEST_F(InsertBranchTest, RightHangingLabelsReachingColumnAFromARunAreDrawnWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> start;  // the start dialog's steps
        std::vector<std::string> entries;
        std::vector<std::pair<std::string, std::string>> items;  // text, label
        std::string item, label, cell;  // the item whose label reaches column A, and where that label stands
        float itemLeft;
    } cases[] = {
        // Columns 48 points wide; the grid, once made, stays for the next run.
        {"the user's column widths", {"click optGrid(1)", "click cmdOK"}, {"Receive order"}, {{"Refund", "No"}},
         "Refund", "No", "A14", 96},
        {"the drawing grid",
         {"click cmdOK"},
         {"Receive order", "Paid?"},
         {{"Ship order", "Paid in full"}, {"Send reminder", "Customer pays later"}},
         "Send reminder",
         "Customer pays later",
         "A25",
         105},
    };
    // Top-level shapes only: a Decision and its labels are a group.
    auto withText = [&](const std::string& text) -> std::shared_ptr<excel::Shape> {
        for (long i = 1; i <= Shapes().Count(); ++i) {
            auto s = Shapes().Item(i);
            if (s->Type() == excel::msoGroup || s->Connector()) continue;
            if (s->TextFrame().Characters()->Text() == text) return s;
        }
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (Shapes().Count() > 0) Shapes().Item(1)->Delete();
        standin::DialogsOf(host()).QueueSteps("frmStart", c.start);
        ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
        for (const std::string& entry : c.entries) host().UserEnterActive(entry);
        standin::DialogsOf(host()).Queue("frmInsertTree", [&](standin::UserDriver& user) {
            user.Click("optBranchType(2)");
            for (const auto& [text, label] : c.items) {
                user.Set("txtShapeText", text);
                user.Set("txtBranchLabel", label);
                user.Click("cmdAdd");
            }
            user.Click("cmdOK");
        });
        host().Journal().Clear();
        host().UserEnterActive("BR");
        EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
        for (const auto& [text, label] : c.items) {
            EXPECT_TRUE(withText(text)) << text;
            EXPECT_TRUE(withText(label)) << label;
        }
        auto item = withText(c.item);
        auto label = withText(c.label);
        ASSERT_TRUE(item && label);
        EXPECT_EQ(item->Left(), c.itemLeft);
        EXPECT_EQ(label->Left(), 0);
        EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), c.cell);
        EXPECT_LT(label->Left() + label->Width(), item->Left());
        EXPECT_NEAR(label->Top() + label->Height() / 2, item->Top() + item->Height() / 2, 0.01);
        standin::DialogsOf(host()).QueueSteps("frmTerminator", {"click cmdOK"});
        EXPECT_EQ(Press("StopFlowcharting"), Click::Done);
    }
}

}  // namespace
}  // namespace quillfen
