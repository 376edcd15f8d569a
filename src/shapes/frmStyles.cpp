/*
 * Builds and drives the symbol-style picker: two tabbed palettes of 7 x 6 symbol styles (42 each,
 * 84 in all), a preview of the selected style and four "Apply to" options. The constructor lays
 * out the controls in twips; InitializeSettings then switches the window to pixels, lays the tabs
 * out again, works out the selected tab, row and column from the style id and asks for a repaint.
 * Each Paint calls ShowSelectedTab, which shows the chosen palette, raises its tab, covers the
 * last themed row with a mask on older hosts and redraws the selection frame. Tab clicks only
 * record the tab and repaint. Choose and RestyleRows are the static entry points that ask the user
 * and apply the answer to a grid.
 */
#include "shapes/frmStyles.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/os/Picture.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbRules.h"
#include "shapes/StylePalette.h"
#include "shapes/StylePictures.h"
#include "shapes/SymbolGridLists.h"

namespace quillfen {

namespace {

// Rows per palette; the code uses 7 columns throughout, so each tab holds 42 ids: 1 to 42 on tab 0
// and 43 to 84 on tab 1.
constexpr int kRows = 6;
constexpr int kStylesPerTab = kRows * 7;
constexpr int kStyles = 2 * kStylesPerTab;
// In pixels because InitializeTabs switches the tab boxes to pixel scale before using it.
constexpr double kTabWidth = 122;  // pixels

constexpr long kShownTabBack = 0x00FAFAFA;
constexpr long kHiddenTabBack = 0x00E0E0E0;
constexpr long kShownTabTop1 = 0x002C8BE6;
constexpr long kShownTabTop2 = 0x003CC8FF;
constexpr long kHiddenTabLines = 0x00B4A791;
constexpr long kMaskNote = 0x000000C0;

// Indexed by tab: tab 0 holds the themed styles, tab 1 the solid fill styles.
const char* const kTabNames[2] = {"Themed Styles", "Solid Fill Styles"};
const char* const kApplyTo[4] = {"Apply to current symbol", "Apply to all symbols",
                                 "Apply to symbols that use the previous style",
                                 "Apply to all symbols of this type"};

}  // namespace

frmStyles::frmStyles() : CStylePicker("frmStyles", "  Select Symbol Style", kRows), m_ModuleName("frmStyles") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(6150);
    form.SetHeight(7755);

    // Tab i starts at left 90 + (1 − i) · 1875 twips, so tab 1 at 90 and tab 0 at 1965;
    // InitializeTabs later replaces these positions in pixels.
    for (int i : {1, 0}) {
        Tab& tab = picTab[static_cast<std::size_t>(i)];
        tab.box = &factory.NewPictureBox(form, "picTab", nullptr, i);
        tab.box->Move(90 + (1 - i) * 1875, 90, 1830, 375);
        tab.box->SetBorderStyle(0);
        tab.caption = &factory.NewLabel(form, "lblTabText", tab.box, i);
        tab.caption->SetBackStyle(0);
        tab.caption->SetCaption(kTabNames[i]);
        tab.lineTabTop1 = &factory.NewLine(form, "lineTabTop1", tab.box, i);
        tab.lineTabTop2 = &factory.NewLine(form, "lineTabTop2", tab.box, i);
        tab.lineTabTop2->SetBorderWidth(3);
        tab.lineTabLeft = &factory.NewLine(form, "lineTabLeft", tab.box, i);
        tab.lineTabRight = &factory.NewLine(form, "lineTabRight", tab.box, i);
    }
    // Both palettes occupy the same rectangle and only tab 0's starts visible; a palette whose
    // picture fails to load stays blank rather than stopping construction.
    for (int i = 0; i < 2; ++i) {
        ui::PictureBox* palette = &factory.NewPictureBox(form, "picPanel", nullptr, i);
        picPanel[static_cast<std::size_t>(i)] = palette;
        palette->Move(90, 450, 5940, 5100);
        palette->SetBorderStyle(0);
        palette->SetAutoRedraw(true);
        palette->SetVisible(i == 0);
        IgnoreErrors([&] { palette->SetPicture(StylePalette::LoadStylePicture(StylePictures::SymbolPaletteFile(i))); });
    }

