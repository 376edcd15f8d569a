#include "host/frmAbout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Platform.h"
#include "platform/os/Picture.h"
#include "platform/ui/Form.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PushButton.h"
#include "standin/Host.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class frmAboutTest : public testing::StandinTest {
protected:
    template <class T>
    static T& Control(frmAbout& dlg, const std::string& name) {
        auto* w = dynamic_cast<standin::Form&>(dlg.Form()).Find(name);
        if (w == nullptr) throw std::runtime_error("no control " + name);
        return dynamic_cast<T&>(w->AsControl());
    }
};

TEST_F(frmAboutTest, LoadingSetsTitleVersionAndShadow) {
    frmAbout dlg;
    EXPECT_EQ(dlg.Form().Caption(), "About Quillfen");
    EXPECT_EQ(Control<ui::Label>(dlg, "lblTitle").Caption(), "Quillfen");
    // The three numbers of the error log's suffix (this build is 1.0.0), without leading zeros.
    EXPECT_EQ(Control<ui::Label>(dlg, "lblVersion").Caption(), "Version 1.0.0");
    EXPECT_EQ(Control<ui::Label>(dlg, "lblSupport").Caption(),
              "Support and contact information can be found on the Dovrane Software website:");
    EXPECT_EQ(Control<ui::PushButton>(dlg, "cmdWebLink").Caption(), "Dovrane Support Page (online)");
    EXPECT_TRUE(Control<ui::PushButton>(dlg, "cmdWebLink").GetFont().underline);
    // These four lines are drawn by the shared frame's shadow, not by frmAbout's own constructor.
    for (const char* name : {"lineBottom1", "lineBottom2", "lineRight1", "lineRight2"})
        EXPECT_TRUE(Control<ui::Line>(dlg, name).Visible()) << name;
    EXPECT_EQ(dlg.Form().ScaleMode(), ui::kScalePixels);
}

TEST_F(frmAboutTest, TheAddInsPictureStandsBesideTheTitle) {
    frmAbout dlg;
    auto& image = Control<ui::Image>(dlg, "Image1");
    auto picture = image.Picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 32);
    EXPECT_EQ(picture->Height(), 32);
    const std::string source = picture->Source();
    const std::string file = "ribbon/AboutQuillfen.png";
    // The min keeps substr in range when the source is shorter than the expected file name; only
    // the trailing "ribbon/AboutQuillfen.png" is compared.
    EXPECT_EQ(source.substr(source.size() - std::min(source.size(), file.size())), file) << source;
    // Level with the title, left of it.
    EXPECT_DOUBLE_EQ(image.Top(), Control<ui::Label>(dlg, "lblTitle").Top());
    // The image's right edge (360 + 480 = 840) must lie left of the title's left edge at 1080.
    EXPECT_LT(image.Left() + image.Width(), Control<ui::Label>(dlg, "lblTitle").Left());
}

TEST_F(frmAboutTest, TheLinkOpensThePageEachTimeAndOnlyOkCloses) {
    frmAbout dlg;
    bool openAfterLinks = false;
    // The script runs while ShowModal blocks: two link clicks, a check that the dialog is still
    // visible and loaded, then OK.
    standin::DialogsOf(host()).Queue("frmAbout", [&](standin::UserDriver& u) {
        u.Click("cmdWebLink");
        u.Click("cmdWebLink");
        openAfterLinks = u.GetForm().Visible() && u.GetForm().Loaded();
        u.Click("cmdOK");
    });
    dlg.ShowModal();
    EXPECT_TRUE(openAfterLinks);
    EXPECT_FALSE(dlg.Form().Loaded());
    const auto shell = host().Journal().OfKind("shell");
    // One shell entry per click, each carrying the support address and the form's window handle as
    // owner.
    ASSERT_EQ(shell.size(), 2u);
    for (const auto& entry : shell) {
        EXPECT_EQ(entry.text, kSupportPageAddress);
        EXPECT_EQ(entry.Detail("owner"), std::to_string(dlg.Form().hWnd()));
    }
    EXPECT_NE(std::string(kSupportPageAddress).find("/support.htm?src="), std::string::npos);
    // The caller unloads once more; that must be harmless.
    dlg.Unload();
}

TEST_F(frmAboutTest, WithoutAShellTheLinkDoesNothingAndTheDialogStaysOpen) {
    frmAbout dlg;
    // Clearing the shell makes the link click take the no-shell branch.
    platform::Current().shell = nullptr;
    standin::DialogsOf(host()).QueueSteps("frmAbout", {"click cmdWebLink", "click cmdOK"});
    dlg.ShowModal();
    EXPECT_TRUE(host().Journal().OfKind("shell").empty());
    // The missing shell produces neither a shell request nor a message box to the user.
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

}  // namespace
}  // namespace quillfen
