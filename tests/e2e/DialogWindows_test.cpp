// Every dialog's window frame: the shared rule (a fixed dialog without
// control box, minimise or maximise button, out of the taskbar, centred on
// its owner) and the few dialogs whose windows differ from it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "flowcharting/frmFlowLineInsert.h"
#include "flowcharting/frmFlowLinePrompt.h"
#include "flowcharting/frmInsertTree.h"
#include "flowcharting/frmStart.h"
#include "flowcharting/frmTerminator.h"
#include "flowcharting/frmTextBox.h"
#include "host/frmAbout.h"
#include "host/frmEventViewer.h"
#include "host/frmHelp.h"
#include "host/frmRestart.h"
#include "platform/ui/Form.h"
#include "settings/frmAdvancedSettings.h"
#include "settings/frmSettings.h"
#include "settings/frmStyleWizard.h"
#include "settings/frmSymbolLists.h"
#include "shapes/frmBranchLabelPrompt.h"
#include "shapes/frmFlowLineStyles.h"
#include "shapes/frmStyles.h"
#include "support/StandinTest.h"
#include "tools/frmExport.h"
#include "tools/frmSelectShapes.h"
#include "wizard/frmFlowchartWizard.h"

namespace quillfen {
namespace {

using DialogWindowsTest = testing::StandinTest;

struct Frame {
    int border;
    bool controlBox;
    bool minButton;
    bool maxButton;
    bool taskbar;
    int position;
};

constexpr Frame kRule{ui::kBorderFixedDialog, false, false, false, false, ui::kStartCenterOwner};
constexpr Frame kFixedSingle{ui::kBorderFixedSingle, false, false, false, true, ui::kStartCenterOwner};

template <class Dialog>
std::function<Frame()> FrameOf() {
    return [] {
        Dialog dialog;
        const ui::Form& f = dialog.Form();
        return Frame{f.BorderStyle(), f.ControlBox(), f.MinButton(), f.MaxButton(), f.ShowInTaskbar(),
                     f.StartUpPosition()};
    };
}

TEST_F(DialogWindowsTest, EachDialogHasTheSharedFrameOrItsOwnException) {
    struct Case {
        const char* dialog;
        std::function<Frame()> frame;
        Frame want;
    };
    const Case cases[] = {
        {"frmBranchLabelPrompt", FrameOf<frmBranchLabelPrompt>(), kRule},
        {"frmStyles", FrameOf<frmStyles>(), kRule},
        {"frmFlowLineStyles", FrameOf<frmFlowLineStyles>(), kRule},
        {"frmTerminator", FrameOf<frmTerminator>(), kRule},
        {"frmFlowLineInsert", FrameOf<frmFlowLineInsert>(), kRule},
        {"frmFlowLinePrompt", FrameOf<frmFlowLinePrompt>(), kRule},
        {"frmStart", FrameOf<frmStart>(), kRule},
        {"frmFlowchartWizard", FrameOf<frmFlowchartWizard>(), kRule},
        {"frmExport", FrameOf<frmExport>(), kRule},
        {"frmSettings", FrameOf<frmSettings>(), kRule},
        {"frmAdvancedSettings", FrameOf<frmAdvancedSettings>(), kRule},
        {"frmSymbolLists", FrameOf<frmSymbolLists>(), kRule},
        {"frmStyleWizard", FrameOf<frmStyleWizard>(), kRule},
        // The About box has a close box; the rest of its frame is the rule's.
        {"frmAbout", FrameOf<frmAbout>(),
         {ui::kBorderFixedDialog, true, false, false, false, ui::kStartCenterOwner}},
        {"frmTextBox", FrameOf<frmTextBox>(), kFixedSingle},
        {"frmRestart", FrameOf<frmRestart>(), kFixedSingle},
        {"frmHelp", FrameOf<frmHelp>(), kFixedSingle},
        {"frmEventViewer", FrameOf<frmEventViewer>(), kFixedSingle},
        {"frmSelectShapes", FrameOf<frmSelectShapes>(), kFixedSingle},
        // Insert Branch is placed where Windows puts a new window.
        {"frmInsertTree", FrameOf<frmInsertTree>(),
         {ui::kBorderFixedSingle, false, false, false, true, ui::kStartWindowsDefault}},
    };
    // The event-log viewer reads the log as it loads; with none yet written
    // the host tells the user so.
    host().QueueMsgBox(ui::vbOK);
    for (const Case& c : cases) {
        const Frame got = c.frame();
        EXPECT_EQ(got.border, c.want.border) << c.dialog;
        EXPECT_EQ(got.controlBox, c.want.controlBox) << c.dialog;
        EXPECT_EQ(got.minButton, c.want.minButton) << c.dialog;
        EXPECT_EQ(got.maxButton, c.want.maxButton) << c.dialog;
        EXPECT_EQ(got.taskbar, c.want.taskbar) << c.dialog;
        EXPECT_EQ(got.position, c.want.position) << c.dialog;
    }
}

}  // namespace
}  // namespace quillfen