    // The mask spans 4725 to 5550 twips, the bottom 825 of the palettes (450 + 5100 = 5550);
    // ShowSelectedTab decides when it and its note label show.
    picMask = &AddBox("picMask", 90, 4725, 5940, 825);
    picMask->SetVisible(false);
    lbl2000 = &factory.NewLabel(form, "lbl2000", picMask);
    lbl2000->Move(180, 270, 5595, 465);
    lbl2000->SetFont(ui::Font{"Tahoma", 9.75, true, false, true});
    lbl2000->SetForeColor(kMaskNote);
    lbl2000->SetCaption("Note: These styles may not render well in Excel 2000.");
    lbl2000->SetVisible(false);

    picOptions = &AddBox("picOptions", 90, 5550, 5940, 1635);
    Line4 = &AddRule(*picOptions, "Line4", 360, 0, 5580);
    const ui::Font subHeading{"Tahoma", 8.25, false, false, true};
    AddPreview(*picOptions, 90, 90, 270, 540, 720, 720);
    lblSelectedStyle->SetFont(subHeading);
    picSelected->SetAutoRedraw(true);
    lblApplyTo = &factory.NewLabel(form, "lblApplyTo", picOptions);
    lblApplyTo->Move(1530, 90, 720, 195);
    lblApplyTo->SetFont(subHeading);
    lblApplyTo->SetBackStyle(0);
    lblApplyTo->SetAutoSize(true);
    lblApplyTo->SetCaption("Apply To:");
    // Clicking option i sets m_AppliesTo to i, so the index is the code RestyleRows reads; the
    // last two options get a wider 3735 twips for their longer captions.
    for (int i = 0; i < 4; ++i) {
        ui::OptionButton* option = &factory.NewOptionButton(form, "optApplyStyle", picOptions, i);
        optApplyStyle[static_cast<std::size_t>(i)] = option;
        option->Move(1530, 390 + 300 * i, i < 2 ? 2085 : 3735, 285);
        option->SetBackColor(kBoxColour);
        option->SetCaption(kApplyTo[i]);
        option->Click.Connect([this, i] { m_AppliesTo = i; });
    }
    // Option 0 starts checked, matching m_AppliesTo's initial 0; option 3 stays hidden until
    // InitializeSettings gets a shape type.
    optApplyStyle[0]->SetValue(true);
    optApplyStyle[3]->SetVisible(false);

    AddStandardButtons(false);
    cmdOK->Move(3690, 7350, 1110, 315);
    cmdCancel->Move(4950, 7350, 1110, 315);

    AddOutline({90, 435, 6045, 435}, {6030, 450, 6030, 7215}, {90, 7200, 6030, 7200}, {75, 420, 75, 7215});
    // One 48 x 48 preview per style id, 84 in all, looked up by InitializeSettings as
    // ItemPicture(style id).
    AddPreviewList(48, 48, kStyles, StylePictures::SymbolPreviewFile);

    for (int i = 0; i < 2; ++i) {
        ListenToPalette(*picPanel[static_cast<std::size_t>(i)]);
        Tab& tab = picTab[static_cast<std::size_t>(i)];
        tab.box->Click.Connect([this, i] { ShowTab(i); });
        tab.caption->Click.Connect([this, i] { ShowTab(i); });
    }
    // Moves over the options box or the mask count as leaving the palette, so the hover frame is
    // erased there.
    LeavePaletteOver(*picOptions);
    LeavePaletteOver(*picMask);
    // ShowSelectedTab runs on every paint but only does its work when the shown tab differs from
    // the one last applied.
    form.Paint.Connect([this] { ShowSelectedTab(); });
}

frmStyles::~frmStyles() = default;

