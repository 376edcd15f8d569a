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
class Form;
class Grid;
class Label;
class Line;
class OptionButton;
class PictureBox;
class PushButton;
class TextBox;
}  // namespace ui

// The dialog that opens a flowcharting run: start terminator and start cell,
// drawing area, page set-up and the catalogue of flowchart templates. The
// command layer calls Display and then reads the result properties.
class frmStart : public CDialogFrame {
public:
    frmStart();
    ~frmStart() override;

    // Fills the controls from the run's configuration and shows the dialog
    // modally; returns when it is hidden.
    void Display(CConfig& oConfig);

    // 0 cancelled, 1 start, 2 start with a block-diagram template.
    std::int16_t OK() const { return m_Result; }
    bool AddTerminator() const;
    std::string TerminatorText() const;
    std::string StartLocation() const;
    bool ShowGuidelines() const;
    bool HideGridlines() const;
    bool IsGrid() const;
    bool LoadTemplate() const;
    bool CustomLayout() const;
    std::int16_t PaperSize() const;
    std::string Margins() const;
    std::int16_t Orientation() const;
    bool BlockDiagram() const;
    std::string TemplateFolderPath() const { return m_TemplateFolder; }
    std::string TemplateFilePath() const;

    // Appends a row for every readable template file of the folder box's folder.
    void OpenDocumentProperties();

    // The controls, by the names the user and the scripts know them by (the
    // panel, its outline, the shadow and the three buttons are the frame's).
    ui::Label* lblStartSection = nullptr;
    ui::CheckBox* chkStartTerminator = nullptr;
    ui::Label* lblTerminator = nullptr;
    ui::TextBox* txtTerminator = nullptr;
    ui::Label* lblCell = nullptr;
    ui::TextBox* txtCell = nullptr;
    ui::PushButton* cmdChooseCell = nullptr;
    ui::Label* lblTemplateNote = nullptr;

    ui::Label* lblDrawingSection = nullptr;
    std::array<ui::OptionButton*, 3> optGrid{};
    ui::CheckBox* chkHideGridlines = nullptr;
    ui::CheckBox* chkShowGuidelines = nullptr;
    ui::Label* lblGuidelinesNote = nullptr;

    ui::PictureBox* picMargins = nullptr;
    ui::Label* lblPageSetupSection = nullptr;
    std::array<ui::OptionButton*, 2> optCustomLayout{};
    ui::Label* lblPaperSize = nullptr;
    ui::ComboBox* cboPageSize = nullptr;
    ui::Label* lblMargins = nullptr;
    ui::ComboBox* cboMargins = nullptr;
    ui::Label* lblOrientation = nullptr;
    ui::ComboBox* cboOrientation = nullptr;

    ui::PictureBox* picTemplates = nullptr;
    ui::Label* lblTemplates = nullptr;
    ui::Label* lblTemplateFolder = nullptr;
    ui::TextBox* txtFolder = nullptr;
    ui::PushButton* cmdBrowse = nullptr;
    ui::PushButton* cmdRefreshTemplateGrid = nullptr;
    ui::Label* lblSelectTemplate = nullptr;
    ui::Label* lblBlockDiagramNote = nullptr;
    ui::Grid* iGridTemplates = nullptr;
    ui::Label* lblTemplateFilters = nullptr;
    ui::Label* lblPageSizeFilter = nullptr;
    ui::ComboBox* cboPageSizeFilter = nullptr;
    ui::Label* lblOrientationFilter = nullptr;
    ui::ComboBox* cboOrientationFilter = nullptr;
    ui::Label* lblTemplateTypeFilter = nullptr;
    ui::ComboBox* cboTemplateTypeFilter = nullptr;
    ui::PushButton* cmdApplyFilter = nullptr;

private:
    void CreateControls();
    void WireEvents();

    void InitializeControls(CConfig& oConfig);
    void EnablePageSetup(bool enabled);
    void SetUpTemplateGrid();
    std::string CopyTemplateFiles();
    bool IsTemplateValid();
    void SelectFirstVisibleTemplate();
    bool IsBlockDiagramRow(long row) const;

    void chkStartTerminator_Click();
    void optGrid_Click(int index);
    void optCustomLayout_Click(int index);
    void cboMargins_Click();
    void cmdChooseCell_Click();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void cmdBrowse_Click();
    void cmdRefreshTemplateGrid_Click();
    void cmdApplyFilter_Click();
    void iGridTemplates_CellSelectionChange(long row, long col, bool selected);
    std::int16_t m_Result = 0;
    bool m_Filling = false;
    std::string m_TemplateFolder;
};

}  // namespace quillfen
