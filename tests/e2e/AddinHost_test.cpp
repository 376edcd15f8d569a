// The add-in driven only as the host drives it: connection, ribbon clicks,
// the user's cell entries and the watched workbook's save, print and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "host/CEventHandler.h"
#include "host/dsrConnect.h"
#include "platform/Platform.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/SettingsStore.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/session/Ribbon.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::HostSession;
using Click = HostSession::Click;

// Fixture that makes the session in SetUp but the add-in only in Connect. Tests can therefore
// remove files, queue failures or answers, or restart the host before the add-in connects.
class AddinHostTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // The add-in sets the host's globals itself when it connects.
        MGlobalVariables::ExcelApp = nullptr;
        session = std::make_unique<HostSession>(host());
    }
    // The session holds a reference to the add-in, so it is released first. Both go before the
    // base tear-down.
    void TearDown() override {
        session.reset();
        addIn.reset();
        StandinTest::TearDown();
    }

    // Each call builds a new add-in, replacing any earlier one. late true connects after host
    // startup has already completed.
    void Connect(bool late = false) {
        addIn = std::make_unique<dsrConnect>();
        session->Connect(*addIn, late);
    }
    Click Press(const std::string& command) { return session->ClickControl("rxQuillfen" + command); }
    // The state the ribbon gets from the add-in's enabled callback for that control.
    bool Enabled(const std::string& command) { return session->Ribbon()->Enabled("rxQuillfen" + command); }
    void Answer(const std::string& dialog, std::vector<std::string> steps) {
        standin::DialogsOf(host()).QueueSteps(dialog, std::move(steps));
    }
    // False when the add-in has no event handler, as after a failed connection, so this never
    // dereferences a null handler.
    bool Running() { return addIn->EventHandler() && addIn->EventHandler()->FlowchartingInProgress(); }

    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    // Connectors are skipped. A shape whose text frame throws gives an empty string, so the list
    // keeps one entry per symbol shape, in shape order.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        auto& shapes = Sheet().Shapes();
        for (long i = 1; i <= shapes.Count(); ++i) {
            auto s = shapes.Item(i);
            if (s->Connector()) continue;
            std::string t;
            try {
                t = s->TextFrame().Characters()->Text();
            } catch (...) {
            }
            out.push_back(t);
        }
        return out;
    }
    long Connectors() {
        long n = 0;
        auto& shapes = Sheet().Shapes();
        // Counts only connector shapes; together with Texts this covers every shape on the sheet.
        for (long i = 1; i <= shapes.Count(); ++i) n += shapes.Item(i)->Connector() ? 1 : 0;
        return n;
    }
    // Starts a run with the start dialog's defaults (Start terminator at C3).
    void StartRun() {
        Answer("frmStart", {"click cmdOK"});
        ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
        ASSERT_TRUE(Running());
    }
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }
    std::string Setting(const std::string& key) {
        return platform::Current().settings->GetSetting("Quillfen", "Settings", key, "<none>");
    }

    std::unique_ptr<dsrConnect> addIn;
    std::unique_ptr<HostSession> session;
};

TEST_F(AddinHostTest, StartEntriesAndStopThroughTheRibbon) {
    Connect();
    ASSERT_NE(session->Ribbon(), nullptr);
    // A clean connection: the ribbon description loaded without a single ribbon error.
    EXPECT_TRUE(session->RibbonErrors().empty());
    EXPECT_TRUE(Enabled("StartFlowcharting"));
    EXPECT_FALSE(Enabled("StopFlowcharting"));
    EXPECT_TRUE(Enabled("ApplyStyles"));
    EXPECT_EQ(session->Ribbon()->Label("rxQuillfenSavePicture"), "Export as Picture");
    // Every control that names an image must get one the ribbon could load.
    for (const auto& c : session->Ribbon()->Controls())
        if (!c.image.empty()) { EXPECT_NE(session->Ribbon()->Image(c.id), nullptr) << c.image; }

    StartRun();
    // While a run is going, Stop is enabled and every command listed below is greyed out.
    EXPECT_FALSE(Enabled("StartFlowcharting"));
    EXPECT_TRUE(Enabled("StopFlowcharting"));
    for (const char* idle : {"CreateKey", "ExtractText", "QuillfenSettings", "ApplyStyles", "StyleWizard",
                             "SavePicture", "FlowchartWizard"})
        EXPECT_FALSE(Enabled(idle)) << idle;
    EXPECT_TRUE(addIn->WatchingWorkbook());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Start"});

    // Each entry in the active cell becomes a symbol joined to the previous one. Start plus two
    // entries gives three texts and two connectors.
    host().UserEnterActive("Receive order");
    host().UserEnterActive("Check stock");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Start", "Receive order", "Check stock"}));
    EXPECT_EQ(Connectors(), 2);

    // Stop shows the terminator dialog; OK there ends the run with an End symbol placed last.
    Answer("frmTerminator", {"click cmdOK"});
    ASSERT_EQ(Press("StopFlowcharting"), Click::Done);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(addIn->WatchingWorkbook());
    EXPECT_TRUE(Enabled("StartFlowcharting"));
    EXPECT_FALSE(Enabled("StopFlowcharting"));
    // A second stop meets a disabled control and does nothing.
    EXPECT_EQ(Press("StopFlowcharting"), Click::Disabled);
    auto texts = Texts();
    EXPECT_EQ(texts.back(), "End");
    // Entries after the stop are plain cell values.
    size_t shapes = Texts().size();
    host().UserEnter("K20", "After the run");
    EXPECT_EQ(Texts().size(), shapes);
}

