/*
 * Builds the start dialog of a flowcharting run in code, fills it from a CConfig, and hands the
 * user's choices back through read-only properties once the modal form is hidden. Display runs
 * InitializeControls under the m_Filling flag, so that handlers which check the flag ignore the
 * values set in code. The template catalogue is a grid filled by reading the document properties
 * of every .xlt file in the folder box's folder. The filters hide rows instead of removing them,
 * and the current grid row drives the start cell, the block-diagram note and TemplateFilePath.
 * cmdOK_Click sets m_Result to 0, 1 or 2 and hides the form, which ends Display.
 */
#include "flowcharting/frmStart.h"

#include <filesystem>

#include "foundation/CConfig.h"
#include "foundation/Trap.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/MUtilities.h"
#include "platform/Platform.h"
#include "platform/excel/Range.h"
#include "platform/os/DocumentProperties.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Shell.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/InputBoxes.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

constexpr const char* kModule = "frmStart";
// Used both to test and to append a trailing separator, so the folder strings always end in the
// platform's own separator character.
constexpr char kSeparator = std::filesystem::path::preferred_separator;

constexpr long kNoteGrey = 0x00808080;
constexpr long kNoteRed = 0x000000C0;

// Grid columns of the template list, by position.
constexpr long kColFileName = 1;
constexpr long kColTitle = 2;
constexpr long kColPaperSize = 3;
constexpr long kColOrientation = 4;
constexpr long kColSwimLanes = 5;
constexpr long kColDirection = 6;
constexpr long kColTemplateType = 7;

const ui::Font kControlFont{"Tahoma", 8.25};
const ui::Font kGridFont{"Tahoma", 8};

// Paper-size codes of cboPageSize, by list index.
constexpr std::int16_t kPaperCodes[] = {1, 3, 8, 9};
// What the filters compare the list's cells with, by list index minus one.
const char* const kPageSizeFilterValues[] = {"LETTER", "11X17", "A3", "A4"};
// The filters index these lists with the combo's ListIndex minus one, after "All": for example,
// orientation filter index 2, "Landscape", compares against kOrientationFilterValues[1],
// "LANDSCAPE".
const char* const kOrientationFilterValues[] = {"PORTRAIT", "LANDSCAPE"};
const char* const kTypeFilterValues[] = {"FLOWCHART", "BLOCK DIAGRAM"};

// Appends the separator when it is missing, so "C:\T" becomes "C:\T\" and "C:\T\" is left as it
// is; an empty string becomes the separator alone.
std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != kSeparator) folder += kSeparator;
    return folder;
}

// The template type is compared trimmed and upper-cased in every place, so a
// type written with blanks around it is recognised everywhere alike.
std::string NormalisedType(const std::string& text) { return VbRules::UCase(VbRules::Trim(text)); }

// Builds a grid value from whichever alternative the property variant holds, so each alternative
// must be convertible to ui::Value.
ui::Value ToCellValue(const os::DocumentPropertyValue& value) {
    return std::visit([](const auto& v) { return ui::Value(v); }, value);
}

}  // namespace

// CreateControls must run first, because WireEvents dereferences the control pointers it sets.
frmStart::frmStart() : CDialogFrame("frmStart", "  Start Flowcharting", MUtilities::HelpContext::frmStart) {
    CreateControls();
    WireEvents();
}

frmStart::~frmStart() = default;

