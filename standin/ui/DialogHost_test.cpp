#include "standin/ui/DialogHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/VScrollBar.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"

namespace quillfen::standin {
namespace {

// A dialog built as the add-in builds its dialogs: controls made through the
// platform's factory, handlers wired to their events, a modal show through
// the platform's dialog host. It has one control of every kind.
class frmSample {
public:
    // Members are initialised in declaration order, so form_ exists before the factory calls that
    // take *form_, and picPanel exists before the controls placed in it.
    frmSample()
        : form_(platform::Current().controls->NewForm("frmSample")),
          f(platform::Current().controls),
          picPanel(f->NewPictureBox(*form_, "picPanel")),
          txtName(f->NewTextBox(*form_, "txtName", &picPanel)),
          chkDashed(f->NewCheckBox(*form_, "chkDashed", &picPanel)),
          optKind0(f->NewOptionButton(*form_, "optKind", &picPanel, 0)),
          optKind1(f->NewOptionButton(*form_, "optKind", &picPanel, 1)),
          cboSize(f->NewComboBox(*form_, "cboSize", &picPanel)),
          scrSpacing(f->NewVScrollBar(*form_, "scrSpacing", &picPanel)),
          lblNote(f->NewLabel(*form_, "lblNote", &picPanel)),
          imgKind(f->NewImage(*form_, "imgKind", &picPanel)),
          iGridItems(f->NewGrid(*form_, "iGridItems", &picPanel)),
          cmdOK(f->NewPushButton(*form_, "cmdOK")),
          cmdCancel(f->NewPushButton(*form_, "cmdCancel")),
          cmdNested(f->NewPushButton(*form_, "cmdNested")),
          cmdAgain(f->NewPushButton(*form_, "cmdAgain")) {
        // Default and Cancel let the keys ENTER and ESC press cmdOK and cmdCancel, which the
        // scripts below use to close the dialog.
        cmdOK.SetDefault(true);
        cmdCancel.SetCancel(true);
        cboSize.AddItem("Small");
        cboSize.AddItem("Large");
        scrSpacing.SetMin(1);
        scrSpacing.SetMax(10);
        // The "Symbols" combo list has two items, Process with value and icon 60 and Decision with
        // 61; choosing Decision in a cell changes its icon to 61.
        iGridItems.AddComboList("Symbols");
        iGridItems.AddComboItem("Symbols", "Process", 60L, 60);
        iGridItems.AddComboItem("Symbols", "Decision", 61L, 61);
        iGridItems.AddCol("symbol", "Symbol");
        iGridItems.SetColCellType("symbol", ui::GridCellType::kCombo, "Symbols");
        iGridItems.AddCol("text", "Text");
        // Both rows start as Process; AddRow numbers them 1 and 2, the numbers the scripts use.
        for (const char* t : {"first", "second"}) {
            const long r = iGridItems.AddRow();
            iGridItems.SetCellValue(r, "symbol", 60L);
            iGridItems.SetCellIcon(r, "symbol", 60);
            iGridItems.SetCellValue(r, "text", t);
        }
        txtName.Change.Connect([this] { log.push_back("txtName_Change"); });
        chkDashed.Click.Connect([this] { log.push_back("chkDashed_Click"); });
        optKind1.Click.Connect([this] { log.push_back("optKind_Click(1)"); });
        cboSize.Click.Connect([this] { log.push_back("cboSize_Click"); });
        scrSpacing.Change.Connect([this] { log.push_back("scrSpacing_Change"); });
        lblNote.Click.Connect([this] { log.push_back("lblNote_Click"); });
        imgKind.Click.Connect([this] { log.push_back("imgKind_Click"); });
        // Only selection (s true) is logged, so the log shows the rows entered and not the rows
        // left.
        iGridItems.CellSelectionChange.Connect([this](long r, long, bool s) {
            if (s) log.push_back("iGridItems_CellSelectionChange " + std::to_string(r));
        });
        iGridItems.BeforeCommitEdit.Connect([this](ui::GridCommitEdit&) { log.push_back("iGridItems_BeforeCommitEdit"); });
        // Hiding the form ends the modal session; a script that leaves the dialog visible fails.
        cmdOK.Click.Connect([this] {
            ok = true;
            form_->Hide();
        });
        cmdCancel.Click.Connect([this] { form_->Hide(); });
        // The child is a second frmSample with the same name, so its show takes the next script
        // queued for "frmSample", with this form as its owner. The child is destroyed when the
        // handler returns, after its result is copied.
        cmdNested.Click.Connect([this] {
            frmSample child;
            child.Show(form_.get());
            nestedOk = child.ok;
        });
        // The form is still in the host's running list here, so the Show below records a show
        // marked again and takes no new script.
        cmdAgain.Click.Connect([this] {
            // Hide, ask something elsewhere, show again: one session.
            form_->Hide();
            log.push_back("hidden");
            Show();
        });
        // Counts repaints; the host refreshes a visible owner after a nested dialog closes.
        form_->Paint.Connect([this] { ++paints; });
    }

