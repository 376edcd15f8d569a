#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillfen::office {
class AddInConnection;
}

namespace quillfen::standin {

class Host;
class Ribbon;

// The host's side of one add-in's life: it connects the add-in, asks for
// its ribbon description and binds the callbacks, reports its start-up
// complete, passes the user's clicks on the add-in's controls, and
// disconnects it. The workbook and cell actions of the user are the
// Host's own. When each of its calls into the add-in is over, the settings
// the add-in saved meanwhile are written to the settings store's file.
class HostSession {
public:
    enum class Click { Done, NoSuchControl, Hidden, Disabled };

    explicit HostSession(Host& host);
    // Disconnects a connected add-in, as the host does when it closes.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Loads the add-in: the connection, then (from version 12) the ribbon
    // with its load callback, then start-up complete. afterStartup: the user
    // loads it into a running host, which reports no start-up complete.
    void Connect(office::AddInConnection& addIn, bool afterStartup = false);
    // The host unloads the add-in; its tab goes with it.
    void Disconnect();
    bool Connected() const { return addIn_ != nullptr; }

    // The add-in's tab, or nothing (not connected, before version 12, or a
    // description the host refused).
    standin::Ribbon* Ribbon() { return ribbon_.get(); }
    // Why the tab is missing or a callback did not bind.
    const std::vector<std::string>& RibbonErrors() const { return ribbonErrors_; }

    // The user clicks the control: only a shown, enabled control with an
    // action can be clicked.
    Click ClickControl(const std::string& controlId);

private:
    Host& host_;
    office::AddInConnection* addIn_ = nullptr;
    std::unique_ptr<standin::Ribbon> ribbon_;
    std::vector<std::string> ribbonErrors_;
};

}  // namespace quillfen::standin
