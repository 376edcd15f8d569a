/*
 * Routes the add-in command bar's clicks into a command layer of its own and keeps the bar in step
 * with that layer's run. InitializeMenu binds one click source; each click is filtered by tag,
 * looked up by its lower-cased Parameter and handed to CommandDispatch. The dispatch result then
 * decides whether the bar switches to its running or idle state, whether the active workbook is
 * watched, or whether the shape bars are toggled. The handler, the bar, the bound button and the
 * workbook watcher are shared by all of these paths.
 */
#include "host/CControlEvents.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "host/CEventHandler.h"
#include "host/CWorkbookEvents.h"
#include "host/CommandDispatch.h"
#include "host/CommandWords.h"
#include "platform/excel/Application.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBarControls.h"
#include "platform/office/CommandBars.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

// Names this module in Trap's log entries and in m_ModuleName.
constexpr const char* kModule = "CControlEvents";

// The shape bars the Symbols button shows, in the order they are docked.
constexpr const char* kShapeBars[] = {"Callouts", "Connectors", "Flowchart"};

using MGlobalVariables::App;

}  // namespace

CControlEvents::CControlEvents() : m_ModuleName(kModule) {
    // A failure here is only logged; the click handler then creates the command layer on the first
    // click instead.
    Trap({kModule, "Class_Initialize", kLogOnly}, [&] { m_EventHandler = std::make_unique<CEventHandler>(); });
}

// Each release has its own IgnoreErrors, so a failing step cannot skip the rest. The click
// connection goes first, so no click arrives while the other members are being let go.
CControlEvents::~CControlEvents() {
    IgnoreErrors([&] {
        m_CBClick.Reset();
        m_CBButton.reset();
    });
    IgnoreErrors([&] { m_CommandBar.reset(); });
    // A run still going is dropped with the command layer.
    IgnoreErrors([&] { m_WorkbookEvents.reset(); });
    IgnoreErrors([&] { m_EventHandler.reset(); });
}

void CControlEvents::InitializeMenu(const std::string& MenuName, const std::string& MenuTag) {
    Trap({kModule, "InitializeMenu", kLogOnly}, [&] {
        m_MenuTag = MenuTag;
        // FindControlByTag may return nothing; then no click is bound and Bound() stays false.
        m_CommandBar = App().CommandBars().Item(MenuName);
        m_CBButton = m_CommandBar->FindControlByTag(m_MenuTag);
        if (m_CBButton)
            m_CBClick = m_CBButton->ConnectClick(
                [this](office::CommandBarControl& cbb, bool& CancelDefault) { m_CBButton_Click(cbb, CancelDefault); });
    });
}

void CControlEvents::m_CBButton_Click(office::CommandBarControl& cbb, bool& CancelDefault) {
    bool handled = Trap({kModule, "m_CBButton_Click", kLogOnly}, [&] {
        // The one binding hears every control carrying the tag, so any other tag is left to the
        // host's default action.
        if (cbb.Tag() != m_MenuTag) return;
        // This early return, like the tag check, leaves CancelDefault as the host passed it and
        // counts as handled, so the bar's state is not recomputed.
        if (MUtilities::ExcelInEditMode()) {
            MUtilities::MsgBox(
                "Cannot run a Quillfen function when Excel is in Edit mode. Press {ENTER} or {ESC} to exit edit mode.",
                ui::vbExclamation | ui::vbOKOnly, "Quillfen - Excel in Edit Mode");
            return;
        }
        if (!m_EventHandler) m_EventHandler = std::make_unique<CEventHandler>();
        // Parameters are lower-cased before the lookup, so "StartFlowcharting" and
        // "startflowcharting" find the same row. An unknown parameter runs nothing but still
        // cancels the default.
        if (const CommandWords::Row* row = CommandWords::FindCommandBar(VbRules::LCase(cbb.Parameter()))) {
            switch (CommandDispatch::Run(row->command, *m_EventHandler)) {
                case CommandDispatch::After::Started:
                    // The bar is switched before the watch starts, so a watch that throws leaves
                    // the controls already in the running state.
                    DisableControlsWhileFlowcharting();
                    WatchActiveWorkbook();
                    break;
                case CommandDispatch::After::Stopped:
                    EnableControlsAfterFlowcharting();
                    // After a stop the watcher is released, so the closing, printing or saving of
                    // that workbook no longer ends a run.
                    IgnoreErrors([&] { m_WorkbookEvents.reset(); });
                    break;
                case CommandDispatch::After::SymbolToolbars: ToggleFlowchartShapesToolbar(); break;
                case CommandDispatch::After::Nothing: break;
            }
        }
        CancelDefault = true;
    });
    if (handled) return;
    // The bar follows the run as it is after the failure: a start whose
    // watching failed has still left a run going.
    bool running = false;
    // A missing handler or a failing query counts as idle, so the bar falls back to its idle
    // state.
    IgnoreErrors([&] { running = m_EventHandler && m_EventHandler->FlowchartingInProgress(); });
    if (running) DisableControlsWhileFlowcharting();
    else EnableControlsAfterFlowcharting();
}

