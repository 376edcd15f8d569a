/*
 * Builds the branch label dialog's controls in code, moves the configured texts in and hands the
 * trimmed answers out. The constructor creates a panel with a heading, four label-and-box rows and
 * OK and Cancel, and stores each box in its member. Display fills the boxes, resets the OK flag
 * and shows the form modally, and the text getters read the boxes afterwards. The getters
 * dereference the box pointers, so they need a fully constructed dialog.
 */
#include "shapes/frmBranchLabelPrompt.h"

#include "foundation/CConfig.h"
#include "foundation/Trap.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbRules.h"

namespace quillfen {

frmBranchLabelPrompt::frmBranchLabelPrompt() : CDialogFrame("frmBranchLabelPrompt", " Add Branch Labels?") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(4470);
    form.SetHeight(3990);

    ui::PictureBox& panel = AddPanel(4305, 3375);
    AddHeading("lblBranchLabelHeadding", "Set Branch Label Text", &panel).Move(90, 90, 1890, 240);
    // The rule runs from 2100 to 4050 at height 240, right of the heading, which ends at 1980.
    ui::Line& rule = factory.NewLine(form, "LineBranchLabelHeading", &panel);
    rule.SetX1(2100);
    rule.SetY1(240);
    rule.SetX2(4050);
    rule.SetY2(240);
    rule.SetBorderColor(kRuleColour);

    ui::Label& intro = factory.NewLabel(form, "lblBranchLabels", &panel);
    intro.Move(270, 510, 3645, 390);
    intro.SetBackStyle(0);
    intro.SetWordWrap(true);
    intro.SetAutoSize(true);
    intro.SetCaption("Enter the text for each branch label coming out of the Decision symbol:");

    struct Side {
        const char* label;
        const char* caption;
        const char* box;
        double labelTop;
        double boxTop;
        ui::TextBox** target;
    };
    // Each label sits 75 below its box's top, and the rows are 420 to 435 apart. The target field
    // says which member receives the box.
    const Side sides[] = {
        {"lblTop", "Top", "txtTop", 1155, 1080, &m_txtTop},
        {"lblRight", "Right", "txtRight", 1575, 1500, &m_txtRight},
        {"lblBottom", "Bottom", "txtBottom", 1995, 1920, &m_txtBottom},
        {"lblLeft", "Left", "txtLeft", 2430, 2355, &m_txtLeft},
    };
    for (const Side& side : sides) {
        ui::Label& label = factory.NewLabel(form, side.label, &panel);
        label.Move(270, side.labelTop, 600, 195);
        label.SetBackStyle(0);
        label.SetAutoSize(true);
        label.SetCaption(side.caption);
        ui::TextBox& box = factory.NewTextBox(form, side.box, &panel);
        box.Move(900, side.boxTop, 3120, 315);
        // Focusing a box selects its whole text, so typing replaces the stored label.
        SelectAllOnFocus(box);
        *side.target = &box;
    }

    ui::Label& note = factory.NewLabel(form, "Label4", &panel);
    note.Move(990, 2790, 2985, 360);
    note.SetBackStyle(0);
    note.SetWordWrap(true);
    note.SetCaption("(Leave text boxes blank on sides that you don't want  labels added.)");

    PlacePanelOutline(panel, factory.NewLine(form, "Line1", &panel), factory.NewLine(form, "Line2", &panel),
                      factory.NewLine(form, "Line3", &panel), factory.NewLine(form, "Line4", &panel));

    AddStandardButtons(false);
    cmdOK->Move(2010, 3585, 1110, 315);
    // Cancel starts 150 past OK's right end (2010 + 1110).
    cmdCancel->Move(3270, 3585, 1110, 315);
}

frmBranchLabelPrompt::~frmBranchLabelPrompt() = default;

void frmBranchLabelPrompt::Display(const CConfig& cfgSettings) {
    // The stored texts go in untrimmed; trimming happens only when the answers are read.
    IgnoreErrors([&] { m_txtTop->SetText(cfgSettings.TopBranchText); });
    IgnoreErrors([&] { m_txtRight->SetText(cfgSettings.RightBranchText); });
    IgnoreErrors([&] { m_txtBottom->SetText(cfgSettings.BottomBranchText); });
    IgnoreErrors([&] { m_txtLeft->SetText(cfgSettings.LeftBranchText); });
    // Reset before each showing, so a dialog shown again reports no OK unless OK is chosen this
    // time.
    m_OK = false;
    // This dialog works in pixels inside its panel too.
    IgnoreErrors([&] { picPanel->SetScaleMode(ui::kScalePixels); });
    DrawPanelShadow();
    IgnoreErrors([&] { ShowModal(); });
}

// A blank or all-space box answers an empty string, which is how the note asks for sides without a
// label.
std::string frmBranchLabelPrompt::TopText() const { return VbRules::Trim(m_txtTop->Text()); }
std::string frmBranchLabelPrompt::RightText() const { return VbRules::Trim(m_txtRight->Text()); }
std::string frmBranchLabelPrompt::BottomText() const { return VbRules::Trim(m_txtBottom->Text()); }
std::string frmBranchLabelPrompt::LeftText() const { return VbRules::Trim(m_txtLeft->Text()); }

}  // namespace quillfen
