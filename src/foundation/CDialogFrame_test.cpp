/*
 * Tests the shared dialog frame through frmFrameSample, a small dialog built on CDialogFrame whose
 * protected panel, border lines and shadow lines are made public with using-declarations so tests
 * can read them. Some tests call the shadow and outline routines directly and check each line's
 * endpoints and colour with ExpectLine. Others queue a scripted user on the host under the form
 * name "frmFrameSample" and show the dialog modally, so the script runs while the dialog is open.
 * Faults and message boxes queued on the host beforehand decide which steps fail and what the help
 * module reports.
 */
#include "foundation/CDialogFrame.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// A dialog on the shared frame: a panel 4305 x 3375 twips with a text box,
// OK, Cancel and Help, and a help topic.
class frmFrameSample : public CDialogFrame {
public:
    explicit frmFrameSample(MUtilities::HelpContext topic = MUtilities::HelpContext::frmFlowLineInsert,
                            bool pixelLayout = false)
        : CDialogFrame("frmFrameSample", " Frame Sample", topic) {
        // In pixel layout the form switches to pixels before AddPanel, so the panel is given as
        // 287 x 225 pixels. That is the same area as 4305 x 3375 twips at 15 twips per pixel (4305
        // / 15 = 287, 3375 / 15 = 225).
        if (pixelLayout) Form().SetScaleMode(ui::kScalePixels);
        AddPanel(pixelLayout ? 287 : 4305, pixelLayout ? 225 : 3375);
        txtText = &Controls().NewTextBox(Form(), "txtText", picPanel);
        SelectAllOnFocus(*txtText);
        // The flag is false only for HelpContext::None, the topic with which F1 opens nothing in
        // the help test below.
        AddStandardButtons(topic != MUtilities::HelpContext::None);
    }
    void Display() {
        // Cleared before each showing, so a dialog shown again reports OK only if this showing was
        // closed with OK or Enter.
        m_OK = false;
        DrawPanelShadow();
        // ShowModal returns only after the queued script closes the dialog, so the shadow has to
        // be drawn before this call.
        ShowModal();
    }
    using CDialogFrame::AddBorderLines;
    using CDialogFrame::bdrBottom;
    using CDialogFrame::bdrLeft;
    using CDialogFrame::bdrRight;
    using CDialogFrame::bdrTop;
    using CDialogFrame::DrawPanelShadow;
    using CDialogFrame::DrawPanelShadowFromBorders;
    using CDialogFrame::lineBottom1;
    using CDialogFrame::lineBottom2;
    using CDialogFrame::lineRight1;
    using CDialogFrame::lineRight2;
    using CDialogFrame::picPanel;
    using CDialogFrame::PlacePanelOutline;

    // Set in the constructor to the text box created on the panel; tests set and read its text and
    // selection through it.
    ui::TextBox* txtText = nullptr;
};

// One line's two endpoints, in the scale the form has when it is read, plus its border colour.
struct LineAt {
    double x1, y1, x2, y2;
    long colour;
};

LineAt Read(const ui::Line& line) { return {line.X1(), line.Y1(), line.X2(), line.Y2(), line.BorderColor()}; }

// Also requires the line to be visible; name tags every failure so the failing line can be told
// apart.
void ExpectLine(const ui::Line& line, const LineAt& want, const char* name) {
    const LineAt got = Read(line);
    EXPECT_TRUE(line.Visible()) << name;
    EXPECT_DOUBLE_EQ(got.x1, want.x1) << name;
    EXPECT_DOUBLE_EQ(got.y1, want.y1) << name;
    EXPECT_DOUBLE_EQ(got.x2, want.x2) << name;
    EXPECT_DOUBLE_EQ(got.y2, want.y2) << name;
    EXPECT_EQ(got.colour, want.colour) << name;
}

using CDialogFrameTest = testing::StandinTest;

TEST_F(CDialogFrameTest, ThePanelShadowLandsOnTheSamePixelsWhateverTheLayoutScale) {
    for (bool pixels : {false, true}) {
        frmFrameSample dlg(MUtilities::HelpContext::frmFlowLineInsert, pixels);
        // The shadow lines exist from construction but stay hidden until drawn.
        EXPECT_FALSE(dlg.lineBottom1->Visible());
        // Drawing a second time must give the same positions, so a repeated call does not shift
        // lines already placed.
        for (int twice = 0; twice < 2; ++twice) {
            dlg.DrawPanelShadow();
            // Panel at (6, 6), 287 x 225 pixels.
            EXPECT_EQ(dlg.Form().ScaleMode(), ui::kScalePixels);
            // The panel starts at 90 twips, which is 6 pixels, and is 225 pixels high, so the
            // bottom pair sits on rows 6 + 225 = 231 and 232. It is 287 pixels wide, so the right
            // pair sits on columns 293 and 294. The second line of each pair starts one pixel
            // further in.
            ExpectLine(*dlg.lineBottom1, {7, 231, 295, 231, 12570320}, "lineBottom1");
            ExpectLine(*dlg.lineBottom2, {8, 232, 295, 232, 13689059}, "lineBottom2");
            ExpectLine(*dlg.lineRight1, {293, 7, 293, 232, 12570320}, "lineRight1");
            ExpectLine(*dlg.lineRight2, {294, 8, 294, 233, 13689059}, "lineRight2");
        }
    }
}

