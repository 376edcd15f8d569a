/*
 * Builds and runs the restart notice: two wrapped, auto-sized labels in one control array, a
 * "don't show again" box, and a default OK button. Display clears m_OK and shows the form modally
 * under a log-only Trap. OK copies the box into m_ShowRestartMessage, sets m_OK and hides the
 * form, which ends the show. Esc, caught through the form's KeyDown, copies the box too but does
 * not hide.
 */
#include "host/frmRestart.h"

#include "foundation/Trap.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"

namespace quillfen {

namespace {
// Applied to both notice labels.
const ui::Font kNoticeFont{"Tahoma", 9.75};
}

frmRestart::frmRestart() : CDialogFrame("frmRestart", " Restart Flowcharting") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    UseFixedSingleBorder();
    form.SetWidth(4890);
    form.SetHeight(3240);

    ui::PictureBox& panel = AddPanel(4725, 2625);
    const struct {
        double left, top, width, height;
        const char* caption;
    } labels[] = {
        {180, 270, 4335, 480, "Quillfen has detected existing shapes on the worksheet."},
        {180, 990, 4350, 960,
         "To restart flowcharting, select a worksheet cell and type in the next process step. When you hit <Enter> "
         "Quillfen will prompt you, asking which symbol to add a flow line from."},
    };
    for (int i = 0; i < 2; ++i) {
        // Both labels share the name lblRestart, with indices 0 and 1.
        ui::Label& label = factory.NewLabel(form, "lblRestart", &panel, i);
        label.Move(labels[i].left, labels[i].top, labels[i].width, labels[i].height);
        label.SetBackStyle(0);
        label.SetFont(kNoticeFont);
        label.SetWordWrap(true);
        label.SetAutoSize(true);
        label.SetCaption(labels[i].caption);
        lblRestart[static_cast<size_t>(i)] = &label;
    }
    chkNoShow = &factory.NewCheckBox(form, "chkNoShow", &panel);
    chkNoShow->Move(180, 2250, 3525, 285);
    chkNoShow->SetCaption("Don't show this message again");
    // Starts unchecked, so OK leaves m_ShowRestartMessage true unless the user ticks the box.
    chkNoShow->SetValue(ui::kUnchecked);

    cmdOK = &AddButton("cmdOK", "&OK");
    cmdOK->SetDefault(true);
    cmdOK->Move(3690, 2835, 1110, 315);
    cmdOK->Click.Connect([this] { cmdOK_Click(); });

    // The window sees keys first (the frame sets key preview), so Esc
    // reaches it wherever the focus is.
    form.KeyDown.Connect([this](int& keyCode, int shift) { Form_KeyDown(keyCode, shift); });
}

frmRestart::~frmRestart() = default;

void frmRestart::Display() {
    // Cleared before each show, so only an OK during this show leaves it true; a show the Trap
    // catches returns with it false.
    m_OK = false;
    m_ModuleName = "frmRestart";
    Trap({m_ModuleName, "Display", kLogOnly}, [&] {
        DrawPanelShadow();
        ShowModal();
    });
}

// Any value other than unchecked, checked or greyed, gives false, and the notice is not shown next
// time.
void frmRestart::TakeCheckBox() { m_ShowRestartMessage = chkNoShow->Value() == ui::kUnchecked; }

void frmRestart::cmdOK_Click() {
    // Even if reading the box fails, m_OK is still set and the form still hidden.
    IgnoreErrors([&] { TakeCheckBox(); });
    m_OK = true;
    IgnoreErrors([&] { m_Form->Hide(); });
}

void frmRestart::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    // Esc takes the box's state but leaves the notice open: OK is the way out.
    if (KeyCode == ui::kKeyEscape) IgnoreErrors([&] { TakeCheckBox(); });
}

}  // namespace quillfen
