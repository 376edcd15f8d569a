/*
 * Builds and runs the Advanced Settings dialog. The constructor creates every control on the
 * panel, wires the check box and the two branch buttons to their handlers, then runs Form_Load.
 * InitializeSettings then fills the controls from a CConfig record through SetTextAlignment, which
 * must come once after construction because it appends the list items. The click handlers change
 * only the branch sample label, whose font and colour are the stored branch values. After the
 * dialog closes, the public getters read each answer straight from the controls, with defaults for
 * lists that have no selection.
 */
#include "settings/frmAdvancedSettings.h"

#include "foundation/CConfig.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

// Excel's alignment constants.
constexpr std::int32_t kAlignLeft = -4131;
constexpr std::int32_t kAlignCenter = -4108;
constexpr std::int32_t kAlignRight = -4152;
constexpr std::int32_t kAlignTop = -4160;
constexpr std::int32_t kAlignBottom = -4107;

// The alignment list: rows top, centre, bottom; columns left, centre, right.
const char* const kAlignmentItems[] = {"Top-Left",    "Top-Center",    "Top-Right",
                                       "Center-Left", "Center-Center", "Center-Right",
                                       "Bottom-Left", "Bottom-Center", "Bottom-Right"};
// Order matters: DelimiterIndex and PrefixDelimiter both map index 0 to ":", 1 to "-" and 2 to
// ".".
const char* const kDelimiterItems[] = {": (colon)", "- (dash)", ". (period)"};

constexpr long kColorFullOpenOff = 5;  // start from the given colour, no custom colours
// Right end of every heading's rule line; each rule starts at its own ruleFrom.
constexpr double kRuleEnd = 6570;

// 3 x row + column of an alignment pair; unknown values count as centred.
long AlignmentIndex(std::int32_t horizontal, std::int32_t vertical) {
    // Example: kAlignRight with kAlignBottom gives row 2, col 2, index 8, "Bottom-Right"; a
    // vertical value of 7 is neither top nor bottom, so row 1, and with kAlignLeft the index is 3,
    // "Center-Left".
    const long row = vertical == kAlignTop ? 0 : vertical == kAlignBottom ? 2 : 1;
    const long col = horizontal == kAlignLeft ? 0 : horizontal == kAlignRight ? 2 : 1;
    return 3 * row + col;
}

// Any other string, including "", ";" or "--", selects index 0, the colon.
long DelimiterIndex(const std::string& delimiter) {
    if (delimiter == ".") return 2;
    if (delimiter == "-") return 1;
    return 0;
}

// "Tahoma, 8 pt": the caption and tooltip of the font sample.
std::string SampleCaption(const std::string& name, const std::string& size) { return name + ", " + size + " pt"; }

}  // namespace

