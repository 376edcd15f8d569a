#include "standin/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/Faults.h"
#include "standin/Journal.h"

namespace fs = std::filesystem;

namespace quillfen::standin {

namespace {

// The host's error for a failed file operation.
VbError FileError(int err, bool pathMissing = false) {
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
        case EDQUOT:
        case EFBIG:
            return VbError(vberr::kDiskFull, "Disk full");
        case ENAMETOOLONG:
            return VbError(vberr::kBadFileName, "Bad file name or number");
        default:
            return VbError(vberr::kPathFileAccess, "Path/File access error");
    }
}

VbError NotRegular(const std::string& path) {
    return VbError(vberr::kPathFileAccess, path + " is not a regular file");
}

VbError IsFolder(const std::string& path) { return VbError(vberr::kPathFileAccess, path + " is a folder, not a file"); }

VbError TooLarge(const std::string& path, std::size_t limit) {
    return VbError(vberr::kPathFileAccess,
                   path + " is larger than " + std::to_string(limit >> 10) + " KB, far more than such a file holds");
}

VbError TooLargeToWrite(const std::string& path, std::uint64_t bytes, std::size_t limit) {
    return VbError(vberr::kPathFileAccess, path + " would take " + std::to_string((bytes + 1023) >> 10) +
                                               " KB, more than the " + std::to_string(limit >> 10) +
                                               " KB such a file may hold; it is left as it was");
}

// A descriptor closed on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int Release() { return std::exchange(fd, -1); }
};

bool ParentExists(const std::string& path) {
    std::error_code ec;
    auto parent = fs::path(path).parent_path();
    return parent.empty() || fs::is_directory(parent, ec);
}

// The first part of `folder`, from the top, that is there but is no folder
// (a file made where a folder belongs); empty when there is none.
std::string NotAFolderOnTheWay(const std::string& folder) {
    fs::path part;
    for (const fs::path& name : fs::path(folder)) {
        part /= name;
        struct stat st {};
        if (::stat(part.c_str(), &st) != 0) return "";
        if (!S_ISDIR(st.st_mode)) return part.string();
    }
    return "";
}

VbError NotAFolder(long number, const std::string& path) {
    struct stat st {};
    const bool file = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return VbError(number, path + (file ? " is a file, not a folder" : " is not a folder"));
}

// The host's "Path not found" for a path whose folder cannot be reached,
// naming what stands where a folder of the way belongs: told only so, the
// user could not tell which part of a long path to mend.
VbError PathNotFound(const std::string& folder) {
    const std::string blocker = NotAFolderOnTheWay(folder);
    if (blocker.empty()) return VbError(vberr::kPathNotFound, "Path not found");
    return NotAFolder(vberr::kPathNotFound, blocker);
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// The error for an open of `path` that failed with `err`.
VbError FileErrorAt(int err, const std::string& path) {
    if (err == ENOTDIR || (err == ENOENT && !ParentExists(path))) return PathNotFound(FolderOf(path));
    return FileError(err);
}

// The error for making the folder `folder` (and those above it).
VbError FolderError(const std::error_code& ec, const std::string& folder) {
    if (!NotAFolderOnTheWay(folder).empty()) return PathNotFound(folder);
    return FileError(ec.value(), true);
}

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
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Opens a file for reading that must be a regular file: without waiting
// for a writer when it is a pipe.
int OpenRegular(const std::string& path, struct stat& st) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        if (errno == ENXIO) throw NotRegular(path);  // a socket
        throw FileErrorAt(errno, path);
    }
    if (::fstat(file.fd, &st) != 0) throw FileError(errno);
    if (S_ISDIR(st.st_mode)) throw IsFolder(path);
    if (!S_ISREG(st.st_mode)) throw NotRegular(path);
    return file.Release();
}

// Reads up to `count` bytes at `offset` (all that is there when the file is
// shorter). Room is made as the bytes come, from the size the file is
// expected to have, not for the most it may hold.
std::string ReadAt(int fd, off_t offset, std::size_t count, std::size_t expected) {
    std::string bytes;
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done == count) break;
            bytes.resize(std::min(count, std::max(expected, done + (done >> 1) + 4096)));
        }
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// Writes everything or reports why not (0: written).
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Contents this large go between memory and the disk without the page
// cache (O_DIRECT), through an aligned piece of memory: the export's
// temporary bitmap is tens of megabytes, written once and read back once,
// and copying it into fresh cache pages and out again cost more than
// drawing it. Smaller files, and file systems that refuse it, use the cache.
constexpr std::uint64_t kDirectFrom = std::uint64_t{16} << 20;
constexpr std::size_t kDirectAlign = 4096;
constexpr std::size_t kDirectPiece = std::size_t{1} << 20;

