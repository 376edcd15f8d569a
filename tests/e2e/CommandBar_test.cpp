// The command bar of hosts before version 12: built at connection and
// start-up, clicked by the user, following the run, stored at shut-down.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/CommandBarTest.h"
#include "foundation/MErrorHandler.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/office/CommandBarControl.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Journal.h"
#include "standin/Worksheet.h"

namespace quillfen {
namespace {

using testing::CommandBarTest;
using Click = standin::HostSession::Click;

// Gives built-in controls their numeric Id and custom ones their Parameter, so the host's Select
// Objects button shows up as "182" among the add-in's words.
std::vector<std::string> Parameters(const std::vector<std::shared_ptr<standin::CommandBars::Control>>& controls) {
    std::vector<std::string> out;
    for (const auto& c : controls) out.push_back(c->BuiltIn() ? std::to_string(c->Id()) : c->Parameter());
    return out;
}

std::vector<std::string> ShapeTexts(standin::Worksheet& sheet) {
    std::vector<std::string> out;
    auto& shapes = sheet.Shapes();
    // Shapes are indexed from 1 to Count, and connectors are skipped so that only the symbols'
    // texts are compared.
    for (long i = 1; i <= shapes.Count(); ++i) {
        auto s = shapes.Item(i);
        if (!s->Connector()) out.push_back(s->TextFrame().Characters()->Text());
    }
    return out;
}

TEST_F(CommandBarTest, VersionsBeforeTwelveBuildTheSameBarAndRunThroughIt) {
    // Goes from newest to oldest; RestartHost gives each version a fresh host, so one version's
    // bar cannot carry into the next.
    for (const char* version : {"11.0", "10.0", "9.0"}) {
        SCOPED_TRACE(version);
        RestartHost(version);
        Connect();
        ASSERT_NE(Bar(), nullptr);
        EXPECT_TRUE(Bar()->Visible());
        EXPECT_EQ(Bar()->Position(), office::msoBarTop);
        EXPECT_EQ(Parameters(Bar()->List().items),
                  (std::vector<std::string>{"QuillfenFeatures", "QuillfenSettings", "StartFlowcharting",
                                            "StopFlowcharting", "FlowchartWizard", "SymbolToolbars", "182",
                                            "InsertSymbols", "QuillfenDrawingTools", "QuillfenHelpPopup"}));
        EXPECT_EQ(Parameters(TopLevel("QuillfenFeatures")->Children().items),
                  (std::vector<std::string>{"CreateGrid", "ToggleGridLines", "ClearShading", "CreateKey", "ExtractText",
                                            "ShapeSelectionTool", "ApplyStyles", "StyleWizard", "SavePicture"}));
        auto& insert = TopLevel("InsertSymbols")->Children().items;
        EXPECT_EQ(Parameters(insert),
                  (std::vector<std::string>{"InsertFlowLine", "InsertBranch", "FlowChartSymbols",
                                            "FlowChartConnectors", "FlowChartCallouts", "FlowChartBlockArrows", "139",
                                            "1576"}));
        // Pairs of an index into the Insert list and its submenu's item count, for example index
        // 2, FlowChartSymbols, with 28 items, and index 5, FlowChartBlockArrows, with 4.
        const std::pair<size_t, size_t> submenus[] = {{2, 28}, {3, 9}, {4, 12}, {5, 4}};
        for (auto [at, count] : submenus) EXPECT_EQ(insert[at]->Children().items.size(), count);
        // The trailing space is part of the expected caption and must match exactly.
        EXPECT_EQ(insert[3]->Children().items[5]->Caption(), "Elbow Double-Arrow ");
        auto& drawing = TopLevel("QuillfenDrawingTools")->Children().items;
        ASSERT_EQ(drawing.size(), 14u);
        // The last Drawing Tools item is the host's built-in control with this Id, not a custom
        // button.
        EXPECT_EQ(drawing.back()->Id(), 30080);
        EXPECT_EQ(drawing.back()->Caption(), "&Nudge");
        EXPECT_EQ(Parameters(TopLevel("QuillfenHelpPopup")->Children().items),
                  (std::vector<std::string>{"QuillfenHelp", "CheckForUpdates", "AboutQuillfen"}));
        // Every custom button and item carries the tag, shows its face and
        // needs no caption on the bar; the idle state has Stop disabled.
        for (const char* word : {"quillfensettings", "startflowcharting", "symboltoolbars", "createkey", "aboutquillfen"}) {
            EXPECT_EQ(Command(word)->Tag(), "Quillfen") << word;
            EXPECT_NE(Command(word)->Face(), nullptr) << word;
        }
        // Start shows only its face, while Create a Symbol Key, an item inside a menu, keeps its
        // caption.
        EXPECT_EQ(Command("startflowcharting")->Caption(), "");
        EXPECT_EQ(Command("createkey")->Caption(), "Create a Symbol Key");
        EXPECT_FALSE(Enabled("stopflowcharting"));
        EXPECT_TRUE(Enabled("startflowcharting"));

        Answer("frmStart", {"click cmdOK"});
        ASSERT_EQ(Press("startflowcharting"), Click::Done);
        EXPECT_TRUE(Running());
        // Each entry typed during the run adds one symbol; Stop then adds the End terminator,
        // giving four texts in all.
        host().UserEnterActive("Receive order");
        host().UserEnterActive("Ship order");
        Answer("frmTerminator", {"click cmdOK"});
        ASSERT_EQ(Press("stopflowcharting"), Click::Done);
        EXPECT_FALSE(Running());
        EXPECT_EQ(ShapeTexts(*host().ActiveWorksheet()),
                  (std::vector<std::string>{"Start", "Receive order", "Ship order", "End"}));
        // After the run Stop is disabled again, so the click never reaches the add-in.
        EXPECT_EQ(Press("stopflowcharting"), Click::Disabled);
        EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/error.log"));
        Disconnect();
        // The bar is deleted at disconnect, so the next version starts without it.
        EXPECT_EQ(Bar(), nullptr);
    }
}

TEST_F(CommandBarTest, ClicksOnTheHostsOwnControlsNeverReachTheAddIn) {
    Connect();
    // Position 6 on the bar holds the host's own Select Objects button, checked by its Id before
    // it is used.
    auto select = Bar()->List().items[6];
    ASSERT_EQ(select->Id(), 182);
    EXPECT_EQ(select->Style(), office::msoButtonIcon);
    EXPECT_EQ(select->TooltipText(), "Select Objects");
    auto snap = TopLevel("QuillfenDrawingTools")->Children().items[1];
    ASSERT_EQ(snap->Id(), 549);
    EXPECT_EQ(snap->Caption(), "Snap to Grid");
    // The snap state is read first so the test can show that the built-in click flipped it by
    // itself.
    const bool snapping = app().SnapToGrid();
    EXPECT_EQ(Bars().UserClick(select), Click::Done);
    EXPECT_EQ(Bars().UserClick(snap), Click::Done);
    EXPECT_EQ(select->executed, 1);
    EXPECT_NE(app().SnapToGrid(), snapping);
    // Nothing of the add-in ran: no command layer work, no dialog, no box.
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    // Exactly two commandbar entries, one for each click, and no add-in work recorded beside them.
    EXPECT_EQ(host().Journal().OfKind("commandbar").size(), 2u);
}

TEST_F(CommandBarTest, OnlyControlsOfTheMenuTagAreHeardAndCaseMatters) {
    Connect();
    // A control of another add-in on the same bar, and one of ours whose
    // Parameter only differs in case from a command word's row.
    auto other = std::dynamic_pointer_cast<standin::CommandBars::Control>(
        Bar()->Controls().Add(office::msoControlButton, office::kCustomControlId, "AboutQuillfen", true));
    // Same Parameter as a real command, but a foreign tag, so the click must not open the About
    // dialog.
    other->SetTag("SomeoneElse");
    EXPECT_EQ(Bars().UserClick(other), Click::Done);
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());

