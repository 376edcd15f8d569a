#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillfen::os {

// Files and folders as the add-in uses them. Paths are native ('/' on Linux).
// Failures raise VbError with the host's file error numbers: 53 file not
// found, 76 path not found, 70 permission denied, 75 path/file access error,
// 61 disk full.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Known folders, without a trailing separator. Each raises when the system
    // cannot tell; the callers then use another folder.
    // The current user's application data, made when it is missing (a new
    // user's home may not have it yet): raises when it cannot be made.
    virtual std::string AppDataFolder() = 0;
    virtual std::string DocumentsFolder() = 0;  // the current user's documents
    virtual std::string InstallFolder() = 0;    // the folder holding the add-in's own files
    virtual std::string TempFolder() = 0;

    virtual bool DirectoryExists(const std::string& path) = 0;   // false on any failure
    virtual bool FileExists(const std::string& path) = 0;        // false on any failure
    virtual void CreateDirectories(const std::string& path) = 0; // every missing level
    virtual void CreateDirectory(const std::string& path) = 0;   // one level; the parent must exist
    virtual void CopyFile(const std::string& from, const std::string& to) = 0;  // overwrites
    virtual void DeleteFile(const std::string& path) = 0;
    // Names (not paths) of the files in a folder matching a pattern with '*'
    // and '?', ignoring case, sorted by name.
    virtual std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) = 0;

    // Creates a new empty file in the folder, exclusively (never opens a file
    // that already exists), named from the first three characters of the
    // prefix, a hexadecimal number and ".TMP"; returns its path.
    virtual std::string CreateTempFile(const std::string& folder, const std::string& prefix) = 0;
    // Removes the files CreateTempFile made in the folder with the prefix
    // that were left behind: the current user's that no running process
    // still uses (their maker was killed). Returns how many; never raises.
    virtual int RemoveLeftoverTempFiles(const std::string& folder, const std::string& prefix) = 0;

    // Reading refuses (75, naming the file) anything that is not a regular
    // file (a folder, a device, a pipe) and any file larger than the add-in
    // could ever need; nothing waits for a writer or reads without end.
    // Writing refuses to replace anything but a regular file.

    // Text files: lines end with CR LF, a lone CR or a lone LF when read, and
    // with CR LF when written. Bytes are kept as they are (no transcoding).
    // What WriteLines writes, ReadLines reads back: lines that would make a
    // larger file than ReadLines takes (CR LF counted) are refused with 75,
    // naming the file and the limit, and the old file stays as it was.
    virtual std::vector<std::string> ReadLines(const std::string& path) = 0;
    // The end of a text file of any size: its last lines within `maxBytes`
    // bytes, starting at a line's start. `cut` tells whether earlier lines
    // were left out.
    virtual std::vector<std::string> ReadLastLines(const std::string& path, std::size_t maxBytes, bool& cut) = 0;
    // Replaces the file as a whole: a failed write leaves the old file intact.
    // A replaced file keeps its owner, group and permissions; a read-only one
    // (no write bit in its mode, whoever asks) is refused with 70. Through a
    // link, the file it leads to is written, made there when missing.
    virtual void WriteLines(const std::string& path, const std::vector<std::string>& lines) = 0;
    // Appends one line and CR LF, creating the file when it is missing. The
    // line is appended whole or not at all: the file's earlier content stays.
    virtual void AppendLine(const std::string& path, const std::string& line) = 0;

    virtual std::string ReadBytes(const std::string& path) = 0;
    virtual void WriteBytes(const std::string& path, const std::string& bytes) = 0;  // replaces as a whole
};

}  // namespace quillfen::os