// All positions are in twips. Each lambda below creates one kind of control with the shared font
// and fixed height, and returns a pointer to it that is kept in the matching member.
void frmStart::CreateControls() {
    auto& f = Controls();
    auto& form = *m_Form;
    form.SetScaleMode(ui::kScaleTwips);
    form.SetWidth(8130);
    form.SetHeight(8655);

    AddPanel(7935, 8025);
    AddPanelOutline();

    auto label = [&](const char* name, const char* caption, ui::PictureBox* in, double l, double t, double w) {
        auto& c = f.NewLabel(form, name, in);
        c.SetCaption(caption);
        c.SetFont(kControlFont);
        c.SetBackStyle(0);
        c.Move(l, t, w, 195);
        return &c;
    };
    // Draws a rule 260 twips below the heading's top, from the heading's left edge to x 7700, so
    // every section heading gets an underline of the same length.
    auto heading = [&](const char* name, const char* caption, ui::PictureBox* in, double l, double t) {
        auto* c = &AddHeading(name, caption, in);
        c->SetLeft(l);
        c->SetTop(t);
        auto& rule = f.NewLine(form, std::string(name) + "Rule", in);
        rule.SetX1(l); rule.SetY1(t + 260); rule.SetX2(7700); rule.SetY2(t + 260);
        rule.SetBorderColor(kRuleColour);
        return c;
    };
    auto text = [&](const char* name, ui::PictureBox* in, double l, double t, double w) {
        auto& c = f.NewTextBox(form, name, in);
        c.SetFont(kControlFont);
        c.Move(l, t, w, 285);
        SelectAllOnFocus(c);
        return &c;
    };
    auto check = [&](const char* name, const char* caption, ui::PictureBox* in, double l, double t) {
        auto& c = f.NewCheckBox(form, name, in);
        c.SetCaption(caption);
        c.SetFont(kControlFont);
        c.SetBackColor(kPanelColour);
        c.Move(l, t, 3600, 255);
        return &c;
    };
    auto button = [&](const char* name, const char* caption, ui::PictureBox* in, double l, double t, double w) {
        auto* c = &AddButton(name, caption, in);
        c->Move(l, t, w, 345);
        return c;
    };
    auto combo = [&](const char* name, ui::PictureBox* in, double l, double t, double w) {
        auto& c = f.NewComboBox(form, name, in);
        c.SetFont(kControlFont);
        c.Move(l, t, w, 315);
        return &c;
    };

    lblStartSection = heading("lblStartSection", "Start Terminator", picPanel, 180, 120);
    chkStartTerminator = check("chkStartTerminator", "Add a terminator to the beginning of the flowchart?",
                               picPanel, 300, 480);
    chkStartTerminator->SetWidth(5000);
    lblTerminator = label("lblTerminator", "Terminator text", picPanel, 300, 840, 1400);
    txtTerminator = text("txtTerminator", picPanel, 1800, 800, 2400);
    lblCell = label("lblCell", "Worksheet cell", picPanel, 300, 1200, 1400);
    txtCell = text("txtCell", picPanel, 1800, 1160, 1200);
    cmdChooseCell = button("cmdChooseCell", "Select Cell...", picPanel, 3100, 1130, 1200);
    lblTemplateNote = label("lblTemplateNote", "(auto-set for templates)", picPanel, 4400, 1200, 2000);
    lblTemplateNote->SetForeColor(kNoteGrey);
    lblTemplateNote->SetVisible(false);

    lblDrawingSection = heading("lblDrawingSection", "Drawing Area", picPanel, 180, 1620);
    const char* areas[] = {"Create a drawing grid", "Preserve existing column widths", "Load a template"};
    // The three buttons form one control array named "optGrid", distinguished by index, and are
    // stacked 300 twips apart: index 2 sits at top 2580.
    for (int i = 0; i < 3; ++i) {
        optGrid[i] = &f.NewOptionButton(form, "optGrid", picPanel, i);
        optGrid[i]->SetCaption(areas[i]);
        optGrid[i]->SetFont(kControlFont);
        optGrid[i]->Move(300, 1980 + i * 300, 3200, 255);
    }
    chkHideGridlines = check("chkHideGridlines", "Hide the Excel gridlines", picPanel, 3900, 1980);
    chkShowGuidelines = check("chkShowGuidelines", "Show the text entry guidelines", picPanel, 3900, 2280);
    lblGuidelinesNote = label("lblGuidelinesNote", "(clears any existing cell shading)", picPanel, 4160, 2560, 3000);

    // picMargins and picTemplates are placed at the same spot (left 120, top 3000), and
    // optGrid_Click shows exactly one of them at a time.
    picMargins = &f.NewPictureBox(form, "picMargins", picPanel);
    picMargins->SetBorderStyle(0);
    picMargins->Move(120, 3000, 7700, 2400);
    picMargins->SetBackColor(kPanelColour);
    lblPageSetupSection = heading("lblPageSetupSection", "Page Setup", picMargins, 60, 0);
    const char* layouts[] = {"Use existing page setup", "Customize page setup"};
    for (int i = 0; i < 2; ++i) {
        optCustomLayout[i] = &f.NewOptionButton(form, "optCustomLayout", picMargins, i);
        optCustomLayout[i]->SetCaption(layouts[i]);
        optCustomLayout[i]->SetFont(kControlFont);
        optCustomLayout[i]->Move(180, 360 + i * 300, 3000, 255);
    }
    lblPaperSize = label("lblPaperSize", "Paper Size", picMargins, 480, 1080, 1200);
    cboPageSize = combo("cboPageSize", picMargins, 1800, 1040, 2400);
    lblMargins = label("lblMargins", "Margins", picMargins, 480, 1480, 1200);
    cboMargins = combo("cboMargins", picMargins, 1800, 1440, 2400);
    lblOrientation = label("lblOrientation", "Orientation", picMargins, 480, 1880, 1200);
    cboOrientation = combo("cboOrientation", picMargins, 1800, 1840, 2400);

    picTemplates = &f.NewPictureBox(form, "picTemplates", picPanel);
    picTemplates->SetBorderStyle(0);
    picTemplates->Move(120, 3000, 7700, 4900);
    picTemplates->SetBackColor(kPanelColour);
    // Hidden at start to match the default choice of the drawing grid set at the end of this
    // method.
    picTemplates->SetVisible(false);
    lblTemplates = heading("lblTemplates", "Template Selection", picTemplates, 60, 0);
    lblTemplateFolder = label("lblTemplateFolder", "Template Folder:", picTemplates, 180, 380, 1300);
    txtFolder = text("txtFolder", picTemplates, 1500, 340, 3500);
    cmdBrowse = button("cmdBrowse", "Select...", picTemplates, 5100, 310, 1000);
    cmdRefreshTemplateGrid = button("cmdRefreshTemplateGrid", "Refresh Grid", picTemplates, 6200, 310, 1300);
    lblSelectTemplate = label("lblSelectTemplate", "Select Template:", picTemplates, 180, 760, 1500);
    lblBlockDiagramNote = label("lblBlockDiagramNote", "Note: Block Diagrams do NOT run in flowcharting mode.",
                                picTemplates, 1800, 760, 5000);
    lblBlockDiagramNote->SetFont({"Tahoma", 8.25, true});
    lblBlockDiagramNote->SetForeColor(kNoteRed);
    lblBlockDiagramNote->SetVisible(false);
    iGridTemplates = &f.NewGrid(form, "iGridTemplates", picTemplates);
    iGridTemplates->Move(180, 1020, 7340, 2500);
    lblTemplateFilters = heading("lblTemplateFilters", "Template List Filters", picTemplates, 60, 3640);
    lblPageSizeFilter = label("lblPageSizeFilter", "Page Size", picTemplates, 180, 4040, 900);
    cboPageSizeFilter = combo("cboPageSizeFilter", picTemplates, 180, 4280, 1700);
    lblOrientationFilter = label("lblOrientationFilter", "Orientation", picTemplates, 2000, 4040, 900);
    cboOrientationFilter = combo("cboOrientationFilter", picTemplates, 2000, 4280, 1700);
    lblTemplateTypeFilter = label("lblTemplateTypeFilter", "Type", picTemplates, 3820, 4040, 900);
    cboTemplateTypeFilter = combo("cboTemplateTypeFilter", picTemplates, 3820, 4280, 1700);
    cmdApplyFilter = button("cmdApplyFilter", "&Apply", picTemplates, 5700, 4250, 1000);

    AddStandardButtons(true);
    cmdOK->SetCaption("&Start");
    cmdHelp->Move(90, 8200, 1100, 345);
    cmdOK->Move(5640, 8200, 1100, 345);
    cmdCancel->Move(6840, 8200, 1100, 345);

    // As designed: the drawing grid chosen, the page set-up showing.
    optGrid[0]->SetValue(true);
    optCustomLayout[0]->SetValue(true);
}

