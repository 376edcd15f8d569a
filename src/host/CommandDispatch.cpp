/*
 * Sends a command word's command to the command layer and tells the surface what to bring up to
 * date, and manages the workbook sink that ends a run when its workbook closes, prints or saves. A
 * surface calls Run; on Started it calls WatchActiveWorkbook and keeps the sink that comes back.
 * That sink's events reach the surface's reactions, which call EndRunForWorkbook with the same
 * stored sink, and that drops it.
 */
#include "host/CommandDispatch.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "host/CEventHandler.h"
#include "host/CWorkbookEvents.h"
#include "platform/excel/Application.h"
#include "platform/excel/Workbook.h"

namespace quillfen::CommandDispatch {

// Only a start, a stop and the symbol bars return something other than Nothing. SymbolToolbars
// calls no handler method, because the surface acts on it itself.
After Run(CommandWords::Command command, CEventHandler& handler) {
    using CommandWords::Command;
    switch (command) {
        case Command::CheckForUpdates: handler.CheckForUpdates(); break;
        case Command::HelpContents: handler.ShowHelpContents(); break;
        case Command::AboutQuillfen: handler.ShowAbout(); break;
        // A start that returns false gives Nothing, so the surface leaves its controls and any
        // sink as they are.
        case Command::StartFlowcharting: return handler.StartInteractiveFlowcharting() ? After::Started : After::Nothing;
        case Command::FlowchartWizard: handler.ShowFlowchartWizard(); break;
        // Stopped is returned whatever the stop did. The argument is false here, where
        // EndRunForWorkbook passes true.
        case Command::StopFlowcharting: handler.StopInteractiveFlowcharting(false); return After::Stopped;
        case Command::QuillfenSettings: handler.ShowSettings(); break;
        case Command::CreateGrid: handler.CreateWorksheetGrid(); break;
        case Command::CreateKey: handler.CreateFlowchartKey(); break;
        case Command::SavePicture: handler.SaveFlowchartAsPicture(); break;
        case Command::InsertFlowLine: handler.InsertFlowLine(); break;
        case Command::ExtractText: handler.ExtractText(); break;
        case Command::ToggleGridLines: handler.ToggleGridLines(); break;
        case Command::ClearShading: handler.ClearShading(); break;
        case Command::ApplyStyles: handler.ApplyStyles(); break;
        case Command::StyleWizard: handler.ShowStyleWizard(); break;
        case Command::InsertBranch: handler.InsertBranch(); break;
        case Command::ShapeSelectionTool: handler.ShowShapeSelectionForm(); break;
        case Command::SymbolToolbars: return After::SymbolToolbars;
    }
    // Every case that only calls its method breaks to here, and so would an enum value the switch
    // does not list.
    return After::Nothing;
}

std::shared_ptr<CWorkbookEvents> WatchActiveWorkbook(std::function<void()> beforeClose,
                                                     std::function<void()> beforePrint,
                                                     std::function<void()> beforeSave) {
    // make_shared is required: ActiveWorkbook takes weak_from_this, and without a shared_ptr owner
    // that weak pointer is empty and no handler would ever reach the sink.
    auto sink = std::make_shared<CWorkbookEvents>();
    // The reactions are connected before ActiveWorkbook hooks the workbook, so no workbook event
    // can arrive while the sink's events are still unconnected.
    sink->WorkbookBeforeClose.Connect(std::move(beforeClose));
    sink->WorkbookBeforePrint.Connect(std::move(beforePrint));
    sink->WorkbookBeforeSave.Connect(std::move(beforeSave));
    sink->ActiveWorkbook(MGlobalVariables::App().ActiveWorkbook());
    // The workbook's handlers hold the sink only weakly, so the caller's copy is what keeps the
    // watching alive.
    return sink;
}

void EndRunForWorkbook(CEventHandler* handler, const std::function<void()>& showIdle,
                       std::shared_ptr<CWorkbookEvents>& sink) {
    bool running = false;
    // An error while asking leaves running false, so nothing is stopped and the idle state is not
    // shown.
    IgnoreErrors([&] { running = handler != nullptr && handler->FlowchartingInProgress(); });
    if (running) {
        IgnoreErrors([&] { handler->StopInteractiveFlowcharting(true); });
        IgnoreErrors([&] { showIdle(); });
    }
    // This runs from inside the sink's own event. The sink's handler holds a shared_from_this
    // copy, so the object outlives this reset until the handler returns. Later workbook events
    // then find no sink.
    IgnoreErrors([&] { sink.reset(); });
}

}  // namespace quillfen::CommandDispatch
