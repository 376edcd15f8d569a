#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "foundation/CConfig.h"
#include "foundation/CDialogFrame.h"
#include "foundation/IniData.h"

namespace quillfen {

class CIniFileHandler;

namespace excel {
class Range;
}  // namespace excel
namespace ui {
class CheckBox;
class ComboBox;
class CommonDialog;
class Grid;
class Image;
class ImageList;
class Label;
class Line;
class OptionButton;
class PictureBox;
class PushButton;
class TextBox;
struct GridCommitEdit;
struct GridCompare;
}  // namespace ui

// "Quillfen Settings": the configuration and the symbol list in one dialog
// with two tabs. Every control edits the dialog's own copies (m_Config and
// the in-memory symbols.ini); only OK writes the two files, Cancel drops
// the copies. Loading happens on construction; the caller gives it an
// owner, shows it modally and unloads it.
//
// The procedures are spread over one source file per concern:
// frmSettings.cpp (window, tabs, list switch, OK, Cancel, help),
// frmSettingsSpecial.cpp (the single settings, font, line style, advanced
// settings), frmSettingsGrid.cpp (the symbol grid and the record),
// frmSettingsEditRules.cpp (what a cell edit may commit),
// frmSettingsCommands.cpp (restyle, move, export), frmSettingsChooser.cpp
// (the symbol-list chooser).
class frmSettings : public CDialogFrame {
public:
    frmSettings();
    ~frmSettings() override;

private:
    friend class frmSettingsAccess;

    struct Tab {
        ui::PictureBox* box = nullptr;
        ui::Line* lineTabTop1 = nullptr;
        ui::Line* lineTabTop2 = nullptr;
        ui::Line* lineTabLeft = nullptr;
        ui::Line* lineTabRight = nullptr;
        ui::Label* lblTabText = nullptr;
    };
    struct PanelBorder {
        ui::Line* top = nullptr;
        ui::Line* bottom = nullptr;
        ui::Line* left = nullptr;
        ui::Line* right = nullptr;
    };

    // Window and "Symbol List" tab.
    void CreateControls();
    void Form_Load();
    void InitializePanels();
    void ShowSelectedTab();
    void CenterTabCaption(int Index);
    void picTab_Click(int Index);
    void cboActiveSymbolList_Click();
    void ApplyActiveSymbolList();
    void cmdAction_Click(int Index);
    void ShowSettingsHelp();
    void Form_KeyDown(int& KeyCode, int Shift);
    void Form_Unload();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    // Special symbol settings.
    void CreateSpecialControls();
    void InitializeControls();
    void ChangeSymbolFont();
    void ChangeFlowlineStyle();
    void cmdAdvancedFormatting_Click();
    // Sizes the font sample to its caption and font, keeping its bottom edge.
    void FitFontSample(const std::string& caption, const std::string& fontName, double fontSize, bool bold,
                       bool italic);

    // Symbol grid.
    void LoadPictureLists();
    void InitializeGrid();
    void PopulateGridRows();
    void PopulateGridRowsWithBasicSymbols();
    // Fills one row from its section; raises when a number does not read.
    void FillRow(int symbolId, const std::string& order, bool readSymbolId);
    // Row heights, fits, current cell and preview after a fill.
    void FinishFill();
    void SortGridByOrder();
    void iGridShapes_CompareRows(ui::GridCompare& compare);
    void iGridShapes_CurrentRowChanged(long row, long col, bool selected);
    void SetMoveButtons(long row);
    void ShowStylePreview(long styleId);
    void UpdateLocalIniFileType(const std::string& delimiter);
    // Writes the eight keys of a row into its section.
    void WriteRow(long row, const std::string& delimiter);
    void SaveGrid();
    long FindRowBySymbolId(int16_t symbolId);
    void ReleaseIniData();

    // Edit rules.
    void iGridShapes_BeforeCommitEdit(ui::GridCommitEdit& edit);
    bool DuplicateKeywordFound(long row, std::string& keywords);

    // Row commands.
    void ChangeSymbolStyle();
    void cmdMove_Click(int Index);
    void ExportSymbolList();
    static void FormatHeaderCell(excel::Range& cell);

    // The symbol-list chooser.
    void EditSymbolList();

    std::array<Tab, 2> picTab{};
    std::array<ui::PictureBox*, 2> picPanel{};
    std::array<PanelBorder, 2> panelBorder{};
    std::array<ui::Label*, 8> lblHeading{};
    ui::ComboBox* cboActiveSymbolList = nullptr;
    std::array<ui::PushButton*, 7> cmdAction{};
    ui::Grid* iGridShapes = nullptr;
    std::array<ui::PushButton*, 2> cmdMove{};
    ui::Label* lblCurrentFont = nullptr;
    ui::PictureBox* picCurrentStyle = nullptr;
    ui::PictureBox* picFlowLineStyle = nullptr;
    std::unique_ptr<ui::CommonDialog> CommonDialog1;
    ui::ImageList* imlGrid = nullptr;
    ui::ImageList* imlStyles = nullptr;
    ui::ImageList* imlFLStyles = nullptr;

    std::array<ui::PictureBox*, 4> picControls{};
    std::array<ui::Line*, 4> lineHighlight{};
    std::array<ui::Label*, 5> lblControlU{};
    std::array<ui::Label*, 7> lblControl{};
    ui::CheckBox* chkEndTerminator = nullptr;
    ui::CheckBox* chkOnPageReference = nullptr;
    ui::CheckBox* chkOffPageReference = nullptr;
    ui::CheckBox* chkGroupBranchLabels = nullptr;
    ui::CheckBox* chkAddFlowLine = nullptr;
    ui::CheckBox* chkAlternateProcessDashedLine = nullptr;
    std::array<ui::OptionButton*, 3> optBranchLabels{};
    std::array<ui::OptionButton*, 2> optBranchPosition{};
    std::array<ui::OptionButton*, 3> optFlowLineType{};
    std::array<ui::TextBox*, 4> txtBranchLabel{};
    // The small pictures beside the decision, terminator and connector
    // settings, and beside each flow-line type.
    ui::Image* Image1 = nullptr;
    ui::Image* Image2 = nullptr;
    ui::Image* Image3 = nullptr;
    ui::Image* Image4 = nullptr;
    std::array<ui::Image*, 3> imgConnector{};

    int16_t m_CurrentTab = 0;
    int16_t m_SelectedTabHeight = 0;
    int16_t m_TabHeight = 0;
    int16_t m_SelectedTabTop = 0;
    int16_t m_TabTop = 0;
    std::array<std::string, 2> m_TabCaptions;
    CConfig m_Config;
    std::unique_ptr<CIniFileHandler> m_IniHandler;
    IniData m_IniData;
    int32_t m_CurrentRow = 0;
    std::string m_ModuleName;
    bool m_IniDataReleased = false;
    bool m_FormLoaded = false;
    // Sections the My Symbols fill could not show (a value that does not
    // read): saving leaves them exactly as they are.
    std::set<int> m_UnreadSymbols;
};

}  // namespace quillfen
