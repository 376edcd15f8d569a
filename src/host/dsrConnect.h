#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/office/AddInConnection.h"
#include "platform/office/RibbonExtensibility.h"

namespace quillfen {

namespace os {
class Picture;
}
namespace office {
class RibbonControl;
class RibbonUI;
}  // namespace office

class CControlEvents;
class CEventHandler;
class CWorkbookEvents;

// The add-in as the host sees it: it connects, chooses the user interface
// by the host's version, hands over its ribbon and answers the ribbon's
// callbacks, turns clicks into commands, ends a run when the watched
// workbook is closed, printed or saved, and releases everything once when
// the host disconnects it. After a shut-down (also one that follows a
// failed connection) every callback and click does nothing.
class dsrConnect : public office::AddInConnection, public office::RibbonExtensibility {
public:
    dsrConnect();
    ~dsrConnect() override;
    dsrConnect(const dsrConnect&) = delete;
    dsrConnect& operator=(const dsrConnect&) = delete;

    // The connection events.
    void AddinInstance_OnConnection(excel::Application& Application, office::ext_ConnectMode ConnectMode);
    void AddinInstance_OnStartupComplete();
    void AddinInstance_OnDisconnection(office::ext_DisconnectMode RemoveMode);
    void ShutdownApplication();

    // The ribbon.
    std::string IRibbonExtensibility_GetCustomUI(const std::string& RibbonID);
    void rxQuillfen_OnLoad(office::RibbonUI& ribbon);
    void rxQuillfen_OnAction(const office::RibbonControl& Control);
    std::shared_ptr<os::Picture> rxQuillfen_LoadImage(const std::string& ImageId);
    bool rxQuillfen_GetEnabled(const office::RibbonControl& Control);
    bool rxQuillfen_GetVisible(const office::RibbonControl& Control);
    std::string rxQuillfen_GetLabel(const office::RibbonControl& Control);

    // As the host reaches them.
    void OnConnection(excel::Application& Application, office::ext_ConnectMode ConnectMode) override {
        AddinInstance_OnConnection(Application, ConnectMode);
    }
    void OnStartupComplete() override { AddinInstance_OnStartupComplete(); }
    void OnDisconnection(office::ext_DisconnectMode RemoveMode) override { AddinInstance_OnDisconnection(RemoveMode); }
    office::RibbonExtensibility* Ribbon() override { return this; }
    std::string GetCustomUI(const std::string& RibbonID) override { return IRibbonExtensibility_GetCustomUI(RibbonID); }
    const Callbacks& RibbonCallbacks() override { return m_Callbacks; }

    // State, for the host's and the tests' eyes.
    bool StartupComplete() const { return m_StartupComplete; }
    bool Live() const { return m_State == State::Connected; }
    CEventHandler* EventHandler() const { return m_EventHandler.get(); }
    bool WatchingWorkbook() const { return static_cast<bool>(m_WorkbookEvents); }
    CControlEvents* ControlEvents() const { return m_ControlEvents.get(); }
    // A flowcharting run is active, started from the ribbon or the command
    // bar: the commands the add-in switches off meanwhile are off.
    bool FlowchartingInProgress() const;

private:
    enum class State { Created, Connected, ShutDown };

    void CreateToolbar();
    void PopulateToolbar();
    void CloseFlowchartShapesToolbars();
    void SaveClipboard();
    void RestoreClipboard();
    void InvalidateRibbonContols();
    void InvalidateWizardRibbonControls();
    void WatchActiveWorkbook();
    void m_WorkbookEvents_WorkbookBeforeClose();
    void m_WorkbookEvents_WorkbookBeforePrint();
    void m_WorkbookEvents_WorkbookBeforeSave();
    void EndRunForWorkbook();
    std::string RibbonFolder() const;

    State m_State = State::Created;
    bool m_StartupComplete = false;
    std::string m_MenuName;
    std::string m_MenuTag;
    std::unique_ptr<CEventHandler> m_EventHandler;
    std::shared_ptr<CWorkbookEvents> m_WorkbookEvents;
    std::unique_ptr<CControlEvents> m_ControlEvents;
    // The user's clipboard while the version-9 bar pastes its faces through
    // it: every format with its data; nothing when it could not be read.
    std::optional<std::vector<std::pair<unsigned, std::vector<std::uint8_t>>>> m_SavedClipboard;
    Callbacks m_Callbacks;
};

}  // namespace quillfen