// Cancel in the start dialog leaves no shapes and no workbook watch. It also makes no ribbon
// invalidation, so no control state was asked for again.
TEST_F(AddinHostTest, ACancelledStartChangesNothing) {
    Connect();
    Answer("frmStart", {"click cmdCancel"});
    EXPECT_EQ(Press("StartFlowcharting"), Click::Done);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(addIn->WatchingWorkbook());
    EXPECT_FALSE(Enabled("StopFlowcharting"));
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(session->Ribbon()->Invalidations().empty());
}

TEST_F(AddinHostTest, EditModeRefusesEveryCommand) {
    Connect();
    host().UserEditMode(true);
    // Answers the edit-mode warning box the command raises instead of running.
    host().QueueMsgBox(ui::vbOK, "Edit Mode");
    EXPECT_EQ(Press("StartFlowcharting"), Click::Done);
    auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillfen - Excel in Edit Mode");
    EXPECT_EQ(boxes[0].text,
              "Cannot run a Quillfen function\r\nwhen Excel is in Edit mode.\r\n\r\nPress {ENTER} or {ESC} to exit edit "
              "mode.");
    EXPECT_EQ(boxes[0].Detail("icon"), "exclamation");
    EXPECT_FALSE(Running());
    // No dialog was opened; the command stopped at the warning.
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
    // Set back so the host is in its normal state for tear-down.
    host().UserEditMode(false);
}

// Save, print and close of the watched workbook end the run at once, with
// no end terminator offered; the host's own operation goes ahead.
struct WorkbookCase {
    // Used as the test name suffix by the name generator below.
    const char* name;
    int action;  // 0 save, 1 print, 2 close, 3 close cancelled in the host's prompt
};

class WatchedWorkbookTest : public AddinHostTest, public ::testing::WithParamInterface<WorkbookCase> {};

// Each case starts a run, adds one symbol, then lets the host save, print or close the watched
// book.
TEST_P(WatchedWorkbookTest, EndsTheRunWithoutAnEndTerminator) {
    Connect();
    StartRun();
    host().UserEnterActive("Receive order");
    auto book = host().App().ActiveBook();
    bool done = false;
    switch (GetParam().action) {
        // Each call returns whether the host's own operation went ahead. Only the close cancelled
        // in the host's prompt returns false.
        case 0: done = host().UserSave(); break;
        case 1: done = host().UserPrint(); break;
        case 2: done = host().UserClose(false); break;
        case 3: done = host().UserClose(true); break;
    }
    EXPECT_EQ(done, GetParam().action != 3);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(addIn->WatchingWorkbook());
    EXPECT_TRUE(Enabled("StartFlowcharting"));
    EXPECT_FALSE(Enabled("StopFlowcharting"));
    // The journal's one dialog is frmStart, so no frmTerminator was offered when the run ended.
    EXPECT_TRUE(host().Journal().OfKind("dialog").size() == 1u) << "only the start dialog was shown";
    if (GetParam().action == 0) { EXPECT_EQ(book->SavedCount(), 1); }
    if (GetParam().action == 1) { EXPECT_EQ(book->PrintedCount(), 1); }
    if (GetParam().action == 2) { EXPECT_TRUE(book->Closed()); }
    // A cancelled close still ends the run, but keeps the book and both symbols as they were.
    if (GetParam().action == 3) {
        EXPECT_FALSE(book->Closed());
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Start", "Receive order"}));
        // The sink is gone: a later save is the host's alone.
        EXPECT_TRUE(host().UserSave());
        EXPECT_FALSE(Running());
    }
    // A second save after the run ended is counted as well, without the add-in stepping in.
    if (GetParam().action == 0) {
        EXPECT_TRUE(host().UserSave());
        EXPECT_EQ(book->SavedCount(), 2);
    }
}

