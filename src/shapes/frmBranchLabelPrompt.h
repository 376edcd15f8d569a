#pragma once

#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class TextBox;
}

namespace quillfen {

class CConfig;

// " Add Branch Labels?": asks for the four branch label texts of a new
// Decision. Changes neither the configuration nor the sheet.
class frmBranchLabelPrompt : public CDialogFrame {
public:
    frmBranchLabelPrompt();
    ~frmBranchLabelPrompt() override;

    // Fills the boxes from the configuration as stored and shows the dialog
    // modally; returns when it is hidden.
    void Display(const CConfig& cfgSettings);
    // The boxes' texts without surrounding spaces.
    std::string TopText() const;
    std::string RightText() const;
    std::string BottomText() const;
    std::string LeftText() const;

    ui::TextBox& txtTop() const { return *m_txtTop; }
    ui::TextBox& txtRight() const { return *m_txtRight; }
    ui::TextBox& txtBottom() const { return *m_txtBottom; }
    ui::TextBox& txtLeft() const { return *m_txtLeft; }

private:
    ui::TextBox* m_txtTop = nullptr;
    ui::TextBox* m_txtRight = nullptr;
    ui::TextBox* m_txtBottom = nullptr;
    ui::TextBox* m_txtLeft = nullptr;
};

}  // namespace quillfen
