#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/MessageBoxes.h"

namespace quillfen::standin {
class Host;
}

namespace quillfen::fuzz {

// Files in memory, so that an input never reaches the disk and nothing is
// left behind from one input to the next. Folders exist once a file or a
// folder below them was made.
class MemoryFiles : public os::FileSystem {
public:
    static constexpr const char* kAppData = "/fuzz/appdata";
    static constexpr const char* kDocuments = "/fuzz/documents";
    static constexpr const char* kInstall = "/fuzz/install";
    static constexpr const char* kTemp = "/fuzz/temp";

    std::map<std::string, std::string> files;

    std::string AppDataFolder() override { return kAppData; }
    std::string DocumentsFolder() override { return kDocuments; }
    std::string InstallFolder() override { return kInstall; }
    std::string TempFolder() override { return kTemp; }
    bool DirectoryExists(const std::string& path) override;
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    void CreateDirectories(const std::string& path) override { folders_.push_back(path); }
    void CreateDirectory(const std::string& path) override { folders_.push_back(path); }
    void CopyFile(const std::string& from, const std::string& to) override;
    void DeleteFile(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) override;
    std::string CreateTempFile(const std::string& folder, const std::string& prefix) override;
    // Files in memory die with their process: none is ever left over.
    int RemoveLeftoverTempFiles(const std::string&, const std::string&) override { return 0; }
    std::vector<std::string> ReadLines(const std::string& path) override;
    std::vector<std::string> ReadLastLines(const std::string& path, std::size_t maxBytes, bool& cut) override;
    void WriteLines(const std::string& path, const std::vector<std::string>& lines) override;
    void AppendLine(const std::string& path, const std::string& line) override;
    std::string ReadBytes(const std::string& path) override;
    void WriteBytes(const std::string& path, const std::string& bytes) override { files[path] = bytes; }

    // Back to the install files alone.
    void Reset();

private:
    std::vector<std::string> folders_;
    unsigned tempCounter_ = 0;
};

// A user who takes the safe way out of every message box: OK where it is
// the only button, otherwise Cancel, No or Abort.
class CautiousBoxes : public ui::MessageBoxes {
public:
    long MsgBox(const std::string& prompt, long style, const std::string& title) override;
};

// The same user in the add-in's dialogs: Cancel, or Esc where there is none.
class CautiousDialogs : public ui::DialogHost {
public:
    explicit CautiousDialogs(standin::Host& host) : host_(host) {}
    void ShowModal(ui::Form& form, ui::Form* owner) override;

private:
    standin::Host& host_;
};

// The stand-in host made once per fuzzing process, with the in-memory files
// and the cautious user installed in place of its own.
class FuzzHost {
public:
    static FuzzHost& Get();
    standin::Host& host() { return *host_; }
    MemoryFiles& files() { return files_; }
    // Call at the start of every input: install files only, a clean journal,
    // no settings left by the previous input.
    void Reset();
    // The user's copy of a file the add-in keeps in its per-user folder.
    static std::string UserFile(const std::string& name);

private:
    FuzzHost();
    std::unique_ptr<standin::Host> host_;
    MemoryFiles files_;
    CautiousBoxes boxes_;
    std::unique_ptr<CautiousDialogs> dialogs_;
};

inline std::string AsText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace quillfen::fuzz