// Only creates and lays out controls; their values from the record arrive later through
// InitializeSettings.
frmAdvancedSettings::frmAdvancedSettings()
    : CDialogFrame("frmAdvancedSettings", " Advanced Settings", MUtilities::HelpContext::frmAdvancedSettings) {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    LayOutWindow(6870, 8190, 6675, 7575);

    // Index of the next rule line: each heading adds one more element to the "lineRule" control
    // array, numbered 0, 1, 2, 3 in the order the headings are made.
    int rules = 0;
    // A heading is a label at left 90 plus a horizontal rule 120 below its top; for example the
    // heading at top 90 gets a rule at y 210 running from 1440 to kRuleEnd.
    auto heading = [&](const char* name, const char* caption, double top, double ruleFrom) {
        ui::Label* label = &AddHeading(name, caption, picPanel);
        label->SetLeft(90);
        label->SetTop(top);
        ui::Line& rule = f.NewLine(form, "lineRule", picPanel, rules++);
        rule.SetX1(ruleFrom);
        rule.SetY1(top + 120);
        rule.SetX2(kRuleEnd);
        rule.SetY2(top + 120);
        rule.SetBorderColor(kRuleColour);
        return label;
    };
    // Transparent, auto-sized labels in the control font; every call here passes picPanel as the
    // container.
    auto label = [&](const char* name, const char* caption, double left, double top, ui::PictureBox* in) {
        ui::Label& c = f.NewLabel(form, name, in);
        c.SetFont(kControlFont);
        c.SetBackStyle(0);
        c.SetAutoSize(true);
        c.SetCaption(caption);
        c.SetLeft(left);
        c.SetTop(top);
        return &c;
    };
    // Every check box sits at left 450, 285 high, and starts ticked, which is the state it keeps
    // if loading fails before reaching it.
    auto check = [&](const char* name, const char* caption, double top, double width) {
        ui::CheckBox& c = f.NewCheckBox(form, name, picPanel);
        c.SetCaption(caption);
        c.SetFont(kControlFont);
        c.SetBackColor(kPanelColour);
        c.Move(450, top, width, 285);
        c.SetValue(ui::kChecked);
        return &c;
    };
    // The lists sit at left 1800 and stay empty until SetTextAlignment adds their items.
    auto list = [&](const char* name, double top, double width) {
        ui::ComboBox& c = f.NewComboBox(form, name, picPanel);
        c.SetFont(kControlFont);
        c.Move(1800, top, width, 315);
        return &c;
    };

    lblTextFormatting = heading("lblTextFormatting", "Symbol Size", 90, 1440);
    chkAutoSizeHeight = check("chkAutoSizeHeight", "Autosize symbol height if text exceeds default height", 540, 4605);
    chkSmartSizing = check("chkSmartSizing", "Use Smart Sizing for On and Off-Page Connectors", 900, 4155);

    lblSymbolTextFormatting = heading("lblSymbolTextFormatting", "Symbol Text", 1440, 1440);
    chkCapitalize = check("chkCapitalize", "Automatically capitalize the first letter of the symbol text", 1890, 4695);
    lblHorizontalAlignment = label("lblHorizontalAlignment", "Text Alignment:", 450, 2370, picPanel);
    cboTextAlignment = list("cboTextAlignment", 2310, 2625);
    lblPrefixDelimiter = label("lblPrefixDelimiter", "Prefix delimiter:", 450, 2820, picPanel);
    cboDelimiters = list("cboDelimiters", 2760, 1545);
    lblDelimiterDesc = label("lblDelimiterDesc", "[Separates the Prefix from the entry]", 3420, 2820, picPanel);
    // A copy of the control font with italic set, so only the description label is italic.
    ui::Font italic = kControlFont;
    italic.italic = true;
    lblDelimiterDesc->SetFont(italic);

    lblBranchLabelFormmating = heading("lblBranchLabelFormmating", "Branch Label Text Formatting", 3240, 2880);
    chkQuestionMarkIsDecision = check("chkQuestionMarkIsDecision",
                                      "Generate a Decision shape if the text contains a question mark (?)", 3690, 5955);
    chkBranchesUseDefaultFont = check("chkBranchesUseDefaultFont",
                                      "Use same font for Decision branch labels as flowchart symbols", 4050, 5325);
    lblBranchLabelFont = label("lblBranchLabelFont", "Branch label font:", 720, 4410, picPanel);
    // The branch font controls start disabled, matching the ticked default-font box;
    // EnableBranchFontControls changes them later.
    lblBranchLabelFont->SetEnabled(false);
    // The preview box itself is never disabled; only the label, sample and buttons inside follow
    // the default-font box.
    picFontPreview = &f.NewPictureBox(form, "picFontPreview", picPanel);
    picFontPreview->SetBorderStyle(0);
    picFontPreview->SetBackColor(0xF3F3F3);
    picFontPreview->SetScaleMode(ui::kScaleTwips);
    picFontPreview->Move(2160, 4410, 4350, 645);
    lblBranchText = &f.NewLabel(form, "lblBranchText", picFontPreview);
    lblBranchText->SetFont(kControlFont);
    lblBranchText->SetBackStyle(0);
    lblBranchText->SetCaption("Sample Text");
    // AutoSize is turned on after Move, so the label's size then follows its caption and font;
    // SetSampleFont keeps its bottom edge when that size changes.
    lblBranchText->Move(90, 360, 885, 195);
    lblBranchText->SetAutoSize(true);
    lblBranchText->SetEnabled(false);
    cmdBranchLabelFont = &AddButton("cmdBranchLabelFont", "Change Font...", picPanel);
    cmdBranchLabelFont->Move(2160, 5130, 1695, 345);
    cmdBranchLabelFont->SetEnabled(false);
    cmdBranchLabelColor = &AddButton("cmdBranchLabelColor", "Change Color...", picPanel);
    cmdBranchLabelColor->Move(3960, 5130, 1695, 345);
    cmdBranchLabelColor->SetEnabled(false);

    Label2 = heading("Label2", "Flow Direction", 5760, 1710);
    Label1 = label("Label1", "Default flow direction:", 450, 6210, picPanel);
    const char* const directions[] = {"Top to bottom", "Left to right", "Let Quillfen automatically detect direction"};
    const double widths[] = {2085, 2085, 3795};
    for (int i = 0; i < 3; ++i) {
        // The three buttons form the optFlowDirection control array with indexes 0 to 2, 270
        // apart: tops 6480, 6750 and 7020.
        ui::OptionButton& o = f.NewOptionButton(form, "optFlowDirection", picPanel, i);
        o.SetCaption(directions[i]);
        o.SetFont(kControlFont);
        o.SetBackColor(kPanelColour);
        o.Move(720, 6480 + 270.0 * i, widths[i], 285);
        optFlowDirection[static_cast<std::size_t>(i)] = &o;
    }
    // Top to bottom is the design default; SetTextAlignment selects the stored direction over it.
    optFlowDirection[0]->SetValue(true);

    AddStandardButtons(true);
    cmdHelp->Move(90, 7785, 1110, 315);
    cmdOK->Move(4410, 7785, 1110, 315);
    cmdCancel->Move(5640, 7785, 1110, 315);

    // One common dialog serves both the font and the colour buttons, so each handler sets up what
    // it needs before showing it.
    CommonDialog1 = std::make_unique<ui::CommonDialog>();

    chkBranchesUseDefaultFont->Click.Connect([this] { EnableBranchFontControls(); });
    cmdBranchLabelFont->Click.Connect([this] { cmdBranchLabelFont_Click(); });
    cmdBranchLabelColor->Click.Connect([this] { cmdBranchLabelColor_Click(); });

    // Runs last because it needs picPanel, which exists only once the layout above is done.
    Form_Load();
}