void frmStyles::InitializeSettings(std::int16_t StyleId, const std::string& CurrentShapeType) {
    // Log-only Trap: a failure is written to the error log with module and method, and every later
    // step is skipped, so a missing preview leaves the fourth option hidden and no shadow drawn.
    Trap({m_ModuleName, "InitializeSettings", kLogOnly}, [&] {
        // Must come first: it zeroes m_StyleId, m_OK and m_ShownTab, which the lines below then
        // set again.
        InitializeTabs();
        m_AppliesTo = 0;
        // −1 matches neither tab, so the next paint always applies the tab and draws the
        // selection.
        m_LastShownTab = -1;
        // A style outside the palettes (an edited symbol list) selects nothing.
        m_StyleId = (StyleId >= 1 && StyleId <= kStyles) ? StyleId : 0;
        if (m_StyleId > 0) {
            const int s = m_StyleId;
            // The column comes from the remainder, a remainder of 0 meaning the last column; the
            // row is the whole part of s / 7, less one for multiples of 7, which end a row. For
            // example s = 7 gives column 6, row 1 − 1 = 0; s = 9 gives column 1, row 1; s = 43 is
            // tab 1, Int(1 / 7) = row 0, column 0; s = 84 gives tab 1, row 6 − 1 = 5, column 6.
            m_SelectedColumn = static_cast<std::int16_t>(s % 7 == 0 ? 6 : s % 7 - 1);
            if (s <= kStylesPerTab) {
                m_SelectedRow = static_cast<std::int16_t>(VbRules::Int(s / 7.0));
            } else {
                m_SelectedRow = static_cast<std::int16_t>(VbRules::Int((s - kStylesPerTab) / 7.0));
                m_ShownTab = 1;
            }
            if (s % 7 == 0) --m_SelectedRow;
            // The id indexes the preview list directly; if that item is missing this call fails
            // and the Trap skips the lines after it, though m_StyleId keeps the new id.
            picSelected->SetPicture(imlStyles->ItemPicture(m_StyleId));
            lblSelectedStyle->SetCaption("Selected style:");
            lblSelectedStyle->SetVisible(true);
            picSelected->SetVisible(true);
            // The caption embeds the shape type, e.g. "Decision" gives "Apply to all Decision
            // symbols".
            if (!CurrentShapeType.empty()) {
                optApplyStyle[3]->SetCaption("Apply to all " + CurrentShapeType + " symbols");
                optApplyStyle[3]->SetVisible(true);
            } else {
                optApplyStyle[3]->SetVisible(false);
            }
        }
        // Drawn after the scale switch in InitializeTabs, and only reached when nothing above
        // failed.
        DrawPanelShadowFromBorders();
        RequestRepaint();
    });
}

bool frmStyles::Choose(CDialogFrame& owner, std::int16_t style, const std::string& shapeType, Choice& choice) {
    frmStyles picker;
    // Unloads in its destructor, so the picker is unloaded whether Choose returns early, returns
    // true or ShowModal fails; errors from Unload are ignored.
    struct UnloadOnExit {
        frmStyles& picker;
        ~UnloadOnExit() {
            IgnoreErrors([&] { picker.Unload(); });
        }
    } unload{picker};
    picker.InitializeSettings(style, shapeType);
    picker.ShowModal(&owner);
    // Without OK, `choice` is left as the caller passed it.
    if (!picker.OK()) return false;
    choice = {picker.StyleId(), picker.AppliesTo()};
    return true;
}

void frmStyles::RestyleRows(ui::Grid& grid, long current, const Choice& choice, StyleCell cell) {
    // Grid pictures for styles are offset by kStylePictureBase: the tests see style 5 as 128 and
    // style 50 as 173.
    const long picture = choice.style + SymbolGridLists::kStylePictureBase;
    auto restyle = [&](long row) {
        grid.SetCellIcon(row, "style_id", picture);
        // With kPicture only the icon changes, and the cell's value keeps its old picture number.
        if (cell == StyleCell::kPictureAndValue) grid.SetCellValue(row, "style_id", picture);
    };
    switch (choice.appliesTo) {
        case 0:
            restyle(current);
            break;
        case 1:
            // Grid rows are numbered from 1 through RowCount.
            for (long r = 1; r <= grid.RowCount(); ++r) restyle(r);
            break;
        case 2: {
            // The current row's old picture is read once before the loop, so restyling the current
            // row partway through does not change which later rows match.
            const long previous = grid.CellIcon(current, "style_id");
            for (long r = 1; r <= grid.RowCount(); ++r)
                if (grid.CellIcon(r, "style_id") == previous) restyle(r);
            break;
        }
        case 3: {
            // The symbol column is only compared, never written.
            const long symbol = grid.CellIcon(current, "symbol_id");
            for (long r = 1; r <= grid.RowCount(); ++r)
                if (grid.CellIcon(r, "symbol_id") == symbol) restyle(r);
            break;
        }
        // Unknown option codes change no row.
        default:
            break;
    }
}

