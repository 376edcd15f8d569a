/*
 * Tests the event-log viewer against a scripted host. Each test writes or withholds error.log in
 * the user folder, constructs the viewer, and then reads back three things: the txtEvents box, the
 * host journal's message boxes and the clipboard. Interactive cases queue a script under the
 * dialog's name that drives focus, typing and clicks while ShowModal runs, so checks made inside
 * the script see the dialog while it is still open. Together the cases fix how lines are trimmed,
 * what an empty, missing or non-file log shows, and how a long log is cut to its tail.
 */
#include "host/frmEventViewer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "foundation/MErrorHandler.h"
#include "platform/Platform.h"
#include "platform/ui/Form.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextBox.h"
#include "standin/Host.h"
#include "standin/pictures/Clipboard.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// The exact text the box holds when the log has no lines or could not be read.
constexpr const char* kNoEvents = "<There have been no events logged for Quillfen.>";

class frmEventViewerTest : public testing::StandinTest {
protected:
    std::string LogPath() { return UserFolder() + "/error.log"; }
    static ui::TextBox& Events(frmEventViewer& dlg) {
        // The box is found by control name through the test form; a missing control throws a
        // message instead of crashing on null.
        auto* w = dynamic_cast<standin::Form&>(dlg.Form()).Find("txtEvents");
        if (w == nullptr) throw std::runtime_error("no txtEvents");
        return dynamic_cast<ui::TextBox&>(w->AsControl());
    }
};

