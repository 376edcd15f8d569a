#include "standin/ui/Form.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"
#include "standin/drawing/FixedTextMeasurer.h"
#include "standin/drawing/ScopedTextMeasurer.h"
#include "standin/ui/CheckBox.h"
#include "standin/ui/ComboBox.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/ImageList.h"
#include "standin/ui/Label.h"
#include "standin/ui/Line.h"
#include "standin/ui/OptionButton.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/PushButton.h"
#include "standin/ui/TextBox.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/VScrollBar.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

using testing::ErrorOf;

class FormTest : public ::testing::Test {
protected:
    FormTest() : owned_(factory_.NewForm("frmTest")), form_(dynamic_cast<Form&>(*owned_)) {}

    ControlFactory factory_;
    std::unique_ptr<ui::Form> owned_;
    Form& form_;
    std::vector<std::string> seen_;
};

TEST_F(FormTest, SettingValuesInCodeRaisesClickOrChangeOnlyWhenTheyChange) {
    auto& txt = factory_.NewTextBox(form_, "txtTop");
    auto& chk = factory_.NewCheckBox(form_, "chkDashed");
    auto& cbo = factory_.NewComboBox(form_, "cboMargins");
    auto& scr = factory_.NewVScrollBar(form_, "scrSpacing");
    txt.Change.Connect([&] { seen_.push_back("txt"); });
    chk.Click.Connect([&] { seen_.push_back("chk"); });
    cbo.Click.Connect([&] { seen_.push_back("cbo"); });
    scr.Change.Connect([&] { seen_.push_back("scr"); });
    cbo.AddItem("Normal");
    cbo.AddItem("Wide");
    scr.SetMin(1);
    scr.SetMax(10);
    seen_.clear();

    txt.SetText("4");
    txt.SetText("4");
    chk.SetValue(ui::kChecked);
    chk.SetValue(ui::kChecked);
    cbo.SetListIndex(1);
    cbo.SetListIndex(1);
    scr.SetValue(7);
    scr.SetValue(7);
    EXPECT_EQ(seen_, (std::vector<std::string>{"txt", "chk", "cbo", "scr"}));
    EXPECT_EQ(cbo.Text(), "Wide");

    EXPECT_EQ(ErrorOf([&] { cbo.SetListIndex(2); }), 380);
    EXPECT_EQ(ErrorOf([&] { scr.SetValue(11); }), 380);
    EXPECT_EQ(ErrorOf([&] { chk.SetValue(3); }), 380);
}

TEST_F(FormTest, TheFrameIsANewWindowsUntilSetAndFixedOnceShown) {
    // A new window: sizable with every box, in the taskbar, where Windows puts it.
    EXPECT_EQ(form_.BorderStyle(), ui::kBorderSizable);
    EXPECT_TRUE(form_.ControlBox());
    EXPECT_TRUE(form_.MinButton());
    EXPECT_TRUE(form_.MaxButton());
    EXPECT_TRUE(form_.ShowInTaskbar());
    EXPECT_EQ(form_.StartUpPosition(), ui::kStartWindowsDefault);
    EXPECT_EQ(ErrorOf([&] { form_.SetBorderStyle(6); }), 380);
    EXPECT_EQ(ErrorOf([&] { form_.SetStartUpPosition(-1); }), 380);

    form_.SetBorderStyle(ui::kBorderFixedDialog);
    form_.SetControlBox(false);
    form_.SetMinButton(false);
    form_.SetMaxButton(false);
    form_.SetShowInTaskbar(false);
    form_.SetStartUpPosition(ui::kStartCenterOwner);
    const std::map<std::string, std::string> told{{"border", "fixed dialog"}, {"controlBox", "False"},
                                                  {"minButton", "False"},     {"maxButton", "False"},
                                                  {"taskbar", "False"},       {"position", "centre owner"}};
    EXPECT_EQ(form_.FrameDetails(), told);

    // Once shown, the window keeps its frame, also after it is hidden.
    form_.ShowForUser();
    form_.Hide();
    const std::function<void()> sets[] = {
        [&] { form_.SetBorderStyle(ui::kBorderSizable); }, [&] { form_.SetControlBox(true); },
        [&] { form_.SetMinButton(true); },                  [&] { form_.SetMaxButton(true); },
        [&] { form_.SetShowInTaskbar(true); },              [&] { form_.SetStartUpPosition(ui::kStartManual); }};
    for (const auto& set : sets) EXPECT_EQ(ErrorOf(set), 382);
    EXPECT_EQ(form_.FrameDetails(), told);
}

