#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shapes/CStylePicker.h"

namespace quillfen::ui {
class Grid;
class OptionButton;
}  // namespace quillfen::ui

namespace quillfen {

// "  Select Symbol Style": the user picks one of the 84 symbol styles from
// two palettes of 7 x 6 samples on two tabs and says which symbols it is
// for. The caller shows it modally, with its own dialog as owner, after
// InitializeSettings, and reads OK, StyleId and AppliesTo.
class frmStyles : public CStylePicker {
public:
    frmStyles();
    ~frmStyles() override;

    // A style outside 1 to 84 selects nothing. CurrentShapeType names the
    // fourth "Apply to" option; empty hides it.
    void InitializeSettings(std::int16_t StyleId, const std::string& CurrentShapeType);
    std::int32_t AppliesTo() const { return m_AppliesTo; }

    // What the user chose: the style and the index of the "Apply to" option.
    struct Choice {
        std::int16_t style = 0;
        std::int32_t appliesTo = 0;
    };
    // Opens the picker over `owner` on `style`, as the change-style buttons
    // do; `shapeType` names the fourth "Apply to" option (empty hides it).
    // After OK true, with the answer in `choice`. The picker is unloaded
    // however it ends; a failure is passed on.
    static bool Choose(CDialogFrame& owner, std::int16_t style, const std::string& shapeType, Choice& choice);

    // Which cells of a restyled row take the new style: the picture alone,
    // or the picture and the value.
    enum class StyleCell { kPicture, kPictureAndValue };
    // Gives the rows of a symbol grid that the choice applies to the picture
    // of the chosen style in their "style_id" column: option 0 the row
    // `current`, 1 every row, 2 every row whose picture is the current row's
    // (the current row among them), 3 every row whose "symbol_id" picture is
    // the current row's; any other, no row. A failure is passed on; the rows
    // restyled before it keep their new style.
    static void RestyleRows(ui::Grid& grid, long current, const Choice& choice, StyleCell cell);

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
    void RequestRepaint();
    void ShowTab(int index);
    int ShownPalette() const override { return m_ShownTab; }

    std::array<Tab, 2> picTab{};
    std::array<ui::PictureBox*, 2> picPanel{};
    ui::PictureBox* picMask = nullptr;
    ui::Label* lbl2000 = nullptr;
    ui::PictureBox* picOptions = nullptr;
    ui::Line* Line4 = nullptr;
    ui::Label* lblApplyTo = nullptr;
    std::array<ui::OptionButton*, 4> optApplyStyle{};

    std::int16_t m_ShownTab = 0;
    std::int16_t m_LastShownTab = -1;
    std::int32_t m_AppliesTo = 0;
    std::int16_t m_NormalHeight = 0;
    std::int16_t m_NormalTop = 0;
    std::int16_t m_RaisedHeight = 0;
    std::int16_t m_RaisedTop = 0;
    std::string m_ModuleName;
};

}  // namespace quillfen
