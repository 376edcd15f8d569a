#pragma once

namespace quillfen::excel {
class Application;
}

namespace quillfen::office {

class RibbonExtensibility;

// How the host came to connect the add-in.
enum ext_ConnectMode : long {
    ext_cm_AfterStartup = 0,  // the user loaded it while the host was running
    ext_cm_Startup = 1,       // loaded with the host's start-up
    ext_cm_External = 2,
    ext_cm_CommandLine = 3,
};

enum ext_DisconnectMode : long {
    ext_dm_HostShutdown = 0,
    ext_dm_UserClosed = 1,
};

// The connection events a COM add-in receives from its host. Start-up
// complete is raised only for an add-in connected with the host's start-up.
class AddInConnection {
public:
    virtual ~AddInConnection() = default;
    virtual void OnConnection(excel::Application& Application, ext_ConnectMode ConnectMode) = 0;
    virtual void OnStartupComplete() = 0;
    virtual void OnDisconnection(ext_DisconnectMode RemoveMode) = 0;
    // The add-in's ribbon side, when it has one (the host asks from version 12 on).
    virtual RibbonExtensibility* Ribbon() = 0;
};

}  // namespace quillfen::office
