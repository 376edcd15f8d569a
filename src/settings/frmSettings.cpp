/*
 * Builds the settings window and its "Symbol List" tab, lays out the two-tab strip in pixels, and
 * routes tab clicks, action buttons, the list combo, F1, OK and Cancel. The constructor creates
 * every control before Form_Load, so InitializePanels can measure the tab and panel boxes that
 * CreateControls placed. m_CurrentTab is the shared tab state: picTab_Click sets it and refreshes
 * the form, and the Paint handler ShowSelectedTab redraws tabs, panels and focus from it.
 * m_FormLoaded stays false during loading so the combo handler ignores load-time selections. OK
 * copies the branch texts into m_Config, saves config and grid, releases the ini data and hides;
 * Cancel only releases and hides.
 */
#include "settings/frmSettings.h"

#include "foundation/CIniDataAccess.h"
#include "foundation/CIniFileHandler.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbRules.h"
#include "settings/FontSample.h"
#include "shapes/StyleColors.h"

namespace quillfen {

namespace {

// Background of the selected tab and of unselected tabs; ShowSelectedTab picks between them.
constexpr long kSelectedTabColour = 0xF2F5F6;
constexpr long kTabColour = 0xE0E0E0;
// The two top-edge colours of the selected tab; unselected tabs draw those edges and their sides
// in kTabLineColour instead.
constexpr long kTabTop1Colour = 0x2C8BE6;
constexpr long kTabTop2Colour = 0x3CC8FF;
constexpr long kTabLineColour = 0xB4A791;
// Sizes every tab loop and the tab-width divisor in InitializePanels; picTab, picPanel and
// panelBorder hold exactly this many entries.
constexpr int kTabCount = 2;
// Index of the second tab, which decides the focus target in ShowSelectedTab and the help topic in
// ShowSettingsHelp.
constexpr int kSpecialTab = 1;

// Nearest whole number, halves to even.
int Nearest(double value) { return static_cast<int>(VbRules::Round(value)); }

}  // namespace

// Order matters: controls must exist before Form_Load lays them out, fills them and loads the
// configuration.
frmSettings::frmSettings() : CDialogFrame("frmSettings", "Quillfen Settings"), m_ModuleName("frmSettings") {
    CreateControls();
    CreateSpecialControls();
    LoadPictureLists();
    Form_Load();
}

frmSettings::~frmSettings() = default;

void frmSettings::CreateControls() {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    // Positions in CreateControls are in the form's starting scale; InitializePanels switches the
    // form and tabs to pixels afterwards.
    SetWindowSize(9795, 7875);

    for (int i = 0; i < kTabCount; ++i) {
        Tab& tab = picTab[static_cast<size_t>(i)];
        // Both tabs share the control name "picTab" and are told apart by index i, like the other
        // indexed control arrays.
        tab.box = &f.NewPictureBox(form, "picTab", nullptr, i);
        tab.box->SetBorderStyle(0);
        tab.box->Move(i == 0 ? 135 : 1275, 225, 1095, 345);
        tab.lineTabTop1 = &f.NewLine(form, "lineTabTop1", tab.box, i);
        tab.lineTabTop2 = &f.NewLine(form, "lineTabTop2", tab.box, i);
        tab.lineTabTop2->SetBorderWidth(3);
        tab.lineTabLeft = &f.NewLine(form, "lineTabLeft", tab.box, i);
        tab.lineTabRight = &f.NewLine(form, "lineTabRight", tab.box, i);
        tab.lblTabText = &f.NewLabel(form, "lblTabText", tab.box, i);
        tab.lblTabText->SetBackStyle(0);
        tab.lblTabText->SetCaption("Tab " + std::to_string(i));
        // The caption label covers most of the tab, so its clicks are routed to the same handler
        // as the box's.
        tab.box->Click.Connect([this, i] { picTab_Click(i); });
        tab.lblTabText->Click.Connect([this, i] { picTab_Click(i); });

        // Both panels get the same rectangle; only visibility and z-order set by ShowSelectedTab
        // decide which one shows.
        ui::PictureBox& panel = f.NewPictureBox(form, "picPanel", nullptr, i);
        picPanel[static_cast<size_t>(i)] = &panel;
        panel.SetBorderStyle(0);
        panel.SetBackColor(kPanelColour);
        panel.Move(135, 540, 9480, 6765);
        PanelBorder& border = panelBorder[static_cast<size_t>(i)];
        border.top = &f.NewLine(form, "linePanelTop", &panel, i);
        border.bottom = &f.NewLine(form, "LinePanelBottom", &panel, i);
        border.left = &f.NewLine(form, "LinePanelLeft", &panel, i);
        border.right = &f.NewLine(form, "LinePanelRight", &panel, i);
        PlacePanelOutline(panel, *border.top, *border.right, *border.bottom, *border.left);
    }
    ui::PictureBox* panel0 = picPanel[0];

    lblHeading[0] = &AddHeading("lblHeading", "Active Symbol List:", panel0, 0);
    lblHeading[0]->Move(120, 225, 1755, 240);
    cboActiveSymbolList = &f.NewComboBox(form, "cboActiveSymbolList", panel0);
    cboActiveSymbolList->Move(1980, 195, 2085, 315);
    cboActiveSymbolList->Click.Connect([this] { cboActiveSymbolList_Click(); });

    struct ActionButton {
        int index;
        const char* caption;
        double left, top, width;
        bool onWindow;
    };
    // Each index is both the cmdAction slot and the case in cmdAction_Click. Entries with onWindow
    // are placed on the form instead of panel0, so Help and Advanced Settings stay visible on both
    // tabs.
    const ActionButton actions[] = {
        {0, "Change &Style...", 3510, 6255, 1365, false},
        {1, "Change &Line Style...", 5490, 6255, 1725, false},
        {2, "&Edit Symbol List...", 4200, 180, 1605, false},
        {3, "E&xport Symbol List", 5895, 180, 1605, false},
        {4, "Change &Font...", 180, 6255, 1275, false},
        {5, "&Help", 120, 7440, 1110, true},
        {6, "&Advanced Settings...", 3450, 7440, 1815, true},
    };
    for (const ActionButton& a : actions) {
        ui::PushButton& button = AddButton("cmdAction", a.caption, a.onWindow ? nullptr : panel0, a.index);
        button.Move(a.left, a.top, a.width, 345);
        // Copied out so the lambda captures the index by value, not the loop reference.
        const int index = a.index;
        button.Click.Connect([this, index] { cmdAction_Click(index); });
        cmdAction[static_cast<size_t>(a.index)] = &button;
    }
    // These tooltips depend on the table above putting Edit at index 2 and Export at index 3.
    cmdAction[2]->SetToolTipText("Add / Remove symbols from the Active list");
    cmdAction[3]->SetToolTipText("Export the list of Active symbols to a worksheet");

    iGridShapes = &f.NewGrid(form, "iGridShapes", panel0);
    iGridShapes->Move(90, 630, 8865, 4140);
    iGridShapes->BeforeCommitEdit.Connect([this](ui::GridCommitEdit& edit) { iGridShapes_BeforeCommitEdit(edit); });
    iGridShapes->CellSelectionChange.Connect(
        [this](long row, long col, bool selected) { iGridShapes_CurrentRowChanged(row, col, selected); });
    iGridShapes->CompareRows.Connect([this](ui::GridCompare& compare) { iGridShapes_CompareRows(compare); });

    const char* moveTips[] = {"Move selected row up", "Move selected row down"};
    // Index 0 moves the selected row up, index 1 moves it down; both sit at the grid's right edge.
    for (int i = 0; i < 2; ++i) {
        ui::PushButton& button = AddButton("cmdMove", "", panel0, i);
        button.Move(9000, i == 0 ? 1080 : 1620, 405, 405);
        button.SetToolTipText(moveTips[i]);
        button.Click.Connect([this, i] { cmdMove_Click(i); });
        cmdMove[static_cast<size_t>(i)] = &button;
    }

    lblHeading[7] = &f.NewLabel(form, "lblHeading", panel0, 7);
    lblHeading[7]->SetBackStyle(0);
    lblHeading[7]->SetAutoSize(true);
    lblHeading[7]->SetFont(ui::Font{"Tahoma", 8.25, false, true});
    lblHeading[7]->SetCaption("(Symbols are sorted in keyword evaluation order)");
    // AutoSize has already sized the label to its italic caption, so Move reuses that size and
    // only sets the position.
    lblHeading[7]->Move(2880, 4830, lblHeading[7]->Width(), lblHeading[7]->Height());

    lblHeading[2] = &AddHeading("lblHeading", "Font:", panel0, 2);
    lblHeading[2]->Move(180, 5220, 450, 240);
    lblCurrentFont = &FontSample::AddBox(f, form, *panel0, 180, 5490, 2910);

    lblHeading[6] = &AddHeading("lblHeading", "Symbol Style:", panel0, 6);
    lblHeading[6]->Move(3600, 5220, 1185, 240);
    picCurrentStyle = &f.NewPictureBox(form, "picCurrentStyle", panel0);
    picCurrentStyle->Move(3832, 5460, 720, 720);
    picCurrentStyle->SetBackColor(kWhite);
    picCurrentStyle->SetBorderStyle(0);
    picCurrentStyle->SetAutoSize(true);
    picCurrentStyle->SetToolTipText("Preview of shape");

    lblHeading[1] = &AddHeading("lblHeading", "Flow Line Style:", panel0, 1);
    lblHeading[1]->Move(5670, 5220, 1365, 240);
    picFlowLineStyle = &f.NewPictureBox(form, "picFlowLineStyle", panel0);
    picFlowLineStyle->Move(5992, 5640, 720, 360);
    picFlowLineStyle->SetBackColor(kWhite);
    picFlowLineStyle->SetBorderStyle(0);
    picFlowLineStyle->SetAutoSize(true);

    AddStandardButtons(false);
    cmdOK->Move(7200, 7440, 1110, 345);
    cmdCancel->Move(8460, 7440, 1110, 345);

    CommonDialog1 = std::make_unique<ui::CommonDialog>();
    imlGrid = &f.NewImageList(form, "imlGrid");
    imlStyles = &f.NewImageList(form, "imlStyles");
    imlFLStyles = &f.NewImageList(form, "imlFLStyles");

    // Every Refresh repaints, so any change to m_CurrentTab takes effect through this handler.
    form.Paint.Connect([this] { ShowSelectedTab(); });
    form.KeyDown.Connect([this](int& keyCode, int shift) { Form_KeyDown(keyCode, shift); });
    // Closing the window by any route releases the ini data, not only OK and Cancel.
    form.Unloading.Connect([this] { Form_Unload(); });
}

void frmSettings::Form_Load() {
    Trap({m_ModuleName, "Form_Load"}, [&] {
        m_FormLoaded = false;
        m_TabCaptions = {"Symbol List", "Special Symbol Settings"};
        m_CurrentTab = 0;
        InitializePanels();
        m_Form->Refresh();
        m_Config = CConfig();
        m_Config.LoadConfigData();
        // Row 1 is the row ShowSelectedTab restores as the grid's current row until the user
        // selects another.
        m_CurrentRow = 1;
        InitializeControls();
        InitializeGrid();
        // Any list other than the common one is the user's own list.
        if (m_Config.SymbolList == 0)
            PopulateGridRowsWithBasicSymbols();
        else
            PopulateGridRows();
        // Set last, so selections made in the combo while the controls were being filled did not
        // call ApplyActiveSymbolList.
        m_FormLoaded = true;
    });
}

void frmSettings::InitializePanels() {
    Trap({m_ModuleName, "InitializePanels"}, [&] {
        ui::Form& form = *m_Form;
        // Every size below is in pixels. For example, a tab 23 high at top 15 gives m_TabHeight 24
        // and m_TabTop 15; the selected tab then sits at top 11 with height 30, so it rises 4 px
        // and overlaps the panel, which starts at 15 + 24 + 1 = 40.
        form.SetScaleMode(ui::kScalePixels);
        ui::PictureBox& tab0 = *picTab[0].box;
        ui::PictureBox& panel0 = *picPanel[0];
        m_TabHeight = static_cast<int16_t>(Nearest(tab0.Height() + 1));
        m_TabTop = static_cast<int16_t>(Nearest(tab0.Top()));
        m_SelectedTabTop = static_cast<int16_t>(m_TabTop - 4);
        m_SelectedTabHeight = static_cast<int16_t>(m_TabHeight + 6);
        // The divisor is one more than the tab count, so the tabs fill about two thirds of the
        // panel. A 632 px panel gives (632 − 8 − 3) / 3 = 207 px per tab.
        const int width = VbRules::IntDiv(Nearest(panel0.Width() - 8 - 3 * (kTabCount - 1)), kTabCount + 1);
        // The first tab aligns with the panel's left edge, and each later tab follows the previous
        // one with a 3 px gap.
        tab0.SetLeft(panel0.Left());
        for (int i = 0; i < kTabCount; ++i) {
            ui::PictureBox& panel = *picPanel[static_cast<size_t>(i)];
            panel.SetBackColor(panel0.BackColor());
            panel.SetTop(m_TabTop + m_TabHeight + 1);
            // The other panels copy panel0's geometry, so all panels stack exactly under the tab
            // row.
            if (i > 0) {
                panel.SetLeft(panel0.Left());
                panel.SetWidth(panel0.Width());
                panel.SetHeight(panel0.Height());
            }
            const PanelBorder& border = panelBorder[static_cast<size_t>(i)];
            // The side borders are stretched to the panel's inner height after the panel has
            // moved.
            border.left->SetY2(panel.ScaleHeight());
            border.right->SetY2(panel.ScaleHeight());

            Tab& tab = picTab[static_cast<size_t>(i)];
            tab.box->SetScaleMode(ui::kScalePixels);
            tab.box->SetWidth(width);
            if (i > 0) {
                const ui::PictureBox& previous = *picTab[static_cast<size_t>(i - 1)].box;
                tab.box->SetLeft(previous.Left() + previous.Width() + 3);
            }
            tab.lblTabText->SetCaption(m_TabCaptions[static_cast<size_t>(i)]);
            // The top lines run from −1 to the inner width + 2 so they overshoot both tab edges.
            // The second line is 3 px thick at y = 2, and the side lines run from y 4 to 33, the
            // right one at inner width − 1.
            const double inner = tab.box->ScaleWidth();
            tab.lineTabTop1->SetX1(-1);
            tab.lineTabTop1->SetX2(inner + 2);
            tab.lineTabTop1->SetBorderColor(kTabTop1Colour);
            tab.lineTabTop2->SetX1(-1);
            tab.lineTabTop2->SetY1(2);
            tab.lineTabTop2->SetY2(2);
            tab.lineTabTop2->SetX2(inner + 2);
            tab.lineTabTop2->SetBorderColor(kTabTop2Colour);
            tab.lineTabLeft->SetY1(4);
            tab.lineTabLeft->SetY2(33);
            tab.lineTabRight->SetX1(inner - 1);
            tab.lineTabRight->SetX2(inner - 1);
            tab.lineTabRight->SetY1(4);
            tab.lineTabRight->SetY2(33);
        }
        // The panel's shadow, as every dialog draws it but for an inner
        // bottom line one pixel shorter.
        const double l = panel0.Left(), t = panel0.Top(), w = panel0.Width(), h = panel0.Height();
        struct Shadow {
            ui::Line* line;
            double x1, y1, x2, y2;
            long colour;
        };
        // The inner pair sits 1 px past the panel's bottom and right edges and the outer pair 2
        // px, so the panel gets a two-tone edge.
        const Shadow shadows[] = {
            {lineBottom1, l + 1, t + h, l + w + 1, t + h, kShadowInnerColour},
            {lineRight1, l + w, t + 1, l + w, t + h + 1, kShadowInnerColour},
            {lineBottom2, l + 2, t + h + 1, l + w + 2, t + h + 1, kShadowOuterColour},
            {lineRight2, l + w + 1, t + 2, l + w + 1, t + h + 2, kShadowOuterColour},
        };
        for (const Shadow& s : shadows) {
            s.line->SetX1(s.x1);
            s.line->SetY1(s.y1);
            s.line->SetX2(s.x2);
            s.line->SetY2(s.y2);
            s.line->SetBorderColor(s.colour);
            s.line->SetVisible(true);
        }
    });
}

// Each property change sits in its own IgnoreErrors, so one failing control does not stop the rest
// of the redraw. The selected tab turns bold, lighter, taller and raised, and gets coloured top
// lines.
void frmSettings::ShowSelectedTab() {
    for (int i = 0; i < kTabCount; ++i) {
        const bool selected = i == m_CurrentTab;
        Tab& tab = picTab[static_cast<size_t>(i)];
        IgnoreErrors([&] { picPanel[static_cast<size_t>(i)]->SetVisible(selected); });
        IgnoreErrors([&] {
            ui::Font font = tab.lblTabText->GetFont();
            font.bold = selected;
            tab.lblTabText->SetFont(font);
        });
        IgnoreErrors([&] { tab.box->SetBackColor(selected ? kSelectedTabColour : kTabColour); });
        IgnoreErrors([&] { tab.box->SetHeight(selected ? m_SelectedTabHeight : m_TabHeight); });
        IgnoreErrors([&] { tab.box->SetTop(selected ? m_SelectedTabTop : m_TabTop); });
        IgnoreErrors([&] { tab.lineTabTop1->SetBorderColor(selected ? kTabTop1Colour : kTabLineColour); });
        IgnoreErrors([&] { tab.lineTabTop2->SetBorderColor(selected ? kTabTop2Colour : kTabLineColour); });
        IgnoreErrors([&] { tab.lineTabLeft->SetBorderColor(selected ? kOutlineColour : kTabLineColour); });
        IgnoreErrors([&] { tab.lineTabRight->SetBorderColor(selected ? kOutlineColour : kTabLineColour); });
        CenterTabCaption(i);
    }
    // The panel is raised first and then its tab, so the taller selected tab is drawn over the
    // panel's top border.
    IgnoreErrors([&] { picPanel[static_cast<size_t>(m_CurrentTab)]->BringToFront(); });
    IgnoreErrors([&] { picTab[static_cast<size_t>(m_CurrentTab)].box->BringToFront(); });
    // On the special tab, focus goes to the first check box; otherwise the grid gets back its
    // remembered row and the focus.
    if (m_CurrentTab == kSpecialTab) {
        IgnoreErrors([&] { chkEndTerminator->SetFocus(); });
    } else {
        IgnoreErrors([&] { iGridShapes->SetCurRow(m_CurrentRow); });
        IgnoreErrors([&] { iGridShapes->SetFocus(); });
    }
}

void frmSettings::CenterTabCaption(int Index) {
    ui::PictureBox& tab = *picTab[static_cast<size_t>(Index)].box;
    ui::Label& label = *picTab[static_cast<size_t>(Index)].lblTabText;
    IgnoreErrors([&] {
        label.SetWordWrap(false);
        label.SetAutoSize(true);
    });
    // The caption is first measured at its natural width without wrapping, then set to wrap within
    // the tab's full inner width.
    bool tooWide = false;
    IgnoreErrors([&] { tooWide = label.Width() > tab.ScaleWidth(); });
    IgnoreErrors([&] { label.SetWordWrap(true); });
    IgnoreErrors([&] { label.SetLeft(0); });
    IgnoreErrors([&] { label.SetWidth(tab.ScaleWidth()); });
    if (tooWide)
        IgnoreErrors([&] {
            label.SetHeight(VbRules::IntDiv(Nearest(label.Height() * tab.ScaleWidth()), Nearest(label.Width())));
        });
    IgnoreErrors([&] {
        // Centred vertically but never above y = 2. With an inner height of 30 and a 13 px label
        // the top is 15 − 6 = 9; a 28 px label would give 1 and is clamped to 2.
        const int top = VbRules::IntDiv(Nearest(tab.ScaleHeight()), 2) - VbRules::IntDiv(Nearest(label.Height()), 2);
        label.SetTop(top < 2 ? 2 : top);
    });
}

// Only stores the tab and refreshes; the Paint handler does all the redrawing.
void frmSettings::picTab_Click(int Index) {
    IgnoreErrors([&] {
        m_CurrentTab = static_cast<int16_t>(Index);
        m_Form->Refresh();
    });
}

void frmSettings::cboActiveSymbolList_Click() {
    // Selecting the stored list while loading must not refill the grid.
    if (!m_FormLoaded) return;
    UpdateLocalIniFileType("");
    ApplyActiveSymbolList();
}

void frmSettings::ApplyActiveSymbolList() {
    iGridShapes->Clear();
    // List index 0 is the common list, for which Edit Symbol List (cmdAction[2]) is disabled; any
    // other entry enables it.
    if (cboActiveSymbolList->ListIndex() == 0) {
        m_Config.SymbolList = 0;
        PopulateGridRowsWithBasicSymbols();
        cmdAction[2]->SetEnabled(false);
    } else {
        // A stored list number other than 0 stays as it was: it already
        // means the user's own list.
        if (m_Config.SymbolList == 0) m_Config.SymbolList = 99;
        PopulateGridRows();
        cmdAction[2]->SetEnabled(true);
    }
}

void frmSettings::cmdAction_Click(int Index) {
    IgnoreErrors([&] {
        // The cases follow the indexes in the actions table of CreateControls; any other index
        // does nothing.
        switch (Index) {
            case 0: ChangeSymbolStyle(); break;
            case 1: ChangeFlowlineStyle(); break;
            case 2: EditSymbolList(); break;
            case 3: ExportSymbolList(); break;
            case 4: ChangeSymbolFont(); break;
            case 5: ShowSettingsHelp(); break;
            case 6: cmdAdvancedFormatting_Click(); break;
            default: break;
        }
    });
}

void frmSettings::ShowSettingsHelp() {
    IgnoreErrors([&] {
        // The topic follows the visible tab, so F1 and the Help button open help for the page
        // being shown.
        const MUtilities::HelpContext topic = m_CurrentTab == kSpecialTab ? MUtilities::HelpContext::frmSettingsSecondTab
                                                       : MUtilities::HelpContext::frmSettings;
        MUtilities::ShowHelpTopic(topic, m_Form->hWnd());
    });
}

void frmSettings::Form_KeyDown(int& KeyCode, int) {
    // Only F1 is handled; the Shift state is ignored and KeyCode is left unchanged.
    if (KeyCode == ui::kKeyF1) ShowSettingsHelp();
}

void frmSettings::Form_Unload() { IgnoreErrors([&] { ReleaseIniData(); }); }

// Every step runs even when the one before failed, so the dialog closes.
void frmSettings::cmdOK_Click() {
    // Set before any step that can fail, so the caller sees OK even if saving goes wrong.
    m_OK = true;
    Trap({m_ModuleName, "cmdOK_Click"}, [&] {
        // txtBranchLabel slots 0–3 hold the top, left, right and bottom branch texts, in that
        // order.
        m_Config.TopBranchText = txtBranchLabel[0]->Text();
        m_Config.LeftBranchText = txtBranchLabel[1]->Text();
        m_Config.RightBranchText = txtBranchLabel[2]->Text();
        m_Config.BottomBranchText = txtBranchLabel[3]->Text();
    });
    Trap({m_ModuleName, "cmdOK_Click"}, [&] {
        CIniDataAccess access;
        // The configuration is written before the grid, so a grid save failure cannot stop the
        // settings from being kept.
        access.SaveConfigData(m_Config);
    });
    SaveGrid();
    Trap({m_ModuleName, "cmdOK_Click"}, [&] { ReleaseIniData(); });
    Trap({m_ModuleName, "cmdOK_Click"}, [&] { m_Form->Hide(); });
}

void frmSettings::cmdCancel_Click() {
    // Nothing is written: the edits in m_Config and the in-memory symbol data are discarded with
    // the dialog.
    m_OK = false;
    IgnoreErrors([&] { ReleaseIniData(); });
    IgnoreErrors([&] { m_Form->Hide(); });
}

}  // namespace quillfen