// Each handler lambda captures this, and the array handlers also capture the index by value, so
// every option button reports its own position.
void frmStart::WireEvents() {
    chkStartTerminator->Click.Connect([this] { chkStartTerminator_Click(); });
    for (int i = 0; i < 3; ++i) optGrid[i]->Click.Connect([this, i] { optGrid_Click(i); });
    for (int i = 0; i < 2; ++i) optCustomLayout[i]->Click.Connect([this, i] { optCustomLayout_Click(i); });
    cboMargins->Click.Connect([this] { cboMargins_Click(); });
    cmdChooseCell->Click.Connect([this] { cmdChooseCell_Click(); });
    cmdBrowse->Click.Connect([this] { cmdBrowse_Click(); });
    cmdRefreshTemplateGrid->Click.Connect([this] { cmdRefreshTemplateGrid_Click(); });
    cmdApplyFilter->Click.Connect([this] { cmdApplyFilter_Click(); });
    iGridTemplates->CellSelectionChange.Connect(
        [this](long row, long col, bool selected) { iGridTemplates_CellSelectionChange(row, col, selected); });
}

// m_Filling is true only while the controls are filled in code, so cboMargins_Click and the grid's
// selection handler treat those changes as not made by the user.
void frmStart::Display(CConfig& oConfig) {
    Trap({kModule, "Display"}, [&] {
        // Reset first, so the dialog reports cancelled unless cmdOK_Click sets a result.
        m_Result = 0;
        m_Filling = true;
        InitializeControls(oConfig);
        DrawPanelShadow();
        m_Filling = false;
        ShowModal();
    });
    // Cleared again outside Trap, so an error that skips the reset inside it still leaves the flag
    // off.
    m_Filling = false;
}