// Resets the selection state and lays the tabs out in pixels; each step is guarded on its own so
// one failing control does not stop the rest.
void frmStyles::InitializeTabs() {
    IgnoreErrors([&] { lblSelectedStyle->SetVisible(false); });
    IgnoreErrors([&] { picSelected->SetVisible(false); });
    m_StyleId = 0;
    m_HoverId = 0;
    m_OK = false;
    m_ShownTab = 0;

    ui::Form& form = *m_Form;
    // From here on the form's coordinates are pixels, the unit of kTabWidth and the offsets below.
    IgnoreErrors([&] { form.SetScaleMode(ui::kScalePixels); });
    IgnoreErrors([&] {
        // Read from tab 0's box as built; the tabs test expects this to give a normal top of 4 and
        // height of 25.
        m_NormalHeight = static_cast<std::int16_t>(VbRules::Round(picTab[0].box->Height()));
        m_NormalTop = static_cast<std::int16_t>(VbRules::Round(picTab[0].box->Top() - 2));
    });
    // A raised tab grows 3 pixels upward and 2 downward, giving top 1 and height 30 for the normal
    // 4 and 25.
    m_RaisedTop = static_cast<std::int16_t>(m_NormalTop - 3);
    m_RaisedHeight = static_cast<std::int16_t>(m_NormalHeight + 5);

    IgnoreErrors([&] {
        for (ui::PictureBox* palette : picPanel) {
            palette->SetScaleMode(ui::kScalePixels);
            // Tab 1's palette takes tab 0's background and exact bounds so switching tabs shows
            // the grid in the same place.
            palette->SetBackColor(picPanel[0]->BackColor());
        }
        picPanel[1]->Move(picPanel[0]->Left(), picPanel[0]->Top(), picPanel[0]->Width(), picPanel[0]->Height());
    });

    // "Solid Fill Styles" stands at the left, one pixel left of the palette,
    // "Themed Styles" three pixels to its right.
    auto layOut = [&](int i, double left) {
        Tab& tab = picTab[static_cast<std::size_t>(i)];
        IgnoreErrors([&] { tab.box->SetScaleMode(ui::kScalePixels); });
        IgnoreErrors([&] { tab.box->SetLeft(left); });
        IgnoreErrors([&] { tab.box->SetWidth(kTabWidth); });
        IgnoreErrors([&] { tab.caption->SetCaption(kTabNames[i]); });
        SetTabCaptionPosition(i);
        IgnoreErrors([&] {
            const double inner = tab.box->ScaleWidth();
            // Each rule keeps its current colour, which ShowSelectedTab sets; the top rules sit at
            // y 0 and 2 and the side rules run from 4 to 29.
            PlaceLine(*tab.lineTabTop1, 0, 0, inner, 0, tab.lineTabTop1->BorderColor());
            PlaceLine(*tab.lineTabTop2, 0, 2, inner, 2, tab.lineTabTop2->BorderColor());
            PlaceLine(*tab.lineTabLeft, 0, 4, 0, 29, tab.lineTabLeft->BorderColor());
            PlaceLine(*tab.lineTabRight, inner - 1, 4, inner - 1, 29, tab.lineTabRight->BorderColor());
        });
    };
    // Tab 1 is laid out first because tab 0's left comes from it: with the palette at 6 pixels,
    // tab 1 sits at 5 and tab 0 at 5 + 122 + 3 = 130.
    double left1 = 0;
    IgnoreErrors([&] { left1 = picPanel[0]->Left() - 1; });
    layOut(1, left1);
    double left0 = 0;
    IgnoreErrors([&] { left0 = picTab[1].box->Left() + picTab[1].box->Width() + 3; });
    layOut(0, left0);
    RequestRepaint();
}

