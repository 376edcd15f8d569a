#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/os/Clipboard.h"
#include "platform/os/ImageLoader.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/Form.h"
#include "platform/ui/PushButton.h"
#include "standin/Application.h"
#include "standin/ScriptFailure.h"
#include "standin/WindowManager.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

class UiServicesTest : public testing::StandinTest {
protected:
    // Makes a form with an OK button that hides the form, which is what ends a modal show when a
    // script clicks cmdOK.
    std::unique_ptr<ui::Form> MakeDialog(const std::string& name) {
        auto form = platform::Current().controls->NewForm(name);
        auto& ok = platform::Current().controls->NewPushButton(*form, "cmdOK");
        ok.Click.Connect([f = form.get()] { f->Hide(); });
        return form;
    }
};

TEST_F(UiServicesTest, ModalShowsAreJournalledWithOwnerEventsAndScreenUpdating) {
    auto form = MakeDialog("frmTerminator");
    // The window tree knows the form; owned by a workbook window, as the add-in sets it.
    const long excel7 = host().Windows().Create("EXCEL7", "Book1", WindowManager::kDesktop);
    // The journal's owner detail is the owner window's class name, here EXCEL7.
    platform::Current().windows->SetOwner(form->hWnd(), excel7);
    DialogsOf(host()).Queue("frmTerminator", [](UserDriver& u) { u.Click("cmdOK"); });
    // Events are off only around the show, so the entry must read False for events while screen
    // updating stays True.
    app().SetEnableEvents(false);
    platform::Current().dialogs->ShowModal(*form);
    app().SetEnableEvents(true);

    const auto shows = host().Journal().OfKind("dialog");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].Detail("name"), "frmTerminator");
    EXPECT_EQ(shows[0].Detail("owner"), "EXCEL7");
    EXPECT_EQ(shows[0].Detail("ownerHwnd"), std::to_string(excel7));
    EXPECT_EQ(shows[0].Detail("events"), "False");
    EXPECT_EQ(shows[0].Detail("screenUpdating"), "True");
}

TEST_F(UiServicesTest, ModalShowsTellTheWindowsFrame) {
    struct Case {
        int border;
        bool controlBox, minButton, maxButton, taskbar;
        int position;
        const char* border_word;
        const char* position_word;
    };
    const Case cases[] = {
        {ui::kBorderFixedDialog, false, false, false, false, ui::kStartCenterOwner, "fixed dialog", "centre owner"},
        {ui::kBorderFixedSingle, true, false, true, true, ui::kStartWindowsDefault, "fixed single", "windows default"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that exactly one dialog entry belongs to the case being
        // checked.
        host().Journal().Clear();
        auto form = MakeDialog("frmTerminator");
        form->SetBorderStyle(c.border);
        form->SetControlBox(c.controlBox);
        form->SetMinButton(c.minButton);
        form->SetMaxButton(c.maxButton);
        form->SetShowInTaskbar(c.taskbar);
        form->SetStartUpPosition(c.position);
        DialogsOf(host()).Queue("frmTerminator", [](UserDriver& u) { u.Click("cmdOK"); });
        platform::Current().dialogs->ShowModal(*form);
        const auto shows = host().Journal().OfKind("dialog");
        ASSERT_EQ(shows.size(), 1u);
        // The numeric border style and start-up position come back as words, for example
        // kBorderFixedDialog as "fixed dialog".
        EXPECT_EQ(shows[0].Detail("border"), c.border_word);
        EXPECT_EQ(shows[0].Detail("controlBox"), c.controlBox ? "True" : "False");
        EXPECT_EQ(shows[0].Detail("minButton"), c.minButton ? "True" : "False");
        EXPECT_EQ(shows[0].Detail("maxButton"), c.maxButton ? "True" : "False");
        EXPECT_EQ(shows[0].Detail("taskbar"), c.taskbar ? "True" : "False");
        EXPECT_EQ(shows[0].Detail("position"), c.position_word);
        EXPECT_EQ(shows[0].Detail("name"), "frmTerminator");
    }
}

TEST_F(UiServicesTest, AnUnscriptedDialogIsAFailureTheFixtureReports) {
    auto form = MakeDialog("frmStart");
    EXPECT_THROW(platform::Current().dialogs->ShowModal(*form), ScriptFailure);
    ASSERT_EQ(host().Failures().size(), 1u);
    // Emptied after the check, as the failure here is expected.
    host().Failures().clear();
}

TEST_F(UiServicesTest, UnusedAnswersAreLeftOvers) {
    DialogsOf(host()).Queue("frmStart", [](UserDriver& u) { u.Key("ESC"); });
    CommonDialogsOf(host()).QueueColor(0xFF);
    // One dialog script and one colour answer are queued but not yet used, giving two leftovers.
    EXPECT_EQ(host().Leftovers().size(), 2u);
    // Used up, nothing is left.
    auto form = MakeDialog("frmStart");
    auto& cancel = platform::Current().controls->NewPushButton(*form, "cmdCancel");
    // Cancel makes the ESC key press this button; its click hides the form and so uses up the
    // queued frmStart script.
    cancel.SetCancel(true);
    cancel.Click.Connect([f = form.get()] { f->Hide(); });
    platform::Current().dialogs->ShowModal(*form);
    ui::CommonDialog dlg;
    // Showing the colour dialog takes the queued 0xFF answer and journals a "colour" entry.
    dlg.ShowColor();
    EXPECT_TRUE(host().Leftovers().empty());
    EXPECT_EQ(host().Journal().OfKind("colour").size(), 1u);
}

TEST_F(UiServicesTest, FormsHaveWindowsInTheHostsTreeUntilTheyGo) {
    long hwnd = 0;
    {
        auto form = MakeDialog("frmAbout");
        hwnd = form->hWnd();
        EXPECT_TRUE(host().Windows().Exists(hwnd));
        EXPECT_EQ(host().Windows().ClassName(hwnd), "ThunderRT6FormDC");
    }
    // Leaving the block destroys the form, which gives back its window.
    EXPECT_FALSE(host().Windows().Exists(hwnd));
}

TEST_F(UiServicesTest, ClipboardTrafficIsJournalled) {
    platform::Current().clipboard->SetText("log text");
    EXPECT_EQ(platform::Current().clipboard->GetText(), "log text");
    EXPECT_FALSE(host().Journal().OfKind("clipboard").empty());
    // Also checks that the image loader was installed.
    EXPECT_NE(platform::Current().images, nullptr);
}

}  // namespace
}  // namespace quillfen::standin
