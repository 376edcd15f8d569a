/*
 * The host's file operations run over std::filesystem and POSIX calls, with failures turned into
 * the host's numbered errors by FileError. Most public members first go through Faults, so a test
 * can make them raise and their calls are counted. Every full-file write goes through Replace,
 * which writes a temporary file made by CreateExclusive and renames it over the target.
 * WriteLines, WriteBytes and AppendLine record written files in the Journal. KnownFolders::ForUser
 * resolves the folders that Known later hands out.
 */
#include "platform/standin/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/standin/Faults.h"
#include "platform/standin/Journal.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace fs = std::filesystem;

namespace quillfen::standin {

namespace {

// The host's error for a failed file operation.
VbError FileError(int err, bool pathMissing = false) {
    // ENOENT means Path not found when the caller says the folder is what is missing, and File not
    // found otherwise. Any code not listed becomes Path/File access error.
    switch (err) {
        case ENOENT:
            return pathMissing ? VbError(vberr::kPathNotFound, "Path not found")
                               : VbError(vberr::kFileNotFound, "File not found");
        case ENOTDIR:
            return VbError(vberr::kPathNotFound, "Path not found");
        case EACCES:
        case EPERM:
        case EROFS:
            return VbError(vberr::kPermissionDenied, "Permission denied");
        case ENOSPC:
            return VbError(vberr::kDiskFull, "Disk full");
        case ENAMETOOLONG:
            return VbError(vberr::kBadFileName, "Bad file name or number");
        default:
            return VbError(vberr::kPathFileAccess, "Path/File access error");
    }
}

bool ParentExists(const std::string& path) {
    std::error_code ec;
    auto parent = fs::path(path).parent_path();
    // A bare name has an empty parent, which counts as existing: the current folder.
    return parent.empty() || fs::is_directory(parent, ec);
}

// Backtracking match: '?' takes any one character, '*' any run, and other characters compare
// through VbRules::TextEquals. Example: "a*c" against "abbc": the star first takes nothing, then
// retries at "bbc" and "bc", and "c" matches, so the answer is true.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || VbRules::TextEquals(pattern.substr(p, 1), text.substr(t, 1)))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // Lets the last star swallow one more character and retries from just after it.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

KnownFolders KnownFolders::ForUser(const std::string& install, const std::string& home) {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    KnownFolders f;
    f.install = install;
    f.temp = env("TMPDIR").empty() ? "/tmp" : env("TMPDIR");
    // When a home is given, appData and documents sit under it and no other environment variable
    // is read; only TMPDIR still applies.
    if (!home.empty()) {
        f.appData = home + "/.local/share";
        f.documents = home + "/Documents";
        return f;
    }
    std::string userHome = env("HOME");
    f.appData = env("XDG_DATA_HOME").empty() ? userHome + "/.local/share" : env("XDG_DATA_HOME");
    f.documents = userHome + "/Documents";
    // The documents folder the user chose, as xdg-user-dirs records it.
    std::string config = env("XDG_CONFIG_HOME").empty() ? userHome + "/.config" : env("XDG_CONFIG_HOME");
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    // A missing file reads no lines, which leaves the default. When several lines qualify, the
    // last absolute one wins: "$HOME/Docs" with HOME /home/u gives /home/u/Docs.
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = userHome + value.substr(5);
        if (!value.empty() && value[0] == '/') f.documents = value;
    }
    return f;
}

FileSystem::FileSystem(KnownFolders folders, Faults& faults, Journal& journal)
    : folders_(std::move(folders)), faults_(faults), journal_(journal) {}

std::string FileSystem::Known(const std::string& path, const char* member) {
    // The fault is checked before the empty-path test, so an armed fault raises first.
    faults_.Check(std::string("FileSystem.") + member);
    if (path.empty()) throw VbError(vberr::kPathNotFound, "Path not found");
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string FileSystem::AppDataFolder() { return Known(folders_.appData, "AppDataFolder"); }
std::string FileSystem::DocumentsFolder() { return Known(folders_.documents, "DocumentsFolder"); }
std::string FileSystem::InstallFolder() { return Known(folders_.install, "InstallFolder"); }
std::string FileSystem::TempFolder() { return Known(folders_.temp, "TempFolder"); }

bool FileSystem::DirectoryExists(const std::string& path) {
    // Armed rather than Check: an armed fault makes the answer false instead of raising, and the
    // call is not counted.
    if (faults_.Armed("FileSystem.DirectoryExists")) return false;
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileSystem::FileExists(const std::string& path) {
    if (faults_.Armed("FileSystem.FileExists")) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void FileSystem::CreateDirectories(const std::string& path) {
    faults_.Check("FileSystem.CreateDirectories");
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw FileError(ec.value(), true);
}

void FileSystem::CreateDirectory(const std::string& path) {
    faults_.Check("FileSystem.CreateDirectory");
    if (!ParentExists(path)) throw VbError(vberr::kPathNotFound, "Path not found");
    std::error_code ec;
    // Unlike CreateDirectories, an existing folder is an error here.
    if (fs::is_directory(path, ec)) throw VbError(vberr::kPathFileAccess, "Path/File access error");
    fs::create_directory(path, ec);
    if (ec) throw FileError(ec.value(), true);
}

void FileSystem::CopyFile(const std::string& from, const std::string& to) {
    faults_.Check("FileSystem.CopyFile");
    // FileExists honours its own fault, so arming FileSystem.FileExists makes CopyFile report File
    // not found.
    if (!FileExists(from)) throw VbError(vberr::kFileNotFound, "File not found");
    if (!ParentExists(to)) throw VbError(vberr::kPathNotFound, "Path not found");
    // The whole file is read into memory, which also counts a ReadBytes call. No journal entry is
    // added for the copy.
    Replace(to, ReadBytes(from));
}

void FileSystem::DeleteFile(const std::string& path) {
    faults_.Check("FileSystem.DeleteFile");
    if (!FileExists(path)) throw VbError(vberr::kFileNotFound, "File not found");
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) throw FileError(ec.value());
}

std::vector<std::string> FileSystem::ListFiles(const std::string& folder, const std::string& pattern) {
    faults_.Check("FileSystem.ListFiles");
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw VbError(vberr::kPathNotFound, "Path not found");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Folders and other entries that are not regular files are skipped.
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        if (WildcardMatch(pattern, name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return VbRules::TextCompare(a, b) < 0; });
    return names;
}

std::string FileSystem::CreateTempFile(const std::string& folder, const std::string& prefix) {
    faults_.Check("FileSystem.CreateTempFile");
    return CreateExclusive(folder, prefix);
}

std::string FileSystem::CreateExclusive(const std::string& folder, const std::string& prefix) {
    // At most three characters of the prefix are used; ".qf" stays whole.
    std::string stem = prefix.substr(0, std::min<size_t>(3, prefix.size()));
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::random_device rd;
    // The start is random for each call, and tempCounter_ also moves on with every try, across
    // calls.
    unsigned start = rd() & 0xFFFF;
    // Exclusive creation: a name that exists (or appears meanwhile) is never
    // opened; the next number is tried instead.
    for (unsigned i = 0; i < 0x10000; ++i) {
        // Example: start 0x1A2B, counter 0 and try 0 give ".qf1A2B.TMP". Numbers are upper-case
        // hex without padding, and 0 is skipped.
        unsigned n = (start + tempCounter_++ + i) & 0xFFFF;
        if (n == 0) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", n);
        std::string path = dir + stem + hex + ".TMP";
        // O_EXCL makes the open fail with EEXIST when anything already has the name. Mode 0600
        // leaves the file to its owner only.
        int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Any other error ends the search; pathMissing makes ENOENT read as a missing folder.
        if (errno != EEXIST) throw FileError(errno, true);
    }
    throw VbError(vberr::kPathFileAccess, "Path/File access error");
}

std::vector<std::string> FileSystem::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
            // CR, LF and CRLF each end one line, so "a\r\nb\n\nc" gives "a", "b", "" and "c".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    // A final line without a terminator is kept, while a terminator at the end adds no empty line.
    // Empty text gives no lines.
    if (pending) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> FileSystem::ReadLines(const std::string& path) {
    faults_.Check("FileSystem.ReadLines");
    return SplitLines(ReadBytes(path));
}

void FileSystem::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    faults_.Check("FileSystem.WriteLines");
    std::string text;
    // Every line, the last one included, ends in CRLF, so ReadLines gives back the same lines as
    // long as none of them holds CR or LF.
    for (const auto& l : lines) text += l + "\r\n";
    Replace(path, text);
    // Recorded only after Replace has succeeded; a failed write raises before this point.
    journal_.Add({"file", "", path, {{"path", path}}});
}

void FileSystem::AppendLine(const std::string& path, const std::string& line) {
    faults_.Check("FileSystem.AppendLine");
    if (!ParentExists(path)) throw VbError(vberr::kPathNotFound, "Path not found");
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw VbError(vberr::kPathFileAccess, "Path/File access error");
    // Decided before opening, because opening in append mode creates the file.
    bool created = !fs::exists(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) throw FileError(errno);
    out << line << "\r\n";
    out.close();
    // A failure that shows up only on close is reported as Disk full.
    if (!out) throw VbError(vberr::kDiskFull, "Disk full");
    if (created) journal_.Add({"file", "", path, {{"path", path}}});
}

std::string FileSystem::ReadBytes(const std::string& path) {
    faults_.Check("FileSystem.ReadBytes");
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw VbError(vberr::kPathFileAccess, "Path/File access error");
    if (!ParentExists(path)) throw VbError(vberr::kPathNotFound, "Path not found");
    std::ifstream in(path, std::ios::binary);
    // When errno is 0 the failure is treated as a missing file.
    if (!in) throw FileError(errno == 0 ? ENOENT : errno);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void FileSystem::WriteBytes(const std::string& path, const std::string& bytes) {
    faults_.Check("FileSystem.WriteBytes");
    Replace(path, bytes);
    journal_.Add({"file", "", path, {{"path", path}}});
}

void FileSystem::Replace(const std::string& path, const std::string& bytes) {
    if (!ParentExists(path)) throw VbError(vberr::kPathNotFound, "Path not found");
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw VbError(vberr::kPathFileAccess, "Path/File access error");
    // Written beside the target and renamed over it, so a failed write never
    // leaves half a file.
    fs::path target(path);
    // The temporary file sits in the target's folder, so the rename stays within one filesystem.
    std::string dir = target.parent_path().empty() ? "." : target.parent_path().string();
    // The temporary name has the form ".qf1A2B.TMP".
    std::string tmp = CreateExclusive(dir, ".qf");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out || faults_.Armed("FileSystem.Replace")) {
            fs::remove(tmp, ec);
            // An armed fault raises its own error through Check, which also counts the call; Disk
            // full is reached only when the write itself failed.
            if (faults_.Armed("FileSystem.Replace")) faults_.Check("FileSystem.Replace");
            throw VbError(vberr::kDiskFull, "Disk full");
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        // The error is saved first because remove reuses ec.
        int err = ec.value();
        fs::remove(tmp, ec);
        throw FileError(err);
    }
}

}  // namespace quillfen::standin
