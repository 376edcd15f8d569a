// The commands that open a dialog of their own: each dialog gets the
// workbook window as its owner before it shows and is unloaded once, after
// it has closed and after the command has reported an error of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/SymbolIds.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shapes.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Journal.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShapes.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"

namespace quillfen {
namespace {

class DialogCommandsTest : public testing::RibbonTest {
protected:
    // What became of one showing of a dialog.
    struct Seen {
        long ownerHwnd = -1;  // as the dialog showed
        int unloads = 0;
        bool shownAtUnload = true;
        size_t boxesAtUnload = 0;  // message boxes shown before the unload
    };

    // Answers the dialog with the steps, first noting its owner and
    // watching for its unload; `before` runs as the user's last act.
    void Watch(const std::string& dialog, std::vector<std::string> steps, const std::function<void()>& before = {}) {
        Answer(dialog, [this, dialog, steps, before](standin::UserDriver& user) {
            Seen& seen = seen_[dialog];
            seen.ownerHwnd = standin::DialogsOf(host()).Shows().back().ownerHwnd;
            standin::Form& form = user.GetForm();
            form.Unloading.Connect([this, dialog, &form] {
                Seen& s = seen_[dialog];
                ++s.unloads;
                s.shownAtUnload = form.Visible();
                s.boxesAtUnload = host().Journal().OfKind("msgbox").size();
            });
            for (size_t i = 0; i < steps.size(); ++i) {
                if (i + 1 == steps.size() && before) before();
                user.Run(steps[i]);
            }
        });
    }
    const Seen& SeenOf(const std::string& dialog) { return seen_[dialog]; }

    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }

private:
    std::map<std::string, Seen> seen_;
};

TEST_F(DialogCommandsTest, EachDialogIsOwnedByTheWorkbookWindowAndUnloadedOnceAfterItCloses) {
    // On an empty sheet the start dialog, then a sheet with symbols and text
    // for the commands that need them.
    struct Case {
        const char* command;
        const char* dialog;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"StartFlowcharting", "frmStart", {"click cmdCancel"}},
        {"AboutQuillfen", "frmAbout", {"click cmdOK"}},
        {"QuillfenSettings", "frmSettings", {"click cmdCancel"}},
        {"SavePicture", "frmExport", {"click cmdCancel"}},
        {"InsertFlowLine", "frmFlowLineInsert", {"click cmdCancel"}},
        {"InsertBranch", "frmInsertTree", {"click cmdCancel"}},
        {"FlowchartWizard", "frmFlowchartWizard", {"click cmdCancel"}},
        {"ShapeSelectionTool", "frmSelectShapes", {"click cmdCancel"}},
        {"StyleWizard", "frmStyleWizard", {"click cmdCancel"}},
        {"HelpContents", "frmHelp", {"click cmdOK"}},
    };
    for (const Case& c : cases) {
        if (std::string(c.dialog) == "frmAbout") {
            Sheet().Shapes().AddShape(SymbolIds::kProcess, 100, 40, 90, 30);
            Sheet().Shapes().AddShape(SymbolIds::kDecision, 100, 120, 90, 50);
            Sheet().Range("B2").SetValue("Receive order");
        }
        Watch(c.dialog, c.steps);
        ASSERT_EQ(Press(c.command), Click::Done) << c.command;
        const Seen& seen = SeenOf(c.dialog);
        EXPECT_GT(seen.ownerHwnd, 0) << c.dialog;
        EXPECT_EQ(seen.unloads, 1) << c.dialog;
        EXPECT_FALSE(seen.shownAtUnload) << c.dialog;
    }
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

// The event viewer opens from the help dialog only once that has gone.
TEST_F(DialogCommandsTest, TheHelpDialogIsUnloadedBeforeTheEventViewerOpens) {
    WriteFile(UserFolder() + "/error.log", "[Event]; first\r\n");
    Watch("frmHelp", {"click cmdViewLog"});
    int helpUnloadsWhenViewerShown = -1;
    Answer("frmEventViewer", [&](standin::UserDriver& user) {
        helpUnloadsWhenViewerShown = SeenOf("frmHelp").unloads;
        EXPECT_GT(standin::DialogsOf(host()).Shows().back().ownerHwnd, 0);
        user.Run("click cmdOK");
    });
    ASSERT_EQ(Press("HelpContents"), Click::Done);
    EXPECT_EQ(helpUnloadsWhenViewerShown, 1);
}

// The restart notice's answer cannot be stored: the command reports that
// first, then unloads the notice that its failed step left loaded.
TEST_F(DialogCommandsTest, ARestartNoticeIsUnloadedAfterTheErrorOfStoringItsAnswerIsReported) {
    Sheet().Shapes().AddShape(SymbolIds::kProcess, 100, 40, 90, 30);
    Watch("frmRestart", {"click cmdOK"}, [&] { host().Fail("SaveSetting", 70, "Permission denied", 1); });
    host().QueueMsgBox(ui::vbOK, "Permission denied");
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    const Seen& seen = SeenOf("frmRestart");
    EXPECT_GT(seen.ownerHwnd, 0);
    EXPECT_EQ(seen.unloads, 1);
    EXPECT_FALSE(seen.shownAtUnload);
    EXPECT_EQ(seen.boxesAtUnload, 1u);
}

}  // namespace
}  // namespace quillfen