// Order matters here: the grid columns must exist before OpenDocumentProperties adds rows, and
// that call reads the folder from txtFolder, which must therefore be set first.
void frmStart::InitializeControls(CConfig& oConfig) {
    Trap({kModule, "InitializeControls"}, [&] {
        SetUpTemplateGrid();
        if (!oConfig.TemplateFolderPath.empty())
            txtFolder->SetText(oConfig.TemplateFolderPath);
        else
            txtFolder->SetText(CopyTemplateFiles());
        OpenDocumentProperties();

        EnablePageSetup(true);
        chkStartTerminator->SetValue(oConfig.StartTerminator ? ui::kChecked : ui::kUnchecked);
        // Called directly, so the enabled state of the terminator controls follows the stored
        // setting.
        chkStartTerminator_Click();
        txtTerminator->SetText(oConfig.StartTerminatorText);
        txtCell->SetText(oConfig.StartLocation);
        chkHideGridlines->SetValue(oConfig.HideGridlines ? ui::kChecked : ui::kUnchecked);
        chkShowGuidelines->SetValue(oConfig.ShowGuides ? ui::kChecked : ui::kUnchecked);

        cboOrientation->Clear();
        cboOrientation->AddItem("Portrait");
        cboOrientation->AddItem("Landscape");
        // Stored orientation 1 or 2 maps to index 0 or 1; any other value falls back to Portrait.
        // For example, 2 gives index 1, "Landscape".
        cboOrientation->SetListIndex(oConfig.Orientation == 1 || oConfig.Orientation == 2 ? oConfig.Orientation - 1 : 0);

        cboPageSize->Clear();
        for (const char* item : {"8-1/2x11", "11x17", "A3", "A4"}) cboPageSize->AddItem(item);
        // Looks up the stored paper code in kPaperCodes, whose order matches the combo items. A
        // code of 9 gives index 3, "A4", and an unknown code stays at index 0.
        long paperIndex = 0;
        for (long i = 0; i < 4; ++i)
            if (kPaperCodes[i] == oConfig.PaperSize) paperIndex = i;
        cboPageSize->SetListIndex(paperIndex);

        // Index 0 is "All", which cmdApplyFilter treats as no filter, so the list opens
        // unfiltered.
        auto fill = [](ui::ComboBox& box, std::initializer_list<const char*> items) {
            box.Clear();
            for (const char* item : items) box.AddItem(item);
            box.SetListIndex(0);
        };
        fill(*cboPageSizeFilter, {"All", "8-1/2x11", "11x17", "A3", "A4"});
        fill(*cboOrientationFilter, {"All", "Portrait", "Landscape"});
        fill(*cboTemplateTypeFilter, {"All", "Flowchart", "Block Diagram"});

        // The filling flag keeps this from switching the orientation: a
        // stored "PowerPoint margins" with portrait opens as stored.
        cboMargins->Clear();
        for (const char* item : {"Excel margins", "Word margins", "PowerPoint margins"}) cboMargins->AddItem(item);
        // Any stored value outside 0 to 2 opens as "Excel margins".
        cboMargins->SetListIndex(oConfig.Margins >= 0 && oConfig.Margins <= 2 ? oConfig.Margins : 0);

        if (oConfig.CustomLayout) {
            optCustomLayout[1]->SetValue(true);
            EnablePageSetup(true);
        } else {
            optCustomLayout[0]->SetValue(true);
            EnablePageSetup(false);
        }
    });
}

