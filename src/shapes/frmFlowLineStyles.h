#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"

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
class frmFlowLineStyles : public CDialogFrame {
public:
    frmFlowLineStyles();
    ~frmFlowLineStyles() override;

    // A style outside 1 to 21 selects style 1.
    void InitializeSettings(std::int16_t StyleId);
    std::int16_t StyleId() const { return m_StyleId; }

private:
    void DrawStyleFrame(int row, int column, int mode);
    void ShowPreview();
    void LeavePalette();

    void picPanel_MouseDown(double x, double y);
    void picPanel_MouseMove(double x, double y);
    void Form_MouseMove(double x, double y);
    void Form_Paint();

    ui::PictureBox* picCurStyle = nullptr;
    ui::Line* Line1 = nullptr;
    ui::Label* lblSelectedStyle = nullptr;
    ui::PictureBox* picSelected = nullptr;
    ui::ImageList* imlStyles = nullptr;

    std::int16_t m_StyleId = 1;
    std::int16_t m_SelectedRow = 0;
    std::int16_t m_SelectedColumn = 0;
    std::int16_t m_HoverId = 0;
    std::int16_t m_HoverRow = 0;
    std::int16_t m_HoverColumn = 0;
};

}  // namespace quillfen
