/*
 * Tests the help dialog by queuing one scripted step under "frmHelp" before each Display.
 * Afterwards it checks the form's visibility, ViewLog, and the host journal's help and shell
 * entries. Failure paths are covered too: a missing help file and a dialog host removed so the
 * show fails. Both must still return with the dialog hidden or the error logged, and ViewLog
 * false.
 */
#include "host/frmHelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MUtilities.h"
#include "host/frmAbout.h"
#include "platform/Platform.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Host.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class frmHelpTest : public testing::StandinTest {
protected:
    // Queues a single step, such as "click cmdOK", for the next modal show of the dialog named
    // frmHelp.
    void Answer(const std::string& step) { standin::DialogsOf(host()).QueueSteps("frmHelp", {step}); }
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }
    // Index -1 finds a plain control; 0 and up pick a member of a control array. A missing control
    // throws.
    static std::string Caption(frmHelp& dlg, const std::string& name, int index = -1) {
        auto* w = dynamic_cast<standin::Form&>(dlg.Form()).Find(name, index);
        if (w == nullptr) throw std::runtime_error("no control " + name);
        return dynamic_cast<ui::Label&>(w->AsControl()).Caption();
    }
};

TEST_F(frmHelpTest, EachButtonClosesTheDialogAndOnlyViewEventLogAsksForTheLog) {
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    // Per button: the expected ViewLog, plus how many help and shell calls the journal should
    // record.
    const struct {
        const char* button;
        bool viewLog;
        size_t help, shell;
    } cases[] = {
        {"cmdHelp", false, 1, 0},
        {"cmdOnlineSupport", false, 0, 1},
        {"cmdViewLog", true, 0, 0},
        {"cmdOK", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared per case so the counts belong to this button alone.
        host().Journal().Clear();
        frmHelp dlg;
        Answer(std::string("click ") + c.button);
        dlg.Display();
        EXPECT_FALSE(dlg.Form().Visible());
        EXPECT_EQ(dlg.ViewLog(), c.viewLog);
        const auto help = host().Journal().OfKind("help");
        ASSERT_EQ(help.size(), c.help);
        if (c.help) {
            EXPECT_EQ(help[0].Detail("topic"), "10000");
            // The help call must be owned by the dialog's own window.
            EXPECT_EQ(help[0].Detail("owner"), std::to_string(dlg.Form().hWnd()));
        }
        const auto shell = host().Journal().OfKind("shell");
        ASSERT_EQ(shell.size(), c.shell);
        if (c.shell) {
            EXPECT_EQ(shell[0].text, kSupportPageAddress);
            EXPECT_EQ(shell[0].Detail("owner"), std::to_string(dlg.Form().hWnd()));
        }
        // Each dialog is unloaded before the next case builds another with the same name.
        dlg.Unload();
    }
}

TEST_F(frmHelpTest, AMissingHelpFileIsReportedAndTheDialogClosesAllTheSame) {
    MUtilities::SetHelpFile(InstallFolder() + "/missing.chm");
    frmHelp dlg;
    // The help service's box is answered OK. The dialog must still close, because cmdHelp_Click
    // ignores the help call's errors and then calls Close.
    host().QueueMsgBox(ui::vbOK, "Could not find Quillfen help file");
    Answer("click cmdHelp");
    dlg.Display();
    EXPECT_FALSE(dlg.Form().Visible());
    EXPECT_FALSE(dlg.ViewLog());
}

TEST_F(frmHelpTest, DisplayStartsWithViewLogFalse) {
    frmHelp dlg;
    Answer("click cmdViewLog");
    dlg.Display();
    ASSERT_TRUE(dlg.ViewLog());
    // The second Display must clear the flag left true by the first.
    Answer("click cmdOK");
    dlg.Display();
    EXPECT_FALSE(dlg.ViewLog());
}

TEST_F(frmHelpTest, AShowThatFailsIsLoggedAndReturnsWithoutTheLog) {
    frmHelp dlg;
    Answer("click cmdViewLog");
    dlg.Display();
    ASSERT_TRUE(dlg.ViewLog());
    auto* dialogs = platform::Current().dialogs;
    // Removing the dialog host makes the second show fail. Display's log-only Trap records
    // "frmHelp.Display" without a box, and ViewLog stays false because it was cleared before the
    // show.
    platform::Current().dialogs = nullptr;
    dlg.Display();
    platform::Current().dialogs = dialogs;
    EXPECT_FALSE(dlg.ViewLog());
    EXPECT_NE(ErrorLog().find("frmHelp.Display"), std::string::npos);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(frmHelpTest, TheTextsNameTheSupportAddressAndTheWindowHasItsCaption) {
    frmHelp dlg;
    EXPECT_EQ(dlg.Form().Caption(), " Quillfen Help Resources");
    EXPECT_EQ(Caption(dlg, "Label1"), "Help and Support");
    EXPECT_NE(Caption(dlg, "lblMessage", 0).find("'How do I...'  section."), std::string::npos);
    EXPECT_EQ(Caption(dlg, "lblMessage", 1).rfind("If you can't find what you are looking for", 0), 0u);
    const std::string third = Caption(dlg, "lblMessage", 2);
    EXPECT_EQ(third.rfind("If you need to email support (", 0), 0u);
    // The address itself is not compared; the text need only contain one.
    EXPECT_NE(third.find("@"), std::string::npos);
    EXPECT_NE(third.find("), it may be helpful to include the contents of the Event Log."), std::string::npos);
}

}  // namespace
}  // namespace quillfen