// Each control is enabled or disabled in its own IgnoreErrors, so one failure does not stop the
// rest.
void frmStart::EnablePageSetup(bool enabled) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblPaperSize, cboPageSize, lblMargins, cboMargins,
                                                              lblOrientation, cboOrientation})
        IgnoreErrors([&] { c->SetEnabled(enabled); });
}

// The order of the columns added here defines the positions 1 to 7 that the kCol constants refer
// to.
void frmStart::SetUpTemplateGrid() {
    auto& grid = *iGridTemplates;
    grid.SetCellFont(kGridFont);
    grid.SetHeaderFont(kGridFont);
    grid.SetOption("BackColor", 0x00FAFAFAL);
    grid.SetDefaultRowHeight(17);
    grid.SetEditable(false);
    grid.SetRowMode(true);
    // Keyed as well as numbered, so that a script can pick a template by name.
    static const char* const columns[][2] = {
        {"FileName", "File Name"},   {"TemplateName", "Template Name"}, {"PaperSize", "Paper Size"},
        {"Orientation", "Orientation"}, {"SwimLanes", "Swim Lanes"},   {"Direction", "Direction"},
        {"TemplateType", "Template Type"}};
    for (const auto& column : columns) grid.AddCol(column[0], column[1]);
}

// Returns the user's template folder with a trailing separator, or "" if any step throws, because
// result is set only at the end.
std::string frmStart::CopyTemplateFiles() {
    std::string result;
    Trap({kModule, "CopyTemplateFiles"}, [&] {
        auto& files = *platform::Current().files;
        std::string documents = MSpecialFolders::GetMyDocumentsPath();
        // Without a known documents folder ("" after its error, "c:" when the
        // system cannot tell) the folders would land wherever the program
        // happens to run; nothing is created then.
        if (!std::filesystem::path(VbRules::Trim(documents)).is_absolute())
            throw VbError(vberr::kPathNotFound, "Path not found: the documents folder is unknown");
        if (VbRules::Trim(documents).empty() || VbRules::Trim(documents).back() != kSeparator)
            documents += kSeparator;
        std::string myFlowcharts = documents + "My Flowcharts" + kSeparator;
        std::string userFolder = myFlowcharts + "Templates" + kSeparator;
        // The parent folder comes first in the list, so it exists before the Templates folder
        // inside it is created.
        for (const std::string& folder : {myFlowcharts, userFolder}) {
            if (files.DirectoryExists(folder)) continue;
            // The shell's creation reports failure by its result; the plain
            // one after it raises, which ends the copy.
            IgnoreErrors([&] { files.CreateDirectories(folder); });
            if (!files.DirectoryExists(folder)) files.CreateDirectory(folder);
        }
        // Copies from the install folder only when the user folder holds no .xlt at all, so a
        // single template already there stops the whole copy and nothing is overwritten.
        if (files.ListFiles(userFolder, "*.xlt").empty()) {
            std::string install = files.InstallFolder();
            std::string source = WithSeparator(install) + "Templates" + kSeparator;
            if (files.DirectoryExists(source))
                for (const auto& name : files.ListFiles(source, "*.xlt")) files.CopyFile(source + name, userFolder + name);
        }
        result = userFolder;
    });
    return result;
}