    // Returns only after the queued script has run and the dialog is hidden, or throws
    // ScriptFailure.
    void Show(ui::Form* owner = nullptr) { platform::Current().dialogs->ShowModal(*form_, owner); }
    ui::Form& Form() { return *form_; }

    std::unique_ptr<ui::Form> form_;
    ui::ControlFactory* f;
    ui::PictureBox& picPanel;
    ui::TextBox& txtName;
    ui::CheckBox& chkDashed;
    ui::OptionButton& optKind0;
    ui::OptionButton& optKind1;
    ui::ComboBox& cboSize;
    ui::VScrollBar& scrSpacing;
    ui::Label& lblNote;
    ui::Image& imgKind;
    ui::Grid& iGridItems;
    ui::PushButton& cmdOK;
    ui::PushButton& cmdCancel;
    ui::PushButton& cmdNested;
    ui::PushButton& cmdAgain;
    bool ok = false;
    bool nestedOk = false;
    int paints = 0;
    std::vector<std::string> log;
};

class DialogHostTest : public ::testing::Test {
protected:
    // Saves the current services and installs this fixture's factory and host; TearDown puts the
    // saved ones back. Each failure is recorded before the host throws.
    void SetUp() override {
        saved_ = platform::Current();
        platform::Services s = saved_;
        s.controls = &factory_;
        s.dialogs = &host_;
        platform::Install(s);
        host_.OnFailure([this](const std::string& what) { failures_.push_back(what); });
    }
    void TearDown() override { platform::Install(saved_); }

    platform::Services saved_;
    ControlFactory factory_;
    DialogHost host_;
    std::vector<std::string> failures_;
};

TEST_F(DialogHostTest, AScriptDrivesEveryControlKindAsAUserAndClosesTheDialog) {
    frmSample dlg;
    host_.Queue("frmSample", [](UserDriver& u) {
        u.Set("txtName", "Order");
        u.Check("chkDashed");
        u.Check("chkDashed");  // already ticked: no click
        u.Click("optKind(1)");
        u.Choose("cboSize", "Large");
        u.Scroll("scrSpacing", 4);
        u.Click("lblNote");
        u.Click("imgKind");
        u.Row("iGridItems", 2);
        // Choosing Decision in row 1 selects row 1 and commits an edit that is accepted.
        EXPECT_EQ(u.Cell("iGridItems", 1, "symbol", "Decision"), ui::kCommitAccept);
        u.Pick("iGridItems", "text", "second");
        u.Key("ENTER");
    });
    dlg.Show();
    EXPECT_TRUE(dlg.ok);
    EXPECT_FALSE(dlg.Form().Visible());
    EXPECT_EQ(dlg.txtName.Text(), "Order");
    EXPECT_EQ(dlg.chkDashed.Value(), ui::kChecked);
    EXPECT_TRUE(dlg.optKind1.Value());
    EXPECT_EQ(dlg.cboSize.ListIndex(), 1);
    EXPECT_EQ(dlg.scrSpacing.Value(), 4);
    EXPECT_EQ(dlg.iGridItems.CellIcon(1, "symbol"), 61);
    EXPECT_EQ(dlg.iGridItems.CurRow(), 2);
    // Row 2 logs row 2, the edit in row 1 logs row 1 and the commit, and Pick finds "second" in
    // row 2. The second Check adds no click.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{
                           "txtName_Change", "chkDashed_Click", "optKind_Click(1)", "cboSize_Click",
                           "scrSpacing_Change", "lblNote_Click", "imgKind_Click",
                           "iGridItems_CellSelectionChange 2", "iGridItems_CellSelectionChange 1",
                           "iGridItems_BeforeCommitEdit", "iGridItems_CellSelectionChange 2"}));
    ASSERT_EQ(host_.Shows().size(), 1u);
    EXPECT_EQ(host_.Shows()[0].dialog, "frmSample");
    EXPECT_TRUE(host_.Leftovers().empty());
}

TEST_F(DialogHostTest, AnUnscriptedShowFailsLoudlyAndLeavesNothingOnScreen) {
    frmSample dlg;
    // No script is queued, so the host fails before the form is ever shown.
    EXPECT_THROW(dlg.Show(), ScriptFailure);
    EXPECT_FALSE(dlg.Form().Visible());
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_NE(failures_[0].find("frmSample"), std::string::npos);
}

