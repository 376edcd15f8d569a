#include "host/dsrConnect.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "host/CEventHandler.h"
#include "platform/office/RibbonControl.h"
#include "standin/Application.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// A ribbon control that carries only an id: its tag is always empty, so every answer the callbacks
// give in these tests depends on the id string alone.
class Control : public office::RibbonControl {
public:
    explicit Control(std::string id) : id_(std::move(id)) {}
    std::string Id() const override { return id_; }
    std::string Tag() const override { return ""; }

private:
    std::string id_;
};

class dsrConnectTest : public testing::StandinTest {};

TEST_F(dsrConnectTest, TheRunRuleIsForTheExactStopIdOnly) {
    dsrConnect addIn;
    addIn.OnConnection(app(), office::ext_cm_Startup);
    addIn.OnStartupComplete();
    addIn.EventHandler()->SetFlowchartingInProgress(true);
    // With startup complete and a run in progress, only the exact Stop id is enabled; the id that
    // differs only in letter case is refused, so the match is case-sensitive, and Start is
    // switched off meanwhile.
    EXPECT_TRUE(addIn.rxQuillfen_GetEnabled(Control("rxQuillfenStopFlowcharting")));
    EXPECT_FALSE(addIn.rxQuillfen_GetEnabled(Control("rxQuillfenSTOPFlowcharting")));
    EXPECT_FALSE(addIn.rxQuillfen_GetEnabled(Control("rxQuillfenStartFlowcharting")));
    // The flag is cleared before disconnecting, so the shut-down runs with no flowcharting run in
    // progress.
    addIn.EventHandler()->SetFlowchartingInProgress(false);
    addIn.OnDisconnection(office::ext_dm_HostShutdown);
}

TEST_F(dsrConnectTest, BeforeStartupCompleteTheStatesNeverChange) {
    dsrConnect addIn;
    addIn.OnConnection(app(), office::ext_cm_Startup);
    addIn.EventHandler()->SetFlowchartingInProgress(true);
    // OnStartupComplete is never called here, so even with the run flag set Stop stays disabled
    // and Start stays enabled, as they are at connection.
    EXPECT_FALSE(addIn.rxQuillfen_GetEnabled(Control("rxQuillfenStopFlowcharting")));
    EXPECT_TRUE(addIn.rxQuillfen_GetEnabled(Control("rxQuillfenStartFlowcharting")));
    addIn.EventHandler()->SetFlowchartingInProgress(false);
    addIn.OnDisconnection(office::ext_dm_HostShutdown);
}