TEST_F(CDialogFrameTest, AShadowLineThatCannotBePlacedIsSkippedAndTheOthersAreDrawn) {
    frmFrameSample dlg;
    // Setting X1 on lineBottom1 now raises error 5, so only that line cannot be placed.
    host().Fail("lineBottom1.X1", 5, "Invalid procedure call or argument");
    dlg.DrawPanelShadow();
    EXPECT_FALSE(dlg.lineBottom1->Visible());
    ExpectLine(*dlg.lineRight2, {294, 8, 294, 233, 13689059}, "lineRight2");
    // Faults are cleared so the modal run that follows sees no error.
    host().Faults().ClearAll();
    // The dialog still opens.
    standin::DialogsOf(host()).Queue("frmFrameSample", [](standin::UserDriver& u) { u.Run("key ESC"); });
    dlg.ShowModal();
    EXPECT_FALSE(dlg.OK());
}

TEST_F(CDialogFrameTest, TheBorderLineFormRestoresTheScaleAndEndsTheInnerBottomLineOnePixelShort) {
    frmFrameSample dlg;
    dlg.AddBorderLines();
    // The outline drawn around the same area as the panel, in twips: last
    // pixel column 292, last pixel row 230.
    dlg.bdrLeft->SetX1(90);
    // The right border is on pixel column 292 and the bottom border on row 230, given in twips as
    // 292 * 15 and 230 * 15.
    dlg.bdrRight->SetX1(292 * 15);
    dlg.bdrTop->SetY1(90);
    dlg.bdrBottom->SetY1(230 * 15);
    dlg.DrawPanelShadowFromBorders();
    // Unlike DrawPanelShadow, this form leaves the form in twips, so the test switches to pixels
    // only to read the lines.
    EXPECT_EQ(dlg.Form().ScaleMode(), ui::kScaleTwips);
    dlg.Form().SetScaleMode(ui::kScalePixels);
    // Rows and columns follow from the borders: 230 + 1 = 231 and 292 + 1 = 293. Here lineBottom1
    // ends at 294, one pixel short of the 295 that the panel form gives.
    ExpectLine(*dlg.lineBottom1, {7, 231, 294, 231, 12570320}, "lineBottom1");
    ExpectLine(*dlg.lineBottom2, {8, 232, 295, 232, 13689059}, "lineBottom2");
    ExpectLine(*dlg.lineRight1, {293, 7, 293, 232, 12570320}, "lineRight1");
    ExpectLine(*dlg.lineRight2, {294, 8, 294, 233, 13689059}, "lineRight2");
}

TEST_F(CDialogFrameTest, ThePanelOutlineClosesItsCorners) {
    frmFrameSample dlg;
    auto& f = platform::Current().controls;
    // One control array named bdrLine; indexes 0 to 3 are passed below as top, right, bottom and
    // left.
    ui::Line& top = f->NewLine(dlg.Form(), "bdrLine", dlg.picPanel, 0);
    ui::Line& right = f->NewLine(dlg.Form(), "bdrLine", dlg.picPanel, 1);
    ui::Line& bottom = f->NewLine(dlg.Form(), "bdrLine", dlg.picPanel, 2);
    ui::Line& left = f->NewLine(dlg.Form(), "bdrLine", dlg.picPanel, 3);
    dlg.picPanel->SetScaleMode(ui::kScalePixels);
    frmFrameSample::PlacePanelOutline(*dlg.picPanel, top, right, bottom, left);
    EXPECT_EQ(dlg.picPanel->ScaleMode(), ui::kScalePixels);
    dlg.picPanel->SetScaleMode(ui::kScaleTwips);
    // Read in twips against the 4305 x 3375 panel: top and bottom run 15 twips past the width to
    // 4320. The right line sits 15 twips inside, at 4290, and runs to 3390. The bottom sits at
    // 3375 - 15 = 3360. The line ends overlap, so the corners close.
    ExpectLine(top, {0, 0, 4320, 0, 0x9C9B91}, "top");
    ExpectLine(right, {4290, 0, 4290, 3390, 0x9C9B91}, "right");
    ExpectLine(bottom, {0, 3360, 4320, 3360, 0x9C9B91}, "bottom");
    ExpectLine(left, {0, 0, 0, 3375, 0x9C9B91}, "left");
}

