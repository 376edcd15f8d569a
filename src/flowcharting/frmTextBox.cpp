/*
 * Builds the label-text dialog on the shared frame: a multi-line text box on the content panel,
 * and OK and Cancel without a Help button. Display resets the answer and the box before each show,
 * so a reused dialog starts empty. TextBoxText trims only the spaces around what was typed.
 */
#include "flowcharting/frmTextBox.h"

#include "foundation/Trap.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"

namespace quillfen {

frmTextBox::frmTextBox() : CDialogFrame("frmTextBox", "  Add Label") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    UseFixedSingleBorder();
    form.SetWidth(4905);
    form.SetHeight(2520);

    // The panel has to exist before its outline, and before DrawPanelShadow in Display.
    AddPanel(4725, 1905);
    AddPanelOutline();

    ui::Label& lblContent = f.NewLabel(form, "lblContent", picPanel);
    lblContent.SetBackStyle(0);
    lblContent.SetAutoSize(true);
    lblContent.SetCaption("Label text:");
    lblContent.Move(195, 270, 750, 195);

    // Several lines: Enter presses OK, so a new line is typed with Ctrl+Enter.
    m_txtContent = &f.NewTextBox(form, "txtContent", picPanel);
    m_txtContent->SetMultiLine(true);
    m_txtContent->Move(180, 540, 4335, 1185);

    // False: no Help button, because the constructor gives the frame no help topic.
    AddStandardButtons(false);
    cmdOK->Move(2430, 2115, 1110, 315);
    cmdCancel->Move(3690, 2115, 1110, 315);
}

frmTextBox::~frmTextBox() = default;

void frmTextBox::Display() {
    IgnoreErrors([&] {
        // Both are reset on every call. Without this, a second Display would open with the last
        // text and an OK left over from the last close.
        m_OK = false;
        m_txtContent->SetText("");
        DrawPanelShadow();
        ShowModal();
    });
}

std::string frmTextBox::TextBoxText() const {
    const std::string& text = m_txtContent->Text();
    // Only the space character is trimmed. Tabs and line breaks at either end stay, and a text of
    // nothing but spaces gives an empty result.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For "  ab  ", first is 2 and the last non-space is at 3, so the length is 3 - 2 + 1 = 2,
    // giving "ab".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void frmTextBox::cmdOK_Click() {
    IgnoreErrors([&] {
        m_OK = true;
        m_Form->Hide();
    });
}

void frmTextBox::cmdCancel_Click() {
    IgnoreErrors([&] {
        m_OK = false;
        m_Form->Hide();
    });
}

}  // namespace quillfen