struct AlignedPiece {
    std::uint8_t* data = nullptr;
    AlignedPiece() {
        void* p = nullptr;
        if (::posix_memalign(&p, kDirectAlign, kDirectPiece) == 0) data = static_cast<std::uint8_t*>(p);
    }
    ~AlignedPiece() { std::free(data); }
    AlignedPiece(const AlignedPiece&) = delete;
    AlignedPiece& operator=(const AlignedPiece&) = delete;
};

// Sets or clears O_DIRECT on the descriptor; false when it cannot be set.
bool SetDirect(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    return ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

// Writes the bytes at the file's end, straight to the disk while `direct`
// holds and the piece is whole blocks; anything else, and whatever a direct
// write refused or cut short (a full disk, a size limit), goes through the
// cache, which reports the reason.
int WritePiece(int fd, bool& direct, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    if (direct && size % kDirectAlign == 0) {
        ssize_t n = -1;
        do n = ::write(fd, data, size);
        while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(size)) return 0;
        done = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (direct) direct = !SetDirect(fd, false);
    if (direct) return EIO;
    return WriteAll(fd, data + done, size - done);
}

// Writes the parts one after the other (0: written).
int WriteParts(int fd, std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::uint64_t total = 0;
    for (std::span<const std::uint8_t> part : parts) total += part.size();
    AlignedPiece piece;
    bool direct = total >= kDirectFrom && piece.data != nullptr && SetDirect(fd, true);
    if (!direct) {
        for (std::span<const std::uint8_t> part : parts)
            if (const int err = WriteAll(fd, part.data(), part.size()); err != 0) return err;
        return 0;
    }
    std::size_t filled = 0;
    for (std::span<const std::uint8_t> part : parts) {
        for (std::size_t at = 0; at < part.size();) {
            const std::size_t n = std::min(kDirectPiece - filled, part.size() - at);
            std::memcpy(piece.data + filled, part.data() + at, n);
            filled += n;
            at += n;
            if (filled < kDirectPiece) continue;
            if (const int err = WritePiece(fd, direct, piece.data, filled); err != 0) return err;
            filled = 0;
        }
    }
    return filled > 0 ? WritePiece(fd, direct, piece.data, filled) : 0;
}

std::atomic<unsigned> g_tempCounter{0};

// A new empty file in the folder, named from the first three characters of
// the prefix, a hexadecimal number and ".TMP", created exclusively: a name
// that exists (or appears meanwhile) is never opened; the next number is
// tried instead. Returns its open descriptor.
int CreateExclusive(const std::string& folder, const std::string& prefix, mode_t mode, std::string& path) {
    std::string stem = prefix.substr(0, std::min<size_t>(3, prefix.size()));
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    static const unsigned start = std::random_device{}() & 0xFFFF;
    for (unsigned i = 0; i < 0x10000; ++i) {
        unsigned n = (start + g_tempCounter++ + i) & 0xFFFF;
        if (n == 0) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", n);
        path = dir + stem + hex + ".TMP";
        int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) throw FileError(errno, true);
    }
    throw VbError(vberr::kPathFileAccess, "Path/File access error");
}

constexpr const char* kReplacePrefix = ".qf";

// A new temporary file (see CreateExclusive), locked for as long as this
// process has a use for it: the lock tells a sweep of the folder that it is
// not left over. A sweep may remove it in the moment between its creation
// and the lock; then another is made.
int CreateLockedTemp(const std::string& folder, const std::string& prefix, mode_t mode, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Fd file{CreateExclusive(folder, prefix, mode, path)};
        while (::flock(file.fd, LOCK_EX) != 0)
            if (errno != EINTR) throw FileError(errno);
        struct stat st {};
        if (::fstat(file.fd, &st) == 0 && st.st_nlink > 0) return file.Release();
    }
    throw VbError(vberr::kPathFileAccess, "Path/File access error");
}

