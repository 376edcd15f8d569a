#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace quillfen::standin {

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
