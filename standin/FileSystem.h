#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/os/FileSystem.h"

namespace quillfen::standin {

// What is read is bounded by what the add-in could ever need, so a file that
// is not what it should be (a link to a device, a runaway file) is refused
// instead of filling memory. Its text files (quillfen.cfg, symbols.ini, the
// settings store) are a few kilobytes: the symbol list, the largest, is
// 17 KB with every shape type the host has, so 4 MB is over two hundred
// times that. Every line of a text file becomes a string, so their bound is
// kept this low.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{4} << 20;
// What is written must be read back: a text file whose content (CR LF line
// ends included) would pass kMaxTextFileBytes is refused with 75, naming the
// file and the limit, before anything is replaced, and the old file stays.
void CheckTextFileSize(const std::string& path, std::uint64_t bytes);
// ReplaceFile for such a text file, after CheckTextFileSize.
void ReplaceTextFile(const std::string& path, std::string_view text);
// Files read whole (install copies, the ribbon's description): a template
// is a few kilobytes; this is twice the largest sheet a template may carry.
inline constexpr std::size_t kMaxFileBytes = std::size_t{128} << 20;

// The whole of a regular file of at most `limit` bytes. Anything else is
// refused with 75 naming the path: a folder, a device, a pipe (opened without
// waiting for a writer), a larger file. A missing file raises 53, a missing
// folder 76.
std::string ReadRegularFile(const std::string& path, std::size_t limit);
// The last `maxBytes` bytes of a regular file at most, from a line's start;
// `cut` tells whether anything before them was left out.
std::string ReadFileEnd(const std::string& path, std::size_t maxBytes, bool& cut);

// Hands over `length` bytes of a regular file from `offset` to `piece`, in
// order, a megabyte at most at a time. False when the file is not a regular
// one, cannot be read, ends before, or `piece` answers false. Large reads
// (and large replaces below) go between memory and the disk without
// filling the page cache.
bool ReadPieces(const std::string& path, std::uint64_t offset, std::uint64_t length,
                const std::function<bool(std::span<const std::uint8_t>)>& piece);

// Replaces a file with new content whole or not at all: the content goes to a
// new temporary file beside it, every write checked, flushed to disk and
// closed, and only then is it renamed over the file. A replaced file keeps
// its owner, group and permissions (and one that is read-only, by its mode
// or to this user, is not replaced: 70, also for root); a link keeps
// leading to the file it leads to, which is made when it does not exist
// yet. Raises the host's file errors (61 disk full, 70, 75, 76), leaving the
// old file as it was and no temporary file. The first replace in a folder
// clears it of the temporary files a killed replace left there. Every
// writer of a user file goes through here.
void ReplaceFile(const std::string& path, std::initializer_list<std::span<const std::uint8_t>> parts);
void ReplaceFile(const std::string& path, std::string_view bytes);

// The same, for content made while it is written (an encoder's output): the
// temporary file is made at once, written piece by piece, and put in place
// by Commit; one that goes uncommitted, or whose write failed, is removed,
// the old file as it was. Raises as ReplaceFile does.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void WriteParts(std::initializer_list<std::span<const std::uint8_t>> parts);
    void Commit();

private:
    [[noreturn]] void Fail(int err);
    std::string target_;
    std::string temp_;
    int fd_ = -1;
};
// An exclusive lock for reading, changing and replacing a file that other
// processes change too, held while it lives: on a lock file beside it
// (the file's name + ".lock"), made for the while and removed before the
// lock is let go, so the folder keeps no more files than it had. Waits for
// another holder `waits` times 10 ms at most, then raises 75 naming the
// file; a lock file that cannot be made raises the host's file errors.
class FileLock {
public:
    static constexpr int kWaits = 500;
    explicit FileLock(const std::string& path, int waits = kWaits);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::string lock_;
    int fd_ = -1;
};
// Appends to a regular file, creating it when missing: the bytes are
// appended whole or not at all, so a failed append (a full disk) leaves the
// earlier content as it was. The host's file errors as above.
void AppendToFile(const std::string& path, std::string_view bytes);
// Removes the temporary files ReplaceFile left in the folder when its
// process died while writing; one that another process is still writing
// stays. Returns how many were removed. Never raises.
int RemoveStaleTempFiles(const std::string& folder);
// The same for the files CreateTempFile made with the prefix (all of them
// ReplaceFile's with ".qf"): only the current user's, and only those no
// process holds any more.
int RemoveStaleTempFiles(const std::string& folder, std::string_view prefix);
// True for the names CreateTempFile gives with the prefix.
bool IsTempFileName(std::string_view name, std::string_view prefix);
// True for the names of ReplaceFile's temporary files.
bool IsReplaceTempName(std::string_view name);
// Makes the folder `path` with the folders above it that are missing. What
// counts is that a folder stands there afterwards: one that was there
// already, or that another program made meanwhile, is success. Otherwise the
// system's reason (a file stands there or above it: not_a_directory).
std::error_code MakeFolders(const std::string& path);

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
    // The add-in's per-user data folder.
    std::string UserDataFolder() const { return appData + "/Dovrane/Quillfen"; }
    // Where the registry settings store is kept: in the per-user data folder.
    std::string SettingsFile() const { return UserDataFolder() + "/registry.ini"; }
};

// Files on the real disk, with the known folders set by whoever plays the
// host (tests: fresh temporary directories). Faults: "FileSystem." + the
// member name ("FileSystem.CopyFile", "FileSystem.AppDataFolder", ...), and
// "FileSystem.Replace" for the replacing of a file by any member. Made, it
// clears the per-user data folder and the temporary folder of the replace
// files an earlier run left there when it was killed while saving. A
// temporary file it makes stays locked until it is deleted or the process
// ends, so that no other run takes it for a leftover.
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
    int RemoveLeftoverTempFiles(const std::string& folder, const std::string& prefix) override;
    std::vector<std::string> ReadLines(const std::string& path) override;
    std::vector<std::string> ReadLastLines(const std::string& path, std::size_t maxBytes, bool& cut) override;
    void WriteLines(const std::string& path, const std::vector<std::string>& lines) override;
    void AppendLine(const std::string& path, const std::string& line) override;
    std::string ReadBytes(const std::string& path) override;
    void WriteBytes(const std::string& path, const std::string& bytes) override;

    // Splits text at CR LF, CR or LF; a final line end adds no empty line.
    static std::vector<std::string> SplitLines(std::string_view text);
    // The text of a window into a file from its first line start; the
    // window's first byte is the one before the window (it tells whether the
    // window begins a line).
    static std::string_view FromLineStart(std::string_view window);

private:
    std::string Known(const std::string& path, const char* member);
    void Replace(const std::string& path, const std::string& bytes);
    KnownFolders folders_;
    Faults& faults_;
    Journal& journal_;
};

}  // namespace quillfen::standin
