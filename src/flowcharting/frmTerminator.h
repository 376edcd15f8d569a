#pragma once

#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen {
namespace ui {
class CheckBox;
class Label;
class TextBox;
}  // namespace ui
class CConfig;

// " Add End Terminator?": confirms the text and the cell of the End
// terminator a stopping run adds.
class frmTerminator : public CDialogFrame {
public:
    frmTerminator();
    ~frmTerminator() override;

    // Fills the boxes (the configured end text, the proposed cell) and shows
    // the dialog modally; returns when it is hidden.
    void Display(const std::string& TargetCellAddress, const std::string& sType);
    // The boxes' texts without surrounding spaces.
    std::string TerminatorText() const;
    std::string StartLocation() const;

    ui::TextBox& txtTerminator() const { return *m_txtTerminator; }
    ui::TextBox& txtCell() const { return *m_txtCell; }
    ui::CheckBox& chkSetDefaultTerminatorText() const { return *m_chkSetDefault; }

private:
    void InitializeControls(const std::string& TargetCellAddress);
    bool ValidateEntries();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void cmdSelectRange_Click();
    void FreeObjects();

    std::string m_ModuleName;
    std::unique_ptr<CConfig> m_Config;
    ui::TextBox* m_txtTerminator = nullptr;
    ui::TextBox* m_txtCell = nullptr;
    ui::CheckBox* m_chkSetDefault = nullptr;
};

}  // namespace quillfen
