/*
 * Builds a style-picker dialog on CDialogFrame whose palettes are picture boxes, each a grid of
 * m_Rows by kColumns cells. ListenToPalette wires palette mouse events. A press selects a cell: it
 * draws the selection frame, stores the style id and shows that image from the list in the
 * preview. Moves draw a hover frame and erase the previous one. Moving off the shown palette, on
 * the form or on boxes passed to LeavePaletteOver, erases the hover frame and sets the preview's
 * visibility. The handlers share the selection and hover ids, rows and columns. They use the
 * preview controls, so AddPreview and AddPreviewList create them.
 */
#include "shapes/CStylePicker.h"

#include "foundation/Trap.h"
#include "platform/os/Picture.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "shapes/StyleColors.h"
#include "shapes/StylePalette.h"

namespace quillfen {

CStylePicker::CStylePicker(const std::string& name, const std::string& caption, int rows)
    : CDialogFrame(name, caption), m_Rows(rows) {
    // Form moves are checked against the shown palette to notice when the pointer has left it.
    m_Form->MouseMove.Connect([this](int, int, double x, double y) { Form_MouseMove(x, y); });
}

CStylePicker::~CStylePicker() = default;

void CStylePicker::ListenToPalette(ui::PictureBox& palette) {
    // A palette's position in this list is the index ShownPalette selects and the base of its
    // style ids. Only a reference is kept, so the palette must outlive the picker.
    m_Palettes.push_back(&palette);
    palette.MouseDown.Connect([this, &palette](int, int, double x, double y) { Palette_MouseDown(palette, x, y); });
    palette.MouseMove.Connect([this, &palette](int, int, double x, double y) { Palette_MouseMove(palette, x, y); });
}

void CStylePicker::LeavePaletteOver(ui::PictureBox& box) {
    // Any move over such a box counts as leaving the palette.
    box.MouseMove.Connect([this](int, int, double, double) { LeavePalette(); });
}

ui::PictureBox& CStylePicker::AddBox(const std::string& name, double left, double top, double width,
                                    double height) {
    ui::PictureBox& box = Controls().NewPictureBox(*m_Form, name);
    box.Move(left, top, width, height);
    box.SetBorderStyle(0);
    box.SetBackColor(kBoxColour);
    return box;
}

ui::Line& CStylePicker::AddRule(ui::PictureBox& box, const std::string& name, double x1, double y, double x2) {
    ui::Line& line = Controls().NewLine(*m_Form, name, &box);
    PlaceLine(line, x1, y, x2, y, kRuleColour);
    return line;
}

void CStylePicker::AddPreview(ui::PictureBox& box, double labelLeft, double labelTop, double left, double top,
                              double width, double height) {
    ui::ControlFactory& factory = Controls();
    lblSelectedStyle = &factory.NewLabel(*m_Form, "lblSelectedStyle", &box);
    lblSelectedStyle->Move(labelLeft, labelTop, 1095, 195);
    lblSelectedStyle->SetAutoSize(true);
    lblSelectedStyle->SetBackStyle(0);
    lblSelectedStyle->SetCaption("Selected style:");
    picSelected = &factory.NewPictureBox(*m_Form, "picSelected", &box);
    picSelected->Move(left, top, width, height);
    picSelected->SetBorderStyle(0);
    picSelected->SetBackColor(kWhite);
}

void CStylePicker::AddPreviewList(int width, int height, int count, const std::function<std::string(int)>& fileOf) {
    imlStyles = &Controls().NewImageList(*m_Form, "imlStyles");
    imlStyles->SetIconSize(width, height);
    StylePalette::LoadPreviews(*imlStyles, count, fileOf);
}

void CStylePicker::PlaceLine(ui::Line& line, double x1, double y1, double x2, double y2, long colour) {
    line.SetX1(x1);
    line.SetY1(y1);
    line.SetX2(x2);
    line.SetY2(y2);
    line.SetBorderColor(colour);
}

void CStylePicker::AddOutline(const Segment& top, const Segment& right, const Segment& bottom,
                              const Segment& left) {
    AddBorderLines();
    PlaceLine(*bdrTop, top.x1, top.y1, top.x2, top.y2, kOutlineColour);
    PlaceLine(*bdrRight, right.x1, right.y1, right.x2, right.y2, kOutlineColour);
    PlaceLine(*bdrBottom, bottom.x1, bottom.y1, bottom.x2, bottom.y2, kOutlineColour);
    PlaceLine(*bdrLeft, left.x1, left.y1, left.x2, left.y2, kOutlineColour);
}

// at throws for an index outside the list. Every caller here runs this inside IgnoreErrors, so
// nothing is drawn, or the pointer counts as outside.
ui::PictureBox& CStylePicker::Shown() const { return *m_Palettes.at(static_cast<std::size_t>(ShownPalette())); }

void CStylePicker::DrawStyleFrame(int row, int column, int mode) {
    // The selection frame replaces every frame drawn before; the pictures stay.
    if (mode == StylePalette::kSelectionFrame) {
        for (ui::PictureBox* palette : m_Palettes) IgnoreErrors([&] { palette->Cls(); });
    }
    IgnoreErrors([&] { StylePalette::DrawFrame(Shown(), row, column, mode); });
}

void CStylePicker::ShowPreview() {
    IgnoreErrors([&] { picSelected->SetPicture(imlStyles->ItemPicture(m_StyleId)); });
    IgnoreErrors([&] { lblSelectedStyle->SetCaption("Selected style:"); });
    IgnoreErrors([&] { lblSelectedStyle->SetVisible(true); });
    IgnoreErrors([&] { picSelected->SetVisible(true); });
}

CStylePicker::Cell CStylePicker::CellUnder(ui::PictureBox& palette, double x, double y) const {
    // Stays at row 0, column 0 if the cell lookup fails.
    StylePalette::Cell cell{0, 0};
    IgnoreErrors([&] {
        cell = StylePalette::CellAt(x, y, palette.ScaleWidth(), palette.ScaleHeight(), m_Rows, kColumns);
    });
    // Style ids are one-based and continue across palettes: palette p, row r, column c gives p *
    // m_Rows * kColumns + r * kColumns + c + 1, so the first cell of palette 0 is 1.
    const int first = ShownPalette() * m_Rows * kColumns;
    return {cell.row, cell.column, static_cast<std::int16_t>(first + cell.row * kColumns + cell.column + 1)};
}

void CStylePicker::Palette_MouseDown(ui::PictureBox& palette, double x, double y) {
    const Cell cell = CellUnder(palette, x, y);
    DrawStyleFrame(cell.row, cell.column, StylePalette::kSelectionFrame);
    m_StyleId = cell.styleId;
    m_SelectedRow = static_cast<std::int16_t>(cell.row);
    m_SelectedColumn = static_cast<std::int16_t>(cell.column);
    ShowPreview();
    // Hover is set to the new selection, so the next move does not frame the selected cell as a
    // hover.
    m_HoverId = m_StyleId;
    m_HoverRow = m_SelectedRow;
    m_HoverColumn = m_SelectedColumn;
}

void CStylePicker::Palette_MouseMove(ui::PictureBox& palette, double x, double y) {
    const Cell cell = CellUnder(palette, x, y);
    // Compared with the cell the pointer was over before this move.
    if (m_HoverId != m_StyleId) {
        // A hover id of 0, as left by LeavePalette or at start, means no hover frame is on screen
        // to erase.
        if (m_HoverId > 0) DrawStyleFrame(m_HoverRow, m_HoverColumn, StylePalette::kEraseFrame);
        DrawStyleFrame(cell.row, cell.column, StylePalette::kHoverFrame);
    }
    m_HoverId = cell.styleId;
    m_HoverRow = static_cast<std::int16_t>(cell.row);
    m_HoverColumn = static_cast<std::int16_t>(cell.column);
}

void CStylePicker::Form_MouseMove(double x, double y) {
    // The window's own scale, in which the palette is placed.
    bool inside = false;
    IgnoreErrors([&] {
        const ui::PictureBox& palette = Shown();
        inside = palette.Left() <= x && x <= palette.Left() + palette.Width() && palette.Top() <= y &&
                 y <= palette.Top() + palette.Height();
    });
    if (!inside) LeavePalette();
}

void CStylePicker::LeavePalette() {
    // The hover frame is erased only when it is not on the selected cell, which keeps the
    // selection frame. The preview shows only once a style has been chosen.
    if (m_HoverId > 0 && m_HoverId != m_StyleId) DrawStyleFrame(m_HoverRow, m_HoverColumn, StylePalette::kEraseFrame);
    IgnoreErrors([&] { lblSelectedStyle->SetVisible(m_StyleId > 0); });
    IgnoreErrors([&] { picSelected->SetVisible(m_StyleId > 0); });
    // Clearing hover stops the next move from erasing a frame that is already gone.
    m_HoverId = 0;
}

}  // namespace quillfen
