#pragma once

#include <array>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class Label;
class Line;
}  // namespace quillfen::ui

namespace quillfen {

// Help and Support: opens the help file or the support page, or reports
// that the user wants to see the event log. Each of its four buttons closes
// it; it has no close box.
class frmHelp : public CDialogFrame {
public:
    frmHelp();
    ~frmHelp() override;

    // Shows the dialog modally; returns when one of its buttons has hidden
    // it. Logs its errors.
    void Display();
    // True when the dialog was left through View Event Log.
    bool ViewLog() const { return m_ViewLog; }

private:
    void cmdHelp_Click();
    void cmdOnlineSupport_Click();
    void cmdViewLog_Click();
    void cmdOK_Click() override;
    void Close();

    std::string m_ModuleName;
    bool m_ViewLog = false;
    ui::Label* Label1 = nullptr;
    ui::Line* linSeparator = nullptr;
    std::array<ui::Label*, 3> lblMessage{};
    ui::PushButton* cmdOnlineSupport = nullptr;
    ui::PushButton* cmdViewLog = nullptr;
};

}  // namespace quillfen