TEST_F(DialogHostTest, AScriptThatLeavesTheDialogOpenFails) {
    frmSample dlg;
    // The script sets text but never closes the form; the host hides the form and then fails,
    // recording one failure.
    host_.Queue("frmSample", [](UserDriver& u) { u.Set("txtName", "x"); });
    EXPECT_THROW(dlg.Show(), ScriptFailure);
    EXPECT_FALSE(dlg.Form().Visible());
    EXPECT_EQ(failures_.size(), 1u);
}

TEST_F(DialogHostTest, ANestedDialogRunsTheNextScriptWithItsOwnerAndTheOwnerRepaints) {
    frmSample dlg;
    // Two scripts for the same name run in queue order: this one for the outer dialog, the next
    // one for the nested dialog that cmdNested opens.
    host_.Queue("frmSample", [](UserDriver& u) {
        u.Click("cmdNested");
        u.Click("cmdCancel");
    });
    host_.Queue("frmSample", [](UserDriver& u) { u.Click("cmdOK"); });
    dlg.Show();
    EXPECT_TRUE(dlg.nestedOk);
    EXPECT_FALSE(dlg.ok);
    ASSERT_EQ(host_.Shows().size(), 2u);
    EXPECT_EQ(host_.Shows()[1].owner, "frmSample");
    EXPECT_EQ(host_.Shows()[1].ownerHwnd, dlg.Form().hWnd());
    // Depth 2 because the outer dialog was still running when the child was shown.
    EXPECT_EQ(host_.Shows()[1].depth, 2);
    // Painted once on the first show and once more by the refresh after the child closed.
    EXPECT_EQ(dlg.paints, 2);  // once shown, once after the nested dialog closed
}

TEST_F(DialogHostTest, HideAndShowAgainFromAHandlerIsOneSession) {
    frmSample dlg;
    // cmdAgain hides the dialog and shows it again inside the click; the same script goes on with
    // the dialog visible.
    host_.Queue("frmSample", [&](UserDriver& u) {
        u.Click("cmdAgain");
        EXPECT_TRUE(dlg.Form().Visible());
        u.Set("txtName", "after");
        u.Key("ESC");
    });
    dlg.Show();
    EXPECT_FALSE(dlg.ok);
    EXPECT_EQ(dlg.txtName.Text(), "after");
    ASSERT_EQ(host_.Shows().size(), 2u);
    EXPECT_TRUE(host_.Shows()[1].again);
    // Both shows used the one queued script, so nothing is left over.
    EXPECT_TRUE(host_.Leftovers().empty());
}

TEST_F(DialogHostTest, StepsWrittenAsAScenarioWritesThem) {
    frmSample dlg;
    host_.Queue("frmSample", [](UserDriver& u) {
        // The quoted value keeps its leading spaces, the semicolon and the backslash as written.
        for (const char* step : {"set txtName \"  two words; kept \\ \"", "check chkDashed", "click optKind(1)",
                                 "choose cboSize Large", "scroll scrSpacing 3", "row iGridItems 2",
                                 "cell iGridItems 1 symbol Decision", "pick iGridItems text first", "key ENTER"})
            u.Run(step);
    });
    dlg.Show();
    EXPECT_TRUE(dlg.ok);
    EXPECT_EQ(dlg.txtName.Text(), "  two words; kept \\ ");
    EXPECT_EQ(dlg.chkDashed.Value(), ui::kChecked);
    EXPECT_TRUE(dlg.optKind1.Value());
    EXPECT_EQ(dlg.cboSize.Text(), "Large");
    EXPECT_EQ(dlg.scrSpacing.Value(), 3);
    EXPECT_EQ(dlg.iGridItems.CellIcon(1, "symbol"), 61);
    // "pick iGridItems text first" moved the current row to 1.
    EXPECT_EQ(dlg.iGridItems.CurRow(), 1);

    // The same dialog shown again keeps chkDashed ticked from the first run, so "uncheck" has
    // something to clear.
    host_.QueueSteps("frmSample", {"uncheck chkDashed", "click cmdCancel"});
    dlg.Show();
    EXPECT_EQ(dlg.chkDashed.Value(), ui::kUnchecked);

    frmSample bad;
    // Each step is malformed in its own way: a row that is not a number, an unclosed quote, an
    // unknown verb, a missing control name and an unknown key. Each is queued alone, so each Show
    // consumes exactly one script.
    for (const char* step : {"row iGridItems x", "set txtName \"open", "wave cmdOK", "click", "key F99"}) {
        host_.Queue("frmSample", [step](UserDriver& u) { u.Run(step); });
        EXPECT_THROW(bad.Show(), ScriptFailure) << step;
    }
}

