/*
 * Drives frmFlowLineInsert through a scripted user. Answer queues a script that runs while the
 * dialog is shown, finding controls by name, choosing rows, clicking and pressing keys. Afterwards
 * the test checks the lines on the sheet, the message boxes and help calls the host recorded, and
 * the error log. Every test starts with Top and Below, two type 61 symbols in one column, 100
 * apart, with nothing between them.
 */
#include "flowcharting/frmFlowLineInsert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
#include "platform/ui/Label.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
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

class FlowLineInsertTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        wks = std::dynamic_pointer_cast<excel::Worksheet>(app().ActiveSheet());
        top = Add("Top", 100, 20);
        below = Add("Below", 100, 120);
    }
    // Every shape added here is 60 by 30, with its name plus " text" as its text.
    std::shared_ptr<excel::Shape> Add(const std::string& name, float left, float top) {
        auto s = wks->Shapes().AddShape(61, left, top, 60, 30);
        s->SetName(name);
        s->TextFrame().Characters()->SetText(name + " text");
        return s;
    }
    // The script runs when the dialog named frmFlowLineInsert is shown.
    void Answer(standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue("frmFlowLineInsert", std::move(script));
    }
    static ui::Grid& GridOf(standin::UserDriver& user, const std::string& name) {
        return dynamic_cast<ui::Grid&>(user.Find(name).AsControl());
    }
    static bool Chosen(standin::UserDriver& user, const std::string& name) {
        return dynamic_cast<ui::OptionButton&>(user.Find(name).AsControl()).Value();
    }
    // Flow lines are the shapes whose Connector() is true, collected in collection order.
    std::vector<std::shared_ptr<excel::Shape>> Lines() {
        std::vector<std::shared_ptr<excel::Shape>> lines;
        for (long i = 1; i <= wks->Shapes().Count(); ++i)
            if (wks->Shapes().Item(i)->Connector()) lines.push_back(wks->Shapes().Item(i));
        return lines;
    }
    // Reads the whole error log, to see which handler recorded an error.
    std::string Log() { return ReadFile(MErrorHandler::GetLogFilePath()); }

    std::shared_ptr<excel::Worksheet> wks;
    std::shared_ptr<excel::Shape> top, below;
};

TEST_F(FlowLineInsertTest, BothListsStartOnTheFirstSymbolAndOkJoinsTheChosenPair) {
    frmFlowLineInsert dialog;
    Answer([&](standin::UserDriver& user) {
        EXPECT_EQ(dialog.Form().Caption(), " Insert Flow Line Connector");
        EXPECT_EQ(dynamic_cast<ui::Label&>(user.Find("lblFlowLine").AsControl()).Caption(), "From Symbol");
        EXPECT_EQ(dynamic_cast<ui::Label&>(user.Find("lblToShape").AsControl()).Caption(), "To Symbol");
        EXPECT_EQ(dynamic_cast<ui::PushButton&>(user.Find("cmdOK").AsControl()).Caption(), "&Add flow line");
        EXPECT_EQ(dynamic_cast<ui::PushButton&>(user.Find("cmdCancel").AsControl()).Caption(),
                  "&Don't add flow line");
        // Both lists hold the same two rows and start on row 1, show icon 60 for Top's symbol and
        // carry an image list of 124 pictures.
        for (const char* name : {"iGridLastShape", "iGridCurShape"}) {
            ui::Grid& grid = GridOf(user, name);
            ASSERT_EQ(grid.RowCount(), 2) << name;
            EXPECT_EQ(grid.CellValue(1, "shapename").ToText(), "Top") << name;
            EXPECT_EQ(grid.CellValue(2, "shapename").ToText(), "Below") << name;
            EXPECT_EQ(grid.CellValue(2, "shapetext").ToText(), "Below text") << name;
            EXPECT_EQ(grid.CellIcon(1, "symbolid"), 60) << name;
            EXPECT_EQ(grid.CurRow(), 1) << name;
            ASSERT_NE(grid.GetImageList(), nullptr);
            EXPECT_EQ(grid.GetImageList()->ImageCount(), 124);
        }
        EXPECT_EQ(dialog.ChosenFromRow(), 1);
        EXPECT_EQ(dialog.ChosenToRow(), 1);
        // Top above Below with nothing between: bottom to top.
        user.Row("iGridCurShape", 2);
        EXPECT_EQ(dialog.ChosenToRow(), 2);
        EXPECT_EQ(dialog.FromSide(), 2);
        EXPECT_EQ(dialog.ToSide(), 0);
        EXPECT_TRUE(Chosen(user, "optConnectionFrom(2)"));
        EXPECT_TRUE(Chosen(user, "optConnectionTo(0)"));
        // The other way round: top to bottom.
        user.Row("iGridLastShape", 2);
        user.Row("iGridCurShape", 1);
        // Each row change proposes sides again, and from Below to Top the proposal is Below's top
        // side and Top's bottom side.
        EXPECT_EQ(dialog.ChosenFromRow(), 2);
        EXPECT_EQ(dialog.FromSide(), 0);
        EXPECT_EQ(dialog.ToSide(), 2);
        // A side picked by hand after the proposal is the one drawn.
        user.Click("optConnectionTo(3)");
        // OK draws from Below's side 0 to Top's side 3, the left side picked by hand after the
        // proposal.
        user.Click("cmdOK");
    });
    dialog.Display(wks);
    // OK hides the form, which lets Display return.
    EXPECT_FALSE(dialog.Form().Visible());
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->ConnectorFormat().BeginConnectedShape()->Name(), "Below");
    EXPECT_EQ(lines[0]->ConnectorFormat().EndConnectedShape()->Name(), "Top");
    // The sites are compared with CFlowLineAdder::GetConnectionPoint for type 61 at each chosen
    // side.
    EXPECT_EQ(lines[0]->ConnectorFormat().BeginConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, 0));
    EXPECT_EQ(lines[0]->ConnectorFormat().EndConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, 3));
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(FlowLineInsertTest, TheLineTakesItsTypeFromTheStoredConfiguration) {
    CConfig stored;
    stored.LoadConfigData();
    // The stored FlowLineType is written before the dialog opens, and Display reads it when it
    // loads its own configuration.
    stored.FlowLineType = 2;
    stored.StoreConfigData();
    frmFlowLineInsert dialog;
    Answer([](standin::UserDriver& user) {
        user.Row("iGridCurShape", 2);
        user.Click("cmdOK");
    });
    dialog.Display(wks);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The drawn connector has the stored type.
    EXPECT_EQ(lines[0]->ConnectorFormat().Type(), 2);
}

