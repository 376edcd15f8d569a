#include "standin/Host.h"

#include <gmock/gmock.h>

#include "platform/excel/Workbook.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBarControls.h"
#include "platform/office/CommandBars.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheets.h"
#include "platform/ui/InputBoxes.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/InputBoxes.h"
#include "standin/ScriptFailure.h"
#include "standin/SettingsStore.h"
#include "standin/Worksheet.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using excel::Range;

class HostTest : public testing::StandinTest {
protected:
    ui::MessageBoxes& Boxes() { return *platform::Current().messageBoxes; }
    ui::InputBoxes& Inputs() { return *platform::Current().inputBoxes; }
};

// Only the application slot is compared with a specific object; every other slot is only checked
// to be set.
TEST_F(HostTest, InstallsItsServices) {
    auto& s = platform::Current();
    EXPECT_EQ(s.application, &app());
    EXPECT_NE(s.files, nullptr);
    EXPECT_NE(s.settings, nullptr);
    EXPECT_NE(s.system, nullptr);
    EXPECT_NE(s.windows, nullptr);
    EXPECT_NE(s.help, nullptr);
    EXPECT_NE(s.shell, nullptr);
    EXPECT_NE(s.messageBoxes, nullptr);
    EXPECT_NE(s.inputBoxes, nullptr);
}

// The handler records the active cell while Change runs: C4 after entering C3 shows the cursor has
// already moved down when Change fires, and UserEnterActive then types into that C4.
TEST_F(HostTest, UserEnterMovesDownBeforeChange) {
    auto ws = host().ActiveWorksheet();
    std::vector<std::string> seen;
    auto c = ws->OnChange([&](const Range& target) {
        seen.push_back(target.Address(false, false) + " " + target.Text() + " active " +
                       app().ActiveCell().Address(false, false));
    });
    host().UserEnter("C3", "Receive order");
    host().UserEnterActive("42");
    EXPECT_EQ(seen, (std::vector<std::string>{"C3 Receive order active C4", "C4 42 active C5"}));
    // The typed text 42 is stored as the number 42.0, not as text.
    EXPECT_EQ(ws->Range("C4").Value(), excel::CellValue(42.0));
}

// Pasting three rows at B2 covers B2:B4 and raises a single Change for the block; clearing B2:B3
// raises one more and leaves only B4 filled, so CountA is 1.
TEST_F(HostTest, PasteRaisesOneChangeAndClearAnother) {
    auto ws = host().ActiveWorksheet();
    std::vector<std::string> seen;
    auto c = ws->OnChange([&](const Range& target) { seen.push_back(target.Address(false, false)); });
    host().UserPaste("B2", {{"one"}, {"two"}, {"three"}});
    EXPECT_EQ(seen, (std::vector<std::string>{"B2:B4"}));
    EXPECT_EQ(ws->Range("B4").Text(), "three");
    host().UserClear("B2:B3");
    EXPECT_EQ(seen.back(), "B2:B3");
    EXPECT_EQ(app().CountA(ws->Cells()), 1);
    // With events off, the entry into D1 raises no Change, so seen keeps its two earlier entries.
    app().SetEnableEvents(false);
    host().UserEnter("D1", "quiet");
    app().SetEnableEvents(true);
    EXPECT_EQ(seen.size(), 2u);
}

