#include "shapes/frmFlowLineStyles.h"

#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/Picture.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "shapes/StylePalette.h"
#include "shapes/StylePictures.h"

namespace quillfen {

namespace {

constexpr int kRows = 3;
constexpr int kColumns = 7;
constexpr int kStyles = kRows * kColumns;

constexpr long kWhite = 0xFFFFFF;

void PlaceLine(ui::Line& line, double x1, double y1, double x2, double y2, long colour) {
    line.SetX1(x1);
    line.SetY1(y1);
    line.SetX2(x2);
    line.SetY2(y2);
    line.SetBorderColor(colour);
}

}  // namespace

frmFlowLineStyles::frmFlowLineStyles() : CDialogFrame("frmFlowLineStyles", " Flow Line Style") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(6165);
    form.SetHeight(4230);

    picPanel = &factory.NewPictureBox(form, "picPanel");
    picPanel->Move(105, 105, 5940, 2580);
    picPanel->SetBorderStyle(0);
    picPanel->SetBackColor(kBoxColour);
    picPanel->SetAutoRedraw(true);
    picPanel->SetAutoSize(true);
    IgnoreErrors([&] { picPanel->SetPicture(StylePalette::LoadStylePicture(StylePictures::LinePaletteFile())); });
    picPanel->SetScaleMode(ui::kScalePixels);

    picCurStyle = &factory.NewPictureBox(form, "picCurStyle");
    picCurStyle->Move(105, 2685, 5940, 1005);
    picCurStyle->SetBorderStyle(0);
    picCurStyle->SetBackColor(kBoxColour);
    Line1 = &factory.NewLine(form, "Line1", picCurStyle);
    PlaceLine(*Line1, 90, 90, 5760, 90, kRuleColour);
    lblSelectedStyle = &factory.NewLabel(form, "lblSelectedStyle", picCurStyle);
    lblSelectedStyle->Move(270, 420, 1095, 195);
    lblSelectedStyle->SetAutoSize(true);
    lblSelectedStyle->SetBackStyle(0);
    lblSelectedStyle->SetCaption("Selected style:");
    picSelected = &factory.NewPictureBox(form, "picSelected", picCurStyle);
    picSelected->Move(1530, 360, 720, 360);
    picSelected->SetBorderStyle(0);
    picSelected->SetBackColor(kWhite);
    picSelected->SetAutoSize(true);

    AddStandardButtons(false);
    cmdOK->Move(3690, 3825, 1110, 315);
    cmdCancel->Move(4950, 3825, 1110, 315);

    AddBorderLines();
    PlaceLine(*bdrTop, 90, 90, 6045, 90, kOutlineColour);
    PlaceLine(*bdrRight, 6045, 90, 6045, 3690, kOutlineColour);
    PlaceLine(*bdrBottom, 90, 3690, 6060, 3690, kOutlineColour);
    PlaceLine(*bdrLeft, 90, 90, 90, 3690, kOutlineColour);

    imlStyles = &factory.NewImageList(form, "imlStyles");
    imlStyles->SetIconSize(48, 24);
    StylePalette::LoadPreviews(*imlStyles, kStyles, StylePictures::LinePreviewFile);

    picPanel->MouseDown.Connect([this](int, int, double x, double y) { picPanel_MouseDown(x, y); });
    picPanel->MouseMove.Connect([this](int, int, double x, double y) { picPanel_MouseMove(x, y); });
    picCurStyle->MouseMove.Connect([this](int, int, double, double) { LeavePalette(); });
    form.MouseMove.Connect([this](int, int, double x, double y) { Form_MouseMove(x, y); });
    form.Paint.Connect([this] { Form_Paint(); });
}

frmFlowLineStyles::~frmFlowLineStyles() = default;

