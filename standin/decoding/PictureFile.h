#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillfen::standin {

// Opens a picture file to read, or gives -1. It never blocks on a FIFO or a
// device put in the file's place, and `size` is set only for a regular file
// (0 otherwise, so nothing is read from what is not one).
inline int OpenToRead(const std::string& path, uint64_t& size) {
    size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads `n` bytes of the file `fd` at offset `at` into `out`, through reads
// that are interrupted or come back short; the bytes read, fewer only where
// the file ends or cannot be read. The file's own offset is left alone, so
// readers of one descriptor do not disturb each other.
inline size_t ReadAt(int fd, uint64_t at, void* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, static_cast<char*>(out) + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// A picture's bytes: a stretch of a regular file open for reading (the
// whole file, or an icon's image inside it), read by offset from its start.
// The descriptor stays its opener's; a decoding child reads the very file
// whose header its parent read, through the descriptor it inherits.
class PictureFile {
public:
    PictureFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

    int Descriptor() const { return fd_; }
    // Where the stretch starts in the file, and its length.
    uint64_t Offset() const { return offset_; }
    uint64_t Size() const { return size_; }
    // The `n` bytes at `at` of the stretch, fewer where it or the file ends.
    size_t Read(uint64_t at, void* out, size_t n) const {
        if (at >= size_) return 0;
        return ReadAt(fd_, offset_ + at, out, static_cast<size_t>(std::min<uint64_t>(n, size_ - at)));
    }
    // The part of `size` bytes at `at`, cut at the stretch's end.
    PictureFile Part(uint64_t at, uint64_t size) const {
        PictureFile part(fd_, 0);
        part.offset_ = offset_ + std::min(at, size_);
        part.size_ = std::min(size, size_ - std::min(at, size_));
        return part;
    }

private:
    int fd_;
    uint64_t offset_ = 0;
    uint64_t size_;
};

// A picture file opened to read with OpenToRead, closed with the object.
class OpenPicture {
public:
    explicit OpenPicture(const std::string& path) : fd_(OpenToRead(path, size_)), error_(fd_ < 0 ? errno : 0) {}
    ~OpenPicture() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenPicture(const OpenPicture&) = delete;
    OpenPicture& operator=(const OpenPicture&) = delete;

    bool Opened() const { return fd_ >= 0; }
    // Why it could not be opened (errno); 0 when it was.
    int Error() const { return error_; }
    // Whether what was opened is a regular file (a FIFO, a device or a
    // folder put in its place is none).
    bool Regular() const {
        struct stat st {};
        return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    }
    // Its bytes: none unless it is a regular file.
    PictureFile File() const { return PictureFile(fd_, Regular() ? size_ : 0); }

private:
    uint64_t size_ = 0;  // set as the file is opened: before fd_
    int fd_;
    int error_;
};

}  // namespace quillfen::standin
