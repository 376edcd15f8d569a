/*
 * Works out where the add-in's files live and makes sure the per-user copies exist. The
 * application-data folder falls back to the documents folder and then to "c:". UserFilePath builds
 * the two-level user folder under that path, copies the install file there on first use and
 * returns the user's copy. Each public function runs its steps under Trap or IgnoreErrors, so a
 * failure ends in an empty or fallback path rather than a raised error. As the tests show, an
 * error Trap catches is kept as "text (procedure)".
 */
#include "foundation/MSpecialFolders.h"

#include "foundation/MErrorHandler.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"

namespace quillfen::MSpecialFolders {

namespace {

constexpr const char* kModule = "MSpecialFolders";
// Temp folder names of this length or longer are refused before any file is made; the tests use
// 520 characters.
constexpr size_t kTempPathBuffer = 512;
// Ends in a separator so a file name can be appended directly; it must name the same two levels
// that UserFilePath creates.
constexpr const char* kUserFolder = "Dovrane/Quillfen/";

// Raises object-not-set when the platform offers no file system, so the surrounding Trap logs it
// instead of dereferencing null.
os::FileSystem& Files() {
    auto* files = platform::Current().files;
    if (!files) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *files;
}

// Adds one '/' unless the path already ends in one: "c:" becomes "c:/", and an empty path becomes
// "/".
std::string WithSeparator(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Errors are ignored so that a host without message boxes, where MsgBox raises, cannot turn the
// notice into a logged failure.
void ShowCritical(const std::string& text, const std::string& title) {
    IgnoreErrors([&] { MUtilities::MsgBox(text, ui::vbCritical | ui::vbOKOnly, title); });
}

// The steps GetIniFilePath and GetCfgFilePath share.
std::string UserFilePath(const std::string& procedure, const std::string& fileName, const std::string& missingText,
                         bool* fileExisted) {
    // The result is the user's copy, the install copy on older systems, or "" after a box. Any
    // raised step is logged under the caller's procedure name and also yields "".
    return Trap<std::string>({kModule, procedure, kLogOnly}, "", [&]() -> std::string {
        os::FileSystem& files = Files();
        std::string base = WithSeparator(GetAppDataPath());
        // The parent comes before the child. CreateDirectories is tried with its errors ignored;
        // if the folder is still missing, CreateDirectory's error reaches Trap, so the kept
        // message comes from that second attempt.
        for (const std::string& folder : {base + "Dovrane", base + "Dovrane/Quillfen"}) {
            if (!files.DirectoryExists(folder)) {
                IgnoreErrors([&] { files.CreateDirectories(folder); });
                if (!files.DirectoryExists(folder)) files.CreateDirectory(folder);
            }
        }
        std::string userPath = base + kUserFolder + fileName;
        auto installPath = [&] { return WithSeparator(files.InstallFolder()) + fileName; };
        bool copyFailed = false;
        // The flag is written only once both folders exist, so a failure while making them leaves
        // the caller's value unchanged.
        if (files.FileExists(userPath)) {
            if (fileExisted) *fileExisted = true;
        } else {
            if (fileExisted) *fileExisted = false;
            // With no install copy there is nothing to copy: one "Cannot Locate" box, and the
            // final permission box is never reached.
            if (!files.FileExists(installPath())) {
                ShowInstallFileProblem(missingText);
                return "";
            }
            // A copy error is recorded here rather than raised, so it is never logged; it only
            // sends control to the fallbacks below.
            copyFailed = !IgnoreErrors([&] { files.CopyFile(installPath(), userPath); });
        }
        // The existence check also catches a copy that reported success but left no file.
        if (!copyFailed && files.FileExists(userPath)) return userPath;
        // Older systems let every user write the install folder; use it in place.
        if (MErrorHandler::GetOSMajorVersion() < 6) return installPath();
        // The box is the only report; the function still returns normally, so nothing is logged.
        ShowCritical("Quillfen cannot access the file. It does not have read/write permissions to " + userPath +
                         "\r\nPlease contact " + MErrorHandler::kSupportContact + " for assistance.",
                     "Cannot Create Critical File");
        return "";
    });
}

}  // namespace

void ShowInstallFileProblem(const std::string& what) {
    ShowCritical(what + "\r\nPlease re-install the software or contact " + MErrorHandler::kSupportContact +
                     " for assistance.",
                 "Cannot Locate Critical File");
}

// When there is no NUL, find gives npos and substr keeps the whole text; "\0ab" gives "".
std::string TrimNull(const std::string& text) {
    return Trap<std::string>({kModule, "TrimNull", kLogOnly}, "",
                             [&] { return text.substr(0, text.find('\0')); });
}

std::string GetMyDocumentsPath() {
    return Trap<std::string>({kModule, "GetMyDocumentsPath", kLogOnly}, "", [&]() -> std::string {
        std::string path;
        // The current user's own documents: callers keep the user's files there.
        if (!IgnoreErrors([&] { path = Files().DocumentsFolder(); })) return "c:";
        return TrimNull(path);
    });
}

std::string GetAppDataPath() {
    return Trap<std::string>({kModule, "GetAppDataPath", kLogOnly}, "", [&]() -> std::string {
        std::string path;
        // The user folder then sits under the documents folder, as in ".../Documents/<user
        // folder>/symbols.ini".
        if (!IgnoreErrors([&] { path = Files().AppDataFolder(); })) return GetMyDocumentsPath();
        return TrimNull(path);
    });
}

std::string GetIniFilePath() {
    return UserFilePath("GetIniFilePath", "symbols.ini", "The original Quillfen symbols file cannot be found.",
                        nullptr);
}

std::string GetUserFilePath(const std::string& fileName) {
    // Only builds the string: it neither creates folders nor checks that the file exists.
    return WithSeparator(GetAppDataPath()) + kUserFolder + fileName;
}

// FileExisted is passed by address so the shared helper can leave it unchanged when it fails
// early.
std::string GetCfgFilePath(bool& FileExisted) {
    return UserFilePath("GetCfgFilePath", "quillfen.cfg",
                        "The original Quillfen configuration file cannot be found.", &FileExisted);
}

std::string CreateTempFile(const std::string& Prefix) {
    return Trap<std::string>({kModule, "CreateTempFile", kLogOnly}, "", [&]() -> std::string {
        os::FileSystem& files = Files();
        std::string folder;
        if (!IgnoreErrors([&] { folder = files.TempFolder(); })) return "";
        // An empty or over-long folder name returns "" before the system is asked for a file.
        if (folder.empty() || folder.size() >= kTempPathBuffer) return "";
        std::string path;
        // The file is made exclusively by the system; a failure is an answer of 0.
        if (!IgnoreErrors([&] { path = files.CreateTempFile(folder, Prefix); })) return "";
        return TrimNull(path);
    });
}

void RemoveLeftoverTempFiles(const std::string& Prefix) {
    // Files() and TempFolder() run inside IgnoreErrors too, so a missing file system is neither
    // raised nor logged.
    IgnoreErrors([&] {
        os::FileSystem& files = Files();
        files.RemoveLeftoverTempFiles(files.TempFolder(), Prefix);
    });
}

}  // namespace quillfen::MSpecialFolders
