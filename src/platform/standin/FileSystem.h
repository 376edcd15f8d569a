#pragma once

#include <string>

#include "platform/os/FileSystem.h"

namespace quillfen::standin {

class Faults;
class Journal;

// The known folders of the stand-in; an empty path is a folder the system
// cannot tell.
struct KnownFolders {
    std::string appData;
    std::string documents;
    std::string install;
    std::string temp;

    // The current user's folders: application data is $XDG_DATA_HOME (or
    // ~/.local/share), documents the XDG documents folder (or ~/Documents),
    // temporary files $TMPDIR (or /tmp). With `home` given, application data
    // and documents lie under it instead.
    static KnownFolders ForUser(const std::string& install, const std::string& home = "");
    // Where the registry settings store is kept: in the per-user data folder.
    std::string SettingsFile() const { return appData + "/Dovrane/Quillfen/registry.ini"; }
};

// Files on the real disk, with the known folders set by whoever plays the
// host (tests: fresh temporary directories). Faults: "FileSystem." + the
// member name ("FileSystem.CopyFile", "FileSystem.AppDataFolder", ...).
class FileSystem : public os::FileSystem {
public:
    FileSystem(KnownFolders folders, Faults& faults, Journal& journal);

    KnownFolders& Folders() { return folders_; }

    std::string AppDataFolder() override;
    std::string DocumentsFolder() override;
    std::string InstallFolder() override;
    std::string TempFolder() override;
    bool DirectoryExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    void CreateDirectories(const std::string& path) override;
    void CreateDirectory(const std::string& path) override;
    void CopyFile(const std::string& from, const std::string& to) override;
    void DeleteFile(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) override;
    std::string CreateTempFile(const std::string& folder, const std::string& prefix) override;
    std::vector<std::string> ReadLines(const std::string& path) override;
    void WriteLines(const std::string& path, const std::vector<std::string>& lines) override;
    void AppendLine(const std::string& path, const std::string& line) override;
    std::string ReadBytes(const std::string& path) override;
    void WriteBytes(const std::string& path, const std::string& bytes) override;

    // Splits text at CR LF, CR or LF; a final line end adds no empty line.
    static std::vector<std::string> SplitLines(const std::string& text);

private:
    std::string Known(const std::string& path, const char* member);
    void Replace(const std::string& path, const std::string& bytes);
    std::string CreateExclusive(const std::string& folder, const std::string& prefix);
    KnownFolders folders_;
    Faults& faults_;
    Journal& journal_;
    unsigned tempCounter_ = 0;
};

}  // namespace quillfen::standin
