#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class Form;
class ImageList;
class Label;
class Line;
class OptionButton;
class PictureBox;
class PushButton;
}  // namespace quillfen::ui

namespace quillfen {

// "  Select Symbol Style": the user picks one of the 84 symbol styles from
// two palettes of 7 x 6 samples on two tabs and says which symbols it is
// for. The caller shows it modally, with its own dialog as owner, after
// InitializeSettings, and reads OK, StyleId and AppliesTo.
class frmStyles : public CDialogFrame {
public:
    frmStyles();
    ~frmStyles() override;

    // A style outside 1 to 84 selects nothing. CurrentShapeType names the
    // fourth "Apply to" option; empty hides it.
    void InitializeSettings(std::int16_t StyleId, const std::string& CurrentShapeType);
    std::int16_t StyleId() const { return m_StyleId; }
    std::int32_t AppliesTo() const { return m_AppliesTo; }

private:
    struct Tab {
        ui::PictureBox* box = nullptr;
        ui::Label* caption = nullptr;
        ui::Line* lineTabTop1 = nullptr;
        ui::Line* lineTabTop2 = nullptr;
        ui::Line* lineTabLeft = nullptr;
        ui::Line* lineTabRight = nullptr;
    };

    void InitializeTabs();
    void ShowSelectedTab();
    void SetTabCaptionPosition(int index);
    void DrawStyleFrame(int row, int column, int mode);
    void ShowPreview();
    void LeavePalette();
    void RequestRepaint();
    void ShowTab(int index);

    void picPanel_MouseDown(int index, double x, double y);
    void picPanel_MouseMove(int index, double x, double y);
    void Form_MouseMove(double x, double y);

    std::array<Tab, 2> picTab{};
    std::array<ui::PictureBox*, 2> picPanel{};
    ui::PictureBox* picMask = nullptr;
    ui::Label* lbl2000 = nullptr;
    ui::PictureBox* picOptions = nullptr;
    ui::Line* Line4 = nullptr;
    ui::Label* lblSelectedStyle = nullptr;
    ui::PictureBox* picSelected = nullptr;
    ui::Label* lblApplyTo = nullptr;
    std::array<ui::OptionButton*, 4> optApplyStyle{};
    ui::ImageList* imlStyles = nullptr;

    std::int16_t m_StyleId = 0;
    std::int16_t m_SelectedRow = 0;
    std::int16_t m_SelectedColumn = 0;
    std::int16_t m_ShownTab = 0;
    std::int16_t m_LastShownTab = -1;
    std::int16_t m_HoverId = 0;
    std::int16_t m_HoverRow = 0;
    std::int16_t m_HoverColumn = 0;
    std::int32_t m_AppliesTo = 0;
    std::int16_t m_NormalHeight = 0;
    std::int16_t m_NormalTop = 0;
    std::int16_t m_RaisedHeight = 0;
    std::int16_t m_RaisedTop = 0;
    std::string m_ModuleName;
};

}  // namespace quillfen