TEST_F(FlowLineInsertTest, TheSameSymbolInBothListsIsJoinedToItself) {
    frmFlowLineInsert dialog;
    Answer([](standin::UserDriver& user) {
        // Both lists stay on row 1, Top, and only the sides are set, right and left, so the line
        // starts and ends on Top.
        user.Click("optConnectionFrom(1)");
        user.Click("optConnectionTo(3)");
        user.Click("cmdOK");
    });
    dialog.Display(wks);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->ConnectorFormat().BeginConnectedShape()->Name(), "Top");
    EXPECT_EQ(lines[0]->ConnectorFormat().EndConnectedShape()->Name(), "Top");
    EXPECT_EQ(lines[0]->ConnectorFormat().BeginConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, 1));
    EXPECT_EQ(lines[0]->ConnectorFormat().EndConnectionSite(), CFlowLineAdder::GetConnectionPoint(61, 3));
}

TEST_F(FlowLineInsertTest, AGroupedSymbolIsListedAndJoinedAsItself) {
    auto label = wks->Shapes().AddTextbox(1, 170, 120, 30, 15);
    label->SetName("Yes label");
    // Below is grouped with a text box, yet the list still has two rows, because neither the text
    // box nor the group is listed as itself.
    wks->Shapes().Range({"Below", "Yes label"})->Group()->SetName("Decision group");
    frmFlowLineInsert dialog;
    Answer([](standin::UserDriver& user) {
        EXPECT_EQ(GridOf(user, "iGridCurShape").RowCount(), 2);
        user.Pick("iGridCurShape", "shapename", "Below");
        user.Click("cmdOK");
    });
    dialog.Display(wks);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->ConnectorFormat().BeginConnectedShape()->Name(), "Top");
    EXPECT_EQ(lines[0]->ConnectorFormat().EndConnectedShape()->Name(), "Below");
    // The group that holds Below is still whole after the listing and the draw.
    EXPECT_EQ(wks->Shapes().Item("Below")->ParentGroup()->Name(), "Decision group");
}