// The Undo button lists the user's changes as the host names them, the
// latest first, already during the change's event; a change through the
// object model empties it. It is a drop-down: a button has no list.
TEST_F(HostTest, TheUndoListNamesTheUsersChangesUntilTheObjectModelChangesACell) {
    auto ws = host().ActiveWorksheet();
    // The test requires the Undo control to be a split drop-down whose list is empty before any
    // user action.
    auto undo = app().CommandBars().FindControl(128);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->Type(), office::msoControlSplitDropdown);
    EXPECT_EQ(undo->ListCount(), 0);
    std::vector<std::string> seen;
    // Reading List(1) inside the handler gives the newest entry, which shows the list is updated
    // before Change fires.
    auto c = ws->OnChange([&](const Range&) { seen.push_back(undo->List(1)); });
    host().UserEnter("C3", "Receive order");
    host().UserPaste("B2", {{"one"}, {"two"}});
    host().UserClear("B2");
    // Typing is named with the text and the cell; paste and clear get bare names.
    EXPECT_EQ(seen, (std::vector<std::string>{"Typing 'Receive order' in C3", "Paste", "Clear"}));
    ASSERT_EQ(undo->ListCount(), 3);
    EXPECT_EQ(undo->List(3), "Typing 'Receive order' in C3");
    // List is 1-based: index 0 and one past ListCount both raise VbError.
    EXPECT_THROW(undo->List(4), VbError);
    EXPECT_THROW(undo->List(0), VbError);
    c.Reset();
    // Each pass makes a fresh user entry and then one object-model change, SetValue or
    // ClearContents, and each must empty the list.
    for (const bool clear : {false, true}) {
        host().UserEnter("D4", "typed");
        ASSERT_GT(undo->ListCount(), 0);
        if (clear) ws->Range("E5").ClearContents();
        else ws->Range("E5").SetValue("x");
        EXPECT_EQ(undo->ListCount(), 0) << clear;
    }
    // This control is not a drop-down, so asking its ListCount raises VbError.
    auto open = app().CommandBars().FindControl(23);
    ASSERT_TRUE(open);
    EXPECT_THROW(open->ListCount(), VbError);
}

TEST_F(HostTest, WorkbookEventsAndCancel) {
    auto book = app().ActiveWorkbook();
    std::vector<std::string> seen;
    bool cancelClose = true;
    // While cancelClose is true the handler cancels, so the first UserClose returns false and the
    // book stays open.
    auto a = book->OnBeforeClose([&](bool& cancel) {
        seen.push_back("close");
        cancel = cancelClose;
    });
    auto b = book->OnBeforePrint([&](bool&) { seen.push_back("print"); });
    auto d = book->OnBeforeSave([&](bool saveAsUI, bool&) { seen.push_back(saveAsUI ? "saveas" : "save"); });
    EXPECT_FALSE(host().UserClose());
    EXPECT_TRUE(host().UserPrint());
    EXPECT_TRUE(host().UserSave());
    // From here the handler no longer cancels, yet UserClose(true) still returns false and raises
    // BeforeClose a second time.
    cancelClose = false;
    EXPECT_FALSE(host().UserClose(true));  // the user cancels the host's own save prompt
    EXPECT_EQ(app().Workbooks().Count(), 1);
    // The print with events off still succeeds but is not recorded, so seen holds exactly four
    // entries.
    app().SetEnableEvents(false);
    EXPECT_TRUE(host().UserPrint());
    app().SetEnableEvents(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"close", "print", "save", "close"}));
    // A close nobody cancels leaves no workbook, and the active sheet, cell and window all become
    // empty.
    EXPECT_TRUE(host().UserClose());
    EXPECT_EQ(app().Workbooks().Count(), 0);
    EXPECT_EQ(app().ActiveSheet(), nullptr);
    EXPECT_FALSE(app().ActiveCell());
    EXPECT_EQ(app().ActiveWindow(), nullptr);
}

TEST_F(HostTest, MessageBoxesAnswerFromTheScriptAndAreJournalled) {
    // The expect text is contained in the prompt; the journal entry then names the style's icon
    // and buttons and the answer.
    host().QueueMsgBox(ui::vbNo, "Stop?");
    EXPECT_EQ(Boxes().MsgBox("Stop?", ui::vbYesNo | ui::vbQuestion, "Title"), ui::vbNo);
    auto e = host().Journal().OfKind("msgbox").at(0);
    EXPECT_EQ(e.title, "Title");
    EXPECT_EQ(e.text, "Stop?");
    EXPECT_EQ(e.Detail("icon"), "question");
    EXPECT_EQ(e.Detail("buttons"), "YesNo");
    EXPECT_EQ(e.Detail("answer"), "No");
}