// The temporary files CreateTempFile made that this process still uses,
// each with the descriptor that holds its lock until the file is deleted
// or the process ends. A file replaced whole (the export writes its
// temporary bitmap through ReplaceFile) passes the lock on to the file
// that takes its name.
class HeldTempFiles {
public:
    static HeldTempFiles& Of() {
        static HeldTempFiles held;
        return held;
    }
    void Hold(const std::string& path, int fd) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = fds_.find(path); it != fds_.end()) ::close(std::exchange(it->second, fd));
        else fds_.emplace(path, fd);
    }
    bool Holds(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return fds_.count(path) != 0;
    }
    void Release(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = fds_.find(path); it != fds_.end()) {
            ::close(it->second);
            fds_.erase(it);
        }
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> fds_;
};

// Folders this process has swept of leftover replace files already.
class SweptFolders {
public:
    // True the first time a folder is asked about.
    static bool First(const std::string& folder) {
        static std::mutex mutex;
        static std::set<std::string> swept;
        const std::lock_guard<std::mutex> lock(mutex);
        return swept.insert(folder).second;
    }
};

// Follows a chain of symbolic links to the name at its end, which need not
// exist yet (a link to a file not made yet). Relative links are taken from
// the folder of the link, and their ".." left for the system to follow: the
// folder may itself be reached through a link, whose real parent is not the
// one its name shows. Refuses a chain longer than the system follows.
std::string LinkTarget(const std::string& path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit
    std::string at = path;
    for (int depth = 0;; ++depth) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        if (depth == kMaxLinks) throw FileError(ELOOP);
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) throw FileError(ec.value());
        at = (next.is_absolute() ? next : fs::path(at).parent_path() / next).string();
    }
}

}  // namespace

bool IsTempFileName(std::string_view name, std::string_view prefix) {
    const std::string_view stem = prefix.substr(0, 3), suffix = ".TMP";
    if (stem.empty() || name.size() < stem.size() + 1 + suffix.size() || name.size() > stem.size() + 4 + suffix.size())
        return false;
    if (name.substr(0, stem.size()) != stem || name.substr(name.size() - suffix.size()) != suffix) return false;
    for (char c : name.substr(stem.size(), name.size() - stem.size() - suffix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool IsReplaceTempName(std::string_view name) { return IsTempFileName(name, kReplacePrefix); }

int RemoveStaleTempFiles(const std::string& folder, std::string_view prefix) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTempFileName(name, prefix)) continue;
        const std::string path = it->path().string();
        Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
        struct stat st {};
        if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only the current user's own: a shared folder holds other users'
        // files of the same name.
        if (st.st_uid != ::geteuid()) continue;
        // A writer holds the lock until its file is renamed into place, and
        // a temporary file's maker until it deletes it; a file nobody holds
        // was left by a process that died.
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

int RemoveStaleTempFiles(const std::string& folder) { return RemoveStaleTempFiles(folder, kReplacePrefix); }

std::string ReadRegularFile(const std::string& path, std::size_t limit) {
    struct stat st {};
    Fd file{OpenRegular(path, st)};
    if (static_cast<std::uintmax_t>(st.st_size) > limit) throw TooLarge(path, limit);
    // One byte more than the limit tells a file that grew meanwhile; one
    // more than its size, that it is whole.
    const auto size = static_cast<std::size_t>(st.st_size);
    std::string bytes = ReadAt(file.fd, 0, limit + 1, size + 1);
    if (bytes.size() > limit) throw TooLarge(path, limit);
    return bytes;
}

std::string ReadFileEnd(const std::string& path, std::size_t maxBytes, bool& cut) {
    struct stat st {};
    Fd file{OpenRegular(path, st)};
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    cut = size > maxBytes;
    if (!cut) return ReadAt(file.fd, 0, static_cast<std::size_t>(size), static_cast<std::size_t>(size));
    // The byte before the window tells whether the window begins a line.
    const std::string window =
        ReadAt(file.fd, static_cast<off_t>(size - maxBytes - 1), maxBytes + 1, maxBytes + 1);
    return std::string(FileSystem::FromLineStart(window));
}

bool ReadPieces(const std::string& path, std::uint64_t offset, std::uint64_t length,
                const std::function<bool(std::span<const std::uint8_t>)>& piece) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    AlignedPiece buffer;
    if (buffer.data == nullptr) return false;
    bool direct = length >= kDirectFrom && SetDirect(file.fd, true);
    // Direct reads begin on a block; what lies before the offset is skipped.
    std::uint64_t at = direct ? offset & ~std::uint64_t{kDirectAlign - 1} : offset;
    const std::uint64_t end = offset + length;
    while (at < end) {
        const std::size_t want = direct ? kDirectPiece : static_cast<std::size_t>(std::min<std::uint64_t>(kDirectPiece, end - at));
        const ssize_t n = ::pread(file.fd, buffer.data, want, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Refused direct (a read cut short leaves the next one off its
            // block): the rest through the cache.
            if (direct && errno == EINVAL && SetDirect(file.fd, false)) {
                direct = false;
                continue;
            }
            return false;
        }
        if (n == 0) return false;
        const std::uint64_t from = std::max(at, offset), to = std::min(at + static_cast<std::uint64_t>(n), end);
        if (to > from && !piece(std::span<const std::uint8_t>(buffer.data + (from - at), static_cast<std::size_t>(to - from))))
            return false;
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

void CheckTextFileSize(const std::string& path, std::uint64_t bytes) {
    if (bytes > kMaxTextFileBytes) throw TooLargeToWrite(path, bytes, kMaxTextFileBytes);
}

void ReplaceTextFile(const std::string& path, std::string_view text) {
    CheckTextFileSize(path, text.size());
    ReplaceFile(path, text);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    ReplaceFile(path, {std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())});
}

void ReplaceFile(const std::string& path, std::initializer_list<std::span<const std::uint8_t>> parts) {
    ReplacingFile file(path);
    file.WriteParts(parts);
    file.Commit();
}

ReplacingFile::ReplacingFile(const std::string& path) {
    if (path.empty()) throw VbError(vberr::kBadFileName, "Bad file name or number");
    // A link stays a link: the file it leads to is the one replaced, also
    // when that file is not made yet.
    target_ = LinkTarget(path);
    if (!ParentExists(target_)) throw PathNotFound(FolderOf(target_));
    struct stat st {};
    const bool exists = ::lstat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw IsFolder(path);
    if (exists && !S_ISREG(st.st_mode)) throw NotRegular(path);
    // A file the user made read-only is not written, as the host refuses to:
    // by its mode too, which the system does not apply to root.
    if (exists && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target_.c_str(), W_OK) != 0))
        throw FileError(EACCES);

    const fs::path parent = fs::path(target_).parent_path();
    const std::string folder = parent.empty() ? "." : parent.string();
    // Leftovers of a replace killed earlier are cleared from a folder the
    // first time this process writes there (a picture folder is anywhere).
    if (SweptFolders::First(folder)) RemoveStaleTempFiles(folder);
    fd_ = CreateLockedTemp(folder, kReplacePrefix, 0666, temp_);  // the umask applies
    if (exists) {
        // A replaced file keeps its owner and group (a save by root in a
        // user's folder leaves the user's file the user's), as far as this
        // process may give them; then its permissions, which a change of
        // owner may have cut.
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd_, st.st_uid, st.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        if (::fchmod(fd_, st.st_mode & 07777) != 0) Fail(errno);
    }
}

ReplacingFile::~ReplacingFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
}

