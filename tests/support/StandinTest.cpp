/*
 * Gives each test a fresh temporary root holding appdata, documents, install and temp folders,
 * with the install folder copied from the resources folder, and a host built on those folders.
 * SetUp creates the root and then calls MakeHost. MakeHost and RestartHost drop any previous host
 * and rebuild the global state the add-in reads: the application pointer, the version, the globals
 * and the error handler. TearDown checks what the test left on the host, clears that global state
 * and deletes the root.
 */
#include "support/StandinTest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/SystemInfo.h"

namespace quillfen::testing {

// Answers the number of a VbError thrown by the call, or 0 when it returns normally. Exceptions of
// any other type pass through.
long ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.Number();
    }
    return 0;
}

namespace fs = std::filesystem;

std::string StandinTest::ResourcesDir() {
    // The environment variable, when set, takes precedence over the folder fixed at build time.
    if (const char* src = std::getenv("QF_SOURCE_DIR")) return std::string(src) + "/resources";
    return QF_RESOURCES_DIR;
}

void StandinTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "quillfen-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the string in place. On failure the assertion ends SetUp
    // early, leaving root_ empty and no host.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* d : {"appdata", "documents", "install", "temp"}) fs::create_directories(root_ / d);
    // The install files as an installed add-in has them. The shape geometry
    // data is the stand-in's own, read from the resources folder itself.
    std::error_code ec;
    // With the error_code form, a resources folder that cannot be opened gives no entries instead
    // of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(ResourcesDir(), ec)) {
        auto rel = fs::relative(entry.path(), ResourcesDir());
        if (entry.path().filename() == "presetShapeDefinitions.xml") continue;
        // The iterator visits a folder before what it contains, so each file's target folder
        // already exists when the file is copied.
        if (entry.is_directory()) fs::create_directories(root_ / "install" / rel);
        else fs::copy_file(entry.path(), root_ / "install" / rel, fs::copy_options::overwrite_existing);
    }
    MakeHost(InitialVersion(), true);
}

void StandinTest::MakeHost(const std::string& version, bool openWorkbook) {
    // Cleared before the old host is destroyed, so the global never points at a freed application.
    MGlobalVariables::ExcelApp = nullptr;
    host_.reset();
    standin::HostOptions options;
    options.version = version;
    options.folders = {AppDataFolder(), DocumentsFolder(), InstallFolder(), TempFolder()};
    options.openWorkbook = openWorkbook;
    options.settingsFile = SettingsFile();
    host_ = std::make_unique<standin::Host>(options);
    // A fixed clock keeps anything the add-in derives from the current time the same on every run.
    host_->System().FixClock({2008, 3, 5, 9, 41, 7});
    host_->Install();
    // Connected, as the add-in host does at connection.
    MGlobalVariables::ExcelApp = &host_->App();
    MGlobalVariables::ExcelVersion = host_->App().MajorVersion();
    MGlobalVariables::InitGlobalVariables();
    // Set to zero after InitGlobalVariables, overriding whatever values it gave them.
    MGlobalVariables::GlobalRowHeight = 0;
    MGlobalVariables::GlobalColumnWidth = 0;
    MErrorHandler::Reset();
}

void StandinTest::RestartHost(const std::string& version, bool openWorkbook) { MakeHost(version, openWorkbook); }

standin::Application& StandinTest::app() { return host_->App(); }

void StandinTest::TearDown() {
    // The host is null when SetUp stopped before MakeHost.
    if (host_) {
        EXPECT_TRUE(host_->App().ScreenUpdating()) << "screen updating left off";
        EXPECT_TRUE(host_->App().EnableEvents()) << "event delivery left off";
        // Each leftover and each unscripted event reported by the host becomes its own test
        // failure.
        for (const auto& left : host_->Leftovers()) ADD_FAILURE() << left;
        for (const auto& failure : host_->Failures()) ADD_FAILURE() << "unscripted: " << failure;
    }
    MGlobalVariables::ExcelApp = nullptr;
    MGlobalVariables::ExcelVersion = 0;
    MErrorHandler::Reset();
    host_.reset();
    std::error_code ec;
    // root_ stays empty when mkdtemp failed, and then there is nothing to remove.
    if (!root_.empty()) fs::remove_all(root_, ec);
}

std::string StandinTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened gives an empty string.
    ss << in.rdbuf();
    return ss.str();
}

void StandinTest::WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace quillfen::testing
