// The About box and the help resources driven from the ribbon as a user
// drives them: the dialogs answered step by step, and what the host was
// asked to open read back from its journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "host/dsrConnect.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextBox.h"
#include "standin/Host.h"
#include "standin/pictures/Clipboard.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::HostSession;
using Click = HostSession::Click;

class AboutAndHelpTest : public testing::StandinTest {
protected:
    // Connect gives the session a reference to the add-in, so the session is released first. Both
    // are released before the base class tears down the host they use.
    void TearDown() override {
        session.reset();
        addIn.reset();
        StandinTest::TearDown();
    }
    void Connect() {
        // Cleared so the add-in sets the host global itself while connecting; false asks for a
        // connection during host startup, not a late one.
        MGlobalVariables::ExcelApp = nullptr;
        session = std::make_unique<HostSession>(host());
        addIn = std::make_unique<dsrConnect>();
        session->Connect(*addIn, false);
    }
    // Ribbon ids carry the rxQuillfen prefix, so "AboutQuillfen" clicks rxQuillfenAboutQuillfen.
    // The result tells Done from a disabled, hidden or absent control.
    Click Press(const std::string& command) { return session->ClickControl("rxQuillfen" + command); }
    // Steps are queued for the next modal show of that dialog and are run while it is up.
    void Answer(const std::string& dialog, std::vector<std::string> steps) {
        standin::DialogsOf(host()).QueueSteps(dialog, std::move(steps));
    }
    // Only the shows recorded under this dialog name, in the order they happened.
    std::vector<standin::ModalShow> Shows(const std::string& dialog) {
        std::vector<standin::ModalShow> out;
        for (const auto& s : standin::DialogsOf(host()).Shows())
            if (s.dialog == dialog) out.push_back(s);
        return out;
    }
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }

    std::unique_ptr<dsrConnect> addIn;
    std::unique_ptr<HostSession> session;
};

TEST_F(AboutAndHelpTest, AboutShowsTheVersionAndOpensTheSupportPage) {
    Connect();
    std::string version;
    // A callback instead of steps, so the version label can be read while the dialog is still
    // open, before OK closes it.
    standin::DialogsOf(host()).Queue("frmAbout", [&](standin::UserDriver& u) {
        version = dynamic_cast<ui::Label&>(u.Find("lblVersion").AsControl()).Caption();
        u.Run("click cmdWebLink");
        u.Run("click cmdOK");
    });
    ASSERT_EQ(Press("AboutQuillfen"), Click::Done);
    const auto shown = Shows("frmAbout");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "About Quillfen");
    // Shown with an owner window rather than as an ownerless dialog.
    EXPECT_NE(shown[0].ownerHwnd, 0);
    EXPECT_EQ(version, "Version 1.0.0");
    // The web link goes to the shell as one request carrying the support page address.
    const auto shell = host().Journal().OfKind("shell");
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_NE(shell[0].text.find("/support.htm?src="), std::string::npos);
    EXPECT_EQ(ErrorLog().find("not available"), std::string::npos);
}

TEST_F(AboutAndHelpTest, AboutNeedsNoOpenWorkbook) {
    // The host is restarted without an open workbook; the About box must still show and raise no
    // message box.
    RestartHost("16.0", false);
    Connect();
    Answer("frmAbout", {"click cmdOK"});
    ASSERT_EQ(Press("AboutQuillfen"), Click::Done);
    EXPECT_EQ(Shows("frmAbout").size(), 1u);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(AboutAndHelpTest, ViewEventLogOpensTheViewerOnceTheHelpDialogHasGone) {
    Connect();
    // CRLF line ends in the log; the viewer must show the text byte for byte.
    WriteFile(UserFolder() + "/error.log", "[Event]; first\r\n[Error]; second\r\n");
    Answer("frmHelp", {"click cmdViewLog"});
    std::string shownText;
    // Queued on its own, because the viewer opens only after frmHelp has closed. So it runs at
    // depth 1, not inside the help dialog.
    standin::DialogsOf(host()).Queue("frmEventViewer", [&](standin::UserDriver& u) {
        shownText = dynamic_cast<ui::TextBox&>(u.Find("txtEvents").AsControl()).Text();
        // The help dialog is gone: the viewer is the only dialog running.
        EXPECT_EQ(standin::DialogsOf(host()).Running().size(), 1u);
        u.Run("click cmdCopyToClipboard");
        u.Run("click cmdOK");
    });
    ASSERT_EQ(Press("HelpContents"), Click::Done);
    EXPECT_EQ(shownText, "[Event]; first\r\n[Error]; second\r\n");
    EXPECT_EQ(standin::ClipboardOf(host()).GetText(), shownText);
    const auto viewer = Shows("frmEventViewer");
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_EQ(viewer[0].caption, "  Quillfen Event Log");
    EXPECT_EQ(viewer[0].depth, 1);
    EXPECT_NE(viewer[0].ownerHwnd, 0);
    const auto help = Shows("frmHelp");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].ownerHwnd, 0);
}

