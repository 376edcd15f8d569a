// The command bar following the run, the Symbols button, and the user's
// clipboard on version 9, where the faces are pasted through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/CommandBarTest.h"
#include "platform/Platform.h"
#include "platform/os/Picture.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Journal.h"
#include "standin/pictures/Clipboard.h"

namespace quillfen {
namespace {

using testing::CommandBarTest;
using Click = standin::HostSession::Click;

class CommandBarStatesTest : public CommandBarTest {
protected:
    // The enabled state of the bar's custom top-level controls and of the
    // features items, by Parameter.
    std::map<std::string, bool> States() {
        std::map<std::string, bool> out;
        for (const auto& c : Bar()->List().items) {
            if (c->BuiltIn()) continue;
            out[c->Parameter()] = c->Enabled();
        }
        for (const auto& c : TopLevel("QuillfenFeatures")->Children().items) out[c->Parameter()] = c->Enabled();
        return out;
    }
    std::map<std::string, bool> Expected(bool running) {
        std::map<std::string, bool> out;
        for (const char* always : {"QuillfenFeatures", "SymbolToolbars", "InsertSymbols", "QuillfenDrawingTools",
                                   "QuillfenHelpPopup", "CreateGrid", "ToggleGridLines", "ClearShading", "CreateKey",
                                   "ShapeSelectionTool", "ApplyStyles", "StyleWizard", "SavePicture"})
            out[always] = true;
        for (const char* idleOnly : {"QuillfenSettings", "StartFlowcharting", "FlowchartWizard", "ExtractText"})
            out[idleOnly] = !running;
        out["StopFlowcharting"] = running;
        return out;
    }
    void Start() {
        Answer("frmStart", {"click cmdOK"});
        ASSERT_EQ(Press("startflowcharting"), Click::Done);
        ASSERT_TRUE(Running());
    }
    standin::Clipboard& Board() { return dynamic_cast<standin::Clipboard&>(*platform::Current().clipboard); }
};

TEST_F(CommandBarStatesTest, TheBarFollowsTheRunThroughStopAndTheWatchedWorkbook) {
    Connect();
    EXPECT_EQ(States(), Expected(false));
    Start();
    EXPECT_EQ(States(), Expected(true));
    EXPECT_TRUE(addIn->ControlEvents()->WatchingWorkbook());
    // A command that is still enabled during the run does not change the states.
    EXPECT_EQ(Press("togglegridlines"), Click::Done);
    EXPECT_EQ(States(), Expected(true));
    // An item the state walk leaves alone keeps what it had.
    TopLevel("QuillfenFeatures")->Children().items[0]->SetEnabled(false);

    host().UserEnterActive("Receive order");
    EXPECT_TRUE(host().UserSave());
    EXPECT_FALSE(Running());
    EXPECT_FALSE(addIn->ControlEvents()->WatchingWorkbook());
    auto idle = Expected(false);
    idle["CreateGrid"] = false;
    EXPECT_EQ(States(), idle);
    // A stop with no run resets the bar again, and twice gives the same.
    for (int i = 0; i < 2; ++i) {
        Command("stopflowcharting")->SetEnabled(true);
        EXPECT_EQ(Press("stopflowcharting"), Click::Done);
        EXPECT_EQ(States(), idle);
    }
    EXPECT_TRUE(host().Journal().OfKind("dialog").size() == 1u);  // the start dialog only
}

TEST_F(CommandBarStatesTest, AFailedClickDuringARunLeavesTheBarRunning) {
    Connect();
    Start();
    // The click fails before anything is dispatched; the run goes on, so
    // Stop must stay the one way out.
    host().Fail("CommandBarControl.Parameter", 5, "Invalid procedure call or argument", 1);
    EXPECT_EQ(Press("togglegridlines"), Click::Done);
    EXPECT_TRUE(Running());
    EXPECT_EQ(States(), Expected(true));
    EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("CControlEvents.m_CBButton_Click"), std::string::npos);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    // The same failure with no run going leaves the bar idle.
    Answer("frmTerminator", {"click cmdOK"});
    ASSERT_EQ(Press("stopflowcharting"), Click::Done);
    host().Fail("CommandBarControl.Parameter", 5, "Invalid procedure call or argument", 1);
    EXPECT_EQ(Press("togglegridlines"), Click::Done);
    EXPECT_EQ(States(), Expected(false));
}

TEST_F(CommandBarStatesTest, SymbolsShowsTheShapeBarsDockedLeftAndHidesThemWithDrawing) {
    Connect();
    struct Case {
        const char* shownBefore;  // a bar the user has shown, or nothing
        bool showsAll;
    };
    const Case cases[] = {{nullptr, true}, {"Drawing", true}, {"Connectors", false}, {"Flowchart", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownBefore ? c.shownBefore : "none");
        for (const char* name : {"Flowchart", "Connectors", "Callouts", "Drawing"}) Bars().BarNamed(name)->SetVisible(false);
        if (c.shownBefore) {
            Bars().BarNamed(c.shownBefore)->SetVisible(true);
            Bars().BarNamed(c.shownBefore)->SetPosition(office::msoBarFloating);
        }
        ASSERT_EQ(Press("symboltoolbars"), Click::Done);
        for (const char* name : {"Flowchart", "Connectors", "Callouts", "Drawing"})
            EXPECT_EQ(Bars().BarNamed(name)->Visible(), c.showsAll) << name;
        if (!c.showsAll) continue;
        long row = 1;
        for (const char* name : {"Callouts", "Connectors", "Flowchart"}) {
            auto bar = Bars().BarNamed(name);
            EXPECT_EQ(bar->Position(), office::msoBarLeft) << name;
            EXPECT_EQ(bar->RowIndex(), row++) << name;
            EXPECT_EQ(bar->Top(), 0) << name;
        }
    }
    // Shown at shut-down, the shape bars are hidden (the host keeps its own
    // bars; deleting them is refused and passed over).
    ASSERT_EQ(Press("symboltoolbars"), Click::Done);
    ASSERT_TRUE(Bars().BarNamed("Flowchart")->Visible());
    Disconnect();
    for (const char* name : {"Flowchart", "Connectors", "Callouts"}) EXPECT_FALSE(Bars().BarNamed(name)->Visible()) << name;
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/error.log"));
}

TEST_F(CommandBarStatesTest, VersionNineGivesTheUsersClipboardBackWhole) {
    RestartHost("9.0");
    const unsigned html = Board().RegisterFormat("HTML Format");
    const auto picture = os::Picture::Bitmap(2, 1, {0x0000FF, 0x00FF00});
    Board().PutPicture(*picture, {os::kClipDib});
    ASSERT_TRUE(Board().Open());
    ASSERT_TRUE(Board().SetData(os::kClipText, {'h', 'i', 0}));
    ASSERT_TRUE(Board().SetData(html, {'<', 'b', '>'}));
    Board().Close();
    const auto before = Board().Formats();
    auto dataOf = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (unsigned f : Board().Formats()) out.push_back(*Board().GetData(f));
        return out;
    };
    const auto data = dataOf();

