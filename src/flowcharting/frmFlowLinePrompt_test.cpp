/*
 * Drives frmFlowLinePrompt through a scripted user and checks the connector it leaves on the
 * sheet. Each test queues a script with Answer. The script runs while Show holds the dialog modal,
 * then the test inspects the sheet, the message journal or the log. The fixture adds three type-61
 * symbols, 60 by 30: "Above", "New" (the current shape) 100 points below it, and "Far". The tests
 * cover list order and side proposals, a symbol renamed after listing, a grouped symbol, a failure
 * inside OK, an empty list and help. The last test checks ConnectionSidePicker::ProposeSides
 * against a table of cases.
 */
#include "flowcharting/frmFlowLinePrompt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flowcharting/ConnectionSidePicker.h"
#include "foundation/CConfig.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MUtilities.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "shapes/CFlowLineAdder.h"
#include "standin/Application.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class FlowLinePromptTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        wks = std::dynamic_pointer_cast<excel::Worksheet>(app().ActiveSheet());
        // The flow line type and style are fixed so the connector can be drawn without reading
        // saved settings.
        config.FlowLineType = 1;
        config.FlowLineStyle = 1;
        above = Add("Above", 100, 20);
        fresh = Add("New", 100, 120);
        far = Add("Far", 400, 400);
    }
    std::shared_ptr<excel::Shape> Add(const std::string& name, float left, float top) {
        // Every symbol gets autoshape type 61, which is why the grid icon below is expected to be
        // 60 and the sites are looked up with 61.
        auto s = wks->Shapes().AddShape(61, left, top, 60, 30);
        s->SetName(name);
        s->TextFrame().Characters()->SetText(name);
        return s;
    }
    // The script is queued under the form's name and runs only once the dialog is shown modally,
    // so Answer must come before Show.
    void Answer(standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue("frmFlowLinePrompt", std::move(script));
    }
    void Show(frmFlowLinePrompt& prompt) {
        // InitializeSettings fills the list but does not show the dialog, so ShowModal is called
        // separately; "New" is the shape being joined to.
        prompt.InitializeSettings(wks, fresh, config);
        prompt.ShowModal();
    }
    static ui::Grid& GridOf(standin::UserDriver& user) {
        return dynamic_cast<ui::Grid&>(user.Find("iGridLastShape").AsControl());
    }
    static bool Visible(standin::UserDriver& user, const std::string& name) {
        return user.Find(name).AsControl().Visible();
    }
    static bool Chosen(standin::UserDriver& user, const std::string& name) {
        return dynamic_cast<ui::OptionButton&>(user.Find(name).AsControl()).Value();
    }
    // Keeps the last connector in shape order and returns null when there is none.
    std::shared_ptr<excel::Shape> OnlyLine() {
        std::shared_ptr<excel::Shape> line;
        for (long i = 1; i <= wks->Shapes().Count(); ++i)
            if (wks->Shapes().Item(i)->Connector()) line = wks->Shapes().Item(i);
        return line;
    }
    long Lines() {
        long n = 0;
        // Counts connectors, so tests can prove that a failed or cancelled OK drew nothing.
        for (long i = 1; i <= wks->Shapes().Count(); ++i) n += wks->Shapes().Item(i)->Connector() ? 1 : 0;
        return n;
    }

    std::shared_ptr<excel::Worksheet> wks;
    CConfig config;
    std::shared_ptr<excel::Shape> above, fresh, far;
};

TEST_F(FlowLinePromptTest, ListsTheOtherSymbolsNearestFirstAndProposesTheirSides) {
    frmFlowLinePrompt prompt;
    Answer([&](standin::UserDriver& user) {
        ui::Grid& grid = GridOf(user);
        // "New" is left out of its own list, leaving two rows.
        ASSERT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.CellValue(1, "shapename").ToText(), "Above");
        EXPECT_EQ(grid.CellValue(2, "shapename").ToText(), "Far");
        // Worked radius: the centres (130,35) and (130,135) lie 100 apart.
        EXPECT_EQ(grid.CellValue(1, "radius").ToText(), "100");
        // The icon is one below the symbols' type 61.
        EXPECT_EQ(grid.CellIcon(1, "shapetype"), 60);
        EXPECT_EQ(grid.CurRow(), 1);
        ASSERT_NE(grid.GetImageList(), nullptr);
        EXPECT_EQ(grid.GetImageList()->ImageCount(), 124);
        EXPECT_EQ(grid.GetImageList()->IconWidth(), 16);
        // Straight above with nothing between: bottom to top.
        EXPECT_TRUE(Chosen(user, "optConnectionFrom(2)"));
        EXPECT_TRUE(Chosen(user, "optConnectionTo(0)"));
        EXPECT_TRUE(Visible(user, "lineF2(2)"));
        EXPECT_FALSE(Visible(user, "lineF2(0)"));
        // Far lies up and to the left, more across than up: left to right.
        user.Row("iGridLastShape", 2);
        EXPECT_EQ(prompt.FromSide(), 3);
        EXPECT_EQ(prompt.ToSide(), 1);
        // A side picked by hand is replaced by the next row change ...
        user.Click("optConnectionFrom(0)");
        // A side clicked by hand is read back at once through FromSide.
        EXPECT_EQ(prompt.FromSide(), 0);
        user.Row("iGridLastShape", 1);
        EXPECT_EQ(prompt.FromSide(), 2);
        // ... and one picked after it stays.
        user.Click("lblTo(3)");
        EXPECT_TRUE(Chosen(user, "optConnectionTo(3)"));
        EXPECT_TRUE(Visible(user, "lineT2(3)"));
        EXPECT_FALSE(Visible(user, "lineT2(0)"));
        user.Click("cmdOK");
    });
    Show(prompt);
    auto line = OnlyLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ConnectorFormat().BeginConnectedShape()->Name(), "Above");
    EXPECT_EQ(line->ConnectorFormat().EndConnectedShape()->Name(), "New");
    // The begin site uses side 2, proposed for "Above"; the end site uses side 3, picked by hand,
    // so the drawn line honours both.
    EXPECT_EQ(line->ConnectorFormat().BeginConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, 2));
    EXPECT_EQ(line->ConnectorFormat().EndConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, 3));
    EXPECT_EQ(prompt.Form().Caption(), " Add Flow Line Connector");
}