TEST_F(FormTest, OptionsOfOneContainerFormAGroup) {
    auto& panel = factory_.NewPictureBox(form_, "picPanel");
    auto& a0 = factory_.NewOptionButton(form_, "optBranchType", &panel, 0);
    auto& a1 = factory_.NewOptionButton(form_, "optBranchType", &panel, 1);
    auto& other = factory_.NewOptionButton(form_, "optOther");
    a0.Click.Connect([&] { seen_.push_back("a0"); });
    a1.Click.Connect([&] { seen_.push_back("a1"); });
    other.SetValue(true);
    a0.SetValue(true);
    a1.SetValue(true);
    EXPECT_FALSE(a0.Value());
    EXPECT_TRUE(a1.Value());
    EXPECT_TRUE(other.Value());  // another container, another group
    EXPECT_EQ(seen_, (std::vector<std::string>{"a0", "a1"}));
}

TEST_F(FormTest, GeometryAnswersInTheContainersScale) {
    auto& panel = factory_.NewPictureBox(form_, "picPanel");
    auto& line = factory_.NewLine(form_, "lineBottom1");
    auto& inner = factory_.NewLine(form_, "bdrLine", &panel, 0);
    panel.Move(90, 90, 4305, 3375);
    line.SetX1(150);
    inner.SetX2(4290);
    form_.SetScaleMode(ui::kScalePixels);
    EXPECT_DOUBLE_EQ(panel.Left(), 6);
    EXPECT_DOUBLE_EQ(panel.Width(), 287);
    EXPECT_DOUBLE_EQ(line.X1(), 10);
    EXPECT_DOUBLE_EQ(inner.X2(), 4290);  // the panel still works in twips
    panel.SetScaleMode(ui::kScalePixels);
    EXPECT_DOUBLE_EQ(inner.X2(), 286);
    EXPECT_DOUBLE_EQ(panel.ScaleWidth(), 287);
    EXPECT_EQ(ErrorOf([&] { form_.SetScaleMode(7); }), 380);
}

TEST_F(FormTest, FocusMovesWithLostFocusFirstAndIsRefusedWhereTheHostRefusesIt) {
    auto& a = factory_.NewTextBox(form_, "txtA");
    auto& b = factory_.NewTextBox(form_, "txtB");
    auto& lbl = factory_.NewLabel(form_, "lblTitle");
    a.GotFocus.Connect([&] { seen_.push_back("a+"); });
    a.LostFocus.Connect([&] { seen_.push_back("a-"); });
    b.GotFocus.Connect([&] { seen_.push_back("b+"); });
    EXPECT_EQ(ErrorOf([&] { a.SetFocus(); }), vberr::kInvalidProcedureCall);  // form not shown
    form_.ShowForUser();
    EXPECT_EQ(seen_, (std::vector<std::string>{"a+"}));  // the first control takes the focus
    b.SetFocus();
    EXPECT_EQ(seen_, (std::vector<std::string>{"a+", "a-", "b+"}));
    EXPECT_EQ(form_.ActiveControl(), &b);
    b.SetEnabled(false);
    EXPECT_EQ(ErrorOf([&] { b.SetFocus(); }), vberr::kInvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { lbl.SetFocus(); }), 438);
}