void frmStyles::SetTabCaptionPosition(int index) {
    Tab& tab = picTab[static_cast<std::size_t>(index)];
    // The label is sized by AutoSize with word wrap switched off and back on, then its width is
    // pinned to the tab's inner width.
    IgnoreErrors([&] { tab.caption->SetWordWrap(false); });
    IgnoreErrors([&] { tab.caption->SetAutoSize(true); });
    IgnoreErrors([&] { tab.caption->SetWordWrap(true); });
    IgnoreErrors([&] { tab.caption->SetLeft(0); });
    IgnoreErrors([&] { tab.caption->SetWidth(tab.box->ScaleWidth()); });
    IgnoreErrors([&] {
        // Centres vertically with whole-number halves, and never above 2: an inner height of 25
        // and a caption of 13 give 12 − 6 = 6; a caption as tall as the box gives a negative top,
        // raised to 2.
        const long inner = static_cast<long>(VbRules::Round(tab.box->ScaleHeight()));
        const long height = static_cast<long>(VbRules::Round(tab.caption->Height()));
        long top = inner / 2 - height / 2;
        if (top < 2) top = 2;
        tab.caption->SetTop(static_cast<double>(top));
    });
}

void frmStyles::ShowSelectedTab() {
    // Returning early means plain repaints on the same tab leave tabs and frames as they are.
    if (m_ShownTab == m_LastShownTab) return;
    for (int i = 0; i < 2; ++i) {
        // The shown tab gets a bold caption, a light background, the raised position, coloured top
        // rules and outline-coloured sides; the hidden one is grey and at normal height.
        const bool shown = i == m_ShownTab;
        Tab& tab = picTab[static_cast<std::size_t>(i)];
        IgnoreErrors([&] { picPanel[static_cast<std::size_t>(i)]->SetVisible(shown); });
        IgnoreErrors([&] {
            ui::Font font = tab.caption->GetFont();
            font.bold = shown;
            tab.caption->SetFont(font);
        });
        IgnoreErrors([&] { tab.box->SetBackColor(shown ? kShownTabBack : kHiddenTabBack); });
        IgnoreErrors([&] { tab.box->SetHeight(shown ? m_RaisedHeight : m_NormalHeight); });
        IgnoreErrors([&] { tab.box->SetTop(shown ? m_RaisedTop : m_NormalTop); });
        IgnoreErrors([&] { tab.lineTabTop1->SetBorderColor(shown ? kShownTabTop1 : kHiddenTabLines); });
        IgnoreErrors([&] { tab.lineTabTop2->SetBorderColor(shown ? kShownTabTop2 : kHiddenTabLines); });
        IgnoreErrors([&] { tab.lineTabLeft->SetBorderColor(shown ? kOutlineColour : kHiddenTabLines); });
        IgnoreErrors([&] { tab.lineTabRight->SetBorderColor(shown ? kOutlineColour : kHiddenTabLines); });
        // Re-centred because the box height just changed.
        SetTabCaptionPosition(i);
    }

    // Hosts before version 12 cannot draw the last row of themed styles well.
    const std::int32_t version = MGlobalVariables::ExcelVersion;
    // Tab 1 never shows the mask; on tab 0 the mask shows below version 12 and its note below 10,
    // so 9 shows both while 10 and 11 show only the mask.
    if (m_ShownTab == 1 || version >= 12) {
        IgnoreErrors([&] { picMask->SetVisible(false); });
        IgnoreErrors([&] { picPanel[static_cast<std::size_t>(m_ShownTab)]->BringToFront(); });
    } else {
        IgnoreErrors([&] { picMask->SetVisible(true); });
        IgnoreErrors([&] { picMask->BringToFront(); });
        IgnoreErrors([&] { lbl2000->SetVisible(version < 10); });
    }

    // Row and column are within a tab, so the frame is drawn only when the selected id belongs to
    // the shown tab (1 to 42 on tab 0, 43 to 84 on tab 1); id 0 draws none.
    const bool selectionHere =
        m_StyleId > 0 && (m_ShownTab == 0 ? m_StyleId <= kStylesPerTab : m_StyleId > kStylesPerTab);
    if (selectionHere) DrawStyleFrame(m_SelectedRow, m_SelectedColumn, StylePalette::kSelectionFrame);
    // Recorded last, so the next paint of this same tab returns at once.
    m_LastShownTab = m_ShownTab;
}

void frmStyles::RequestRepaint() {
    // A hidden window paints when it is shown.
    IgnoreErrors([&] {
        if (m_Form->Visible()) m_Form->Refresh();
    });
}

void frmStyles::ShowTab(int index) {
    // Only records the tab; the repaint fires Paint, whose ShowSelectedTab sees the change and
    // switches palettes and tabs.
    m_ShownTab = static_cast<std::int16_t>(index);
    RequestRepaint();
}

}  // namespace quillfen