// Four failures are expected: no queued answer, Yes for an OK-only box, an expect text found in
// neither title nor prompt, and an input box with nothing queued; the rejected answers are used
// up, so both queues are empty afterwards.
TEST_F(HostTest, UnscriptedOrImpossibleAnswersFailLoudly) {
    EXPECT_THROW(Boxes().MsgBox("Nobody answers", ui::vbOKOnly, "T"), standin::ScriptFailure);
    host().QueueMsgBox(ui::vbYes);
    EXPECT_THROW(Boxes().MsgBox("OK only", ui::vbOKOnly, "T"), standin::ScriptFailure);
    host().QueueMsgBox(ui::vbOK, "Other box");
    EXPECT_THROW(Boxes().MsgBox("This box", ui::vbOKOnly, "T"), standin::ScriptFailure);
    EXPECT_THROW(Inputs().InputBox("Name?", "T", ""), standin::ScriptFailure);
    EXPECT_EQ(host().Failures().size(), 4u);
    host().Failures().clear();

    host().QueueMsgBox(ui::vbOK);
    host().QueueInputBox("x");
    // Leftovers lists each unused answer from both queues, and using them empties it.
    EXPECT_EQ(host().Leftovers().size(), 2u);
    Boxes().MsgBox("used", ui::vbOKOnly, "T");
    Inputs().InputBox("used", "T", "");
    EXPECT_TRUE(host().Leftovers().empty());
}

// Answers may name a sheet, quoted or not, and may start with an equals sign; a nullopt answer is
// the user's cancel and gives an empty Range.
TEST_F(HostTest, RangeInputBoxResolvesReferences) {
    auto first = host().ActiveWorksheet();
    auto second = app().Worksheets().Add();
    second->SetName("Sheet 2");
    host().QueueInputBox("'Sheet 2'!B3");
    host().QueueInputBox("=Sheet1!C4:D5");
    host().QueueInputBox(std::nullopt);
    Range a = Inputs().RangeInputBox("Select cell to start flowcharting", "Select Location", "");
    EXPECT_EQ(a.Sheet(), second);
    EXPECT_EQ(a.Address(), "$B$3");
    Range b = Inputs().RangeInputBox("Select Range", "Select Range", "$A$1");
    EXPECT_EQ(b.Sheet(), first);
    EXPECT_EQ(b.Address(), "$C$4:$D$5");
    EXPECT_FALSE(Inputs().RangeInputBox("p", "t", ""));
    // Every box is journalled, the cancelled one too, and the default text is recorded as passed.
    auto entries = host().Journal().OfKind("inputbox");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Detail("default"), "$A$1");
    EXPECT_EQ(entries[2].Detail("answer"), "cancel");
    // An answer that does not resolve raises ScriptFailure and adds a failure, which is cleared
    // next.
    host().QueueInputBox("not a cell");
    EXPECT_THROW(Inputs().RangeInputBox("p", "t", ""), standin::ScriptFailure);
    host().Failures().clear();
}

TEST_F(HostTest, FaultsRaiseUntilCleared) {
    // With times 1 the fault raises once with the given number and description, and the next Add
    // works again.
    host().Fail("Worksheets.Add", 1004, "Add method of Sheets class failed", 1);
    try {
        app().Worksheets().Add();
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 1004);
        EXPECT_EQ(e.Description(), "Add method of Sheets class failed");
    }
    EXPECT_NO_THROW(app().Worksheets().Add());
    // Without times the fault keeps raising, for either value, until Clear.
    host().Fail("ScreenUpdating", 5, "nope");
    EXPECT_THROW(app().SetScreenUpdating(false), VbError);
    EXPECT_THROW(app().SetScreenUpdating(true), VbError);
    host().Faults().Clear("ScreenUpdating");
    app().SetScreenUpdating(true);
}

// The inner scope destroys the first host before the second is built on the same file; the
// lower-case lookup shows names are matched without regard to case.
TEST_F(HostTest, SettingsFileIsKeptAcrossHosts) {
    std::string file = AppDataFolder() + "/settings.reg";
    {
        standin::HostOptions o;
        o.settingsFile = file;
        standin::Host h(o);
        h.Settings().Save("Quillfen", "Settings", "ShowRestart", "False");
        h.Settings().Save("Quillfen", "CommandBarSettings", "Top", "120");
    }
    standin::HostOptions o;
    o.settingsFile = file;
    standin::Host h(o);
    EXPECT_EQ(h.Settings().GetSetting("quillfen", "settings", "showrestart", "True"), "False");
    EXPECT_EQ(h.Settings().ReadSection("Quillfen", "CommandBarSettings").size(), 1u);
    // Even with h alive, the installed application is still the fixture's.
    EXPECT_EQ(platform::Current().application, &app());  // the fixture's host stays installed
}

}  // namespace
}  // namespace quillfen