    // "HelpContents" is the ribbon's word: nothing is dispatched on the bar.
    auto ribbonWord = std::dynamic_pointer_cast<standin::CommandBars::Control>(
        Bar()->Controls().Add(office::msoControlButton, office::kCustomControlId, "HelpContents", true));
    ribbonWord->SetTag("Quillfen");
    // The word is one the ribbon uses, and no command is mapped to it on the bar, so nothing
    // opens.
    EXPECT_EQ(Bars().UserClick(ribbonWord), Click::Done);
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());

    // A Parameter in any letter case reaches its command.
    standin::DialogsOf(host()).QueueSteps("frmAbout", {"click cmdOK"});
    auto about = std::dynamic_pointer_cast<standin::CommandBars::Control>(
        Bar()->Controls().Add(office::msoControlButton, office::kCustomControlId, "ABOUTQUILLFEN", true));
    about->SetTag("Quillfen");
    // Upper-case Parameter still reaches About: command words are matched without regard to letter
    // case.
    EXPECT_EQ(Bars().UserClick(about), Click::Done);
    EXPECT_EQ(host().Journal().OfKind("dialog").size(), 1u);
}

TEST_F(CommandBarTest, EditModeRefusesWithTheOneLineMessage) {
    Connect();
    host().UserEditMode(true);
    // The box is queued with its answer before the click; the check after it shows that exactly
    // one box appeared, with its own title.
    host().QueueMsgBox(ui::vbOK,
                       "Cannot run a Quillfen function when Excel is in Edit mode. Press {ENTER} or {ESC} to exit "
                       "edit mode.");
    EXPECT_EQ(Press("startflowcharting"), Click::Done);
    EXPECT_FALSE(Running());
    // Start stays enabled because the refusal left the bar in its idle state.
    EXPECT_TRUE(Enabled("startflowcharting"));
    host().UserEditMode(false);
    auto box = host().Journal().OfKind("msgbox");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].title, "Quillfen - Excel in Edit Mode");
}

