/*
 * Tests frmTerminator by playing the user while the dialog is shown. Each test queues a script
 * under the form's name and the answers for any message or input boxes the dialog raises, then
 * calls Display, which returns once the script hides the form. Afterwards it checks OK(), the
 * trimmed results and the journal of raised boxes. The cases cover the prefilled values, Cancel,
 * rejected cell addresses, the question about a blank text, picking a range, and storing the text
 * as the new default.
 */
#include "flowcharting/frmTerminator.h"

#include <gtest/gtest.h>

#include "foundation/CConfig.h"
#include "platform/excel/Application.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextBox.h"
#include "standin/Application.h"
#include "standin/MessageBoxes.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class TerminatorDialogTest : public testing::StandinTest {
protected:
    // The script runs when a form named "frmTerminator" is shown modally, so it has to be queued
    // before Display is called.
    void Answer(standin::DialogHost::Script script) { standin::DialogsOf(host()).Queue("frmTerminator", script); }
    // Message boxes the dialog raised, in the order they appeared; the queued answers are used in
    // that same order.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

// Display fills txtTerminator with the configured end text ("End" here) and txtCell with the
// address it is given. The getters drop the outer spaces: "  Done  " comes back as "Done" and "
// D14 " as "D14".
TEST_F(TerminatorDialogTest, OffersTheConfiguredTextAndTheProposedCell) {
    frmTerminator dialog;
    Answer([&](standin::UserDriver& user) {
        EXPECT_EQ(dialog.txtTerminator().Text(), "End");
        EXPECT_EQ(dialog.txtCell().Text(), "C12");
        EXPECT_EQ(dialog.chkSetDefaultTerminatorText().Value(), ui::kUnchecked);
        user.Set("txtTerminator", "  Done  ");
        user.Set("txtCell", " D14 ");
        user.Click("cmdOK");
    });
    // Display returns only after the click on cmdOK has hidden the form, so every check below sees
    // the final state.
    dialog.Display("C12", "Stop");
    EXPECT_TRUE(dialog.OK());
    EXPECT_EQ(dialog.TerminatorText(), "Done");
    EXPECT_EQ(dialog.StartLocation(), "D14");
    EXPECT_EQ(dialog.Form().Caption(), " Add End Terminator?");
}

// Cancel hides the form with OK() False, and nothing here reads the boxes afterwards.
TEST_F(TerminatorDialogTest, NoLeavesWithoutAnAnswer) {
    frmTerminator dialog;
    Answer([](standin::UserDriver& user) { user.Click("cmdCancel"); });
    dialog.Display("C12", "Stop");
    EXPECT_FALSE(dialog.OK());
}

// A cell of only spaces raises "Empty Cell Address" and "C0" raises "Invalid Cell Address". After
// each box the form is still visible, so the user can correct the entry or cancel.
TEST_F(TerminatorDialogTest, BadCellsKeepTheDialogOpen) {
    frmTerminator dialog;
    host().QueueMsgBox(ui::vbOK, "Empty Cell Address");
    host().QueueMsgBox(ui::vbOK, "Invalid Cell Address");
    Answer([&](standin::UserDriver& user) {
        user.Set("txtCell", "  ");
        user.Click("cmdOK");
        EXPECT_TRUE(dialog.Form().Visible());
        user.Set("txtCell", "C0");
        user.Click("cmdOK");
        EXPECT_TRUE(dialog.Form().Visible());
        user.Click("cmdCancel");
    });
    dialog.Display("C12", "Stop");
    EXPECT_FALSE(dialog.OK());
    const auto boxes = Boxes();
    // Exactly two boxes, one per rejected OK. The second one's text is compared word for word,
    // line breaks included.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              "The cell address entered was invalid.\r\nPlease select a cell using the selector button "
              "[...]\r\nor click No to cancel adding a Terminator.");
}

// Two answers to the same question. With vbCancel the dialog stays open and the focus goes back to
// txtTerminator. With vbOK the blank text is accepted, so OK() is True and TerminatorText is
// empty.
TEST_F(TerminatorDialogTest, ABlankTextIsAskedAbout) {
    frmTerminator dialog;
    host().QueueMsgBox(ui::vbCancel, "No Terminator Text - Edit Text");
    host().QueueMsgBox(ui::vbOK, "No Terminator Text - Edit Text");
    Answer([&](standin::UserDriver& user) {
        user.Set("txtTerminator", " ");
        user.Click("cmdOK");
        EXPECT_TRUE(dialog.Form().Visible());
        EXPECT_EQ(dialog.Form().ActiveControl(), static_cast<ui::Control*>(&dialog.txtTerminator()));
        user.Click("cmdOK");
    });
    dialog.Display("C12", "Stop");
    EXPECT_TRUE(dialog.OK());
    EXPECT_EQ(dialog.TerminatorText(), "");
}

// Each click on the selector takes the next queued input-box answer. "$E$20" replaces the cell
// text exactly as given. The empty answer, a cancelled input box, leaves the box as it was.
TEST_F(TerminatorDialogTest, SelectCellAsksForARangeAndComesBack) {
    frmTerminator dialog;
    host().QueueInputBox(std::string("$E$20"));
    host().QueueInputBox(std::nullopt);
    Answer([&](standin::UserDriver& user) {
        user.Click("cmdSelectRange");
        EXPECT_EQ(dialog.txtCell().Text(), "$E$20");
        user.Click("cmdSelectRange");  // cancelled: the box keeps its text
        EXPECT_EQ(dialog.txtCell().Text(), "$E$20");
        user.Click("cmdOK");
    });
    dialog.Display("C12", "Stop");
    EXPECT_TRUE(dialog.OK());
    // The address comes back with its dollar signs, just as the input box returned it.
    EXPECT_EQ(dialog.StartLocation(), "$E$20");
}

// The dialog is closed and destroyed in its own scope. A fresh record then reads the file and
// finds the new end text, while the start text still has its value "Start".
TEST_F(TerminatorDialogTest, SetAsDefaultStoresTheTextForTheNextStop) {
    {
        frmTerminator dialog;
        Answer([](standin::UserDriver& user) {
            user.Set("txtTerminator", "Finish");
            user.Check("chkSetDefaultTerminatorText");
            user.Click("cmdOK");
        });
        dialog.Display("C12", "Stop");
    }
    CConfig config;
    config.LoadConfigData();
    EXPECT_EQ(config.EndTerminatorText, "Finish");
    EXPECT_EQ(config.StartTerminatorText, "Start");
}

}  // namespace
}  // namespace quillfen
