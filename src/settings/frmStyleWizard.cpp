/*
 * Lists the active worksheet's auto shapes and callouts in a grid where the user picks a symbol
 * and a style for each one, plus a font and a flow line style, and on OK applies these choices to
 * the sheet. The constructor builds the controls, wires their events and ends with Form_Load,
 * which loads the configuration and fills the grid. Each grid cell keeps the symbol as
 * AutoShapeType minus one and the style as a picture index offset by kStylePictureBase, and
 * RunStyleWizard reverses both offsets. m_Config, m_Worksheet and the per-row shape list
 * m_RowShapes are shared by all handlers and are released by FreeObjects when the dialog closes
 * through OK or Cancel.
 */
#include "settings/frmStyleWizard.h"

#include <cmath>
#include <cstdint>

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "settings/FontSample.h"
#include "shapes/CFlowLineFormatter.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StyleColors.h"
#include "shapes/SymbolGridLists.h"
#include "shapes/frmFlowLineStyles.h"
#include "shapes/frmStyles.h"

namespace quillfen {

namespace {

// Column numbers as the edit event reports them, in the order of adding.
constexpr long kColShapeText = 1;
// style_id is the third column added in InitializeGrid, after shape_text and symbol_id, so
// changing the AddCol order must also change these two constants.
constexpr long kColStyleId = 3;

using SymbolGridLists::kStylePictureBase;
using SymbolGridLists::kLineStyles;

constexpr int kHourglass = 11;
constexpr int kDefaultPointer = 0;

// Throws a trappable object-not-set error when the configuration is missing, such as after
// FreeObjects or when Form_Load stopped before creating it, so no handler dereferences a null
// pointer.
CConfig& Obj(const std::unique_ptr<CConfig>& config) {
    if (!config) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *config;
}

using MGlobalVariables::App;

}  // namespace

frmStyleWizard::frmStyleWizard()
    : CDialogFrame("frmStyleWizard", "Style Wizard", MUtilities::HelpContext::frmStyleWizard),
      m_ModuleName("frmStyleWizard") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    LayOutWindow(6420, 7230, 6240, 6585);

    // Every control is placed on picPanel with positions in twips.
    Label2 = &AddHeading("Label2", "Edit the Style and Symbol Types:", picPanel);
    Label2->Move(90, 90, 2835, 240);

    iGridShapes = &f.NewGrid(form, "iGridShapes", picPanel);
    iGridShapes->Move(90, 360, 5985, 4500);
    ApplyListGridDesign(*iGridShapes);
    iGridShapes->SetOption("HighlightSelIcons", true);

    Label1 = &AddHeading("Label1", "Font:", picPanel);
    Label1->Move(180, 5040, 450, 240);
    lblCurrentFont = &FontSample::AddBox(f, form, *picPanel, 180, 5370, 1830);
    cmdChangeFont = &AddButton("cmdChangeFont", "Change &Font...", picPanel);
    cmdChangeFont->Move(180, 6090, 1725, 345);

    lblHeading6 = &AddHeading("lblHeading", "Symbol Style:", picPanel, 6);
    lblHeading6->Move(2520, 5040, 1185, 240);
    picCurrentStyle = &f.NewPictureBox(form, "picCurrentStyle", picPanel);
    picCurrentStyle->Move(2752, 5370, 720, 720);
    picCurrentStyle->SetBackColor(kWhite);
    picCurrentStyle->SetBorderStyle(0);
    picCurrentStyle->SetAutoSize(true);
    picCurrentStyle->SetToolTipText("Preview of shape");
    cmdChangeStyle = &AddButton("cmdChangeStyle", "Change &Style...", picPanel);
    cmdChangeStyle->Move(2250, 6090, 1725, 345);

    lblStyle = &AddHeading("lblStyle", "Flow Line Style:", picPanel);
    lblStyle->Move(4500, 5040, 1365, 240);
    picFlowLineStyle = &f.NewPictureBox(form, "picFlowLineStyle", picPanel);
    picFlowLineStyle->Move(4822, 5550, 720, 360);
    picFlowLineStyle->SetBackColor(kWhite);
    picFlowLineStyle->SetBorderStyle(0);
    picFlowLineStyle->SetAutoSize(true);
    cmdChangeFlowlineStyle = &AddButton("cmdChangeFlowlineStyle", "Change &Line Style...", picPanel);
    cmdChangeFlowlineStyle->Move(4320, 6090, 1725, 345);

    AddStandardButtons(true);
    cmdHelp->Move(90, 6825, 1110, 315);
    cmdOK->Move(4050, 6825, 1110, 315);
    cmdCancel->Move(5220, 6825, 1110, 315);