// Only appends rows and never clears the grid, so callers that reload clear it first.
void frmStart::OpenDocumentProperties() {
    auto& grid = *iGridTemplates;
    Trap({kModule, "OpenDocumentProperties"}, [&] {
        std::string folder = VbRules::Trim(txtFolder->Text());
        if (folder.empty()) return;
        folder = WithSeparator(folder);
        auto& files = *platform::Current().files;
        // A folder that is gone lists nothing, as an empty one does.
        if (!files.DirectoryExists(folder)) return;
        auto names = files.ListFiles(folder, "*.xlt");
        if (names.empty()) return;

        // Recorded only once the folder is found to hold at least one .xlt, so TemplateFolderPath
        // keeps its earlier value for a missing or empty folder.
        m_TemplateFolder = folder;
        grid.SetRedraw(false);
        // Turns redraw back on when the scope ends, even if an error leaves the loop early.
        struct RedrawOn {
            ui::Grid& g;
            ~RedrawOn() { IgnoreErrors([&] { g.SetRedraw(true); }); }
        } redrawOn{grid};

        auto& component = *platform::Current().documentProperties;
        for (const auto& name : names) {
            auto reader = component.CreateReader();
            try {
                reader->Open(folder + name, true, 2);
            } catch (const VbError&) {
                // Not a template this reader understands: left out silently.
                IgnoreErrors([&] { reader->Close(false); });
                continue;
            }
            // A row is added only after the file has opened, so unreadable files leave no empty
            // rows.
            long row = grid.AddRow();
            grid.SetCellValue(row, kColFileName, name);
            grid.SetCellValue(row, kColTitle, reader->Title());
            // Unknown property names are ignored. SwimLanes and NumberLanes both fill the same
            // column as text, so the later one wins when both are present. StartLocation is kept
            // as the row tag rather than shown in a cell.
            for (const auto& p : reader->CustomProperties()) {
                if (p.name == "PageSize") grid.SetCellValue(row, kColPaperSize, ToCellValue(p.value));
                else if (p.name == "Orientation") grid.SetCellValue(row, kColOrientation, ToCellValue(p.value));
                else if (p.name == "SwimLanes" || p.name == "NumberLanes")
                    grid.SetCellValue(row, kColSwimLanes, os::DocumentPropertyText(p.value));
                else if (p.name == "LaneDirection") grid.SetCellValue(row, kColDirection, ToCellValue(p.value));
                else if (p.name == "StartLocation") grid.SetRowTag(row, ToCellValue(p.value));
                else if (p.name == "TemplateType") grid.SetCellValue(row, kColTemplateType, ToCellValue(p.value));
            }
            reader->Close(false);
        }
        // Sizes all seven columns to their contents after every row is in place.
        for (long col = 1; col <= 7; ++col) grid.AutoWidthCol(col);
        grid.SetRedraw(true);
        // Makes the first template current, so an unfiltered list always starts with a choice.
        if (grid.RowCount() > 0) grid.SetCurRow(1);
    });
}

// Picks the lowest-numbered visible row: with rows 1 and 2 hidden and row 3 visible, row 3 becomes
// current and its stored start location goes into txtCell.
void frmStart::SelectFirstVisibleTemplate() {
    auto& grid = *iGridTemplates;
    long first = 0;
    for (long r = 1; r <= grid.RowCount() && first == 0; ++r)
        if (grid.RowVisible(r)) first = r;
    if (first == 0) {
        // Nothing the user can see can be the chosen template.
        grid.SetCurRow(0);
        lblBlockDiagramNote->SetVisible(false);
        return;
    }
    grid.SetCurRow(first);
    txtCell->SetText(grid.RowTag(first).ToText());
}

// Compares the trimmed, upper-cased text, so " block diagram " matches.
bool frmStart::IsBlockDiagramRow(long row) const {
    return NormalisedType(iGridTemplates->CellText(row, kColTemplateType)) == "BLOCK DIAGRAM";
}

void frmStart::iGridTemplates_CellSelectionChange(long row, long /*col*/, bool selected) {
    // The report for the row that loses the selection is not the choice.
    if (row <= 0 || m_Filling || !selected) return;
    // These run in separate IgnoreErrors, so a failure to read the tag does not stop the note from
    // updating.
    IgnoreErrors([&] { txtCell->SetText(iGridTemplates->RowTag(row).ToText()); });
    IgnoreErrors([&] { lblBlockDiagramNote->SetVisible(IsBlockDiagramRow(row)); });
}