frmAdvancedSettings::~frmAdvancedSettings() = default;

// No handler of its own: a failure reaches the caller.
void frmAdvancedSettings::Form_Load() {
    m_Form->SetScaleMode(ui::kScalePixels);
    picPanel->SetScaleMode(ui::kScalePixels);
    DrawPanelShadow();
}

void frmAdvancedSettings::InitializeSettings(const CConfig& config) {
    // Set here, before loading, so that a failure logged by SetTextAlignment names this module;
    // m_OK is cleared so the dialog reports not-OK until OK is pressed.
    m_ModuleName = "frmAdvancedSettings";
    m_OK = false;
    // IgnoreErrors drops anything that escapes the Trap inside, so InitializeSettings itself never
    // reports a failure.
    IgnoreErrors([&] { SetTextAlignment(config); });
}

void frmAdvancedSettings::SetSampleFont(const std::string& name, double size, bool bold, bool italic) {
    // Starts from the sample's current font, so any font fields not set below keep their values.
    ui::Font font = lblBranchText->GetFont();
    font.name = name;
    font.size = size;
    font.bold = bold;
    font.italic = italic;
    SetFontKeepingBottom(*lblBranchText, font);
}

void frmAdvancedSettings::SetTextAlignment(const CConfig& config) {
    // The first failing step is logged and the rest are skipped; for example, if AddItem fails,
    // both lists stay empty and EnableBranchFontControls never runs.
    Trap({m_ModuleName, "SetTextAlignment", kLogOnly, ""}, [&] {
        auto tick = [](bool on) { return on ? ui::kChecked : ui::kUnchecked; };
        chkAutoSizeHeight->SetValue(tick(config.AutoSizeHeight));
        chkQuestionMarkIsDecision->SetValue(tick(config.QuestionMarkIsDecision));
        chkBranchesUseDefaultFont->SetValue(tick(config.BranchesUseDefaultFont));

        // Only the caption is rounded, half to even, so 8.5 shows "8" and 9.5 shows "10";
        // SetSampleFont below keeps the exact stored size.
        const std::string caption =
            SampleCaption(config.BranchFontName, VbRules::CStr(VbRules::Round(config.BranchFontSize)));
        lblBranchText->SetCaption(caption);
        lblBranchText->SetToolTipText(caption);
        SetSampleFont(config.BranchFontName, config.BranchFontSize, config.BranchFontBold, config.BranchFontItalic);
        lblBranchText->SetForeColor(config.BranchFontColor);

        chkCapitalize->SetValue(tick(config.Capitalize));
        // A stored direction outside 0 to 2, such as 5 or -1, selects the first option.
        const bool known = config.FlowDirection >= 0 && config.FlowDirection <= 2;
        optFlowDirection[static_cast<std::size_t>(known ? config.FlowDirection : 0)]->SetValue(true);
        chkSmartSizing->SetValue(tick(config.SmartSizing));

        // Items are appended, so a second call would list each of them twice.
        for (const char* item : kAlignmentItems) cboTextAlignment->AddItem(item);
        cboTextAlignment->SetListIndex(AlignmentIndex(config.HorizontalAlignment, config.VerticalAlignment));
        for (const char* item : kDelimiterItems) cboDelimiters->AddItem(item);
        cboDelimiters->SetListIndex(DelimiterIndex(config.PrefixDelimiter));

        // Runs after the default-font box has been loaded, so the branch controls match the stored
        // value rather than the design state.
        EnableBranchFontControls();
    });
}