TEST_F(FormTest, EnterPressesTheDefaultButtonWithoutMovingTheFocusAndEscTheCancelButton) {
    auto& txt = factory_.NewTextBox(form_, "txtShapeText");
    auto& ok = factory_.NewPushButton(form_, "cmdOK");
    auto& cancel = factory_.NewPushButton(form_, "cmdCancel");
    auto& other = factory_.NewPushButton(form_, "cmdOther");
    ok.SetDefault(true);
    cancel.SetCancel(true);
    other.SetDefault(true);
    ok.SetDefault(true);  // one default per form
    EXPECT_FALSE(other.Default());
    ok.Click.Connect([&] { seen_.push_back("ok"); });
    cancel.Click.Connect([&] { seen_.push_back("cancel"); });
    txt.LostFocus.Connect([&] { seen_.push_back("txt-"); });
    form_.ShowForUser();
    UserDriver user(form_);
    user.Key("ENTER");
    user.Key("ESC");
    EXPECT_EQ(seen_, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_EQ(form_.ActiveControl(), &txt);
    // A click moves the focus first.
    user.Click("cmdOK");
    EXPECT_EQ(seen_, (std::vector<std::string>{"ok", "cancel", "txt-", "ok"}));
    ok.SetEnabled(false);
    seen_.clear();
    user.Key("ENTER");  // a disabled default button is not pressed
    EXPECT_TRUE(seen_.empty());
    EXPECT_THROW(user.Click("cmdOK"), ScriptFailure);
}

TEST_F(FormTest, KeyPreviewSeesF1AndCtrlEnterBreaksAMultiLineBox) {
    auto& txt = factory_.NewTextBox(form_, "txtText");
    auto& ok = factory_.NewPushButton(form_, "cmdOK");
    ok.SetDefault(true);
    txt.SetMultiLine(true);
    int pressed = 0;
    form_.SetKeyPreview(true);
    form_.KeyDown.Connect([&](int& code, int) { pressed = code; });
    form_.ShowForUser();
    UserDriver user(form_);
    user.Key("F1");
    EXPECT_EQ(pressed, ui::kKeyF1);
    user.Type("txtText", "one");
    user.Key(ui::kKeyEnter, ui::kCtrlMask);
    user.Type("txtText", "two");
    EXPECT_EQ(txt.Text(), "one\r\ntwo");
}

TEST_F(FormTest, SetSelectsAllTypesUnderMaxLengthAndTabsOut) {
    auto& spacing = factory_.NewTextBox(form_, "txtSpacing");
    auto& next = factory_.NewTextBox(form_, "txtNext");
    spacing.SetText("4");
    spacing.SetMaxLength(2);
    std::vector<std::string> changes;
    spacing.Change.Connect([&] { changes.push_back(spacing.Text()); });
    spacing.LostFocus.Connect([&] { seen_.push_back("left " + spacing.Text()); });
    next.GotFocus.Connect([&] {
        // As the dialogs do: select the whole text on focus.
        next.SetSelStart(0);
        next.SetSelLength(static_cast<long>(next.Text().size()));
    });
    next.SetText("abc");
    form_.ShowForUser();
    UserDriver user(form_);
    user.Set("txtSpacing", "123");
    EXPECT_EQ(spacing.Text(), "12");
    EXPECT_EQ(changes, (std::vector<std::string>{"12"}));
    EXPECT_EQ(seen_, (std::vector<std::string>{"left 12"}));
    EXPECT_EQ(form_.ActiveControl(), &next);
    EXPECT_EQ(next.SelLength(), 3);
    user.Type("txtNext", "x");  // typing replaces the selection
    EXPECT_EQ(next.Text(), "x");
}

TEST_F(FormTest, TheDriverFindsArraysAndRefusesWhatAUserCannotDo) {
    auto& panel = factory_.NewPictureBox(form_, "picControls", nullptr, 0);
    factory_.NewOptionButton(form_, "optX", &panel, 0);
    auto& o1 = factory_.NewOptionButton(form_, "optX", &panel, 1);
    auto& cbo = factory_.NewComboBox(form_, "cboFilter");
    cbo.AddItem("All");
    factory_.NewLabel(form_, "lblNote");
    form_.ShowForUser();
    UserDriver user(form_);
    user.Click("optX(1)");
    EXPECT_TRUE(o1.Value());
    EXPECT_THROW(user.Click("optX(2)"), ScriptFailure);
    EXPECT_THROW(user.Choose("cboFilter", "None"), ScriptFailure);
    EXPECT_THROW(user.Set("cboFilter", "x"), ScriptFailure);
    EXPECT_THROW(user.Check("lblNote"), ScriptFailure);
    panel.SetVisible(false);
    EXPECT_THROW(user.Click("optX(0)"), ScriptFailure);
    EXPECT_THROW(UserDriver::KeyCode("F13"), ScriptFailure);
    EXPECT_THROW(factory_.NewOptionButton(form_, "optX", &panel, 1), VbError);
}

TEST_F(FormTest, ImageListsAnswerPicturesByIndexFromOne) {
    auto& list = factory_.NewImageList(form_, "imlStyles");
    list.SetIconSize(48, 48);
    auto picture = os::Picture::Bitmap(1, 1, {0xFFFFFF}, "style 1");
    EXPECT_EQ(list.AddPicture(picture), 1);
    EXPECT_EQ(list.ItemPicture(1), picture);
    EXPECT_EQ(ErrorOf([&] { list.ItemPicture(0); }), 35600);
    EXPECT_EQ(ErrorOf([&] { list.ItemPicture(2); }), 35600);
    EXPECT_EQ(ErrorOf([&] { list.SetIconSize(16, 16); }), 380);
}

TEST_F(FormTest, AnAutoSizedLabelTakesItsTextsSize) {
    ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    auto& lbl = factory_.NewLabel(form_, "lblCurrentFont");
    lbl.SetFont(ui::Font{"Tahoma", 10});
    lbl.SetCaption("Tahoma 10 pt");
    lbl.Move(100, 200, 500, 300);
    lbl.SetAutoSize(true);
    // 12 characters of 5 points, one 12-point line; in twips.
    EXPECT_DOUBLE_EQ(lbl.Width(), 12 * 5 * 20);
    EXPECT_DOUBLE_EQ(lbl.Height(), 12 * 20);
    EXPECT_DOUBLE_EQ(lbl.Top(), 200);
    lbl.SetFont(ui::Font{"Tahoma", 20});
    EXPECT_DOUBLE_EQ(lbl.Height(), 24 * 20);
    // Wrapped: the width stays and the words take three lines.
    lbl.SetFont(ui::Font{"Tahoma", 10});
    lbl.SetWordWrap(true);
    lbl.SetWidth(45 * 20);
    lbl.SetCaption("one two three four");
    EXPECT_DOUBLE_EQ(lbl.Width(), 45 * 20);
    EXPECT_DOUBLE_EQ(lbl.Height(), 3 * 12 * 20);
}

TEST_F(FormTest, PictureBoxKeepsWhatIsDrawnInTwips) {
    auto& pic = factory_.NewPictureBox(form_, "picPanel");
    pic.SetScaleMode(ui::kScalePixels);
    pic.DrawLine(1, 2, 3, 4, 0x9C9B91, true);
    auto* box = dynamic_cast<PictureBox*>(&pic);
    ASSERT_EQ(box->Drawn().size(), 1u);
    EXPECT_EQ(box->Drawn()[0].kind, DrawOp::Kind::kBox);
    EXPECT_DOUBLE_EQ(box->Drawn()[0].x2, 45);
    pic.Cls();
    EXPECT_TRUE(box->Drawn().empty());
}

TEST_F(FormTest, MouseStepsReachShownPictureBoxesAndTheWindow) {
    auto& pic = factory_.NewPictureBox(form_, "picPanel", nullptr, 0);
    std::vector<std::string> seen;
    pic.MouseDown.Connect([&](int button, int, double x, double y) {
        seen.push_back("down " + std::to_string(button) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    });
    pic.MouseMove.Connect([&](int button, int, double x, double y) {
        seen.push_back("move " + std::to_string(button) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    });
    form_.MouseMove.Connect([&](int, int, double x, double y) {
        seen.push_back("window " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    });
    UserDriver user(form_);
    EXPECT_THROW(user.MouseMove("picPanel(0)", 1, 1), ScriptFailure);  // the form is not shown yet
    form_.ShowForUser();
    user.MouseMove("picPanel(0)", 10, 20);
    user.MouseDown("picPanel(0)", 395, 339);
    user.MouseMove("", 5, 600);  // below the box: the window itself
    user.MouseMove("", 5, 6);    // over the box, in the window's twips: the box, in its own
    EXPECT_EQ(seen, (std::vector<std::string>{"move 0 10,20", "down 1 395,339", "window 5,600", "move 0 5,6"}));
    pic.SetVisible(false);
    EXPECT_THROW(user.MouseDown("picPanel(0)", 1, 1), ScriptFailure);
}

// A palette with a box over its lower part, as a dialog masks what it
// does not offer: the pointer reaches whatever the host finds in front at
// the point.
class OverlapTest : public FormTest {
protected:
    OverlapTest()
        : panel_(Box("picPanel", 0, 0, 3000, 3000)), mask_(Box("picMask", 0, 2010, 3000, 990)), user_(form_) {
        panel_.SetScaleMode(ui::kScalePixels);  // 200 by 200 pixels; the mask from y 134 down
    }

    PictureBox& Box(const std::string& name, double left, double top, double width, double height) {
        auto& box = dynamic_cast<PictureBox&>(factory_.NewPictureBox(form_, name));
        box.Move(left, top, width, height);
        box.MouseDown.Connect([this, name](int, int, double x, double y) { Seen(name + " down", x, y); });
        box.MouseMove.Connect([this, name](int, int, double x, double y) { Seen(name + " move", x, y); });
        box.Click.Connect([this, name] { seen_.push_back(name + " click"); });
        return box;
    }
    void Seen(const std::string& what, double x, double y) {
        seen_.push_back(what + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    // What a press and release at the point of the palette reached.
    std::vector<std::string> PressAt(double x, double y) {
        seen_.clear();
        user_.MouseDown("picPanel", x, y);
        user_.MouseUp("picPanel", x, y);
        return seen_;
    }

    PictureBox& panel_;
    PictureBox& mask_;
    UserDriver user_;
};

TEST_F(OverlapTest, TheControlInFrontAtThePointTakesThePressMoveAndRelease) {
    form_.ShowForUser();
    using V = std::vector<std::string>;
    // Above the mask: the palette, in its own pixels.
    EXPECT_EQ(PressAt(10, 20), (V{"picPanel down 10,20", "picPanel click"}));
    // Under the mask, made after the palette: the mask, in its own twips.
    EXPECT_EQ(PressAt(10, 150), (V{"picMask down 150,240", "picMask click"}));
    // Its top edge belongs to it; the row of pixels above, to the palette.
    EXPECT_EQ(PressAt(0, 134), (V{"picMask down 0,0", "picMask click"}));
    EXPECT_EQ(PressAt(0, 133.9), (V{"picPanel down 0,133", "picPanel click"}));
    seen_.clear();
    user_.MouseMove("picPanel", 10, 150);
    user_.MouseMove("", 150, 2250);  // the window's twips, over the mask
    EXPECT_EQ(seen_, (V{"picMask move 150,240", "picMask move 150,240"}));

    // Hidden, or disabled (the pointer passes through it), the mask lets the palette have it.
    mask_.SetVisible(false);
    EXPECT_EQ(PressAt(10, 150), (V{"picPanel down 10,150", "picPanel click"}));
    mask_.SetVisible(true);
    mask_.SetEnabled(false);
    EXPECT_EQ(PressAt(10, 150), (V{"picPanel down 10,150", "picPanel click"}));
    mask_.SetEnabled(true);
    // Brought to the front, the palette covers the mask; the mask back in front covers it again.
    panel_.BringToFront();
    EXPECT_EQ(PressAt(10, 150), (V{"picPanel down 10,150", "picPanel click"}));
    mask_.BringToFront();
    EXPECT_EQ(PressAt(10, 150), (V{"picMask down 150,240", "picMask click"}));
    // A point off the palette that nothing covers is still the palette's.
    EXPECT_EQ(PressAt(-5, 300), (V{"picPanel down -5,300", "picPanel click"}));
}

TEST_F(OverlapTest, AReleaseClicksOnlyTheControlThePressWentDownOn) {
    auto& label = factory_.NewLabel(form_, "lblNote", &mask_);  // inside the mask
    label.Move(1000, 0, 1000, 500);
    label.Click.Connect([this] { seen_.push_back("lblNote click"); });
    auto& over = factory_.NewLabel(form_, "lblOver");  // on the window, made after the palette
    over.Move(0, 0, 3000, 1000);
    over.Click.Connect([this] { seen_.push_back("lblOver click"); });
    auto& button = factory_.NewPushButton(form_, "cmdOK");
    button.Move(2000, 500, 600, 300);
    button.Click.Connect([this] { seen_.push_back("cmdOK click"); });
    form_.ShowForUser();
    using V = std::vector<std::string>;

    // Down on the palette, up over the mask, and the reverse: no click.
    seen_.clear();
    user_.MouseDown("picPanel", 10, 20);
    user_.MouseUp("picPanel", 10, 150);
    user_.MouseDown("picPanel", 10, 150);
    user_.MouseUp("picPanel", 10, 20);
    EXPECT_EQ(seen_, (V{"picPanel down 10,20", "picMask down 150,240"}));
    // A release without a press first clicks nothing.
    seen_.clear();
    user_.MouseUp("picPanel", 10, 20);
    EXPECT_TRUE(seen_.empty());
    // A label inside the mask is in front of the mask.
    EXPECT_EQ(PressAt(100, 140), (V{"lblNote click"}));
    // A label on the window lies under the palette, which has a window of its own.
    EXPECT_EQ(PressAt(10, 20), (V{"picPanel down 10,20", "picPanel click"}));
    // A button in front: the press takes the focus, the release clicks it.
    form_.MoveFocus(nullptr);
    user_.MouseDown("picPanel", 150, 40);
    EXPECT_EQ(form_.Focused(), form_.Find("cmdOK"));
    seen_.clear();
    user_.MouseUp("picPanel", 150, 40);
    EXPECT_EQ(seen_, (V{"cmdOK click"}));
}

}  // namespace
}  // namespace quillfen::standin