void frmFlowLineStyles::InitializeSettings(std::int16_t StyleId) {
    // A stored style outside the palette (an edited configuration file)
    // selects the first style, as everywhere else line styles are read.
    m_StyleId = (StyleId < 1 || StyleId > kStyles) ? 1 : StyleId;
    m_SelectedRow = static_cast<std::int16_t>((m_StyleId - 1) / kColumns);
    m_SelectedColumn = static_cast<std::int16_t>((m_StyleId - 1) % kColumns);
    IgnoreErrors([&] { DrawStyleFrame(m_SelectedRow, m_SelectedColumn, StylePalette::kSelectionFrame); });
    ShowPreview();
    DrawPanelShadowFromBorders();
    IgnoreErrors([&] {
        if (m_Form->Visible()) m_Form->Refresh();
    });
}

void frmFlowLineStyles::ShowPreview() {
    IgnoreErrors([&] { picSelected->SetPicture(imlStyles->ItemPicture(m_StyleId)); });
    IgnoreErrors([&] { lblSelectedStyle->SetCaption("Selected style:"); });
    IgnoreErrors([&] { lblSelectedStyle->SetVisible(true); });
    IgnoreErrors([&] { picSelected->SetVisible(true); });
}

void frmFlowLineStyles::DrawStyleFrame(int row, int column, int mode) {
    // The selection frame replaces every frame drawn before; the picture stays.
    if (mode == StylePalette::kSelectionFrame) IgnoreErrors([&] { picPanel->Cls(); });
    IgnoreErrors([&] { StylePalette::DrawFrame(*picPanel, row, column, mode); });
}

void frmFlowLineStyles::picPanel_MouseDown(double x, double y) {
    StylePalette::Cell cell{0, 0};
    IgnoreErrors([&] {
        cell = StylePalette::CellAt(x, y, picPanel->ScaleWidth(), picPanel->ScaleHeight(), kRows, kColumns);
    });
    DrawStyleFrame(cell.row, cell.column, StylePalette::kSelectionFrame);
    m_StyleId = static_cast<std::int16_t>(cell.row * kColumns + cell.column + 1);
    m_SelectedRow = static_cast<std::int16_t>(cell.row);
    m_SelectedColumn = static_cast<std::int16_t>(cell.column);
    ShowPreview();
    m_HoverId = m_StyleId;
    m_HoverRow = m_SelectedRow;
    m_HoverColumn = m_SelectedColumn;
}

void frmFlowLineStyles::picPanel_MouseMove(double x, double y) {
    StylePalette::Cell cell{0, 0};
    IgnoreErrors([&] {
        cell = StylePalette::CellAt(x, y, picPanel->ScaleWidth(), picPanel->ScaleHeight(), kRows, kColumns);
    });
    // Compared with the cell the pointer was over before this move.
    if (m_HoverId != m_StyleId) {
        if (m_HoverId > 0) DrawStyleFrame(m_HoverRow, m_HoverColumn, StylePalette::kEraseFrame);
        DrawStyleFrame(cell.row, cell.column, StylePalette::kHoverFrame);
    }
    m_HoverId = static_cast<std::int16_t>(cell.row * kColumns + cell.column + 1);
    m_HoverRow = static_cast<std::int16_t>(cell.row);
    m_HoverColumn = static_cast<std::int16_t>(cell.column);
}

void frmFlowLineStyles::Form_MouseMove(double x, double y) {
    bool inside = false;
    IgnoreErrors([&] {
        inside = picPanel->Left() <= x && x <= picPanel->Left() + picPanel->Width() && picPanel->Top() <= y &&
                 y <= picPanel->Top() + picPanel->Height();
    });
    if (!inside) LeavePalette();
}

void frmFlowLineStyles::LeavePalette() {
    if (m_HoverId > 0 && m_HoverId != m_StyleId) DrawStyleFrame(m_HoverRow, m_HoverColumn, StylePalette::kEraseFrame);
    IgnoreErrors([&] { lblSelectedStyle->SetVisible(m_StyleId > 0); });
    IgnoreErrors([&] { picSelected->SetVisible(m_StyleId > 0); });
    m_HoverId = 0;
}

void frmFlowLineStyles::Form_Paint() {
    // Also takes away a hover frame.
    DrawStyleFrame(m_SelectedRow, m_SelectedColumn, StylePalette::kSelectionFrame);
}

}  // namespace quillfen