void frmAdvancedSettings::EnableBranchFontControls() {
    IgnoreErrors([&] {
        // An unticked default-font box means the branch labels use their own font, so the four
        // branch controls become usable.
        const bool own = chkBranchesUseDefaultFont->Value() != ui::kChecked;
        lblBranchLabelFont->SetEnabled(own);
        lblBranchText->SetEnabled(own);
        cmdBranchLabelFont->SetEnabled(own);
        cmdBranchLabelColor->SetEnabled(own);
    });
}

// Changes the sample only when the font dialog returns a choice; ChooseFont returning false leaves
// the caption, tooltip and font as they were.
void frmAdvancedSettings::cmdBranchLabelFont_Click() {
    Trap({m_ModuleName, "cmdBranchLabelFont_Click"}, [&] {
        ui::CommonDialog& dlg = *CommonDialog1;
        const ui::Font font = lblBranchText->GetFont();
        // The size is taken as the dialog returns it, as the symbol font's
        // is: the bounds it is given are an offer, not a limit (only a size
        // the spreadsheet cannot set is refused, by ChooseFont).
        if (!ChooseFont(dlg, font.name, VbRules::CSng(font.size), font.bold, font.italic)) return;
        // The caption uses the size exactly as returned, so 10.5 reads "Arial, 10.5 pt"; only
        // BranchFontSize rounds it.
        const std::string caption = SampleCaption(dlg.FontName, VbRules::CStr(dlg.FontSize));
        lblBranchText->SetCaption(caption);
        SetSampleFont(dlg.FontName, dlg.FontSize, dlg.FontBold, dlg.FontItalic);
        lblBranchText->SetToolTipText(caption);
    });
}