TEST_F(frmEventViewerTest, ALogOfSeveralLinesIsShownTrimmedInFileOrder) {
    // Spaces around each line go, but the leading tab of the third line stays, and every CRLF is
    // kept, including the last.
    WriteFile(LogPath(), "  first line  \r\nsecond line\r\n\tthird \r\n");
    frmEventViewer dlg;
    EXPECT_EQ(dlg.Form().Caption(), "  Quillfen Event Log");
    EXPECT_EQ(Events(dlg).Text(), "first line\r\nsecond line\r\n\tthird\r\n");
    EXPECT_TRUE(Events(dlg).MultiLine());
    // A readable log raises no message box.
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(frmEventViewerTest, AnEmptyLogShowsTheNoEventsTextWithoutABox) {
    // An empty file means no events but is not an error, so no box is expected.
    WriteFile(LogPath(), "");
    frmEventViewer dlg;
    EXPECT_EQ(Events(dlg).Text(), kNoEvents);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(frmEventViewerTest, AMissingLogIsToldByTheReaderThenShowsTheNoEventsText) {
    // One OK answer is queued for the box the reader raises; the journal count then proves exactly
    // one box appeared.
    host().QueueMsgBox(ui::vbOK);
    frmEventViewer dlg;
    EXPECT_EQ(Events(dlg).Text(), kNoEvents);
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 1u);
}

TEST_F(frmEventViewerTest, FocusSelectsAllAndCopyTakesWhatTheBoxShowsNow) {
    WriteFile(LogPath(), "one\r\ntwo\r\n");
    frmEventViewer dlg;
    long selStart = -1, selLength = -1;
    bool openAfterCopy = false;
    // The script runs during ShowModal. Focus must select the whole text, and Copy must take what
    // was typed rather than the text read at load.
    standin::DialogsOf(host()).Queue("frmEventViewer", [&](standin::UserDriver& u) {
        u.Focus("txtEvents");
        selStart = Events(dlg).SelStart();
        selLength = Events(dlg).SelLength();
        u.Type("txtEvents", "typed by the user");
        u.Click("cmdCopyToClipboard");
        openAfterCopy = u.GetForm().Visible();
        u.Click("cmdOK");
    });
    dlg.ShowModal();
    EXPECT_EQ(selStart, 0);
    // "one\r\ntwo\r\n" is 10 bytes, so a whole-text selection starts at 0 with length 10.
    EXPECT_EQ(selLength, static_cast<long>(std::string("one\r\ntwo\r\n").size()));
    EXPECT_TRUE(openAfterCopy);
    // Only cmdOK hides the form; after Copy it was still visible.
    EXPECT_FALSE(dlg.Form().Visible());
    EXPECT_EQ(standin::ClipboardOf(host()).GetText(), "typed by the user");
    // Nothing typed goes back to the log.
    EXPECT_EQ(ReadFile(LogPath()), "one\r\ntwo\r\n");
}

TEST_F(frmEventViewerTest, ABusyClipboardIsLoggedAndTheViewerStaysOpen) {
    WriteFile(LogPath(), "one\r\n");
    frmEventViewer dlg;
    bool openAfterCopy = false;
    standin::DialogsOf(host()).Queue("frmEventViewer", [&](standin::UserDriver& u) {
        // The clipboard is busy only around the copy click. The failure must land in the log under
        // the dialog and method name, with no box shown and the dialog still open.
        standin::ClipboardOf(host()).SetBusy(true);
        u.Click("cmdCopyToClipboard");
        openAfterCopy = u.GetForm().Visible();
        standin::ClipboardOf(host()).SetBusy(false);
        u.Click("cmdOK");
    });
    dlg.ShowModal();
    EXPECT_TRUE(openAfterCopy);
    EXPECT_NE(ReadFile(LogPath()).find("frmEventViewer.cmdCopyToClipboard_Click"), std::string::npos);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

// The log is only ever appended to. A very long one is shown from a whole
// line near its end, after a line that says where all of it is.
TEST_F(frmEventViewerTest, AVeryLongLogShowsItsEnd) {
    std::string log;
    int lines = 0;
    // Lines are appended until the log is more than 200000 bytes past kLogTextBytes, so it must be
    // cut. Every line starts with the same 18-character stamp, which lets the check below see that
    // the cut falls on a line start.
    while (log.size() <= MErrorHandler::kLogTextBytes + 200000)
        log += "03/05/08 09:41:07 [Event]; M.P; line " + std::to_string(++lines) + "; ; Quillfen: 1.0.0\r\n";
    WriteFile(LogPath(), log);
    frmEventViewer dlg;
    const std::string text = Events(dlg).Text();
    const std::string notice = "<Earlier events are left out here; the whole log is " + LogPath() + ">\r\n";
    // Asserted so that the substr that follows never runs on text lacking the notice.
    ASSERT_EQ(text.substr(0, notice.size()), notice);
    const std::string shown = text.substr(notice.size());
    EXPECT_LE(shown.size(), MErrorHandler::kLogTextBytes);
    // Each generated line is well under 100 bytes. A tail cut at a line start within the limit is
    // therefore between kLogTextBytes - 100 and kLogTextBytes long.
    EXPECT_GT(shown.size(), MErrorHandler::kLogTextBytes - 100);
    EXPECT_EQ(shown.substr(0, 18), "03/05/08 09:41:07 ");
    // The shown text must be exactly the last bytes of the file, in order.
    EXPECT_EQ(log.substr(log.size() - shown.size()), shown);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(frmEventViewerTest, ALogThatIsNoFileIsToldByNameWithoutWaiting) {
    std::filesystem::create_directories(UserFolder());
    // A FIFO at the log path is not a regular file, and opening a FIFO for reading blocks until a
    // writer appears. The test can only finish if the reader refuses it without opening it.
    ASSERT_EQ(::mkfifo(LogPath().c_str(), 0600), 0);
    host().QueueMsgBox(ui::vbOK);
    frmEventViewer dlg;
    EXPECT_EQ(Events(dlg).Text(), kNoEvents);
    auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    // The box text must name the path; it is printed on failure.
    EXPECT_NE(boxes[0].text.find(LogPath()), std::string::npos) << boxes[0].text;
}

TEST_F(frmEventViewerTest, TheShadowIsDrawnAtLoad) {
    WriteFile(LogPath(), "");
    frmEventViewer dlg;
    auto& form = dynamic_cast<standin::Form&>(dlg.Form());
    // The four shadow lines must be visible straight after construction, with no ShowModal call.
    for (const char* name : {"lineBottom1", "lineBottom2", "lineRight1", "lineRight2"})
        EXPECT_TRUE(dynamic_cast<ui::Line&>(form.Find(name)->AsControl()).Visible()) << name;
}

}  // namespace
}  // namespace quillfen