TEST_F(dsrConnectTest, LabelsAndVisibilityOnlyForTheFourWizardControls) {
    dsrConnect addIn;
    addIn.OnConnection(app(), office::ext_cm_Startup);
    const struct {
        const char* id;
        const char* label;
    } cases[] = {{"rxQuillfenApplyStyles", "Default Styles"},
                 {"rxQuillfenStyleWizard", "Style Wizard"},
                 {"rxQuillfenSavePicture", "Export as Picture"},
                 {"rxQuillfenFlowchartWizard", "Flowchart Wizard"},
                 {"rxQuillfenCreateGrid", ""},
                 {"rxquillfenapplystyles", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(addIn.rxQuillfen_GetLabel(Control(c.id)), c.label) << c.id;
        // A control is expected to be visible exactly when it has a label: the four wizard ids are
        // visible, while the grid id and the all-lowercase copy of the first id are neither
        // labelled nor visible.
        EXPECT_EQ(addIn.rxQuillfen_GetVisible(Control(c.id)), std::string(c.label) != "") << c.id;
    }
    addIn.OnDisconnection(office::ext_dm_HostShutdown);
    // After the shut-down nothing answers, and no command layer comes back.
    EXPECT_EQ(addIn.rxQuillfen_GetLabel(Control("rxQuillfenApplyStyles")), "");
    // After shut-down even the Start control, enabled before any run, answers false, and the event
    // handler has been released.
    EXPECT_FALSE(addIn.rxQuillfen_GetEnabled(Control("rxQuillfenStartFlowcharting")));
    EXPECT_EQ(addIn.EventHandler(), nullptr);
    EXPECT_TRUE(MGlobalVariables::ShutdownDone);
}

TEST_F(dsrConnectTest, TheVersionChoosesThePath) {
    struct Case {
        const char* version;
        int major;
        bool commandLayer;
    };
    // The major number is read from the version string ("12.0" gives 12); 12 and 16 get the
    // command layer, while 11 and 9 connect without an event handler.
    const Case cases[] = {{"16.0", 16, true}, {"12.0", 12, true}, {"11.0", 11, false}, {"9.0", 9, false}};
    for (const Case& c : cases) {
        RestartHost(c.version);
        dsrConnect addIn;
        addIn.OnConnection(app(), office::ext_cm_Startup);
        EXPECT_EQ(MGlobalVariables::ExcelVersion, c.major) << c.version;
        EXPECT_EQ(addIn.EventHandler() != nullptr, c.commandLayer) << c.version;
        addIn.OnDisconnection(office::ext_dm_HostShutdown);
        // A second disconnection must be harmless; after either one the host's application pointer
        // is cleared.
        addIn.OnDisconnection(office::ext_dm_HostShutdown);
        EXPECT_EQ(MGlobalVariables::ExcelApp, nullptr);
    }
}

TEST_F(dsrConnectTest, AMissingInstallFileIsLoggedAtConnection) {
    const std::string log = MErrorHandler::GetLogFilePath();
    // Each install file is removed in turn, with a fresh log each time, so every log entry can
    // only come from that file's absence.
    for (const char* name : {"quillfen.cfg", "symbols.ini"}) {
        const std::string path = InstallFolder() + "/" + name;
        const std::string kept = ReadFile(path);
        std::filesystem::remove(path);
        std::filesystem::remove(log);
        dsrConnect addIn;
        addIn.OnConnection(app(), office::ext_cm_Startup);
        addIn.OnDisconnection(office::ext_dm_HostShutdown);
        ASSERT_TRUE(std::filesystem::exists(log)) << name;
        EXPECT_NE(ReadFile(log).find("Install file missing: " + path), std::string::npos) << name;
        // The file's contents are put back before the next name, so the second pass finds only one
        // file missing.
        WriteFile(path, kept);
    }
    // Nothing is logged when the files are there.
    std::filesystem::remove(log);
    dsrConnect addIn;
    addIn.OnConnection(app(), office::ext_cm_Startup);
    addIn.OnDisconnection(office::ext_dm_HostShutdown);
    // Passes if there is no log at all or a log without the missing-file message.
    EXPECT_FALSE(std::filesystem::exists(log) && ReadFile(log).find("Install file") != std::string::npos);
}

// A killed export leaves its temporary bitmap (tens of megabytes) in the
// temporary folder; the next connection clears it. The bitmap of an export
// running in another host stays, as do other programs' files.
TEST_F(dsrConnectTest, AKilledExportsTemporaryBitmapIsClearedAtConnection) {
    // Two names have the QZT prefix and the .TMP extension; the .txt file and the ABC file differ
    // in extension or prefix, so they must survive.
    for (const char* name : {"QZT1F.TMP", "QZTABCD.TMP", "QZT1F.txt", "ABC12.TMP"})
        WriteFile(TempFolder() + "/" + name, "bitmap");
    const int running = ::open((TempFolder() + "/QZTABCD.TMP").c_str(), O_RDONLY);
    // The exclusive lock stands for an export still running in another host, and it is held until
    // after disconnection.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    dsrConnect addIn;
    addIn.OnConnection(app(), office::ext_cm_Startup);
    addIn.OnDisconnection(office::ext_dm_HostShutdown);
    ::close(running);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TempFolder())) names.insert(e.path().filename().string());
    // Only QZT1F.TMP is gone: it matches and is unlocked, QZTABCD.TMP matches but is locked, and
    // the other two never match.
    EXPECT_EQ(names, (std::set<std::string>{"QZTABCD.TMP", "QZT1F.txt", "ABC12.TMP"}));
}

}  // namespace
}  // namespace quillfen
