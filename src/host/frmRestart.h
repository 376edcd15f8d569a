#pragma once

#include <array>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class CheckBox;
class Label;
}  // namespace quillfen::ui

namespace quillfen {

// " Restart Flowcharting": tells the user, before a run restarts on a sheet
// that already holds shapes, how the next entry is joined to the chart, and
// offers to stop showing itself. OK is the only way out.
class frmRestart : public CDialogFrame {
public:
    frmRestart();
    ~frmRestart() override;

    // Shows the notice modally; returns when it is hidden. Logs its errors.
    void Display();
    // Show the notice at the next restart: set by OK (and Esc) from the box.
    bool ShowRestartMessage() const { return m_ShowRestartMessage; }

    std::array<ui::Label*, 2> lblRestart{};
    ui::CheckBox* chkNoShow = nullptr;

private:
    void cmdOK_Click() override;
    void Form_KeyDown(int& KeyCode, int Shift);
    void TakeCheckBox();

    std::string m_ModuleName;
    bool m_ShowRestartMessage = false;
};

}  // namespace quillfen