// Makes every row visible first, then each filter in turn hides the visible rows that do not
// match, so the three filters combine. With page size "A4" and the others at "All", only rows
// whose paper-size cell normalises to "A4" stay visible.
void frmStart::cmdApplyFilter_Click() {
    auto& grid = *iGridTemplates;
    IgnoreErrors([&] { grid.SetRedraw(false); });
    IgnoreErrors([&] {
        for (long r = 1; r <= grid.RowCount(); ++r) grid.SetRowVisible(r, true);
    });
    auto filter = [&](ui::ComboBox& box, const char* const* values, long column) {
        IgnoreErrors([&] {
            long index = box.ListIndex();
            // An index of 0 ("All") or below (nothing selected) leaves this filter off.
            if (index <= 0) return;
            std::string wanted = values[index - 1];
            for (long r = 1; r <= grid.RowCount(); ++r)
                if (grid.RowVisible(r) && NormalisedType(grid.CellText(r, column)) != wanted)
                    grid.SetRowVisible(r, false);
        });
    };
    filter(*cboPageSizeFilter, kPageSizeFilterValues, kColPaperSize);
    filter(*cboOrientationFilter, kOrientationFilterValues, kColOrientation);
    filter(*cboTemplateTypeFilter, kTypeFilterValues, kColTemplateType);
    IgnoreErrors([&] { grid.SetRedraw(true); });
    IgnoreErrors([&] {
        // Moves the current row to a visible one, or to none, so a hidden row is never the chosen
        // template.
        if (grid.RowCount() > 0) SelectFirstVisibleTemplate();
    });
}

// Nothing changes if the browser is cancelled. After a pick, the folder box is disabled, and the
// grid is cleared before reloading because OpenDocumentProperties only appends.
void frmStart::cmdBrowse_Click() {
    Trap({"FolderBrowser", "cmdBrowse_Click"}, [&] {
        auto chosen = platform::Current().shell->BrowseForFolder(m_Form->hWnd(), "Select output Folder", 1);
        if (!chosen) return;
        txtFolder->SetText(*chosen);
        txtFolder->SetEnabled(false);
        iGridTemplates->Clear();
        OpenDocumentProperties();
    });
}

// Clears the grid before reloading, since OpenDocumentProperties only appends rows.
void frmStart::cmdRefreshTemplateGrid_Click() {
    IgnoreErrors([&] { iGridTemplates->Clear(); });
    OpenDocumentProperties();
}

// A template counts as chosen only when there is a current row whose file-name cell is not blank;
// otherwise the user is told and the result is false.
bool frmStart::IsTemplateValid() {
    bool valid = false;
    Trap({kModule, "IsTemplateValid"}, [&] {
        long row = iGridTemplates->CurRow();
        if (row >= 1 && !VbRules::Trim(iGridTemplates->CellText(row, kColFileName)).empty()) {
            valid = true;
            return;
        }
        MUtilities::MsgBox(
            "You have choosen to load a template but no template was selected.\r\n"
            "Please select a template or click the 'Create a drawing grid' option.",
            ui::vbExclamation | ui::vbOKOnly, "No Template Selected");
    });
    return valid;
}

void frmStart::chkStartTerminator_Click() {
    bool on = false;
    IgnoreErrors([&] { on = chkStartTerminator->Value() == ui::kChecked; });
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{txtTerminator, lblTerminator, lblCell, txtCell, cmdChooseCell})
        IgnoreErrors([&] { c->SetEnabled(on); });
}

// Indexes 0 and 1 keep the page set-up visible, and index 2 swaps it for the template panel. Page
// set-up fields follow the customize option even while that option is disabled.
void frmStart::optGrid_Click(int index) {
    Trap({kModule, "optGrid_Click"}, [&] {
        bool pageArea = index == 0 || index == 1;
        optCustomLayout[0]->SetEnabled(pageArea);
        optCustomLayout[1]->SetEnabled(pageArea);
        EnablePageSetup(optCustomLayout[1]->Value());
        picMargins->SetVisible(pageArea);
        picTemplates->SetVisible(!pageArea);
        lblTemplateNote->SetVisible(!pageArea);
        // While templates are chosen, the list shows which row is chosen even
        // when it does not have the focus.
        iGridTemplates->SetOption("HideSelection", pageArea);
        if (!pageArea && iGridTemplates->RowCount() > 0) SelectFirstVisibleTemplate();
    });
}

// Only the second button, "Customize page setup", enables the paper, margin and orientation
// fields.
void frmStart::optCustomLayout_Click(int index) { EnablePageSetup(index == 1); }

