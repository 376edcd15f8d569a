#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen {

class CConfig;

namespace ui {
class CheckBox;
class ComboBox;
class CommonDialog;
class Label;
class Line;
class OptionButton;
class PictureBox;
class PushButton;
}  // namespace ui

// " Advanced Settings": symbol sizing, text alignment and capitalisation,
// the prefix delimiter, the question-mark rule, the branch label font and
// colour, and the default flow direction. It never writes a configuration:
// InitializeSettings loads the controls from the caller's record, and after
// OK the caller reads the values back through the properties below, which
// are computed from the controls when read.
//
// Use: construct (the form loads), InitializeSettings(config), ShowModal(owner),
// then, when OK(), copy the fourteen properties into the record; Unload().
class frmAdvancedSettings : public CDialogFrame {
public:
    frmAdvancedSettings();
    ~frmAdvancedSettings() override;

    // Only reads the record. Loads each control once; call it once per dialog.
    void InitializeSettings(const CConfig& config);

    bool AutoSizeHeight() const;
    bool QuestionIsDecision() const;
    bool BranchesUseDefaultFont() const;
    std::string BranchFontName() const;
    // The sample's size rounded to a whole point, a half to the even neighbour.
    std::int16_t BranchFontSize() const;
    bool BranchFontBold() const;
    bool BranchFontItalic() const;
    std::int32_t BranchFontColor() const;
    bool Capitalize() const;
    // 0 top to bottom, 1 left to right, 2 automatic.
    std::int16_t FlowDirection() const;
    bool SmartSizing() const;
    std::int32_t HorizontalAlignment() const;
    std::int32_t VerticalAlignment() const;
    std::string PrefixDelimiter() const;

private:
    friend class frmAdvancedSettingsAccess;

    void Form_Load();
    // Loads every control from the record (despite its name), in a fixed
    // order; a failure leaves the later controls as designed.
    void SetTextAlignment(const CConfig& config);
    void EnableBranchFontControls();
    void cmdBranchLabelFont_Click();
    void cmdBranchLabelColor_Click();
    // Sets the sample's font and keeps its bottom edge where it was: a larger
    // font makes it grow upwards.
    void SetSampleFont(const std::string& name, double size, bool bold, bool italic);

    ui::Label* lblTextFormatting = nullptr;
    ui::CheckBox* chkAutoSizeHeight = nullptr;
    ui::CheckBox* chkSmartSizing = nullptr;
    ui::Label* lblSymbolTextFormatting = nullptr;
    ui::CheckBox* chkCapitalize = nullptr;
    ui::Label* lblHorizontalAlignment = nullptr;
    ui::ComboBox* cboTextAlignment = nullptr;
    ui::Label* lblPrefixDelimiter = nullptr;
    ui::ComboBox* cboDelimiters = nullptr;
    ui::Label* lblDelimiterDesc = nullptr;
    ui::Label* lblBranchLabelFormmating = nullptr;
    ui::CheckBox* chkQuestionMarkIsDecision = nullptr;
    ui::CheckBox* chkBranchesUseDefaultFont = nullptr;
    ui::Label* lblBranchLabelFont = nullptr;
    ui::PictureBox* picFontPreview = nullptr;
    ui::Label* lblBranchText = nullptr;
    ui::PushButton* cmdBranchLabelFont = nullptr;
    ui::PushButton* cmdBranchLabelColor = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label1 = nullptr;
    std::array<ui::OptionButton*, 3> optFlowDirection{};
    std::unique_ptr<ui::CommonDialog> CommonDialog1;

    std::string m_ModuleName;
};

}  // namespace quillfen
