#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillfen::ui {
class Form;
class ImageList;
class Label;
class Line;
class PictureBox;
class PushButton;
}  // namespace quillfen::ui

namespace quillfen {

// " Flow Line Style": the user picks one of the 21 line styles from a
// palette of 7 x 3 samples. The caller shows it modally, with its own
// dialog as owner, after InitializeSettings, and reads OK and StyleId.
class frmFlowLineStyles {
public:
    frmFlowLineStyles();
    ~frmFlowLineStyles();
    frmFlowLineStyles(const frmFlowLineStyles&) = delete;
    frmFlowLineStyles& operator=(const frmFlowLineStyles&) = delete;

    // A style outside 1 to 21 selects style 1.
    void InitializeSettings(std::int16_t StyleId);
    bool OK() const { return m_OK; }
    std::int16_t StyleId() const { return m_StyleId; }

    ui::Form& Form() { return *m_Form; }

private:
    void DrawStyleFrame(int row, int column, int mode);
    void DrawPanelShadow();
    void ShowPreview();
    void LeavePalette();

    void picPanel_MouseDown(double x, double y);
    void picPanel_MouseMove(double x, double y);
    void Form_MouseMove(double x, double y);
    void Form_Paint();
    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<ui::Form> m_Form;
    ui::PictureBox* picPanel = nullptr;
    ui::PictureBox* picCurStyle = nullptr;
    ui::Line* Line1 = nullptr;
    ui::Label* lblSelectedStyle = nullptr;
    ui::PictureBox* picSelected = nullptr;
    ui::PushButton* cmdOK = nullptr;
    ui::PushButton* cmdCancel = nullptr;
    ui::Line* bdrTop = nullptr;
    ui::Line* bdrRight = nullptr;
    ui::Line* bdrBottom = nullptr;
    ui::Line* bdrLeft = nullptr;
    ui::Line* lineBottom1 = nullptr;
    ui::Line* lineBottom2 = nullptr;
    ui::Line* lineRight1 = nullptr;
    ui::Line* lineRight2 = nullptr;
    ui::ImageList* imlStyles = nullptr;

    std::int16_t m_StyleId = 1;
    std::int16_t m_SelectedRow = 0;
    std::int16_t m_SelectedColumn = 0;
    std::int16_t m_HoverId = 0;
    std::int16_t m_HoverRow = 0;
    std::int16_t m_HoverColumn = 0;
    bool m_OK = false;
};

}  // namespace quillfen
