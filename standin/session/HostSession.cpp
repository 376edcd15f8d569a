#include "standin/session/HostSession.h"

#include "platform/office/AddInConnection.h"
#include "platform/office/RibbonExtensibility.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/SettingsStore.h"
#include "standin/session/Ribbon.h"

namespace quillfen::standin {

HostSession::HostSession(Host& host) : host_(host) {}

namespace {

// The settings the add-in saved during a call reach the disk when the call
// is over, however it ended. A write the disk refuses is the host's own
// failure, after the add-in's call: nobody is told, and the file keeps what
// it held.
class SettingsFlush {
public:
    explicit SettingsFlush(Host& host) : host_(host) {}
    ~SettingsFlush() {
        try {
            host_.Settings().Flush();
        } catch (const VbError&) {
        }
    }
    SettingsFlush(const SettingsFlush&) = delete;
    SettingsFlush& operator=(const SettingsFlush&) = delete;

private:
    Host& host_;
};

}  // namespace

// The host closing unloads the add-in, which therefore has to outlive the
// session.
HostSession::~HostSession() {
    try {
        Disconnect();
    } catch (...) {
    }
}

void HostSession::Connect(office::AddInConnection& addIn, bool afterStartup) {
    if (addIn_) throw VbError(vberr::kApplicationDefined, "The add-in is already connected");
    addIn_ = &addIn;
    const SettingsFlush flush(host_);
    ribbon_.reset();
    ribbonErrors_.clear();
    Application& app = host_.App();
    addIn.OnConnection(app, afterStartup ? office::ext_cm_AfterStartup : office::ext_cm_Startup);
    if (app.MajorVersion() >= 12) {
        if (office::RibbonExtensibility* rx = addIn.Ribbon()) {
            std::string xml = rx->GetCustomUI("Microsoft.Excel.Workbook");
            if (xml.empty()) ribbonErrors_.push_back("the add-in gave no ribbon description");
            else ribbon_ = standin::Ribbon::Load(xml, app.MajorVersion(), *rx, ribbonErrors_);
            for (const auto& e : ribbonErrors_) host_.Journal().Add({"ribbon", "", e, {}});
            if (ribbon_) ribbon_->RaiseOnLoad();
        }
    }
    if (!afterStartup) addIn.OnStartupComplete();
}

void HostSession::Disconnect() {
    if (!addIn_) return;
    office::AddInConnection* addIn = addIn_;
    const SettingsFlush flush(host_);
    addIn->OnDisconnection(office::ext_dm_HostShutdown);
    addIn_ = nullptr;
    ribbon_.reset();
}

HostSession::Click HostSession::ClickControl(const std::string& controlId) {
    if (!ribbon_) return Click::NoSuchControl;
    const Ribbon::Control* c = ribbon_->Find(controlId);
    if (!c || c->onAction.empty()) return Click::NoSuchControl;
    if (!ribbon_->Visible(controlId)) return Click::Hidden;
    if (!ribbon_->Enabled(controlId)) return Click::Disabled;
    const SettingsFlush flush(host_);
    ribbon_->Press(controlId);
    return Click::Done;
}

}  // namespace quillfen::standin
