/*
 * Tests frmTextBox by queueing a script that types and clicks while Display shows the form
 * modally, then checking OK(), the trimmed text, the caption and the record of shows. Each Display
 * call consumes one queued script, so a dialog shown twice needs two.
 */
#include "flowcharting/frmTextBox.h"

#include <gtest/gtest.h>

#include "platform/ui/Form.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class TextBoxDialogTest : public testing::StandinTest {
protected:
    // Queued under the form's name "frmTextBox"; it must be in place before Display runs.
    void Answer(standin::DialogHost::Script script) { standin::DialogsOf(host()).Queue("frmTextBox", script); }
};

// Outer spaces are dropped but the line break and the space after it stay: "  first line\r\n
// second  " becomes "first line\r\n second". The show record confirms the dialog was shown exactly
// once.
TEST_F(TextBoxDialogTest, OkGivesTheTextWithoutOuterSpacesAndKeepsLineBreaks) {
    frmTextBox dialog;
    Answer([&](standin::UserDriver& user) {
        EXPECT_EQ(dialog.txtContent().Text(), "");
        EXPECT_TRUE(dialog.txtContent().MultiLine());
        user.Set("txtContent", "  first line\r\n second  ");
        user.Click("cmdOK");
    });
    dialog.Display();
    EXPECT_TRUE(dialog.OK());
    EXPECT_EQ(dialog.TextBoxText(), "first line\r\n second");
    EXPECT_EQ(dialog.Form().Caption(), "  Add Label");
    const auto& shows = standin::DialogsOf(host()).Shows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].caption, "  Add Label");
}

// Both cancelling routes, the Cancel button and the Esc key, hide the form with OK() False,
// whatever was typed.
TEST_F(TextBoxDialogTest, CancelAndEscLeaveWithoutAnAnswer) {
    for (const char* step : {"click cmdCancel", "key ESC"}) {
        frmTextBox dialog;
        Answer([&](standin::UserDriver& user) {
            user.Set("txtContent", "typed");
            user.Run(step);
        });
        dialog.Display();
        EXPECT_FALSE(dialog.OK()) << step;
        EXPECT_FALSE(dialog.Form().Visible()) << step;
    }
}

// Enter acts as OK because cmdOK is the default button. The second show starts with an empty box
// and OK() False again, and a text of only spaces is accepted as empty.
TEST_F(TextBoxDialogTest, EnterPressesOkAndEachShowStartsEmpty) {
    frmTextBox dialog;
    Answer([](standin::UserDriver& user) {
        user.Set("txtContent", "Note");
        user.Key("ENTER");
    });
    dialog.Display();
    EXPECT_TRUE(dialog.OK());
    EXPECT_EQ(dialog.TextBoxText(), "Note");
    Answer([&](standin::UserDriver& user) {
        EXPECT_EQ(dialog.txtContent().Text(), "");
        EXPECT_FALSE(dialog.OK());
        user.Set("txtContent", "   ");
        user.Click("cmdOK");
    });
    dialog.Display();
    EXPECT_TRUE(dialog.OK());
    EXPECT_EQ(dialog.TextBoxText(), "");
}

}  // namespace
}  // namespace quillfen