    // Used only by cmdChangeFont_Click to show the font picker.
    CommonDialog1 = std::make_unique<ui::CommonDialog>();
    // Fills the three image lists that later supply the grid icons, the style previews and the
    // flow line previews by index.
    SymbolGridLists::AddPictureLists(form, imlGrid, imlStyles, imlFLStyles);

    cmdChangeStyle->Click.Connect([this] { ChangeSymbolStyle(); });
    cmdChangeFont->Click.Connect([this] { cmdChangeFont_Click(); });
    cmdChangeFlowlineStyle->Click.Connect([this] { cmdChangeFlowlineStyle_Click(); });
    iGridShapes->BeforeCommitEdit.Connect([this](ui::GridCommitEdit& edit) { iGridShapes_BeforeCommitEdit(edit); });
    iGridShapes->CellSelectionChange.Connect(
        [this](long row, long col, bool selected) { iGridShapes_CellSelectionChange(row, col, selected); });

    // Runs last so the grid, picture boxes and image lists it fills already exist.
    Form_Load();
}

frmStyleWizard::~frmStyleWizard() = default;

void frmStyleWizard::Form_Load() {
    Trap({m_ModuleName, "Form_Load"}, [&] {
        // A sheet that is not a worksheet fails the cast and raises a type mismatch, so the rest
        // of the load is skipped and m_Config stays unset.
        m_Worksheet = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        if (!m_Worksheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        m_Config = std::make_unique<CConfig>();
        Obj(m_Config).LoadConfigData();
        InitializeGrid();
        // A stored line style outside the palette shows the style the line
        // formatting uses for it.
        const long lineStyle = Obj(m_Config).FlowLineStyle >= 1 && Obj(m_Config).FlowLineStyle <= kLineStyles
                                   ? Obj(m_Config).FlowLineStyle
                                   : 1;
        // Example: a stored FlowLineStyle of 0 is outside 1..kLineStyles, so picture 1 is shown
        // instead.
        picFlowLineStyle->SetPicture(imlFLStyles->ItemPicture(lineStyle));
        // An empty grid has no first row to preview.
        if (iGridShapes->RowCount() > 0)
            ShowStylePreview(iGridShapes->CellIcon(1, "style_id") - kStylePictureBase);
        // The tooltip unit here has no space, giving "name, 10pt" for size 10, while a font chosen
        // later shows "10 pt".
        FitFontSample("pt");
    });
    // Outside Trap, so the shadow is drawn even when loading failed.
    DrawPanelShadow();
}

void frmStyleWizard::FitFontSample(const std::string& toolTipUnit) {
    ui::Label& label = *lblCurrentFont;
    const CConfig& config = Obj(m_Config);
    ui::Font font = label.GetFont();
    font.name = config.FontName;
    font.size = config.FontSize;
    font.bold = config.FontBold;
    font.italic = config.FontItalic;
    SetFontKeepingBottom(label, font);
    label.SetToolTipText(config.FontName + ", " + VbRules::CStr(config.FontSize) + toolTipUnit);
}

// Takes a style id without the kStylePictureBase offset; callers that read grid icons subtract it
// first.
void frmStyleWizard::ShowStylePreview(long styleId) {
    picCurrentStyle->SetPicture(imlStyles->ItemPicture(styleId));
}

void frmStyleWizard::InitializeGrid() {
    Trap({m_ModuleName, "InitializeGrid"}, [&] {
        ui::Grid& grid = *iGridShapes;
        BeginGridSetUp(grid, true, imlGrid);
        grid.SetDefaultRowHeight(RowHeightPixels(480));

        // The lists are registered before the columns so the combo cell types below can refer to
        // "Symbols" and "ShapeStyles" by name.
        SymbolGridLists::AddSymbolList(grid);
        SymbolGridLists::AddStyleList(grid, MGlobalVariables::ExcelVersion);

        grid.AddCol("shape_text", "Text");
        grid.AddCol("symbol_id", "Symbol (click to change)");
        grid.AddCol("style_id", "Style (click to change)");
        grid.AddCol("shape_name", "ShapeName", false);
        grid.SetColCellType("symbol_id", ui::GridCellType::kCombo, "Symbols");
        grid.SetColCellType("style_id", ui::GridCellType::kCombo, "ShapeStyles");
        PopulateGridRows();
    });
}

void frmStyleWizard::PopulateGridRows() {
    ui::Grid& grid = *iGridShapes;
    // Cleared outside Trap so a failed repopulation never leaves shapes from an earlier listing
    // attached to new rows.
    m_RowShapes.clear();
    Trap({m_ModuleName, "PopulateGridRows"}, [&] {
        // Redraw is turned back on inside Trap and again after it, so a failure part way through
        // still leaves the grid drawing.
        grid.SetRedraw(false);
        CShapeFormatter formatter;
        excel::Shapes& shapes = VbRules::Obj(m_Worksheet).Shapes();
        const long count = shapes.Count();
        for (long i = 1; i <= count; ++i) {
            auto addRow = [&] {
                std::shared_ptr<excel::Shape> shape = shapes.Item(i);
                excel::Shape& s = VbRules::Obj(shape);
                const long type = s.Type();
                // Lines, connectors, pictures and other shape types are not listed.
                if (type != excel::msoAutoShape && type != excel::msoCallout) return;
                const long autoShapeType = s.AutoShapeType();
                if (autoShapeType < 1) return;
                const long row = grid.AddRow();
                // Keeps the list exactly as long as the grid, so row n maps to slot n-1; for
                // example the third added row grows the list to 3 and fills slot 2.
                m_RowShapes.resize(static_cast<std::size_t>(row));
                m_RowShapes[static_cast<std::size_t>(row - 1)] = shape;
                // Each property is set on its own, so a shape whose text cannot be read still gets
                // a row with an empty text cell.
                IgnoreErrors([&] { grid.SetCellValue(row, "shape_name", s.Name()); });
                std::string text;
                IgnoreErrors([&] { text = VbRules::Obj(s.TextFrame().Characters()).Text(); });
                IgnoreErrors([&] { grid.SetCellValue(row, "shape_text", text); });
                IgnoreErrors([&] {
                    // Example: AutoShapeType 1 is stored as value and icon 0; RunStyleWizard adds
                    // the 1 back.
                    grid.SetCellValue(row, "symbol_id", autoShapeType - 1);
                    grid.SetCellIcon(row, "symbol_id", autoShapeType - 1);
                });
                IgnoreErrors([&] {
                    // The offset makes the value point at the style pictures; every reader of this
                    // icon subtracts kStylePictureBase again.
                    const long style = formatter.GetShapeStyle(shape) + kStylePictureBase;
                    grid.SetCellValue(row, "style_id", style);
                    grid.SetCellIcon(row, "style_id", style);
                });
            };
            // Before the first row a failure ends the listing; after it, the
            // listing goes on.
            if (grid.RowCount() == 0)
                addRow();
            else
                IgnoreErrors(addRow);
        }
        IgnoreErrors([&] { grid.AutoWidthCol("symbol_id"); });
        IgnoreErrors([&] { grid.AutoWidthCol("style_id"); });
        IgnoreErrors([&] { grid.StretchCol("shape_text"); });
        IgnoreErrors([&] { grid.SetRedraw(true); });
        // Selecting row 1 gives ChangeSymbolStyle a valid current row as soon as the dialog opens.
        if (grid.RowCount() > 0) IgnoreErrors([&] { grid.SetCurCell(1, kColShapeText); });
    });
    IgnoreErrors([&] { grid.SetRedraw(true); });
}

void frmStyleWizard::iGridShapes_BeforeCommitEdit(ui::GridCommitEdit& edit) {
    Trap({m_ModuleName, "iGridShapes_BeforeCommitEdit"}, [&] {
        edit.result = ui::kCommitAccept;
        // The shape text is read-only here; edits to the symbol and style combos are accepted.
        if (edit.col == kColShapeText) {
            edit.result = ui::kCommitRefuse;
        } else if (edit.col == kColStyleId) {
            // The preview follows the newly picked combo value before it is committed, with the
            // picture offset removed.
            ShowStylePreview(VbRules::CLng(edit.newValue.ToDouble()) - kStylePictureBase);
        }
    });
}

void frmStyleWizard::iGridShapes_CellSelectionChange(long row, long, bool selected) {
    // Deselection events are ignored so the preview always shows the newly selected row.
    if (!selected) return;
    Trap({m_ModuleName, "iGridShapes_CellSelectionChange"},
         [&] { ShowStylePreview(iGridShapes->CellIcon(row, "style_id") - kStylePictureBase); });
}

void frmStyleWizard::ChangeSymbolStyle() {
    Trap({m_ModuleName, "ChangeSymbolStyle"}, [&] {
        ui::Grid& grid = *iGridShapes;
        const long row = grid.CurRow();
        // The current style is handed to the chooser as its starting choice; if the chooser is
        // cancelled, nothing changes.
        const long oldStyle = grid.CellIcon(row, "style_id") - kStylePictureBase;
        frmStyles::Choice choice;
        if (!frmStyles::Choose(*this, static_cast<std::int16_t>(oldStyle), "", choice)) return;
        ShowStylePreview(choice.style);
        // frmStyles::RestyleRows receives the chosen style and the current row to update the grid
        // cells as pictures.
        frmStyles::RestyleRows(grid, row, choice, frmStyles::StyleCell::kPicture);
    });
}

void frmStyleWizard::cmdChangeFont_Click() {
    Trap({m_ModuleName, "cmdChangeFont_Click"}, [&] {
        ui::CommonDialog& dlg = *CommonDialog1;
        const CConfig& config = Obj(m_Config);
        // The dialog starts from the saved font; a cancel leaves the configuration untouched.
        if (!ChooseFont(dlg, config.FontName, config.FontSize, config.FontBold, config.FontItalic)) return;
        // Only the configuration changes here; the shapes get the font when OK runs
        // RunStyleWizard.
        Obj(m_Config).FontName = dlg.FontName;
        Obj(m_Config).FontSize = dlg.FontSize;
        Obj(m_Config).FontBold = dlg.FontBold;
        Obj(m_Config).FontItalic = dlg.FontItalic;
        FitFontSample(" pt");
    });
}

void frmStyleWizard::cmdChangeFlowlineStyle_Click() {
    Trap({m_ModuleName, "cmdChangeFlowlineStyle_Click"}, [&] {
        // The preview is read back from FlowLineStyle only when Choose reports a new choice.
        if (!frmFlowLineStyles::Choose(*this, Obj(m_Config).FlowLineStyle)) return;
        picFlowLineStyle->SetPicture(imlFLStyles->ItemPicture(Obj(m_Config).FlowLineStyle));
    });
}

// Prefers the shape saved while listing; when the row has no saved shape it looks the shape up on
// the sheet by the hidden shape_name cell.
std::shared_ptr<excel::Shape> frmStyleWizard::RowShape(long row) {
    if (row >= 1 && static_cast<std::size_t>(row) <= m_RowShapes.size() && m_RowShapes[static_cast<std::size_t>(row - 1)])
        return m_RowShapes[static_cast<std::size_t>(row - 1)];
    return VbRules::Obj(m_Worksheet).Shapes().Item(iGridShapes->CellText(row, "shape_name"));
}

void frmStyleWizard::RunStyleWizard() {
    // The busy pointer is set outside Trap and reset after it, so it is restored even when
    // applying fails.
    IgnoreErrors([&] { m_Form->SetMousePointer(kHourglass); });
    Trap({m_ModuleName, "RunStyleWizard"}, [&] {
        CShapeFormatter shapeFormatter;
        ui::Grid& grid = *iGridShapes;
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        const CConfig& config = Obj(m_Config);
        const long rows = grid.RowCount();
        for (long row = 1; row <= rows; ++row) {
            // Both offsets stored by PopulateGridRows are undone here to get the style id and the
            // AutoShapeType.
            const long style = grid.CellIcon(row, "style_id") - kStylePictureBase;
            const long symbolType = grid.CellIcon(row, "symbol_id") + 1;
            std::shared_ptr<excel::Shape> shape = RowShape(row);
            // The shape is retyped before formatting so the style settings apply to the new
            // symbol.
            VbRules::Obj(shape).SetAutoShapeType(symbolType);
            shapeFormatter.SetStyleWizardFormatSettings(shape, config, static_cast<std::int16_t>(style));
        }
        // After the retyping, so the dashing rule sees the new symbol types.
        CFlowLineFormatter lineFormatter;
        excel::Shapes& shapes = sheet.Shapes();
        const long count = shapes.Count();
        // This pass covers every shape on the sheet, not only the listed rows: connectors get flow
        // line formatting, plain lines get line formatting, and all others are left alone.
        for (long i = 1; i <= count; ++i) {
            std::shared_ptr<excel::Shape> shape = shapes.Item(i);
            excel::Shape& s = VbRules::Obj(shape);
            if (s.Connector())
                lineFormatter.SetFlowLineFormat(shape, config, false);
            else if (s.Type() == excel::msoLine)
                lineFormatter.SetLineFormat(shape, config);
        }
    });
    IgnoreErrors([&] { m_Form->SetMousePointer(kDefaultPointer); });
}

// After this, any Obj(m_Config) call raises object-not-set, so it must run only once the dialog
// has finished its work.
void frmStyleWizard::FreeObjects() {
    m_RowShapes.clear();
    m_Worksheet.reset();
    m_Config.reset();
}

void frmStyleWizard::cmdOK_Click() {
    // The wizard is applied first, and the objects are freed afterwards.
    CloseAfterWork([&] { RunStyleWizard(); }, [&] { FreeObjects(); });
}

void frmStyleWizard::cmdCancel_Click() {
    // Closes without applying any choice to the shapes.
    CloseCancelled([&] { FreeObjects(); });
}

}  // namespace quillfen