TEST_F(AboutAndHelpTest, TheOtherHelpButtonsOpenNoViewer) {
    Connect();
    // One queued button per show of frmHelp. Over the three shows, only online support reaches the
    // shell and only cmdHelp asks for help; OK adds neither.
    for (const char* button : {"cmdOK", "cmdOnlineSupport", "cmdHelp"}) {
        Answer("frmHelp", {std::string("click ") + button});
        ASSERT_EQ(Press("HelpContents"), Click::Done) << button;
    }
    EXPECT_EQ(Shows("frmHelp").size(), 3u);
    EXPECT_TRUE(Shows("frmEventViewer").empty());
    EXPECT_EQ(host().Journal().OfKind("shell").size(), 1u);
    EXPECT_EQ(host().Journal().OfKind("help").size(), 1u);
    EXPECT_EQ(ErrorLog().find("not available"), std::string::npos);
}

// The help installed with the add-in, as the connection names it: no help
// file is set by the test.
TEST_F(AboutAndHelpTest, OpenHelpFileShowsTheContentsPageOfTheInstalledHelp) {
    Connect();
    Answer("frmHelp", {"click cmdHelp"});
    ASSERT_EQ(Press("HelpContents"), Click::Done);
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 1u);
    // The help request records its topic, whether a page opened and which page under the install
    // folder it resolved to.
    EXPECT_EQ(help[0].Detail("topic"), "10000");
    EXPECT_EQ(help[0].Detail("opened"), "true");
    EXPECT_EQ(help[0].Detail("page"), InstallFolder() + "/help/contents.html");
    // The page is read from disk, so this checks the real contents page and not just a recorded
    // path.
    EXPECT_NE(ReadFile(help[0].Detail("page")).find("<h1>Quillfen Help</h1>"), std::string::npos);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

// F1 and the Help button open the page of the dialog, and of the tab shown.
TEST_F(AboutAndHelpTest, HelpInADialogOpensThePageOfWhatItShows) {
    Connect();
    // F1 on the first tab gives the symbol-list page. A switch to tab 1 followed by cmdAction(5)
    // gives the special-symbols page, so exactly two help entries result.
    Answer("frmSettings", {"key F1", "click lblTabText(1)", "click cmdAction(5)", "click cmdCancel"});
    ASSERT_EQ(Press("QuillfenSettings"), Click::Done);
    std::vector<std::string> pages;
    for (const auto& h : host().Journal().OfKind("help")) pages.push_back(h.Detail("page"));
    EXPECT_EQ(pages, (std::vector<std::string>{InstallFolder() + "/help/settings-symbol-list.html",
                                               InstallFolder() + "/help/settings-special-symbols.html"}));
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

// A help page lost from the install is reported as a missing help file, and
// the other pages still open.
TEST_F(AboutAndHelpTest, AMissingHelpPageShowsMissingHelpFile) {
    // Removed before connecting; the queued answer closes the message box the add-in raises for
    // it.
    std::filesystem::remove(InstallFolder() + "/help/contents.html");
    Connect();
    Answer("frmHelp", {"click cmdHelp"});
    // Answers the box whose text contains "Missing Help File", the one the add-in shows when the
    // page is gone.
    host().QueueMsgBox(ui::vbOK, "Missing Help File");
    ASSERT_EQ(Press("HelpContents"), Click::Done);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not find Quillfen help file");
    // Help for another dialog afterwards must still open, so one missing page does not stop later
    // help requests.
    Answer("frmSettings", {"key F1", "click cmdCancel"});
    ASSERT_EQ(Press("QuillfenSettings"), Click::Done);
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    // The failed request is still journaled, with opened set to false.
    EXPECT_EQ(help[0].Detail("opened"), "false");
    EXPECT_EQ(help[1].Detail("opened"), "true");
}

}  // namespace
}  // namespace quillfen