void ReplacingFile::Fail(int err) {
    ::close(std::exchange(fd_, -1));
    ::unlink(temp_.c_str());
    throw FileError(err);
}

void ReplacingFile::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw FileError(EBADF);
    if (const int err = WriteAll(fd_, bytes.data(), bytes.size()); err != 0) Fail(err);
}

void ReplacingFile::WriteParts(std::initializer_list<std::span<const std::uint8_t>> parts) {
    if (fd_ < 0) throw FileError(EBADF);
    if (const int err = standin::WriteParts(fd_, parts); err != 0) Fail(err);
}

void ReplacingFile::Commit() {
    if (fd_ < 0) throw FileError(EBADF);
    int err = 0;
    // On disk before the name is moved: otherwise a crash right after the
    // rename may leave an empty file in place of the old one.
    if (::fsync(fd_) != 0) err = errno;
    // The lock stays with a second descriptor until the rename, so that the
    // file is never taken for a leftover.
    Fd lock{err == 0 ? ::dup(fd_) : -1};
    if (err == 0 && lock.fd < 0) err = errno;
    if (::close(std::exchange(fd_, -1)) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp_.c_str());
        throw FileError(err);
    }
    // A held temporary file stays held under its new content.
    if (HeldTempFiles::Of().Holds(target_)) HeldTempFiles::Of().Hold(target_, lock.Release());
}