void frmAdvancedSettings::cmdBranchLabelColor_Click() {
    Trap({m_ModuleName, "cmdBranchLabelColor_Click"}, [&] {
        ui::CommonDialog& dlg = *CommonDialog1;
        // Set on every click because the dialog object is shared with the font button.
        dlg.Flags = kColorFullOpenOff;
        dlg.Color = lblBranchText->ForeColor();
        try {
            dlg.ShowColor();
        } catch (const VbError& e) {
            // Cancel shows up as an error; returning here leaves the sample colour unchanged,
            // while any other error goes on to Trap.
            if (e.Number() == vberr::kCancelled) return;
            throw;
        }
        lblBranchText->SetForeColor(dlg.Color);
    });
}

// These getters read the controls at call time, so they report whatever the user left, whether or
// not OK was pressed.
bool frmAdvancedSettings::AutoSizeHeight() const { return chkAutoSizeHeight->Value() == ui::kChecked; }
bool frmAdvancedSettings::QuestionIsDecision() const { return chkQuestionMarkIsDecision->Value() == ui::kChecked; }
bool frmAdvancedSettings::BranchesUseDefaultFont() const { return chkBranchesUseDefaultFont->Value() == ui::kChecked; }
std::string frmAdvancedSettings::BranchFontName() const { return lblBranchText->GetFont().name; }
// CInt rounds half to even: 10.5 gives 10, 72.5 gives 72, 11.5 gives 12.
std::int16_t frmAdvancedSettings::BranchFontSize() const { return VbRules::CInt(lblBranchText->GetFont().size); }
bool frmAdvancedSettings::BranchFontBold() const { return lblBranchText->GetFont().bold; }
bool frmAdvancedSettings::BranchFontItalic() const { return lblBranchText->GetFont().italic; }
std::int32_t frmAdvancedSettings::BranchFontColor() const { return static_cast<std::int32_t>(lblBranchText->ForeColor()); }
bool frmAdvancedSettings::Capitalize() const { return chkCapitalize->Value() == ui::kChecked; }
bool frmAdvancedSettings::SmartSizing() const { return chkSmartSizing->Value() == ui::kChecked; }

// The first selected button wins; if none is selected the result is 0.
std::int16_t frmAdvancedSettings::FlowDirection() const {
    for (std::size_t i = 0; i < optFlowDirection.size(); ++i)
        if (optFlowDirection[i]->Value()) return static_cast<std::int16_t>(i);
    return 0;
}

std::int32_t frmAdvancedSettings::HorizontalAlignment() const {
    // Centre is the fallback: indexes 1, 4 and 7, no selection (-1, as after a failed load), or a
    // ListIndex that throws all give kAlignCenter.
    std::int32_t result = kAlignCenter;
    IgnoreErrors([&] {
        switch (cboTextAlignment->ListIndex()) {
            case 0: case 3: case 6: result = kAlignLeft; break;
            case 2: case 5: case 8: result = kAlignRight; break;
            default: break;
        }
    });
    return result;
}

std::int32_t frmAdvancedSettings::VerticalAlignment() const {
    // Rows map by index range: 0 to 2 are top, 6 to 8 bottom, and anything else, including -1,
    // stays centre.
    std::int32_t result = kAlignCenter;
    IgnoreErrors([&] {
        const long index = cboTextAlignment->ListIndex();
        if (index >= 0 && index <= 2) result = kAlignTop;
        else if (index >= 6 && index <= 8) result = kAlignBottom;
    });
    return result;
}

std::string frmAdvancedSettings::PrefixDelimiter() const {
    // Not wrapped in IgnoreErrors; no selection (-1) falls to the default ":".
    switch (cboDelimiters->ListIndex()) {
        case 2: return ".";
        case 1: return "-";
        default: return ":";
    }
}

}  // namespace quillfen