// Choosing "PowerPoint margins" (index 2) switches the orientation to Landscape (index 1). It is
// skipped while filling, so stored settings load unchanged.
void frmStart::cboMargins_Click() {
    if (m_Filling) return;
    IgnoreErrors([&] {
        if (cboMargins->ListIndex() == 2) cboOrientation->SetListIndex(1);
    });
}

// Hides the dialog so a cell can be picked on the worksheet, then shows it modally again.
void frmStart::cmdChooseCell_Click() {
    IgnoreErrors([&] { m_Form->Hide(); });
    IgnoreErrors([&] {
        excel::Range picked = platform::Current().inputBoxes->RangeInputBox(
            "Select cell to start flowcharting", "Select Location");
        // Writes the picked range's local address with both relative flags false, and only when a
        // range came back.
        if (picked) txtCell->SetText(picked.AddressLocal(false, false));
    });
    // Back to the dialog whether or not a cell was picked: a cancelled pick
    // keeps the box and every other choice as they were.
    IgnoreErrors([&] { ShowModal(); });
}

// A run without a template always gets result 1. With a template, an invalid selection keeps the
// dialog open, and a block-diagram row gets result 2.
void frmStart::cmdOK_Click() {
    IgnoreErrors([&] {
        if (!optGrid[2]->Value()) {
            m_Result = 1;
            m_Form->Hide();
            return;
        }
        if (!IsTemplateValid()) return;
        m_Result = IsBlockDiagramRow(iGridTemplates->CurRow()) ? 2 : 1;
        m_Form->Hide();
    });
}

// The result is set before hiding, so it reads as cancelled even if hiding fails.
void frmStart::cmdCancel_Click() {
    m_Result = 0;
    IgnoreErrors([&] { m_Form->Hide(); });
}

// These properties read the controls directly, so they give the user's final choices after Display
// returns.
bool frmStart::AddTerminator() const { return chkStartTerminator->Value() == ui::kChecked; }
std::string frmStart::TerminatorText() const { return VbRules::Trim(txtTerminator->Text()); }
std::string frmStart::StartLocation() const { return VbRules::Trim(txtCell->Text()); }
bool frmStart::ShowGuidelines() const { return chkShowGuidelines->Value() == ui::kChecked; }
bool frmStart::HideGridlines() const { return chkHideGridlines->Value() == ui::kChecked; }
bool frmStart::IsGrid() const { return optGrid[0]->Value(); }
bool frmStart::LoadTemplate() const { return optGrid[2]->Value(); }
bool frmStart::CustomLayout() const { return optCustomLayout[1]->Value(); }

// Maps the list index back to its code, so index 2 ("A3") gives 8. Index 0, or no selection, gives
// 1.
std::int16_t frmStart::PaperSize() const {
    long index = cboPageSize->ListIndex();
    return index >= 1 && index <= 3 ? kPaperCodes[index] : 1;
}

// The margins choice is returned as the decimal text of its list index, "0" to "2".
std::string frmStart::Margins() const { return std::to_string(cboMargins->ListIndex()); }

// List index 0 gives 1 (Portrait) and index 1 gives 2 (Landscape), mirroring the mapping used when
// filling.
std::int16_t frmStart::Orientation() const { return static_cast<std::int16_t>(cboOrientation->ListIndex() + 1); }

// False unless a template is being loaded and there is a current row; any error also gives false.
bool frmStart::BlockDiagram() const {
    bool result = false;
    IgnoreErrors([&] {
        auto& grid = *iGridTemplates;
        if (!LoadTemplate() || grid.RowCount() == 0 || grid.CurRow() < 1) return;
        result = IsBlockDiagramRow(grid.CurRow());
    });
    return result;
}

// Joins the folder box's current text, not m_TemplateFolder, with the current row's file name. It
// stays "" when the drawing-grid option is chosen or the box is blank.
std::string frmStart::TemplateFilePath() const {
    std::string path;
    Trap({kModule, "TemplateFilePath"}, [&] {
        if (optGrid[0]->Value()) return;
        std::string folder = VbRules::Trim(txtFolder->Text());
        auto& grid = *iGridTemplates;
        // With no current row (a filter hid every template) there is no file.
        if (folder.empty() || grid.RowCount() == 0 || grid.CurRow() < 1) return;
        path = WithSeparator(folder) + grid.CellText(grid.CurRow(), kColFileName);
    });
    return path;
}

}  // namespace quillfen