    Connect();
    ASSERT_NE(Command("startflowcharting")->Face(), nullptr);
    EXPECT_EQ(Board().Formats(), before);
    EXPECT_EQ(dataOf(), data);
}

TEST_F(CommandBarStatesTest, VersionNineLeavesAnUnreadableClipboardToTheFacesAndAnEmptyOneEmpty) {
    RestartHost("9.0");
    // Content whose owner cannot render it: nothing can be saved, so
    // nothing hollow is written back.
    ASSERT_TRUE(Board().Open());
    ASSERT_TRUE(Board().Offer(os::kClipEnhancedMetafile, [] { return std::optional<std::vector<uint8_t>>(); }));
    Board().Close();
    Connect();
    EXPECT_NE(Command("startflowcharting")->Face(), nullptr);
    EXPECT_TRUE(Board().HasFormat(Board().RegisterFormat("Toolbar Button Face")));
    Disconnect();

    ASSERT_TRUE(Board().Open());
    Board().Empty();
    Board().Close();
    Connect();
    EXPECT_TRUE(Board().Formats().empty());
}

TEST_F(CommandBarStatesTest, VersionsTenAndElevenSetFacesWithoutTheClipboard) {
    for (const char* version : {"10.0", "11.0"}) {
        RestartHost(version);
        Connect();
        auto start = Command("startflowcharting");
        ASSERT_NE(start->Face(), nullptr) << version;
        ASSERT_NE(start->FaceMask(), nullptr) << version;
        EXPECT_EQ(start->FaceMask()->Pixel(0, 0) & 0xFFFFFF, 0xFF00FFu) << version;
        EXPECT_TRUE(host().Journal().OfKind("clipboard").empty()) << version;
        Disconnect();
    }
}

}  // namespace
}  // namespace quillfen
