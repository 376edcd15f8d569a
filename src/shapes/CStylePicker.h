#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class ImageList;
class Label;
class Line;
class PictureBox;
}  // namespace quillfen::ui

namespace quillfen {

// What the two style pickers share: palettes of 7 columns of samples in
// which a click selects a style and frames its cell, a hover frame that
// follows the pointer and goes when it leaves the palette, the preview of
// the chosen style, and the outline on the window around their boxes. A
// picker with several palettes (tabs) shows one at a time; its cells count
// on from the styles of the palettes before it.
class CStylePicker : public CDialogFrame {
public:
    ~CStylePicker() override;

    std::int16_t StyleId() const { return m_StyleId; }

protected:
    static constexpr int kColumns = 7;

    // rows: the rows of samples of each palette.
    CStylePicker(const std::string& name, const std::string& caption, int rows);

    // A palette: a click selects, moving the pointer hovers.
    void ListenToPalette(ui::PictureBox& palette);
    // Moving the pointer over this box leaves the palette.
    void LeavePaletteOver(ui::PictureBox& box);
    // Which palette is shown now (its index in the order they were listened to).
    virtual int ShownPalette() const { return 0; }

    // A borderless box on the window in the boxes' colour.
    ui::PictureBox& AddBox(const std::string& name, double left, double top, double width, double height);
    // A separator rule in a box, from (x1, y) to (x2, y).
    ui::Line& AddRule(ui::PictureBox& box, const std::string& name, double x1, double y, double x2);
    // The "Selected style:" label and the preview picture, in a box.
    void AddPreview(ui::PictureBox& box, double labelLeft, double labelTop, double left, double top, double width,
                    double height);
    // The previews of styles 1 to count, each width x height pixels.
    void AddPreviewList(int width, int height, int count, const std::function<std::string(int)>& fileOf);
    // The outline `bdrTop`, `bdrRight`, `bdrBottom`, `bdrLeft` on the window,
    // each from (x1, y1) to (x2, y2) in twips.
    struct Segment {
        double x1, y1, x2, y2;
    };
    void AddOutline(const Segment& top, const Segment& right, const Segment& bottom, const Segment& left);
    static void PlaceLine(ui::Line& line, double x1, double y1, double x2, double y2, long colour);

    // Mode 0 (the selection) first clears the frames of every palette.
    void DrawStyleFrame(int row, int column, int mode);
    void ShowPreview();
    void LeavePalette();

    ui::Label* lblSelectedStyle = nullptr;
    ui::PictureBox* picSelected = nullptr;
    ui::ImageList* imlStyles = nullptr;

    std::int16_t m_StyleId = 0;
    std::int16_t m_SelectedRow = 0;
    std::int16_t m_SelectedColumn = 0;
    std::int16_t m_HoverId = 0;
    std::int16_t m_HoverRow = 0;
    std::int16_t m_HoverColumn = 0;

private:
    struct Cell {
        int row;
        int column;
        std::int16_t styleId;
    };
    Cell CellUnder(ui::PictureBox& palette, double x, double y) const;
    ui::PictureBox& Shown() const;
    void Palette_MouseDown(ui::PictureBox& palette, double x, double y);
    void Palette_MouseMove(ui::PictureBox& palette, double x, double y);
    void Form_MouseMove(double x, double y);

    int m_Rows;
    std::vector<ui::PictureBox*> m_Palettes;
};

}  // namespace quillfen
