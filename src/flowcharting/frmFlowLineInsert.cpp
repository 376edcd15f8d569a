/*
 * Implements the Insert Flow Line Connector dialog on top of CConnectionDialog. The constructor
 * lays out a From list, a To list, the side panels and the buttons, and ties each list's selection
 * to its row field. Display loads the configuration afresh, fills both lists with the same symbols
 * from ConnectionShapeList, proposes sides for the first pair and shows the form modally. OK looks
 * up the symbols in the current rows and draws the line with AddFlowLine, or reports which symbol
 * could not be found.
 */
#include "flowcharting/frmFlowLineInsert.h"

#include "foundation/CConfig.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/Grid.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

// Builds the not-found message for the list, From or To, whose symbol is missing.
std::string NotFoundText(const std::string& which) {
    return "An error occured when Quillfen tried to locate the '" + which +
           "' symbol.\r\nPlease select another symbol or click Cancel to exit.";
}

}  // namespace

frmFlowLineInsert::frmFlowLineInsert()
    : CConnectionDialog("frmFlowLineInsert", " Insert Flow Line Connector", MUtilities::HelpContext::frmFlowLineInsert,
                        6975, 6210, 6780, 5595, "symbolid") {
    m_FromGrid = &AddListBlock({"picLastGrid", "lblFlowLine", "From Symbol", "iGridLastShape", 90, 3255, 1300, 2850});
    m_ToGrid = &AddListBlock({"picCurGrid", "lblToShape", "To Symbol", "iGridCurShape", 3435, 3255, 1300, 2850});
    AddSidesAndButtons({"Connection side from first shape:", "Connection side to second shape:", 90, 3420, 3255, 3435,
                        3255, 2070},
                       5775, 3525);
    // Changing a list's selection updates that list's own row field, under the given handler name.
    ListenToSelection(*m_FromGrid, m_FromRow, "iGridLastShape_AfterSelectionChange");
    ListenToSelection(*m_ToGrid, m_ToRow, "iGridCurShape_AfterSelectionChange");
}

frmFlowLineInsert::~frmFlowLineInsert() = default;

void frmFlowLineInsert::Display(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet) {
    Trap({m_ModuleName, "Display"}, [&] {
        m_Worksheet = CurrentWorksheet;
        // A new CConfig is loaded on every Display, so the line drawn on OK uses the configuration
        // stored when the dialog opened.
        m_Config = std::make_unique<CConfig>();
        m_Config->LoadConfigData();
        m_Ready = false;
        InitializeGrids();
        DrawPanelShadow();
        ShowStartArrows();
        // Sides are proposed only after both lists are filled and row 1 is current.
        ProposeSides();
        ShowModal();
    });
}

void frmFlowLineInsert::InitializeGrids() {
    Trap({m_ModuleName, "InitializeGrids"}, [&] {
        // Redraw stays off for both grids while rows are added and is turned back on afterwards.
        m_FromGrid->SetRedraw(false);
        m_ToGrid->SetRedraw(false);
        InitializeListGrid(*m_FromGrid);
        InitializeListGrid(*m_ToGrid);
        PopulateGrids();
        m_FromGrid->SetRedraw(true);
        m_ToGrid->SetRedraw(true);
    });
}

void frmFlowLineInsert::PopulateGrids() {
    Trap({m_ModuleName, "PopulateGrids"}, [&] {
        ConnectionShapeList::Populate(VbRules::Obj(m_Worksheet), "", [&](const ConnectionShapeList::Item& item) {
            // Every item goes into both grids, so row n holds the same symbol in each list.
            for (ui::Grid* g : {m_FromGrid, m_ToGrid}) AddListedRow(*g, item);
        });
        for (ui::Grid* g : {m_FromGrid, m_ToGrid}) FitListColumns(*g);
        // Both lists start on the first symbol; empty lists have no row 1
        // and fail here, as the flow-line prompt's list does.
        m_FromGrid->SetCurRow(1);
        m_ToGrid->SetCurRow(1);
        m_FromRow = 1;
        m_ToRow = 1;
    });
}

void frmFlowLineInsert::SetArrowPositions() {
    // The names are read from the shapename column of the current rows and looked up again on the
    // sheet, so a symbol inside a group is found by its own name.
    const std::string fromName = m_FromGrid->CellValue(m_FromRow, "shapename").ToText();
    const std::string toName = m_ToGrid->CellValue(m_ToRow, "shapename").ToText();
    excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
    std::shared_ptr<excel::Shape> from = wks.Shapes().Item(fromName);
    std::shared_ptr<excel::Shape> to = wks.Shapes().Item(toName);
    m_Sides->SetArrowPositions(wks, from, to);
}

void frmFlowLineInsert::cmdOK_Click() {
    Trap({m_ModuleName, "cmdOK_Click"}, [&] {
        // From is checked first, so when both symbols are gone only the From message shows; the
        // early return leaves the dialog open.
        std::shared_ptr<excel::Shape> from = FindListed(*m_FromGrid, m_FromRow);
        if (!from) {
            ShapeNotFound(NotFoundText("From"));
            return;
        }
        std::shared_ptr<excel::Shape> to = FindListed(*m_ToGrid, m_ToRow);
        if (!to) {
            ShapeNotFound(NotFoundText("To"));
            return;
        }
        // The configuration stays owned by m_Config and is only passed as a pointer.
        AddFlowLine(from, to, m_Config.get());
    });
}

void frmFlowLineInsert::FreeObjects() {
    m_Worksheet.reset();
    m_Config.reset();
}

}  // namespace quillfen
