/*
 * Builds the " Add Flow Line Connector" dialog. It lists every other symbol on the sheet, nearest
 * to the new shape first, and offers pickers for the connection sides. InitializeSettings must run
 * before the dialog is shown. It stores the worksheet, the new shape and the config, fills the
 * list and selects row 1, then shows the start arrows and proposes sides. SetArrowPositions places
 * the arrows from the shape named in m_ChosenRow. OK looks up the list's current row and draws the
 * flow line, or reports the shape missing and keeps the dialog open. FreeObjects drops the held
 * references.
 */
#include "flowcharting/frmFlowLinePrompt.h"

#include "foundation/CConfig.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/Grid.h"
#include "runtime/VbRules.h"

namespace quillfen {

frmFlowLinePrompt::frmFlowLinePrompt()
    : CConnectionDialog("frmFlowLinePrompt", " Add Flow Line Connector", MUtilities::HelpContext::frmFlowLinePrompt,
                        6150, 6030, 5955, 5415, "shapetype") {
    m_Grid = &AddListBlock({"picLastGrid", "lblFlowLine", "Select Last Symbol", "iGridLastShape", 90, 5730, 1700, 2655});
    AddSidesAndButtons(
        {"Connection side from last shape:", "Connection side to new shape:", 90, 3150, 2775, 2970, 2865, 2100}, 5595,
        2700);
    // Ties the list's selection to m_ChosenRow, so each row change reaches the arrows and side
    // proposal through that member.
    ListenToSelection(*m_Grid, m_ChosenRow, "iGridCurShape_AfterSelectionChange");
    // Loading draws the panel shadow.
    DrawPanelShadow();
}

frmFlowLinePrompt::~frmFlowLinePrompt() = default;

void frmFlowLinePrompt::InitializeSettings(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet,
                                           const std::shared_ptr<excel::Shape>& CurrentShape,
                                           const CConfig& ConfigSettings) {
    // Each step below is trapped under "Display", so a failure while filling the list is reported,
    // not thrown to the opener.
    Trap({m_ModuleName, "Display"}, [&] {
        m_Worksheet = CurrentWorksheet;
        m_CurrentShape = CurrentShape;
        m_Config = &ConfigSettings;
        // The grids are filled first because the listing sets m_ChosenRow to 1, the row the arrows
        // and the side proposal then start from.
        InitializeGrids();
        ShowStartArrows();
        ProposeSides();
    });
}

void frmFlowLinePrompt::InitializeGrids() {
    Trap({m_ModuleName, "InitializeGrids"}, [&] {
        ui::Grid& g = *m_Grid;
        g.SetRedraw(false);
        InitializeListGrid(g);
        g.AddCol("radius", "Radius", false);
        PopulateLastGrid();
        g.SetRedraw(true);
    });
}

void frmFlowLinePrompt::PopulateLastGrid() {
    Trap({m_ModuleName, "PopulateLastGrid"}, [&] {
        excel::Shape& current = VbRules::Obj(m_CurrentShape);
        // Centre of the new shape: with Left 100 and Width 60, rx is 130.
        const double rx = static_cast<double>(current.Left()) + static_cast<double>(current.Width()) / 2;
        const double ry = static_cast<double>(current.Top()) + static_cast<double>(current.Height()) / 2;
        ui::Grid& g = *m_Grid;
        // The new shape's own name is passed, so it is never listed against itself.
        ConnectionShapeList::Populate(VbRules::Obj(m_Worksheet), current.Name(),
                                      [&](const ConnectionShapeList::Item& item) {
                                          const long row = AddListedRow(g, item);
                                          g.SetCellValue(row, "radius",
                                                         ui::Value(ConnectionShapeList::Distance(
                                                             rx, ry, item.centreX, item.centreY)));
                                      });
        // Ascending radius puts the nearest symbol in row 1.
        SortLastGrid();
        FitListColumns(g);
        // Row 1 is the nearest symbol; an empty list has none and fails here.
        g.SetCurRow(1);
        // Set explicitly, because SetArrowPositions reads m_ChosenRow rather than the grid's
        // current row.
        m_ChosenRow = 1;
    });
}

void frmFlowLinePrompt::SortLastGrid() {
    Trap({m_ModuleName, "SortLastGrid"}, [&] { m_Grid->Sort("radius"); });
}

void frmFlowLinePrompt::SetArrowPositions() {
    // Looks the shape up by its listed name, so the arrows follow whichever row was last chosen.
    const std::string name = m_Grid->CellValue(m_ChosenRow, "shapename").ToText();
    excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
    std::shared_ptr<excel::Shape> from = wks.Shapes().Item(name);
    m_Sides->SetArrowPositions(wks, from, m_CurrentShape);
}

void frmFlowLinePrompt::cmdOK_Click() {
    Trap({m_ModuleName, "cmdOK_Click"}, [&] {
        // Resolves the row again at click time, so a symbol renamed or deleted since the listing
        // yields null here.
        std::shared_ptr<excel::Shape> taken = FindListed(*m_Grid, m_Grid->CurRow());
        if (!taken) {
            ShapeNotFound("Quillfen could not locate the selected shape.\r\nPlease select another shape or click "
                          "Cancel to exit.");
            // Returns without adding anything, so the dialog stays open for another choice or
            // Cancel.
            return;
        }
        AddFlowLine(taken, m_CurrentShape, m_Config);
    });
}

// m_Config only points at the caller's config, so it is cleared rather than freed.
void frmFlowLinePrompt::FreeObjects() {
    m_CurrentShape.reset();
    m_Worksheet.reset();
    m_Config = nullptr;
}

}  // namespace quillfen
