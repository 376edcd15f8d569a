#pragma once

#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen {
namespace ui {
class TextBox;
}  // namespace ui

// "  Add Label": asks for the text of a free label during a flowcharting run.
class frmTextBox : public CDialogFrame {
public:
    frmTextBox();
    ~frmTextBox() override;

    // Shows the dialog modally with an empty box; returns when it is hidden.
    void Display();
    // The typed text without spaces at both ends; inner line breaks stay.
    std::string TextBoxText() const;

    ui::TextBox& txtContent() const { return *m_txtContent; }

private:
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    ui::TextBox* m_txtContent = nullptr;
};

}  // namespace quillfen