FileLock::FileLock(const std::string& path, int waits) : lock_(path + ".lock") {
    for (int waited = 0, taken = 0;;) {
        Fd file{::open(lock_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644)};
        if (file.fd < 0) throw FileErrorAt(errno, lock_);
        struct stat held {}, named {};
        // Something else of that name is the user's, not a lock to remove.
        if (::fstat(file.fd, &held) != 0 || !S_ISREG(held.st_mode)) throw NotRegular(lock_);
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) throw FileError(errno);
            if (waited++ >= waits)
                throw VbError(vberr::kPathFileAccess, path + " is being written by another program");
            ::usleep(10000);
            continue;
        }
        // The holder before removes the lock file before it lets go, so a
        // lock taken on a file no longer there is no lock: the one there now
        // is taken instead.
        if (::stat(lock_.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            fd_ = file.Release();
            return;
        }
        if (++taken > waits) throw VbError(vberr::kPathFileAccess, path + " is being written by another program");
    }
}

FileLock::~FileLock() {
    ::unlink(lock_.c_str());
    ::close(fd_);
}

void AppendToFile(const std::string& path, std::string_view bytes) {
    // Without waiting for a reader when the name is a pipe.
    Fd file{::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666)};
    if (file.fd < 0) {
        if (errno == ENXIO) throw NotRegular(path);  // a pipe nobody reads, or a socket
        if (errno == EISDIR) throw IsFolder(path);
        throw FileErrorAt(errno, path);
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) throw FileError(errno);
    if (!S_ISREG(st.st_mode)) throw NotRegular(path);
    int err = WriteAll(file.fd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (err != 0) {
        // The part that made it is cut off again. A file grown beyond what
        // this append could have added holds another process's lines too,
        // and is left alone.
        struct stat now {};
        if (::fstat(file.fd, &now) == 0 && now.st_size > st.st_size &&
            now.st_size <= st.st_size + static_cast<off_t>(bytes.size()))
            (void)::ftruncate(file.fd, st.st_size);
    }
    if (::close(file.Release()) != 0 && err == 0) err = errno;
    if (err != 0) throw FileError(err);
}

KnownFolders KnownFolders::ForUser(const std::string& install, const std::string& home) {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    KnownFolders f;
    f.install = install;
    f.temp = env("TMPDIR").empty() ? "/tmp" : env("TMPDIR");
    if (!home.empty()) {
        f.appData = home + "/.local/share";
        f.documents = home + "/Documents";
        return f;
    }
    std::string userHome = env("HOME");
    f.appData = env("XDG_DATA_HOME").empty() ? userHome + "/.local/share" : env("XDG_DATA_HOME");
    f.documents = userHome + "/Documents";
    // The documents folder the user chose, as xdg-user-dirs records it; a
    // file that cannot be read leaves the default.
    std::string config = env("XDG_CONFIG_HOME").empty() ? userHome + "/.config" : env("XDG_CONFIG_HOME");
    std::string dirs;
    try {
        dirs = ReadRegularFile(config + "/user-dirs.dirs", kMaxTextFileBytes);
    } catch (const VbError&) {
    }
    for (const std::string& line : FileSystem::SplitLines(dirs)) {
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
    : folders_(std::move(folders)), faults_(faults), journal_(journal) {
    // Only a run killed while saving leaves them, so a new run finds every
    // one that is no longer being written. The temporary folder takes the
    // replace files of the export's temporary pictures.
    const std::string userData = folders_.appData.empty() ? std::string() : folders_.UserDataFolder();
    for (const std::string& folder : {userData, folders_.temp})
        if (!folder.empty()) RemoveStaleTempFiles(folder);
}

std::error_code MakeFolders(const std::string& path) {
    std::error_code made;
    // Its answer is false also when the folder appeared between its look and
    // its make; only the folder standing there at the end tells.
    fs::create_directories(path, made);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {};
    return made ? made : std::make_error_code(std::errc::not_a_directory);
}

std::string FileSystem::Known(const std::string& path, const char* member) {
    faults_.Check(std::string("FileSystem.") + member);
    if (path.empty()) throw VbError(vberr::kPathNotFound, "Path not found");
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string FileSystem::AppDataFolder() {
    const std::string folder = Known(folders_.appData, "AppDataFolder");
    // Made when missing (a new user's home has no ~/.local/share yet), as
    // the system's query does when asked to create it.
    if (const std::error_code ec = MakeFolders(folder)) throw FolderError(ec, folder);
    return folder;
}
std::string FileSystem::DocumentsFolder() { return Known(folders_.documents, "DocumentsFolder"); }
std::string FileSystem::InstallFolder() { return Known(folders_.install, "InstallFolder"); }
std::string FileSystem::TempFolder() { return Known(folders_.temp, "TempFolder"); }

bool FileSystem::DirectoryExists(const std::string& path) {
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
    if (const std::error_code ec = MakeFolders(path)) throw FolderError(ec, path);
}

void FileSystem::CreateDirectory(const std::string& path) {
    faults_.Check("FileSystem.CreateDirectory");
    if (!ParentExists(path)) throw PathNotFound(FolderOf(path));
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw VbError(vberr::kPathFileAccess, "Path/File access error");
    if (fs::exists(fs::symlink_status(path, ec))) throw NotAFolder(vberr::kPathFileAccess, path);
    fs::create_directory(path, ec);
    if (ec) throw FileError(ec.value(), true);
}

void FileSystem::CopyFile(const std::string& from, const std::string& to) {
    faults_.Check("FileSystem.CopyFile");
    if (!ParentExists(to)) throw PathNotFound(FolderOf(to));
    Replace(to, ReadBytes(from));
}

void FileSystem::DeleteFile(const std::string& path) {
    faults_.Check("FileSystem.DeleteFile");
    if (!FileExists(path)) throw VbError(vberr::kFileNotFound, "File not found");
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) throw FileError(ec.value());
    HeldTempFiles::Of().Release(path);
}

std::vector<std::string> FileSystem::ListFiles(const std::string& folder, const std::string& pattern) {
    faults_.Check("FileSystem.ListFiles");
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw PathNotFound(folder);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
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
    std::string path;
    // Held until it is deleted, so that another run's sweep leaves it.
    const int held = CreateLockedTemp(folder, prefix, 0600, path);
    HeldTempFiles::Of().Hold(path, held);
    return path;
}

int FileSystem::RemoveLeftoverTempFiles(const std::string& folder, const std::string& prefix) {
    if (faults_.Armed("FileSystem.RemoveLeftoverTempFiles")) return 0;
    return RemoveStaleTempFiles(folder, prefix);
}

std::vector<std::string> FileSystem::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(line));
    return lines;
}

