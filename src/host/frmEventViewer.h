#pragma once

#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class Label;
class Line;
class TextBox;
}  // namespace quillfen::ui

namespace quillfen {

// Shows the add-in's event log, read once when the viewer is made, so the
// user can read it or copy it into a support request. OK is the only way
// out; the caller shows it modally and unloads it.
class frmEventViewer : public CDialogFrame {
public:
    frmEventViewer();
    ~frmEventViewer() override;

private:
    void Form_Load();
    void GetLogText();
    void cmdCopyToClipboard_Click();
    void cmdOK_Click() override;

    std::string m_ModuleName;
    ui::Label* lblMessage = nullptr;
    ui::Line* linSeparator = nullptr;
    ui::TextBox* txtEvents = nullptr;
    ui::PushButton* cmdCopyToClipboard = nullptr;
};

}  // namespace quillfen