TEST_F(FlowLinePromptTest, AShapeGoneSinceTheListingIsNotFoundAndTheDialogStays) {
    frmFlowLinePrompt prompt;
    // Answers the one "Shape not found" box the first OK raises.
    host().QueueMsgBox(ui::vbOK, "Shape not found");
    Answer([&](standin::UserDriver& user) {
        // The rename happens after listing, so row 1 still names "Above" and the lookup fails.
        above->SetName("Renamed");
        user.Click("cmdOK");
        EXPECT_TRUE(prompt.Form().Visible());
        // Row 2 is "Far", which still exists, so the second OK draws from it.
        user.Row("iGridLastShape", 2);
        user.Click("cmdOK");
    });
    Show(prompt);
    auto line = OnlyLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ConnectorFormat().BeginConnectedShape()->Name(), "Far");
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Quillfen could not locate the selected shape.\r\nPlease select another shape or click Cancel to exit.");
}

TEST_F(FlowLinePromptTest, AGroupedSymbolIsFoundAmongTheGroupsMembers) {
    // The textbox is grouped with "Above", so the listing must reach "Above" as a member of
    // "Decision group".
    auto label = wks->Shapes().AddTextbox(1, 170, 20, 30, 15);
    label->SetName("Yes label");
    wks->Shapes().Range({"Above", "Yes label"})->Group()->SetName("Decision group");
    frmFlowLinePrompt prompt;
    Answer([](standin::UserDriver& user) { user.Click("cmdOK"); });
    Show(prompt);
    auto line = OnlyLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ConnectorFormat().BeginConnectedShape()->Name(), "Above");
    // The listing put the group back.
    EXPECT_EQ(wks->Shapes().Item("Above")->ParentGroup()->Name(), "Decision group");
}

TEST_F(FlowLinePromptTest, AnUnexpectedFailureInOkLeavesTheDialogUsable) {
    frmFlowLinePrompt prompt;
    Answer([&](standin::UserDriver& user) {
        // Injects error 1004 when "Above"'s type is read; OK traps it, logs it under the module
        // and method, and leaves the dialog shown.
        host().Fail("Shape.Type@Above", 1004, "Application-defined or object-defined error", 1);
        user.Click("cmdOK");
        EXPECT_TRUE(prompt.Form().Visible());
        user.Click("cmdOK");
    });
    Show(prompt);
    // The second OK succeeds, so exactly one connector exists.
    EXPECT_EQ(Lines(), 1);
    EXPECT_NE(ReadFile(MErrorHandler::GetLogFilePath()).find("frmFlowLinePrompt.cmdOK_Click"), std::string::npos);
}

TEST_F(FlowLinePromptTest, WithNothingToListOkDoesNothingAndDontAddCloses) {
    // Only "New" remains, and it is never listed, so the list is empty.
    above->Delete();
    far->Delete();
    frmFlowLinePrompt prompt;
    Answer([&](standin::UserDriver& user) {
        EXPECT_EQ(GridOf(user).RowCount(), 0);
        // With no row to work from, the sides stay at 2 and 0.
        EXPECT_EQ(prompt.FromSide(), 2);
        EXPECT_EQ(prompt.ToSide(), 0);
        user.Click("cmdOK");
        EXPECT_TRUE(prompt.Form().Visible());
        user.Click("cmdCancel");
    });
    Show(prompt);
    EXPECT_EQ(Lines(), 0);
    // OK on an empty list raises no "not found" box and adds nothing; only Cancel closes.
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(FlowLinePromptTest, HelpOpensItsTopic) {
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    frmFlowLinePrompt prompt;
    Answer([](standin::UserDriver& user) {
        // F1 and the Help button each log a help request, and ESC closes without a line.
        user.Key("F1");
        user.Click("cmdHelp");
        user.Key("ESC");
    });
    Show(prompt);
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    // Both requests must open the same topic, the one the dialog was built with.
    EXPECT_EQ(help[0].Detail("topic"), "24000");
    EXPECT_EQ(help[1].Detail("topic"), "24000");
    EXPECT_EQ(Lines(), 0);
}

TEST(ConnectionSides, ProposalFollowsDirectionAndWhatStandsBetween) {
    struct Case {
        int direction;
        bool aligned, adjacent;
        int from, to;
    };
    // Each entry is direction, aligned, adjacent, then the expected from and to sides.
    const Case cases[] = {{0, true, false, 1, 1}, {0, true, true, 0, 2},  {0, false, false, 0, 2},
                          {1, true, false, 0, 0}, {1, false, true, 1, 3}, {2, true, false, 1, 1},
                          {2, true, true, 2, 0},  {3, true, false, 0, 0}, {3, true, true, 3, 1}};
    for (const Case& c : cases) {
        const auto [from, to] = ConnectionSidePicker::ProposeSides(c.direction, c.aligned, c.adjacent);
        // The three inputs are streamed on failure so the failing case can be told apart.
        EXPECT_EQ(from, c.from) << c.direction << c.aligned << c.adjacent;
        EXPECT_EQ(to, c.to) << c.direction << c.aligned << c.adjacent;
    }
}

}  // namespace
}  // namespace quillfen
