// The settings that stand on their own: the "Special Symbol Settings" tab,
// the symbol font, the flow line style and the advanced settings.
#include <cstring>

#include "foundation/CIniDataAccess.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbRules.h"
#include "settings/frmAdvancedSettings.h"
#include "settings/frmSettings.h"
#include "shapes/StylePictures.h"
#include "shapes/SymbolPictures.h"
#include "shapes/frmFlowLineStyles.h"

namespace quillfen {

namespace {

// Font given to every underlined sub-heading that subHeading makes below (lblControlU 0 to 4).
const ui::Font kUnderlined{"Tahoma", 8.25, false, false, true};

// The value a key of the configuration file takes when it is missing.
long StoredDefault(const char* key) {
    // Walks the whole key table and returns the first entry whose key matches exactly (strcmp is
    // case-sensitive), converting its default text with VbRules::CLng.
    for (const auto& k : CIniDataAccess::KeyTable())
        if (std::strcmp(k.Key, key) == 0) return VbRules::CLng(std::string_view(k.Default));
    // A key missing from the table gives 0, which SelectOption then reads as the first option of
    // its group.
    return 0;
}

// A stored option outside its group shows the option the configuration
// falls back to, so that what the dialog shows is what OK saves.
template <size_t N>
void SelectOption(const std::array<ui::OptionButton*, N>& options, long index, long defaultIndex) {
    // Valid indexes are 0 to N-1. For example, BranchLabelOption 7 with N = 3 takes defaultIndex
    // instead. defaultIndex is not range-checked here, and options.at throws std::out_of_range if
    // it is outside the group too.
    if (index < 0 || index >= static_cast<long>(N)) index = defaultIndex;
    // Only the chosen button is set. The Click handlers wired in CreateSpecialControls are what
    // write m_Config, so showing a fallback here does not change m_Config until the user clicks.
    options.at(static_cast<size_t>(index))->SetValue(true);
}

}  // namespace

// Builds the controls of tab 1 inside picPanel[1]: four borderless panels with a rule each, their
// headings, the check boxes, the option groups, the branch text boxes and the pictures. Each check
// box and option writes straight into m_Config when clicked. The values set here are only starting
// values, because InitializeControls sets every check, option and branch text from m_Config, so it
// has to run after this method.
void frmSettings::CreateSpecialControls() {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    ui::PictureBox* panel = picPanel[1];

    struct Box {
        double left, top, width, height;
    };
    // Panels 0 and 3 span the full width. Panels 1 and 2 share the middle row, left and right: the
    // decision options sit on the left, the branch texts and positions on the right.
    const Box boxes[] = {{90, 180, 9285, 1455}, {90, 1800, 4515, 2085}, {4590, 1800, 4785, 2085}, {90, 4050, 9285, 1815}};
    // Each pair is the X1 and X2 of the horizontal rule drawn at Y 120 in the matching panel. For
    // example, panel 0's rule runs from 2970 to 9270, to the right of its heading. Panel 2 has no
    // heading, so its rule starts at 0.
    const double rules[][2] = {{2970, 9270}, {990, 4515}, {0, 4785}, {1890, 9270}};
    // The loop index is also the control-array index, so picControls(i) and lineHighlight(i), as
    // the tests name them, are the ones made here.
    for (int i = 0; i < 4; ++i) {
        ui::PictureBox& box = f.NewPictureBox(form, "picControls", panel, i);
        box.SetBorderStyle(0);
        box.SetBackColor(kPanelColour);
        box.Move(boxes[i].left, boxes[i].top, boxes[i].width, boxes[i].height);
        picControls[static_cast<size_t>(i)] = &box;
        ui::Line& rule = f.NewLine(form, "lineHighlight", &box, i);
        rule.SetBorderColor(kRuleColour);
        rule.SetX1(rules[i][0]);
        rule.SetY1(120);
        rule.SetX2(rules[i][1]);
        rule.SetY2(120);
        lineHighlight[static_cast<size_t>(i)] = &rule;
    }
    // Headings 3 to 5 go on panels 0, 1 and 3. Panel 2 gets none because it continues the
    // Decisions row.
    lblHeading[3] = &AddHeading("lblHeading", "Terminator and Connector Nodes", picControls[0], 3);
    lblHeading[4] = &AddHeading("lblHeading", "Decisions", picControls[1], 4);
    lblHeading[5] = &AddHeading("lblHeading", "Flow Lines (Arrows)", picControls[3], 5);
    // Each heading is moved to its panel's top-left corner, replacing whatever position AddHeading
    // gave it, so that it lines up with the rule at Y 120.
    for (int i : {3, 4, 5}) {
        lblHeading[static_cast<size_t>(i)]->SetLeft(0);
        lblHeading[static_cast<size_t>(i)]->SetTop(0);
    }

    // Makes a check box 285 high on panel `box`, checked by default. The tooltip is added only
    // when one is given. The pointer to member `field` picks which CConfig flag its Click handler
    // writes.
    auto check = [&](const char* name, const char* caption, int box, double left, double top, double width,
                     bool CConfig::*field, const char* tip) {
        ui::CheckBox& c = f.NewCheckBox(form, name, picControls[static_cast<size_t>(box)]);
        c.SetCaption(caption);
        c.Move(left, top, width, 285);
        c.SetBackColor(kPanelColour);
        c.SetValue(ui::kChecked);
        if (tip != nullptr) c.SetToolTipText(tip);
        // The handler captures the control by reference and reads its Value at click time. For
        // example, unchecking chkOffPageReference sets m_Config.OffPageReference to false, which
        // OK then stores as "False". The write runs inside IgnoreErrors.
        c.Click.Connect([this, &c, field] { IgnoreErrors([&] { m_Config.*field = c.Value() == ui::kChecked; }); });
        return &c;
    };
    chkEndTerminator = check("chkEndTerminator", "Prompt to add an end Terminator", 0, 630, 360, 2775,
                             &CConfig::EndTerminator,
                             "Adds a terminator symbol to the end of the flowchart. The terminator is placed at the "
                             "currently selected cell when the Stop Flowcharting toolbar button is clicked.");
    chkOnPageReference = check("chkOnPageReference",
                               "Entries with 1-2 capitalized characters default to On-Page Connector", 0, 630, 720, 5265,
                               &CConfig::OnPageReference,
                               "Make any entry 1 or 2 characters long, with CAPITALIZED text, into an On-Page Connector");
    chkOffPageReference = check("chkOffPageReference", "Numeric entries default to Off-Page Connector", 0, 630, 1080,
                                3675, &CConfig::OffPageReference,
                                "Make any entry containing only numbers into an Off-Page Connector");
    chkGroupBranchLabels = check("chkGroupBranchLabels", "Group branch labels with Decision shape", 1, 630, 1620, 3525,
                                 &CConfig::GroupBranchLabels, "Adds choices labels to the Decision shape exit points");
    // The only check box that starts unchecked.
    chkGroupBranchLabels->SetValue(ui::kUnchecked);
    chkAddFlowLine = check("chkAddFlowLine", "Add flow lines automatically", 3, 630, 630, 2655, &CConfig::AddFlowLine,
                           nullptr);
    chkAlternateProcessDashedLine = check("chkAlternateProcessDashedLine",
                                          "Use dashed lines for Alternate Process symbols", 3, 630, 990, 3735,
                                          &CConfig::AlternateProcessDashed, nullptr);

    // Transparent, auto-sized, underlined label stored in lblControlU at `index`. The same index
    // is used for the control array and the slot.
    auto subHeading = [&](int index, const char* caption, int box, double left, double top) {
        ui::Label& l = f.NewLabel(form, "lblControlU", picControls[static_cast<size_t>(box)], index);
        l.SetBackStyle(0);
        l.SetAutoSize(true);
        l.SetFont(kUnderlined);
        l.SetCaption(caption);
        l.SetLeft(left);
        l.SetTop(top);
        lblControlU[static_cast<size_t>(index)] = &l;
    };
    subHeading(0, "Decision branch label options:", 1, 630, 360);
    subHeading(1, "Default branch label text:", 2, 90, 360);
    subHeading(2, "Branch label position:", 2, 2970, 360);
    subHeading(3, "Flow line options:", 3, 630, 360);
    subHeading(4, "Flow line type:", 3, 4605, 360);

    // Makes an option button 285 high on panel `box`. Click handlers are connected in the loops
    // below, not here.
    auto option = [&](const char* name, int index, const char* caption, int box, double left, double top,
                      double width) {
        ui::OptionButton& o = f.NewOptionButton(form, name, picControls[static_cast<size_t>(box)], index);
        o.SetCaption(caption);
        o.SetBackColor(kPanelColour);
        o.Move(left, top, width, 285);
        return &o;
    };
    optBranchLabels[0] = option("optBranchLabels", 0, "Automatically add branch labels (e.g. Yes/No)", 1, 630, 630, 4155);
    optBranchLabels[1] = option("optBranchLabels", 1, "Prompt for branch labels", 1, 630, 900, 2535);
    optBranchLabels[2] = option("optBranchLabels", 2, "Don't add branch labels", 1, 630, 1170, 2535);
    optBranchPosition[0] = option("optBranchPosition", 0, "Offset", 2, 3060, 660, 1125);
    optBranchPosition[1] = option("optBranchPosition", 1, "Centered", 2, 3060, 990, 1125);
    optFlowLineType[0] = option("optFlowLineType", 0, "Straight", 3, 4695, 630, 915);
    optFlowLineType[1] = option("optFlowLineType", 1, "Elbow", 3, 4695, 990, 915);
    optFlowLineType[2] = option("optFlowLineType", 2, "Curved", 3, 4695, 1350, 915);
    optBranchLabels[1]->SetValue(true);
    optBranchPosition[0]->SetValue(true);
    optFlowLineType[1]->SetValue(true);
    // optBranchLabels(i) stores i (0 to 2) as it is. optFlowLineType(i) stores i + 1, so the flow
    // line type in m_Config is 1-based: clicking optFlowLineType(2) stores 3. InitializeControls
    // subtracts the 1 again.
    for (int i = 0; i < 3; ++i) {
        optBranchLabels[static_cast<size_t>(i)]->Click.Connect(
            [this, i] { IgnoreErrors([&] { m_Config.BranchLabelOption = i; }); });
        optFlowLineType[static_cast<size_t>(i)]->Click.Connect(
            [this, i] { IgnoreErrors([&] { m_Config.FlowLineType = static_cast<int16_t>(i + 1); }); });
    }
    // optBranchPosition(0) (Offset) stores 0 and optBranchPosition(1) (Centered) stores 1.
    for (int i = 0; i < 2; ++i)
        optBranchPosition[static_cast<size_t>(i)]->Click.Connect(
            [this, i] { IgnoreErrors([&] { m_Config.BranchPosition = i; }); });

    struct BranchText {
        int label;
        const char* caption;
        double top;
        const char* tip;
    };
    // Text box i is Top, Left, Right or Bottom in that order, matching the order
    // InitializeControls fills them in. Each label keeps its own lblControl index (3, 6, 4, 5),
    // which is used both for the control array and for the lblControl slot.
    const BranchText texts[] = {
        {3, "Top:", 630, "Enter the text to appear in the 1st choice label"},
        {6, "Left:", 960, "Enter the text to appear in the 2nd choice label"},
        {4, "Right:", 1290, nullptr},
        {5, "Bottom:", 1620, nullptr},
    };
    for (int i = 0; i < 4; ++i) {
        const BranchText& t = texts[i];
        ui::Label& l = f.NewLabel(form, "lblControl", picControls[2], t.label);
        l.SetBackStyle(0);
        l.SetAutoSize(true);
        l.SetCaption(t.caption);
        l.SetLeft(180);
        // The label sits 45 below its text box's top so that its caption lines up with the box's
        // text.
        l.SetTop(t.top + 45);
        lblControl[static_cast<size_t>(t.label)] = &l;
        ui::TextBox& box = f.NewTextBox(form, "txtBranchLabel", picControls[2], i);
        box.Move(960, t.top, 1815, 285);
        if (t.tip != nullptr) box.SetToolTipText(t.tip);
        SelectAllOnFocus(box);
        txtBranchLabel[static_cast<size_t>(i)] = &box;
    }

    // Each setting's symbol beside it, and each flow-line type's look.
    using SymbolIds::kDecision, SymbolIds::kTerminator, SymbolIds::kConnector, SymbolIds::kOffPageConnector;
    // Square image of side `size` on panel `box`. Its picture comes from DesignPicture using the
    // folder and file name.
    auto picture = [&](const std::string& name, int index, int box, double left, double top, double size,
                       const char* folder, const std::string& file) {
        ui::Image& image = f.NewImage(form, name, picControls[static_cast<size_t>(box)], index);
        image.Move(left, top, size, size);
        image.SetPicture(DesignPicture(folder, file));
        return &image;
    };
    // 16 pixels at 15 units each, which is 240: the size the tests expect for the four 16-pixel
    // symbol pictures.
    const double symbolSize = 16 * 15;
    // Index -1 makes each of these a single control rather than an array member; the tests look
    // them up with index -1.
    Image1 = picture("Image1", -1, 1, 90, 405, symbolSize, SymbolPictures::kFolder,
                     SymbolPictures::FileName(kDecision, 16));
    Image2 = picture("Image2", -1, 0, 90, 420, symbolSize, SymbolPictures::kFolder,
                     SymbolPictures::FileName(kTerminator, 16));
    Image3 = picture("Image3", -1, 0, 90, 750, symbolSize, SymbolPictures::kFolder,
                     SymbolPictures::FileName(kConnector, 16));
    Image4 = picture("Image4", -1, 0, 90, 1110, symbolSize, SymbolPictures::kFolder,
                     SymbolPictures::FileName(kOffPageConnector, 16));
    // imgConnector(i) shows flow line type i + 1, the same 1-based number the options store. Each
    // top is 390 below the previous one: 600, 990 and 1380.
    for (int i = 0; i < 3; ++i) {
        imgConnector[static_cast<size_t>(i)] = picture("imgConnector", i, 3, 5790, 600 + 390 * i, 270,
                                                       StylePictures::kFolder, StylePictures::FlowLineTypeFile(i + 1));
    }
}

// Sets the caption first while AutoSize is on, so the label sizes to the new text. It then changes
// only the name, size, bold and italic of a copy of the label's current font. SetFontKeepingBottom
// applies that font; the font-sample test checks that the label's bottom edge is unchanged
// afterwards. The tooltip repeats the caption.
void frmSettings::FitFontSample(const std::string& caption, const std::string& fontName, double fontSize, bool bold,
                                bool italic) {
    ui::Label& sample = *lblCurrentFont;
    sample.SetAutoSize(true);
    sample.SetCaption(caption);
    ui::Font font = sample.GetFont();
    font.name = fontName;
    font.size = fontSize;
    font.bold = bold;
    font.italic = italic;
    SetFontKeepingBottom(sample, font);
    sample.SetToolTipText(caption);
}

// Copies m_Config into the tab's controls and fills the symbol-list combo, all inside Trap.
// m_Config itself is not changed here.
void frmSettings::InitializeControls() {
    Trap({m_ModuleName, "InitializeControls"}, [&] {
        const CConfig& c = m_Config;
        // An empty font name shows the fixed caption "Tahoma 8 pt" with no comma. Otherwise only
        // the caption uses the rounded size: a stored 10.5 shows "Tahoma, 10 pt", while the
        // label's font gets 10.5. Sizes that large show in exponent form, for example "1E+30".
        if (c.FontName.empty())
            FitFontSample("Tahoma 8 pt", "Tahoma", 8, false, false);
        else
            FitFontSample(c.FontName + ", " + VbRules::CStr(static_cast<float>(VbRules::Round(c.FontSize))) + " pt",
                          c.FontName, c.FontSize, c.FontBold, c.FontItalic);
        SelectOption(optBranchLabels, c.BranchLabelOption, StoredDefault("BranchLabelOption"));
        chkGroupBranchLabels->SetValue(c.GroupBranchLabels ? ui::kChecked : ui::kUnchecked);
        txtBranchLabel[0]->SetText(c.TopBranchText);
        txtBranchLabel[1]->SetText(c.LeftBranchText);
        txtBranchLabel[2]->SetText(c.RightBranchText);
        txtBranchLabel[3]->SetText(c.BottomBranchText);
        SelectOption(optBranchPosition, c.BranchPosition, StoredDefault("BranchPosition"));
        // FlowLineType is 1-based, so both the stored value and its default are shifted down by
        // one. For example, a stored 9 gives index 8, which is out of range, so the default minus
        // 1 is used.
        SelectOption(optFlowLineType, c.FlowLineType - 1L, StoredDefault("FlowLineType") - 1);
        chkEndTerminator->SetValue(c.EndTerminator ? ui::kChecked : ui::kUnchecked);
        chkOnPageReference->SetValue(c.OnPageReference ? ui::kChecked : ui::kUnchecked);
        chkOffPageReference->SetValue(c.OffPageReference ? ui::kChecked : ui::kUnchecked);
        chkAddFlowLine->SetValue(c.AddFlowLine ? ui::kChecked : ui::kUnchecked);
        chkAlternateProcessDashedLine->SetValue(c.AlternateProcessDashed ? ui::kChecked : ui::kUnchecked);
        // A line style outside the palette shows the style the lines are drawn in.
        const long lineStyle = c.FlowLineStyle >= 1 && c.FlowLineStyle <= 21 ? c.FlowLineStyle : 1;
        // Runs inside IgnoreErrors of its own, separate from the Trap around the whole method.
        IgnoreErrors([&] { picFlowLineStyle->SetPicture(imlFLStyles->ItemPicture(lineStyle)); });
        // The order of adding gives Common Symbols index 0 and My Symbols index 1, the indexes
        // SymbolList 0 and non-zero map to below.
        cboActiveSymbolList->AddItem("Common Symbols");
        cboActiveSymbolList->AddItem("My Symbols");
        // Any non-zero stored list counts as My Symbols: 99 and 5 both do in the tests.
        // cmdAction(2) is enabled only for that list.
        const bool mySymbols = c.SymbolList != 0;
        cboActiveSymbolList->SetListIndex(mySymbols ? 1 : 0);
        cmdAction[2]->SetEnabled(mySymbols);
    });
}

// Opens the font picker seeded with the current symbol font. When the user cancels, ChooseFont
// returns false and neither the sample nor m_Config changes. Unlike InitializeControls, the
// caption here uses the size unrounded: 10.5 shows "Arial, 10.5 pt".
void frmSettings::ChangeSymbolFont() {
    Trap({m_ModuleName, "ChangeSymbolFont"}, [&] {
        ui::CommonDialog& dlg = *CommonDialog1;
        if (!ChooseFont(dlg, m_Config.FontName, m_Config.FontSize, m_Config.FontBold, m_Config.FontItalic)) return;
        FitFontSample(dlg.FontName + ", " + VbRules::CStr(dlg.FontSize) + " pt", dlg.FontName, dlg.FontSize,
                      dlg.FontBold, dlg.FontItalic);
        // m_Config is updated only after the sample has been refitted, and only with what the
        // picker returned.
        m_Config.FontName = dlg.FontName;
        m_Config.FontSize = dlg.FontSize;
        m_Config.FontBold = dlg.FontBold;
        m_Config.FontItalic = dlg.FontItalic;
    });
}

void frmSettings::ChangeFlowlineStyle() {
    Trap({m_ModuleName, "ChangeFlowlineStyle"}, [&] {
        // The repaint after the picker puts the grid back on this row.
        m_CurrentRow = iGridShapes->CurRow();
        // The picker is given m_Config.FlowLineStyle. On a false return (Cancel) the preview is
        // left alone.
        if (!frmFlowLineStyles::Choose(*this, m_Config.FlowLineStyle)) return;
        // The preview is read back from m_Config.FlowLineStyle after a true return. Unlike
        // InitializeControls, this path applies no 1-to-21 check.
        picFlowLineStyle->SetPicture(imlFLStyles->ItemPicture(m_Config.FlowLineStyle));
    });
}

// Shows the advanced settings dialog seeded with m_Config and, only if it closes with OK, copies
// its fourteen values back into m_Config. dlg is declared outside Trap so that the Unload at the
// end runs even when a step inside fails.
void frmSettings::cmdAdvancedFormatting_Click() {
    std::unique_ptr<frmAdvancedSettings> dlg;
    Trap({m_ModuleName, "cmdAdvancedFormatting_Click"}, [&] {
        // Saved before the dialog can change the delimiter, so the comparison after OK can tell
        // whether the prefixes need re-keying.
        const std::string oldDelimiter = m_Config.PrefixDelimiter;
        dlg = std::make_unique<frmAdvancedSettings>();
        dlg->InitializeSettings(m_Config);
        dlg->ShowModal(this);
        if (!dlg->OK()) return;
        m_Config.AutoSizeHeight = dlg->AutoSizeHeight();
        m_Config.BranchesUseDefaultFont = dlg->BranchesUseDefaultFont();
        m_Config.BranchFontName = dlg->BranchFontName();
        m_Config.BranchFontSize = dlg->BranchFontSize();
        m_Config.BranchFontBold = dlg->BranchFontBold();
        m_Config.BranchFontItalic = dlg->BranchFontItalic();
        m_Config.BranchFontColor = dlg->BranchFontColor();
        m_Config.Capitalize = dlg->Capitalize();
        m_Config.FlowDirection = dlg->FlowDirection();
        m_Config.HorizontalAlignment = dlg->HorizontalAlignment();
        m_Config.PrefixDelimiter = dlg->PrefixDelimiter();
        m_Config.QuestionMarkIsDecision = dlg->QuestionIsDecision();
        m_Config.SmartSizing = dlg->SmartSizing();
        m_Config.VerticalAlignment = dlg->VerticalAlignment();
        // The grid shows prefixes with the delimiter: re-key them.
        if (m_Config.PrefixDelimiter != oldDelimiter) {
            // UpdateLocalIniFileType is given the old delimiter, and only after that is the grid
            // refilled. In the advanced-settings test this turns "D:" into "D-" and keeps an
            // edited prefix, so "pr" becomes "PR-".
            UpdateLocalIniFileType(oldDelimiter);
            ApplyActiveSymbolList();
        }
    });
    // Unload runs only if the dialog was constructed, and any error from it is swallowed rather
    // than passed to the caller.
    if (dlg) IgnoreErrors([&] { dlg->Unload(); });
}

}  // namespace quillfen
