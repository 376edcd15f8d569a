#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/excel/Range.h"
#include "standin/Faults.h"
#include "standin/FileSystem.h"
#include "standin/Journal.h"

namespace quillfen::standin {

class Application;
class HelpViewer;
class InputBoxes;
class MessageBoxes;
class SettingsStore;
class Shell;
class SystemInfo;
class WindowManager;
class Worksheet;

struct HostOptions {
    std::string version = "16.0";
    KnownFolders folders;
    // Empty: the settings store lives in memory.
    std::string settingsFile;
    // The host starts with a new workbook open, as it does for a user.
    bool openWorkbook = true;
};

// The whole stand-in host: the spreadsheet program, the operating system
// services and the user. It makes every service, installs them as the
// platform's services, and offers the user's actions to tests and to the
// scenario player.
class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Installs this host's services (again) as the platform's; the
    // destructor uninstalls them when they are still this host's.
    void Install();
    platform::Services& Services() { return services_; }
    // Keeps an object that a service attached to this host needs alive as
    // long as the host.
    void Own(std::shared_ptr<void> object) { owned_.push_back(std::move(object)); }

    standin::Application& App() { return *app_; }
    standin::FileSystem& Files() { return *files_; }
    standin::SettingsStore& Settings() { return *settings_; }
    standin::SystemInfo& System() { return *system_; }
    standin::WindowManager& Windows() { return *windows_; }
    standin::HelpViewer& Help() { return *help_; }
    standin::Shell& ShellService() { return *shell_; }
    standin::MessageBoxes& Boxes() { return *boxes_; }
    standin::InputBoxes& Inputs() { return *inputs_; }
    standin::Journal& Journal() { return journal_; }
    standin::Faults& Faults() { return faults_; }

    // Makes the named member raise the error (times < 0: until cleared).
    void Fail(const std::string& member, long number, const std::string& description, int times = -1) {
        faults_.Fail(member, number, description, times);
    }

    // Scripted answers.
    void QueueMsgBox(long answer, const std::string& expect = "");
    void QueueInputBox(std::optional<std::string> answer);
    void QueueFolder(std::optional<std::string> folder);

    // The user. Cells are references as in ResolveReference, on the active
    // sheet unless they name another.
    // Selects the cell, types the text and presses Enter: the value is read
    // as the host reads typed input, the active cell moves down, then Change.
    excel::Range UserEnter(const std::string& cell, const std::string& text);
    // Types into the active cell and presses Enter.
    excel::Range UserEnterActive(const std::string& text);
    // Pastes a block (rows of values) at the cell: one Change for the block.
    excel::Range UserPaste(const std::string& cell, const std::vector<std::vector<std::string>>& rows);
    // The Delete key on the range: contents cleared, one Change.
    void UserClear(const std::string& range);
    void UserSelect(const std::string& range);
    void UserEditMode(bool on);
    bool UserClose(bool cancelAtPrompt = false);
    bool UserPrint();
    bool UserSave();
    excel::Range ResolveReference(const std::string& reference);
    std::shared_ptr<Worksheet> ActiveWorksheet();

    // Checks run at the end of a test or scenario: each returns what was
    // left unused (scripted answers, queued dialog scripts).
    void AddLeftoverCheck(std::function<std::vector<std::string>()> check) {
        leftoverChecks_.push_back(std::move(check));
    }
    std::vector<std::string> Leftovers() const;
    // Interactions nobody scripted, as they happened.
    std::vector<std::string>& Failures() { return failures_; }

private:
    platform::Services services_;
    standin::Journal journal_;
    standin::Faults faults_;
    std::vector<std::string> failures_;
    std::unique_ptr<standin::SystemInfo> system_;
    std::unique_ptr<standin::WindowManager> windows_;
    std::unique_ptr<standin::FileSystem> files_;
    std::unique_ptr<standin::SettingsStore> settings_;
    std::unique_ptr<standin::HelpViewer> help_;
    std::unique_ptr<standin::Shell> shell_;
    std::unique_ptr<standin::MessageBoxes> boxes_;
    std::unique_ptr<standin::InputBoxes> inputs_;
    std::unique_ptr<standin::Application> app_;
    std::vector<std::function<std::vector<std::string>()>> leftoverChecks_;
    std::vector<std::shared_ptr<void>> owned_;
};

// The dialog, control, common-dialog, clipboard and picture stand-ins
// attach themselves to a new host here (set their slots in Services(),
// keep their objects with Own, add their leftover checks).
void AttachUiServices(Host& host);

}  // namespace quillfen::standin
