#pragma once

#include <memory>
#include <string>

#include "platform/excel/EventConnection.h"

namespace quillfen::office {
class CommandBar;
class CommandBarControl;
}  // namespace quillfen::office

namespace quillfen {

class CEventHandler;
class CWorkbookEvents;

// The object behind the command bar of hosts before version 12: it hears
// the clicks of every control of the bar that carries the menu tag through
// one bound button, runs them through a command layer of its own, watches
// the workbook of a running run, switches the bar between its idle and
// running states, and shows or hides the host's shape bars.
class CControlEvents {
public:
    CControlEvents();
    ~CControlEvents();
    CControlEvents(const CControlEvents&) = delete;
    CControlEvents& operator=(const CControlEvents&) = delete;

    // Finds the bar by name and binds the click source to its first
    // top-level control with the tag.
    void InitializeMenu(const std::string& MenuName, const std::string& MenuTag);

    // For the host's and the tests' eyes.
    CEventHandler* EventHandler() const { return m_EventHandler.get(); }
    bool WatchingWorkbook() const { return static_cast<bool>(m_WorkbookEvents); }
    bool Bound() const { return m_CBClick.Connected(); }

private:
    void m_CBButton_Click(office::CommandBarControl& cbb, bool& CancelDefault);
    void m_WorkbookEvents_WorkbookBeforeClose();
    void m_WorkbookEvents_WorkbookBeforePrint();
    void m_WorkbookEvents_WorkbookBeforeSave();
    void ToggleFlowchartShapesToolbar();
    void DisableControlsWhileFlowcharting();
    void EnableControlsAfterFlowcharting();
    // Both states walk the bar the same way.
    void SetControlStates(bool running);
    void WatchActiveWorkbook();

    std::string m_ModuleName;
    std::unique_ptr<CEventHandler> m_EventHandler;
    std::shared_ptr<office::CommandBar> m_CommandBar;
    std::string m_MenuTag;
    std::shared_ptr<office::CommandBarControl> m_CBButton;
    excel::EventConnection m_CBClick;
    std::shared_ptr<CWorkbookEvents> m_WorkbookEvents;
};

}  // namespace quillfen