std::string_view FileSystem::FromLineStart(std::string_view window) {
    if (window.empty()) return window;
    // Ended by the byte before: a line feed, or a lone carriage return.
    if (window[0] == '\n' || (window[0] == '\r' && (window.size() < 2 || window[1] != '\n'))) return window.substr(1);
    // Otherwise the window begins within a line (or within a CR LF), which
    // is left out; a line longer than the whole window is shown from where
    // the window begins.
    const size_t end = window.find_first_of("\r\n", 1);
    if (end == std::string_view::npos) return window.substr(1);
    size_t next = end + 1;
    if (window[end] == '\r' && next < window.size() && window[next] == '\n') ++next;
    return window.substr(next);
}

std::vector<std::string> FileSystem::ReadLines(const std::string& path) {
    faults_.Check("FileSystem.ReadLines");
    return SplitLines(ReadRegularFile(path, kMaxTextFileBytes));
}

std::vector<std::string> FileSystem::ReadLastLines(const std::string& path, std::size_t maxBytes, bool& cut) {
    faults_.Check("FileSystem.ReadLastLines");
    return SplitLines(ReadFileEnd(path, maxBytes, cut));
}

void FileSystem::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    faults_.Check("FileSystem.WriteLines");
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    // Refused before the text is even made: a file ReadLines would refuse
    // is never written.
    CheckTextFileSize(path, size);
    std::string text;
    text.reserve(size);
    for (const auto& l : lines) text.append(l).append("\r\n");
    Replace(path, text);
    journal_.Add({"file", "", path, {{"path", path}}});
}

void FileSystem::AppendLine(const std::string& path, const std::string& line) {
    faults_.Check("FileSystem.AppendLine");
    if (!ParentExists(path)) throw PathNotFound(FolderOf(path));
    struct stat st {};
    const bool created = ::stat(path.c_str(), &st) != 0;
    AppendToFile(path, line + "\r\n");
    if (created) journal_.Add({"file", "", path, {{"path", path}}});
}

std::string FileSystem::ReadBytes(const std::string& path) {
    faults_.Check("FileSystem.ReadBytes");
    return ReadRegularFile(path, kMaxFileBytes);
}

void FileSystem::WriteBytes(const std::string& path, const std::string& bytes) {
    faults_.Check("FileSystem.WriteBytes");
    Replace(path, bytes);
    journal_.Add({"file", "", path, {{"path", path}}});
}

void FileSystem::Replace(const std::string& path, const std::string& bytes) {
    faults_.Check("FileSystem.Replace");
    ReplaceFile(path, bytes);
}

}  // namespace quillfen::standin
