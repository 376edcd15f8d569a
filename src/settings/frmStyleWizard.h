#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/CDialogFrame.h"

namespace quillfen {

class CConfig;

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
namespace ui {
class CommonDialog;
class Grid;
class ImageList;
class Label;
class Line;
class PictureBox;
class PushButton;
struct GridCommitEdit;
}  // namespace ui

// "Style Wizard": lists the symbols of the active worksheet with their type
// and style, lets the user change both per row and pick one font and one
// line style, and on OK restyles the whole sheet. The font and line style
// serve this run only: the configuration file is never written. Loading
// happens on construction; the caller gives it an owner, shows it modally
// and unloads it.
class frmStyleWizard : public CDialogFrame {
public:
    frmStyleWizard();
    ~frmStyleWizard() override;

private:
    friend class frmStyleWizardAccess;

    void Form_Load();
    void InitializeGrid();
    void PopulateGridRows();
    void iGridShapes_BeforeCommitEdit(ui::GridCommitEdit& edit);
    void iGridShapes_CellSelectionChange(long row, long col, bool selected);
    void ChangeSymbolStyle();
    void cmdChangeFont_Click();
    void cmdChangeFlowlineStyle_Click();
    void RunStyleWizard();
    void FreeObjects();
    void ShowStylePreview(long styleId);
    // Sizes the font sample to its text and font, keeping its bottom edge.
    void FitFontSample(const std::string& toolTipUnit);
    std::shared_ptr<excel::Shape> RowShape(long row);

    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    ui::Label* Label2 = nullptr;
    ui::Grid* iGridShapes = nullptr;
    ui::Label* Label1 = nullptr;
    ui::Label* lblCurrentFont = nullptr;
    ui::PushButton* cmdChangeFont = nullptr;
    ui::Label* lblHeading6 = nullptr;
    ui::PictureBox* picCurrentStyle = nullptr;
    ui::PushButton* cmdChangeStyle = nullptr;
    ui::Label* lblStyle = nullptr;
    ui::PictureBox* picFlowLineStyle = nullptr;
    ui::PushButton* cmdChangeFlowlineStyle = nullptr;
    std::unique_ptr<ui::CommonDialog> CommonDialog1;
    ui::ImageList* imlGrid = nullptr;
    ui::ImageList* imlStyles = nullptr;
    ui::ImageList* imlFLStyles = nullptr;

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    std::unique_ptr<CConfig> m_Config;
    // The shape each row was listed from, so that shapes sharing a name are
    // still told apart at OK.
    std::vector<std::shared_ptr<excel::Shape>> m_RowShapes;
};

}  // namespace quillfen