TEST_F(FlowLineInsertTest, ASymbolGoneSinceTheListingIsReportedAndTheDialogStays) {
    struct Case {
        const char* list;
        const char* which;
    };
    for (const Case& c : {Case{"iGridLastShape", "From"}, Case{"iGridCurShape", "To"}}) {
        SCOPED_TRACE(c.which);
        // A fresh "Gone" is added in each case, after the first two shapes, since the previous one
        // has been deleted.
        auto gone = Add("Gone", 300, 300);
        frmFlowLineInsert dialog;
        // The single not-found message box is answered with OK.
        host().QueueMsgBox(ui::vbOK, "Shape not found");
        Answer([&](standin::UserDriver& user) {
            user.Pick(c.list, "shapename", "Gone");
            // Gone is deleted after being picked, so OK finds the listed name missing, reports it
            // and keeps the dialog open.
            gone->Delete();
            user.Click("cmdOK");
            EXPECT_TRUE(dialog.Form().Visible());
            // Picking Below instead lets the second OK draw the line.
            user.Pick(c.list, "shapename", "Below");
            user.Click("cmdOK");
        });
        dialog.Display(wks);
        EXPECT_EQ(Lines().size(), 1u);
        const auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string("An error occured when Quillfen tried to locate the '") + c.which +
                                     "' symbol.\r\nPlease select another symbol or click Cancel to exit.");
        // Lines and the journal are cleared so that the next case counts only its own.
        for (const auto& line : Lines()) line->Delete();
        host().Journal().Clear();
    }
}

TEST_F(FlowLineInsertTest, AnUnexpectedFailureInOkLeavesTheDialogUsable) {
    frmFlowLineInsert dialog;
    Answer([&](standin::UserDriver& user) {
        user.Row("iGridCurShape", 2);
        // The fault set here makes the first OK fail inside its handler, which logs the error
        // under frmFlowLineInsert.cmdOK_Click and leaves the form open for a second OK that draws
        // the line.
        host().Fail("Shape.Type@Top", 1004, "Application-defined or object-defined error", 1);
        user.Click("cmdOK");
        EXPECT_TRUE(dialog.Form().Visible());
        user.Click("cmdOK");
    });
    dialog.Display(wks);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(dialog.Form().Visible());
    EXPECT_NE(Log().find("frmFlowLineInsert.cmdOK_Click"), std::string::npos);
}

TEST_F(FlowLineInsertTest, WithNoListableSymbolOkAddsNothingAndCancelCloses) {
    top->Delete();
    below->Delete();
    // Only a text box and a plain line remain, and neither is listed.
    wks->Shapes().AddTextbox(1, 10, 10, 50, 20);
    wks->Shapes().AddLine(10, 100, 90, 100);
    const long shapes = wks->Shapes().Count();
    frmFlowLineInsert dialog;
    Answer([&](standin::UserDriver& user) {
        EXPECT_EQ(GridOf(user, "iGridLastShape").RowCount(), 0);
        EXPECT_EQ(GridOf(user, "iGridCurShape").RowCount(), 0);
        // With no rows, the sides keep their starting values, bottom and top.
        EXPECT_EQ(dialog.FromSide(), 2);
        EXPECT_EQ(dialog.ToSide(), 0);
        // OK with nothing listed adds nothing and shows no message, and Cancel then closes the
        // dialog.
        user.Click("cmdOK");
        EXPECT_TRUE(dialog.Form().Visible());
        user.Click("cmdCancel");
    });
    dialog.Display(wks);
    EXPECT_FALSE(dialog.Form().Visible());
    EXPECT_EQ(wks->Shapes().Count(), shapes);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    // Each step that needs a row fails and is logged, in order: making row 1
    // current, the side proposal, the OK.
    const std::string log = Log();
    const auto listed = log.find("frmFlowLineInsert.PopulateGrids; Error 9");
    const auto proposed = log.find("frmFlowLineInsert.SetArrowPositions; Error 9");
    const auto ok = log.find("frmFlowLineInsert.cmdOK_Click; Error 9");
    ASSERT_NE(listed, std::string::npos) << log;
    ASSERT_NE(proposed, std::string::npos) << log;
    ASSERT_NE(ok, std::string::npos) << log;
    EXPECT_LT(listed, proposed);
    EXPECT_LT(proposed, ok);
}

TEST_F(FlowLineInsertTest, HelpButtonAndF1OpenItsTopicAndEscAddsNothing) {
    // The help file is set in the install folder so that help calls can be made and recorded.
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    frmFlowLineInsert dialog;
    Answer([](standin::UserDriver& user) {
        user.Key("F1");
        user.Click("cmdHelp");
        user.Key("ESC");
    });
    dialog.Display(wks);
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    // F1 and the Help button both open topic 1400, and Esc closes without adding a line.
    EXPECT_EQ(help[0].Detail("topic"), "1400");
    EXPECT_EQ(help[1].Detail("topic"), "1400");
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(dialog.Form().Visible());
}

}  // namespace
}  // namespace quillfen
