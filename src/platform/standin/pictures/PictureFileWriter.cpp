#include "platform/standin/pictures/PictureFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quillfen::standin {

namespace {

std::atomic<unsigned> g_counter{0};

std::string Failed(const std::string& path, const std::string& reason) {
    return "The image could not be written to " + path + ": " + reason;
}

// A new file beside the target; -1 with errno set when none can be made.
int CreateBeside(const std::filesystem::path& target, std::string& tmp) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Not derived from the target's name, which may already be as long as a name can be.
        tmp = (dir / (".qfpicture-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter.fetch_add(1)) +
                      ".tmp"))
                  .string();
        // The usual mode of a new file; the process's umask applies.
        const int fd = ::open(tmp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The rename itself reaches the disk with the folder's entries; the file is
// whole either way, so a folder that cannot be flushed is no failure.
void SyncFolder(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

bool PictureFileWriter::Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return Write(path, bytes.data(), bytes.size(), error);
}

bool PictureFileWriter::Write(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
    return Write(path, {std::span<const uint8_t>(data, size)}, error);
}

bool PictureFileWriter::Write(const std::string& path, std::initializer_list<std::span<const uint8_t>> parts,
                              std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "The image could not be written: no file name was given";
        return false;
    }
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), ec)) {
        error = Failed(path, "the folder " + target.parent_path().string() + " does not exist");
        return false;
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = Failed(path, "a folder of that name exists");
        return false;
    }

    std::string tmp;
    const int fd = CreateBeside(target, tmp);
    if (fd < 0) {
        error = Failed(path, std::strerror(errno));
        return false;
    }
    // A replaced file keeps its permissions.
    if (exists) (void)::fchmod(fd, existing.st_mode & 07777);
    int writeError = 0;
    for (std::span<const uint8_t> part : parts) {
        size_t done = 0;
        while (writeError == 0 && done < part.size()) {
            const ssize_t n = ::write(fd, part.data() + done, part.size() - done);
            if (n < 0) {
                if (errno != EINTR) writeError = errno;
                continue;
            }
            done += static_cast<size_t>(n);
        }
    }
    // On disk before it takes the old file's name: a crash or a full disk
    // found only at write-back must not leave an empty or short file there.
    if (writeError == 0 && ::fdatasync(fd) != 0) writeError = errno;
    if (::close(fd) != 0 && writeError == 0) writeError = errno;
    if (writeError == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) writeError = errno;
    if (writeError != 0) {
        ::unlink(tmp.c_str());
        error = Failed(path, std::strerror(writeError));
        return false;
    }
    SyncFolder(target);
    error.clear();
    return true;
}

}  // namespace quillfen::standin