// Cases are named by their name field, for example
// Actions/WatchedWorkbookTest.EndsTheRunWithoutAnEndTerminator/Save.
INSTANTIATE_TEST_SUITE_P(Actions, WatchedWorkbookTest,
                         ::testing::Values(WorkbookCase{"Save", 0}, WorkbookCase{"Print", 1},
                                           WorkbookCase{"Close", 2}, WorkbookCase{"CloseCancelled", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run is bound to the first book, which is active at the start. The second book's save and
// close must leave that run going.
TEST_F(AddinHostTest, AnotherWorkbooksEventsDoNotEndTheRun) {
    auto first = host().App().ActiveBook();
    auto second = host().App().AddBook();
    first->Activate();
    Connect();
    StartRun();
    second->Activate();
    EXPECT_TRUE(host().UserSave());
    EXPECT_TRUE(host().UserClose(false));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(addIn->WatchingWorkbook());
    // Cancelling the terminator dialog still ends the run, with no End symbol.
    Answer("frmTerminator", {"click cmdCancel"});
    EXPECT_EQ(Press("StopFlowcharting"), Click::Done);
    EXPECT_FALSE(Running());
}

// Disconnect mid-run turns events back on and clears both globals. The existing shapes stay, and
// entries are no longer turned into symbols.
TEST_F(AddinHostTest, DisconnectDuringARunDropsItWithoutATerminator) {
    Connect();
    StartRun();
    host().UserEnterActive("Receive order");
    // Taken before the disconnect, so the shading count can be compared after it.
    auto shading = Sheet().FillLayers();
    session->Disconnect();
    EXPECT_TRUE(host().App().EnableEvents());
    EXPECT_EQ(MGlobalVariables::ExcelApp, nullptr);
    EXPECT_EQ(MGlobalVariables::RibbonUI, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Start", "Receive order"}));
    // The guide shading stays; the sheet is no longer watched.
    EXPECT_EQ(Sheet().FillLayers().size(), shading.size());
    EXPECT_FALSE(shading.empty());
    host().UserEnter("K20", "Not a symbol");
    EXPECT_EQ(Texts().size(), 2u);
}

TEST_F(AddinHostTest, AfterAFailedConnectionEveryCallbackAndClickDoesNothing) {
    // Reading the host version fails once with error 5, so the connection fails partway. The
    // queued answer closes the box that reports it.
    host().Fail("Version", 5, "The version cannot be read", 1);
    host().QueueMsgBox(ui::vbOK, "The version cannot be read");
    Connect();
    EXPECT_FALSE(addIn->Live());
    EXPECT_EQ(MGlobalVariables::ExcelApp, nullptr);
    // The failure is logged under the connection handler's name.
    EXPECT_NE(ErrorLog().find("dsrConnect.AddinInstance_OnConnection"), std::string::npos);
    ASSERT_NE(session->Ribbon(), nullptr);
    // The controls with a state show as disabled or hidden; the others do nothing.
    EXPECT_EQ(Press("StartFlowcharting"), Click::Disabled);
    EXPECT_EQ(Press("ApplyStyles"), Click::Hidden);
    double width = Sheet().Columns(1).ColumnWidth();
    // Buttons without a state callback still report Done. The unchanged column width and gridlines
    // show they did nothing.
    EXPECT_EQ(Press("CreateGrid"), Click::Done);
    EXPECT_EQ(Press("ToggleGridLines"), Click::Done);
    EXPECT_EQ(Sheet().Columns(1).ColumnWidth(), width);
    EXPECT_TRUE(Sheet().DisplayGridlines());
    EXPECT_EQ(addIn->EventHandler(), nullptr);
    // No images are served after the failed connection.
    EXPECT_EQ(session->Ribbon()->Image("rxQuillfenCreateGrid"), nullptr);
    session->Disconnect();
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 1u);
}

// Connected late, the add-in already counts startup as complete, so Stop can be enabled once a run
// starts.
TEST_F(AddinHostTest, ConnectedAfterStartupStopCanBeEnabled) {
    Connect(true);
    EXPECT_TRUE(addIn->StartupComplete());
    StartRun();
    EXPECT_TRUE(Enabled("StopFlowcharting"));
    Answer("frmTerminator", {"click cmdCancel"});
    EXPECT_EQ(Press("StopFlowcharting"), Click::Done);
}

TEST_F(AddinHostTest, RestartOnAnExistingChartShowsTheNoticeUntilTheUserTurnsItOff) {
    Connect();
    StartRun();
    host().UserEnterActive("Receive order");
    Answer("frmTerminator", {"click cmdCancel"});
    // Leaves Start and Receive order on the sheet, so the next start meets an existing chart.
    Press("StopFlowcharting");

    // No start dialog on a sheet that holds a chart: the notice, then the run.
    Answer("frmRestart", {"check chkNoShow", "click cmdOK"});
    EXPECT_EQ(Press("StartFlowcharting"), Click::Done);
    EXPECT_TRUE(Running());
    EXPECT_EQ(Setting("ShowRestart"), "False");
    auto dialogs = host().Journal().OfKind("dialog");
    EXPECT_EQ(dialogs.back().Detail("name"), "frmRestart");

    // The first entry asks which symbol it follows.
    Answer("frmFlowLinePrompt", {"pick iGridLastShape shapetext Receive order", "click cmdOK"});
    host().UserEnter("C20", "Ship order");
    EXPECT_EQ(Texts().back(), "Ship order");
    Answer("frmTerminator", {"click cmdCancel"});
    Press("StopFlowcharting");

    // Switched off: the next restart goes straight on.
    size_t shown = host().Journal().OfKind("dialog").size();
    // The journal gains no dialog at all: neither the notice nor the start dialog was shown.
    EXPECT_EQ(Press("StartFlowcharting"), Click::Done);
    EXPECT_TRUE(Running());
    EXPECT_EQ(host().Journal().OfKind("dialog").size(), shown);
    Answer("frmTerminator", {"click cmdCancel"});
    Press("StopFlowcharting");
}

TEST_F(AddinHostTest, TheRestartNoticeIsSwitchedOffOnlyByTheTickedBoxAndOK) {
    struct Case {
        const char* stored;  // nullptr: no value yet
        std::vector<std::string> steps;
        const char* after;
    };
    // Only the box's state when OK is clicked counts. Ticking, ESC, then unticking keeps True;
    // ticking, ESC, then OK stores False.
    const Case cases[] = {
        {nullptr, {"click cmdOK"}, "True"},
        {"True", {"check chkNoShow", "key ESC", "uncheck chkNoShow", "click cmdOK"}, "True"},
        {"True", {"check chkNoShow", "key ESC", "click cmdOK"}, "False"},
        // A value that is no Boolean counts as True and is put right.
        {"maybe", {"click cmdOK"}, "True"},
        {"1", {"click cmdOK"}, "True"},
    };
    for (const Case& c : cases) {
        // A fresh host per case, so each case sees only the value it stores.
        RestartHost("16.0");
        MGlobalVariables::ExcelApp = nullptr;
        session = std::make_unique<HostSession>(host());
        if (c.stored) platform::Current().settings->Save("Quillfen", "Settings", "ShowRestart", c.stored);
        // A shape already on the sheet makes the start a restart, so frmRestart is shown instead
        // of frmStart.
        Sheet().Shapes().AddShape(1, 10, 10, 50, 20);
        Connect();
        Answer("frmRestart", c.steps);
        EXPECT_EQ(Press("StartFlowcharting"), Click::Done) << c.after;
        EXPECT_TRUE(Running());
        EXPECT_EQ(Setting("ShowRestart"), c.after) << (c.stored ? c.stored : "none");
        Answer("frmTerminator", {"click cmdCancel"});
        Press("StopFlowcharting");
        // Released before the next case restarts the host they refer to.
        session.reset();
        addIn.reset();
    }
}

TEST_F(AddinHostTest, ARestartWhoseStepsFailDoesNotGoAheadAndCleansUp) {
    // An existing shape sends the start down the restart path.
    Sheet().Shapes().AddShape(1, 10, 10, 50, 20);
    Connect();
    Answer("frmRestart", {"click cmdOK"});
    // Events are refused once inside the restart steps. The start must not go ahead, nothing may
    // stay watched, and the failure is logged under CEventHandler.ShowRestartForm.
    host().Fail("EnableEvents", 5, "Events refused", 1);
    host().QueueMsgBox(ui::vbOK, "Events refused");
    EXPECT_EQ(Press("StartFlowcharting"), Click::Done);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(addIn->WatchingWorkbook());
    EXPECT_FALSE(Enabled("StopFlowcharting"));
    EXPECT_NE(ErrorLog().find("CEventHandler.ShowRestartForm"), std::string::npos);
    size_t before = Texts().size();
    // An entry that would become a symbol if the sheet were still watched.
    host().UserEnter("C20", "Not watched");
    EXPECT_EQ(Texts().size(), before);
}

TEST_F(AddinHostTest, AnErrorExitOfTheStartLeavesNoRunBoundToTheSheet) {
    Connect();
    // A run with nothing on the sheet yet, so the next start is a normal one.
    Answer("frmStart", {"uncheck chkStartTerminator", "click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    ASSERT_TRUE(Running());
    ASSERT_TRUE(Texts().empty());
    // Held so the second start can be called on the handler directly; the ribbon's Start is
    // disabled while a run is going.
    CEventHandler& handler = *addIn->EventHandler();
    Answer("frmStart", {"uncheck chkStartTerminator", "click cmdOK"});
    host().Fail("EnableEvents", 5, "Events refused", 1);
    host().QueueMsgBox(ui::vbOK, "Events refused");
    // The second start replaces the running one. With EnableEvents failing, it returns false and
    // must leave no run, events on and the earlier run unhooked from the sheet.
    EXPECT_FALSE(handler.StartInteractiveFlowcharting());
    EXPECT_FALSE(handler.FlowchartingInProgress());
    EXPECT_TRUE(host().App().EnableEvents());
    // C3 is where a start terminator would go; any run still watching the sheet would turn this
    // entry into a symbol.
    host().UserEnter("C3", "Receive order");
    EXPECT_TRUE(Texts().empty()) << "the replaced run still watched the sheet";
}

TEST_F(AddinHostTest, TheSmallCommandsDoTheirWork) {
    Connect();
    // Gridlines flip and flip back.
    EXPECT_TRUE(Sheet().DisplayGridlines());
    Press("ToggleGridLines");
    EXPECT_FALSE(Sheet().DisplayGridlines());
    Press("ToggleGridLines");
    EXPECT_TRUE(Sheet().DisplayGridlines());
    // Every fill goes.
    Sheet().Rows(3).Interior().SetColorIndex(15);
    Sheet().Range("B2").Interior().SetColor(255);
    Press("ClearShading");
    EXPECT_EQ(Sheet().Range("B2").Interior().ColorIndex(), excel::xlNone);
    EXPECT_EQ(Sheet().Range("D3").Interior().ColorIndex(), excel::xlNone);
    // The square-cell grid.
    Press("CreateGrid");
    // Checked away from the first column and row: the grid sets widths and heights to the global
    // cell size.
    EXPECT_NEAR(Sheet().Columns(7).ColumnWidth(), MGlobalVariables::GlobalColumnWidth, 1e-6);
    EXPECT_NEAR(Sheet().Rows(7).RowHeight(), MGlobalVariables::GlobalRowHeight, 1e-6);
    // The update page for this version.
    Press("CheckForUpdates");
    auto shell = host().Journal().OfKind("shell");
    ASSERT_EQ(shell.size(), 1u);
    // The update address carries query values that depend on this build, and the test fixes them.
    EXPECT_NE(shell[0].text.find("/updates.php?m=1&n=0&r=0"), std::string::npos);
}

TEST_F(AddinHostTest, OnAChartSheetTheSheetCommandsEndSilently) {
    Connect();
    auto book = host().App().ActiveBook();
    Sheet().Range("B2").Interior().SetColor(255);
    auto sheet = host().ActiveWorksheet();
    // The chart sheet takes over as the active sheet, while sheet still refers to the worksheet.
    book->Sheets().Add(excel::SheetKind::Chart);
    Press("ToggleGridLines");
    Press("ClearShading");
    // The worksheet kept its gridlines and fill: the commands ended without touching it.
    EXPECT_TRUE(sheet->DisplayGridlines());
    EXPECT_EQ(sheet->Range("B2").Interior().Color(), 255);
    // Only the start command reports anything, as one message box titled Quillfen.
    host().QueueMsgBox(ui::vbOK, "not a Worksheet");
    Press("StartFlowcharting");
    EXPECT_EQ(host().Journal().OfKind("msgbox").back().title, "Quillfen");
    EXPECT_FALSE(Running());
}

TEST_F(AddinHostTest, FlowchartWizardOnASheetWithoutTextSaysSoAndOpensNothing) {
    Connect();
    // Answers the box that says no text was found; no dialog may follow it.
    host().QueueMsgBox(ui::vbOK, "No text was found");
    EXPECT_EQ(Press("FlowchartWizard"), Click::Done);
    EXPECT_EQ(host().Journal().OfKind("msgbox").back().title, "No Text Found");
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
    EXPECT_EQ(ErrorLog().find("not available"), std::string::npos);
}

TEST_F(AddinHostTest, WithoutItsDescriptionTheAddInHasNoTab) {
    // Without the ribbon file the host gets no custom UI and shows no tab. The failure is logged
    // under the callback's name.
    std::filesystem::remove(InstallFolder() + "/ribbon/quillfen_ribbon.xml");
    host().QueueMsgBox(ui::vbOK, "IRibbonExtensibility_GetCustomUI");
    Connect();
    EXPECT_EQ(session->Ribbon(), nullptr);
    EXPECT_NE(ErrorLog().find("IRibbonExtensibility_GetCustomUI"), std::string::npos);
}

// A ribbon description that is missing, or that the host would refuse
// whole, is named, with its file and the remedy, when the host asks for it;
// the host then shows no tab (where it would skip a damaged one without a
// word, and every click would find no control).
TEST_F(AddinHostTest, AMissingOrDamagedRibbonDescriptionIsNamedWithTheRemedy) {
    const std::string path = InstallFolder() + "/ribbon/quillfen_ribbon.xml";
    const std::string whole = ReadFile(path);
    std::string foreign = whole;
    // The same description with its custom-UI namespace replaced; 16 is the length of
    // "2006/01/customui".
    foreign.replace(foreign.find("2006/01/customui"), 16, "2006/01/otherui");
    const struct {
        const char* what;
        std::function<void()> make;
        std::string why;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(path); }, "cannot be found"},
        {"cut short", [&] { WriteFile(path, whole.substr(0, whole.size() / 2)); },
         "is damaged: it is not well-formed XML"},
        {"another document", [&] { WriteFile(path, "<html><body/></html>"); },
         "is damaged: it is not a ribbon description"},
        {"a namespace the host does not know", [&] { WriteFile(path, foreign); },
         "is damaged: it is not a ribbon description"},
        {"a prefixed root in no namespace",
         [&] { WriteFile(path, "<q:customUI xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\"/>"); },
         "is damaged: it is not a ribbon description"},
        {"a folder", [&] { std::filesystem::create_directories(path); }, "cannot be read: " + path + " is a folder"},
    };
    // Each case clears the path first (remove_all also removes a folder), then builds the bad
    // file. It expects exactly one box naming the path, the reason and the remedy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        // Cleared so the box counted below comes from this connection alone.
        host().Journal().Clear();
        host().QueueMsgBox(ui::vbOK, "IRibbonExtensibility_GetCustomUI");
        Connect();
        EXPECT_EQ(session->Ribbon(), nullptr);
        const auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Quillfen");
        const std::string said = boxes[0].text;
        EXPECT_NE(said.find("The Quillfen ribbon description " + path + " " + c.why), std::string::npos) << said;
        EXPECT_NE(said.find(".\r\nPlease re-install the software. (IRibbonExtensibility_GetCustomUI)"),
                  std::string::npos)
            << said;
        // Disconnected so the next case connects a fresh add-in.
        session->Disconnect();
    }
    // The real description restored gives a ribbon again, so the failures came from the file
    // alone.
    std::filesystem::remove_all(path);
    WriteFile(path, whole);
    Connect();
    EXPECT_NE(session->Ribbon(), nullptr);
}

// A description the host takes, but that lacks some command's control, is
// handed over: the tab keeps every other command, and what is missing goes
// to the log, without a box at each start. A root written with a namespace
// prefix is the same description as one without.
TEST_F(AddinHostTest, ADescriptionTheHostTakesIsHandedOverAndWhatItLacksIsLogged) {
    const std::string path = InstallFolder() + "/ribbon/quillfen_ribbon.xml";
    const std::string whole = ReadFile(path);
    // Without a button of its own (the tag and its attributes, to the end of
    // the empty element).
    auto without = [&](std::string xml, const std::string& id) {
        // rfind finds the '<' that opens the element holding the quoted id. The erase runs to just
        // past its "/>", so <button id="x" .../> goes whole; this works only for empty elements.
        const size_t at = xml.rfind('<', xml.find("\"" + id + "\""));
        xml.erase(at, xml.find("/>", at) + 2 - at);
        return xml;
    };
    // Every element of the custom-UI namespace written with the prefix "mso".
    std::string prefixed = whole;
    for (size_t at = prefixed.find('<'); at != std::string::npos; at = prefixed.find('<', at + 1)) {
        // For "<tab" the name starts at at + 1 and for "</tab" at at + 2. Either way "mso:" goes
        // in front of the name, giving "<mso:tab" and "</mso:tab".
        const size_t name = prefixed[at + 1] == '/' ? at + 2 : at + 1;
        // Declarations and comments (<? and <!) keep no prefix.
        if (prefixed[name] == '?' || prefixed[name] == '!') continue;
        prefixed.insert(name, "mso:");
    }
    // Only the first "xmlns=" (6 characters) becomes "xmlns:mso=". The default namespace turns
    // into the mso binding, so every element stays in the same namespace.
    prefixed.replace(prefixed.find("xmlns="), 6, "xmlns:mso=");
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::string> lost;
        std::string logged;
    } cases[] = {
        {"one button deleted", without(whole, "rxQuillfenCreateGrid"), {"CreateGrid"},
         "has no control for the command \"creategrid\". Please re-install the software"},
        {"two buttons deleted", without(without(whole, "rxQuillfenCreateGrid"), "rxQuillfenInsertBranch"),
         {"CreateGrid", "InsertBranch"},
         "has no control for the commands \"creategrid\", \"insertbranch\". Please re-install the software"},
        {"a prefixed root", prefixed, {}, ""},
        {"a prefixed root, one button deleted", without(prefixed, "rxQuillfenCreateGrid"), {"CreateGrid"},
         "has no control for the command \"creategrid\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.xml);
        // Each case starts with no log, so the log holds only what this connection wrote.
        std::filesystem::remove(UserFolder() + "/error.log");
        host().Journal().Clear();
        Connect();
        ASSERT_NE(session->Ribbon(), nullptr);
        // The host took the description: the ribbon reports no errors of its own.
        EXPECT_TRUE(session->RibbonErrors().empty()) << session->RibbonErrors().front();
        EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
        // No file at all counts as an empty log.
        const std::string log = std::filesystem::exists(UserFolder() + "/error.log") ? ErrorLog() : "";
        if (c.logged.empty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find("[Event]; dsrConnect.IRibbonExtensibility_GetCustomUI; The Quillfen ribbon "
                               "description " +
                               path + " " + c.logged),
                      std::string::npos)
                << log;
            // Exactly one newline: one log entry for all missing commands together, not one per
            // command.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
        // A deleted button is absent from the tab, so pressing it finds no control.
        for (const std::string& lost : c.lost) EXPECT_EQ(Press(lost), Click::NoSuchControl) << lost;
        // Every other command still works.
        Answer("frmAbout", {"click cmdOK"});
        EXPECT_EQ(Press("AboutQuillfen"), Click::Done);
        // The journal was cleared above, so frmAbout is the only dialog shown so far.
        EXPECT_EQ(host().Journal().OfKind("dialog").size(), 1u);
        StartRun();
        EXPECT_EQ(Texts(), std::vector<std::string>{"Start"});
        // Unloaded mid-run: the start terminator stays, and would make the
        // next start a restart.
        session->Disconnect();
        // Deleted from the last index down, so the indexes still to visit stay valid.
        for (long i = Sheet().Shapes().Count(); i >= 1; --i) Sheet().Shapes().Item(i)->Delete();
    }
}

}  // namespace
}  // namespace quillfen
