/*
 * Drives the branch label dialog through a scripted user. Each Answer gives the steps taken while
 * the named form is shown, and the checks after Display read the getters and form state. The
 * fixture's configuration mixes empty, space-padded and plain texts, so the displayed texts and
 * the trimmed answers can be told apart.
 */
#include "shapes/frmBranchLabelPrompt.h"

#include <gtest/gtest.h>

#include "foundation/CConfig.h"
#include "platform/ui/Line.h"
#include "platform/ui/TextBox.h"
#include "shapes/ShapesDialogTest.h"

namespace quillfen {
namespace {

class BranchLabelPromptTest : public testing::ShapesDialogTest {
protected:
    BranchLabelPromptTest() {
        config.TopBranchText = "";
        // The padding lets the tests tell the displayed text from the trimmed answer.
        config.RightBranchText = "  No ";
        config.BottomBranchText = "Yes";
        config.LeftBranchText = "";
    }
    CConfig config;
};

TEST_F(BranchLabelPromptTest, ShowsTheConfiguredTextsAsStoredAndAnswersThemTrimmed) {
    frmBranchLabelPrompt prompt;
    Answer("frmBranchLabelPrompt", [&](standin::UserDriver& user) {
        EXPECT_EQ(prompt.txtRight().Text(), "  No ");
        EXPECT_EQ(prompt.txtBottom().Text(), "Yes");
        // This padded entry comes back as "Maybe", while the untouched left box, stored empty,
        // answers empty.
        user.Set("txtTop", " Maybe  ");
        user.Click("cmdOK");
    });
    prompt.Display(config);
    EXPECT_TRUE(prompt.OK());
    EXPECT_EQ(prompt.TopText(), "Maybe");
    EXPECT_EQ(prompt.RightText(), "No");
    EXPECT_EQ(prompt.BottomText(), "Yes");
    EXPECT_EQ(prompt.LeftText(), "");
    EXPECT_EQ(prompt.Form().Caption(), " Add Branch Labels?");
}

TEST_F(BranchLabelPromptTest, OkWithBlankBoxesIsAnAnswerOfEmptyTexts) {
    frmBranchLabelPrompt prompt;
    Answer("frmBranchLabelPrompt", [](standin::UserDriver& user) {
        user.Set("txtRight", "   ");
        user.Set("txtBottom", "");
        // Enter accepts the dialog like a click on OK.
        user.Key("ENTER");
    });
    prompt.Display(config);
    EXPECT_TRUE(prompt.OK());
    for (const std::string& text : {prompt.TopText(), prompt.RightText(), prompt.BottomText(), prompt.LeftText()})
        EXPECT_EQ(text, "");
}

TEST_F(BranchLabelPromptTest, CancelIsNoAnswer) {
    frmBranchLabelPrompt prompt;
    Answer("frmBranchLabelPrompt", [](standin::UserDriver& user) {
        // The typed text does not matter, since the cancelled dialog must report no OK.
        user.Set("txtTop", "Up");
        user.Click("cmdCancel");
    });
    prompt.Display(config);
    EXPECT_FALSE(prompt.OK());
    // Shown again after a cancel, OK starts False.
    Answer("frmBranchLabelPrompt", [](standin::UserDriver& user) { user.Key("ESC"); });
    prompt.Display(config);
    EXPECT_FALSE(prompt.OK());
}

TEST_F(BranchLabelPromptTest, TabbingIntoABoxSelectsItsWholeText) {
    frmBranchLabelPrompt prompt;
    Answer("frmBranchLabelPrompt", [&](standin::UserDriver& user) {
        user.Focus("txtBottom");
        // Focus alone selects all three characters of "Yes", so typing "Si" replaces it instead of
        // inserting.
        EXPECT_EQ(prompt.txtBottom().SelStart(), 0);
        EXPECT_EQ(prompt.txtBottom().SelLength(), 3);
        user.Type("txtBottom", "Si");
        user.Click("cmdOK");
    });
    prompt.Display(config);
    EXPECT_EQ(prompt.BottomText(), "Si");
}

// The first line of each side lies on the panel's edge (6 + 225 = 231, 6 + 287 = 293). The second
// lies one pixel further out, and each starts one pixel later.
TEST_F(BranchLabelPromptTest, TheShadowLiesRightOfAndBelowThePanel) {
    frmBranchLabelPrompt prompt;
    Answer("frmBranchLabelPrompt", [](standin::UserDriver& user) { user.Click("cmdOK"); });
    prompt.Display(config);
    ui::Form& form = prompt.Form();
    // Display switched the form to pixels, the unit of the shadow coordinates below.
    EXPECT_EQ(form.ScaleMode(), ui::kScalePixels);
    // The panel: 6, 6, 287 x 225 pixels.
    ExpectShadow(form, {{"lineBottom1", 7, 231, 295, 231, 12570320},
                        {"lineBottom2", 8, 232, 295, 232, 13689059},
                        {"lineRight1", 293, 7, 293, 232, 12570320},
                        {"lineRight2", 294, 8, 294, 233, 13689059}});
}

}  // namespace
}  // namespace quillfen