TEST_F(CDialogFrameTest, OkAndCancelHideTheDialogAndItKeepsItsValuesUntilUnloaded) {
    struct Case {
        const char* closeWith;
        bool ok;
    };
    for (const Case& c : {Case{"click cmdOK", true}, Case{"key ENTER", true}, Case{"click cmdCancel", false},
                          Case{"key ESC", false}}) {
        frmFrameSample dlg;
        dlg.txtText->SetText("old");
        standin::DialogsOf(host()).Queue("frmFrameSample", [&](standin::UserDriver& u) {
            // The text box has the focus and its text is selected: typing replaces it.
            u.Run("type txtText typed");
            u.Run(c.closeWith);
        });
        dlg.Display();
        EXPECT_EQ(dlg.OK(), c.ok) << c.closeWith;
        // Closing hides the form without unloading it, so txtText still holds the typed text
        // afterwards.
        EXPECT_FALSE(dlg.Form().Visible());
        EXPECT_EQ(dlg.txtText->Text(), "typed");
        dlg.Unload();
        EXPECT_FALSE(dlg.Form().Loaded());
    }
}

TEST_F(CDialogFrameTest, TheWholeTextIsSelectedWhenATextBoxGetsTheFocus) {
    frmFrameSample dlg;
    dlg.txtText->SetText("Start");
    standin::DialogsOf(host()).Queue("frmFrameSample", [&](standin::UserDriver& u) {
        // The text box is the first control: it has the focus on show.
        EXPECT_EQ(dlg.txtText->SelLength(), 5);
        // Moving the focus away and back must select the whole text again.
        u.Focus("cmdOK");
        u.Focus("txtText");
        EXPECT_EQ(dlg.txtText->SelStart(), 0);
        EXPECT_EQ(dlg.txtText->SelLength(), 5);
        u.Type("txtText", "End");
        u.Key("ESC");
    });
    dlg.Display();
    EXPECT_EQ(dlg.txtText->Text(), "End");
}

TEST_F(CDialogFrameTest, HelpButtonAndF1OpenTheTopicAndDoNothingWithoutOne) {
    frmFrameSample dlg(MUtilities::HelpContext::frmSelectShapes);
    host().QueueMsgBox(ui::vbOK);  // no help file in the test install: the help module says so
    // A second box for the second help request, made by the Help button.
    host().QueueMsgBox(ui::vbOK);
    standin::DialogsOf(host()).Queue("frmFrameSample", [](standin::UserDriver& u) {
        u.Run("key F1");
        u.Run("click cmdHelp");
        u.Run("key ESC");
    });
    dlg.Display();
    // One journal entry per request, from F1 and from cmdHelp. Each names the topic and is owned
    // by the dialog's window handle.
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].Detail("topic"), "2600");
    EXPECT_EQ(help[0].Detail("owner"), std::to_string(dlg.Form().hWnd()));

    frmFrameSample none(MUtilities::HelpContext::None);
    standin::DialogsOf(host()).Queue("frmFrameSample", [](standin::UserDriver& u) {
        u.Run("key F1");
        u.Run("key ESC");
    });
    none.Display();
    // With HelpContext::None, F1 adds no entry, so the count stays at the two from the first
    // dialog.
    EXPECT_EQ(host().Journal().OfKind("help").size(), 2u);
}

TEST_F(CDialogFrameTest, TheWindowAndButtonsHaveTheSharedLook) {
    frmFrameSample dlg;
    EXPECT_EQ(dlg.Form().BackColor(), 0xD8E9EC);
    EXPECT_EQ(dlg.Form().GetFont(), (ui::Font{"Tahoma", 8.25}));
    EXPECT_EQ(dlg.picPanel->BackColor(), 0xF2F5F6);
    EXPECT_DOUBLE_EQ(dlg.picPanel->Left(), 90);
    const ui::Control* ok = dlg.Form().ActiveControl();
    // No control is active before the dialog is shown.
    EXPECT_EQ(ok, nullptr);
    // The host form looks controls up by name; both casts must succeed for the button checks below
    // to mean anything.
    auto* button = dynamic_cast<ui::PushButton*>(
        &dynamic_cast<standin::Form&>(dlg.Form()).Find("cmdOK")->AsControl());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), "&OK");
    EXPECT_TRUE(button->Default());
    EXPECT_EQ(button->BackColorDown(), 15133676);
    EXPECT_EQ(button->TransparentColor(), 0xD8E9EC);
    EXPECT_EQ(button->DepthEvent(), 1);
    EXPECT_TRUE(button->ShowFocus());
}

}  // namespace
}  // namespace quillfen
