/*
 * Sets up the flow line style picker: a palette picture of 21 line styles in three rows, a preview
 * box beneath it, and OK and Cancel. InitializeSettings must run before the form is shown, because
 * it picks the selected cell and draws its frame and the preview. Choose wraps the whole
 * show-and-read cycle and writes the caller's style only on OK. Paint redraws the selection frame
 * over any hover frame.
 */
#include "shapes/frmFlowLineStyles.h"

#include "foundation/Trap.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "shapes/StylePalette.h"
#include "shapes/StylePictures.h"

namespace quillfen {

namespace {

constexpr int kRows = 3;
// Seven styles per row, giving the 21 line-style previews.
constexpr int kStyles = kRows * 7;

}  // namespace

frmFlowLineStyles::frmFlowLineStyles() : CStylePicker("frmFlowLineStyles", " Flow Line Style", kRows) {
    m_StyleId = 1;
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
    // Pixels, because StylePalette's frames and cell lookups count in pixels on the kPitch grid.
    picPanel->SetScaleMode(ui::kScalePixels);

    // Its top, 2685, is the palette's top plus its height (105 + 2580), so it sits directly below
    // the palette.
    picCurStyle = &AddBox("picCurStyle", 105, 2685, 5940, 1005);
    Line1 = &AddRule(*picCurStyle, "Line1", 90, 90, 5760);
    AddPreview(*picCurStyle, 270, 420, 1530, 360, 720, 360);
    picSelected->SetAutoSize(true);

    AddStandardButtons(false);
    cmdOK->Move(3690, 3825, 1110, 315);
    cmdCancel->Move(4950, 3825, 1110, 315);

    AddOutline({90, 90, 6045, 90}, {6045, 90, 6045, 3690}, {90, 3690, 6060, 3690}, {90, 90, 90, 3690});
    AddPreviewList(48, 24, kStyles, StylePictures::LinePreviewFile);

    ListenToPalette(*picPanel);
    LeavePaletteOver(*picCurStyle);
    form.Paint.Connect([this] { Form_Paint(); });
}

frmFlowLineStyles::~frmFlowLineStyles() = default;

void frmFlowLineStyles::InitializeSettings(std::int16_t StyleId) {
    // A stored style outside the palette (an edited configuration file)
    // selects the first style, as everywhere else line styles are read.
    m_StyleId = (StyleId < 1 || StyleId > kStyles) ? 1 : StyleId;
    // With seven columns, style 9 gives row (9 - 1) / 7 = 1 and column (9 - 1) % 7 = 1.
    m_SelectedRow = static_cast<std::int16_t>((m_StyleId - 1) / kColumns);
    m_SelectedColumn = static_cast<std::int16_t>((m_StyleId - 1) % kColumns);
    DrawStyleFrame(m_SelectedRow, m_SelectedColumn, StylePalette::kSelectionFrame);
    ShowPreview();
    DrawPanelShadowFromBorders();
    IgnoreErrors([&] {
        if (m_Form->Visible()) m_Form->Refresh();
    });
}

bool frmFlowLineStyles::Choose(CDialogFrame& owner, std::int16_t& style) {
    frmFlowLineStyles picker;
    // Unloads the picker on every way out, including an exception from ShowModal.
    struct UnloadOnExit {
        frmFlowLineStyles& picker;
        ~UnloadOnExit() {
            IgnoreErrors([&] { picker.Unload(); });
        }
    } unload{picker};
    picker.InitializeSettings(style);
    picker.ShowModal(&owner);
    if (!picker.OK()) return false;
    // On Cancel the caller's style is left unchanged.
    style = picker.StyleId();
    return true;
}

void frmFlowLineStyles::Form_Paint() {
    // Also takes away a hover frame.
    DrawStyleFrame(m_SelectedRow, m_SelectedColumn, StylePalette::kSelectionFrame);
}

}  // namespace quillfen