// A number too long for its step fails the step by name, not with the
// message of a conversion deep inside.
TEST_F(DialogHostTest, ANumberOutOfRangeInAStepFailsNamingTheStep) {
    frmSample dlg;
    for (const std::string step : {"click optKind(99999999999999999999)", "key F99999999999999999999",
                                   "row iGridItems 99999999999999999999", "scroll scrSpacing 99999999999999999999",
                                   "cell iGridItems 99999999999999999999 text x"}) {
        // The failing script leaves the form hidden, because the host hides it before rethrowing,
        // so the next Show in the loop is not rejected as already displayed.
        host_.Queue("frmSample", [step](UserDriver& u) { u.Run(step); });
        try {
            dlg.Show();
            ADD_FAILURE() << "no failure for " << step;
        } catch (const ScriptFailure& f) {
            const std::string what = f.what();
            // The message passes if it quotes the step or the long number, but not if it holds
            // only a bare conversion error.
            EXPECT_TRUE(what.find(step) != std::string::npos || what.find("9999999999") != std::string::npos)
                << step << " -> " << what;
        }
    }
}

TEST_F(DialogHostTest, AControlTheDialogDoesNotHaveIsNamedWithTheControlsAStepCanActOn) {
    frmSample dlg;
    host_.QueueSteps("frmSample", {"click cmdGo"});
    try {
        dlg.Show();
        ADD_FAILURE() << "no failure";
    } catch (const ScriptFailure& f) {
        // The panel answers nothing; the label and the image answer a click.
        EXPECT_EQ(std::string(f.what()),
                  "dialog step \"click cmdGo\": frmSample has no control cmdGo; its controls: txtName, chkDashed, "
                  "optKind(0), optKind(1), cboSize, scrSpacing, lblNote, imgKind, iGridItems, cmdOK, cmdCancel, "
                  "cmdNested, cmdAgain");
    }
    // Fourteen controls were made; picPanel answers no step, which leaves 13.
    EXPECT_EQ(UserDriver::Controls(dynamic_cast<Form&>(dlg.Form())).size(), 13u);
}

// A step that fails says which it was and the line of its answer; a step
// of a dialog that a step opened says its own, once.
TEST_F(DialogHostTest, AFailingStepIsNamedWithTheLineOfItsAnswer) {
    // Quoting cuts a step after 60 bytes: "set txtName " takes 12 of them, so 48 x's remain before
    // the "...".
    const std::string longText(70, 'x');
    struct Case {
        std::vector<std::string> outer, inner;
        std::string says;
    };
    const Case cases[] = {
        {{"click cmdOK", "click cmdCancel"},
         {},
         "dialog step \"click cmdCancel\" (answer on line 7): frmSample is not shown; the step before, "
         "\"click cmdOK\", closed it"},
        {{"set txtName a", "click cmdOK", "set txtName " + longText},
         {},
         "dialog step \"set txtName " + longText.substr(0, 48) +
             "...\" (answer on line 7): frmSample is not shown; the step before, \"click cmdOK\", closed it"},
        {{"choose cboSize Huge"}, {}, "dialog step \"choose cboSize Huge\" (answer on line 7): cboSize has no item"},
        // The nested dialog's own step and line, not the step that opened it.
        {{"click cmdNested", "click cmdOK"},
         {"click cmdOK", "click cmdOK"},
         "dialog step \"click cmdOK\" (answer on line 8): frmSample is not shown; the step before"},
        // A dialog opened with no answer: the step that opened it.
        {{"click cmdNested", "click cmdOK"},
         {},
         "dialog step \"click cmdNested\" (answer on line 7): frmSample was shown but no answer was queued"},
    };
    for (const Case& c : cases) {
        // A fresh host for each case keeps the queues of one case from reaching the next; it
        // replaces the fixture's host among the services.
        DialogHost host;
        platform::Services s = platform::Current();
        s.dialogs = &host;
        platform::Install(s);
        host.QueueSteps("frmSample", c.outer, 7);
        if (!c.inner.empty()) host.QueueSteps("frmSample", c.inner, 8);
        frmSample dlg;
        try {
            dlg.Show();
            ADD_FAILURE() << "no failure for " << c.says;
        } catch (const ScriptFailure& f) {
            // rfind with position 0 checks that the message starts with the expected text.
            EXPECT_EQ(std::string(f.what()).rfind(c.says, 0), 0u) << f.what();
        }
        // Whatever step failed, the dialog is not left on screen.
        EXPECT_FALSE(dlg.Form().Visible());
    }
}

TEST_F(DialogHostTest, UnusedScriptsAreLeftOver) {
    // This script is never run because no frmStart is shown, so Leftovers reports it once.
    host_.Queue("frmStart", [](UserDriver& u) { u.Key("ESC"); });
    EXPECT_EQ(host_.Leftovers(), std::vector<std::string>{"an unused answer for frmStart"});
}

}  // namespace
}  // namespace quillfen::standin