TEST_F(CommandBarTest, ConnectedAfterStartupTheBarIsFilledAndStopCanBeReached) {
    // A late connection still completes start-up and creates the click sink, so the run can be
    // stopped from the bar.
    Connect(true);
    EXPECT_TRUE(addIn->StartupComplete());
    ASSERT_NE(addIn->ControlEvents(), nullptr);
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("startflowcharting"), Click::Done);
    EXPECT_TRUE(Enabled("stopflowcharting"));
    // Cancelling the terminator dialog still ends the run.
    Answer("frmTerminator", {"click cmdCancel"});
    EXPECT_EQ(Press("stopflowcharting"), Click::Done);
    EXPECT_FALSE(Running());
}

TEST_F(CommandBarTest, DisconnectDuringARunDropsItWithTheBar) {
    Connect();
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("startflowcharting"), Click::Done);
    host().UserEnterActive("Receive order");
    // The control is held past disconnect to show that a stale reference reaches nothing.
    auto start = Command("startflowcharting");
    Disconnect();
    // Disconnecting mid-run turns the host's events back on and clears the global application
    // pointer.
    EXPECT_TRUE(app().EnableEvents());
    EXPECT_EQ(MGlobalVariables::ExcelApp, nullptr);
    EXPECT_EQ(Bar(), nullptr);
    // The sheet keeps only the shapes made before disconnect, with no End terminator added.
    EXPECT_EQ(ShapeTexts(*host().ActiveWorksheet()), (std::vector<std::string>{"Start", "Receive order"}));
    // No end terminator, the sheet no longer watched, and a control still
    // held by someone reaches nothing.
    host().UserEnter("K20", "Not a symbol");
    // An entry after disconnect adds no shape, because the sheet is no longer watched.
    EXPECT_EQ(ShapeTexts(*host().ActiveWorksheet()).size(), 2u);
    EXPECT_EQ(Bars().UserClick(start), Click::NoSuchControl);
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/error.log"));
}

}  // namespace
}  // namespace quillfen