void CControlEvents::WatchActiveWorkbook() {
    // The previous watcher is released before CommandDispatch builds its replacement.
    m_WorkbookEvents.reset();
    m_WorkbookEvents = CommandDispatch::WatchActiveWorkbook([this] { m_WorkbookEvents_WorkbookBeforeClose(); },
                                                            [this] { m_WorkbookEvents_WorkbookBeforePrint(); },
                                                            [this] { m_WorkbookEvents_WorkbookBeforeSave(); });
}

void CControlEvents::m_WorkbookEvents_WorkbookBeforeClose() {
    // Printing and saving take this same path, so any of the three events ends the run. The bar is
    // re-enabled through the callback passed in.
    CommandDispatch::EndRunForWorkbook(m_EventHandler.get(), [this] { EnableControlsAfterFlowcharting(); },
                                       m_WorkbookEvents);
}

void CControlEvents::m_WorkbookEvents_WorkbookBeforePrint() { m_WorkbookEvents_WorkbookBeforeClose(); }
void CControlEvents::m_WorkbookEvents_WorkbookBeforeSave() { m_WorkbookEvents_WorkbookBeforeClose(); }

void CControlEvents::ToggleFlowchartShapesToolbar() {
    Trap({kModule, "ToggleFlowchartShapesToolbar", kEntryPoint}, [&] {
        office::CommandBars& bars = App().CommandBars();
        bool shown = false;
        // Any one of the three shape bars being visible makes the button hide them all, together
        // with Drawing.
        for (const char* name : {"Flowchart", "Connectors", "Callouts"})
            if (bars.Item(name)->Visible()) shown = true;
        if (shown) {
            for (const char* name : {"Flowchart", "Connectors", "Callouts", "Drawing"}) bars.Item(name)->SetVisible(false);
            return;
        }
        // Bars dock on the left in kShapeBars order: Callouts on row 1, Connectors on row 2 and
        // Flowchart on row 3, each with its top at 0.
        long row = 1;
        for (const char* name : kShapeBars) {
            bars.Item(name)->SetVisible(true);
            bars.Item(name)->SetPosition(office::msoBarLeft);
            bars.Item(name)->SetRowIndex(row++);
            bars.Item(name)->SetTop(0);
        }
        bars.Item("Drawing")->SetVisible(true);
    });
}

void CControlEvents::DisableControlsWhileFlowcharting() { SetControlStates(true); }

void CControlEvents::EnableControlsAfterFlowcharting() { SetControlStates(false); }

void CControlEvents::SetControlStates(bool running) {
    if (!m_CommandBar) return;
    office::CommandBarControls* top = nullptr;
    // With no reachable controls collection nothing is changed. If Count fails, count stays 0 and
    // the loop is skipped.
    if (!IgnoreErrors([&] { top = &m_CommandBar->Controls(); })) return;
    long count = 0;
    IgnoreErrors([&] { count = top->Count(); });
    for (long i = 1; i <= count; ++i)
        IgnoreErrors([&] {
            auto control = top->Item(i);
            // Built-in host controls keep whatever state the host gives them.
            if (control->BuiltIn()) return;
            const std::string parameter = control->Parameter();
            // While running, settings, start and wizard are disabled and stop is enabled; when
            // idle the reverse holds. Every other custom control is enabled in both states.
            if (parameter == "QuillfenSettings" || parameter == "StartFlowcharting" ||
                parameter == "FlowchartWizard")
                control->SetEnabled(!running);
            else if (parameter == "StopFlowcharting")
                control->SetEnabled(running);
            else
                control->SetEnabled(true);
            // Only the features pop-up is searched further, and in it only the ExtractText item
            // follows the run state.
            if (parameter != "QuillfenFeatures") return;
            office::CommandBarControls& items = control->Controls();
            for (long k = 1; k <= items.Count(); ++k)
                IgnoreErrors([&] {
                    auto item = items.Item(k);
                    if (item->Parameter() == "ExtractText") item->SetEnabled(!running);
                });
        });
}

}  // namespace quillfen
