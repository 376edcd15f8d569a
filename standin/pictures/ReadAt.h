#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace quillfen::standin
