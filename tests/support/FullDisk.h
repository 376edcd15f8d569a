#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace quillfen::testing {

// The disk as good as full for this process while one is alive: no regular
// file can grow beyond `bytes` (the file size limit). A write past it fails
// as on a full disk, wherever the writer's buffer happens to reach the disk:
// at a write, at a flush, at the close.
class FullDisk {
public:
    explicit FullDisk(std::uintmax_t bytes = 0) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The process is not to be stopped by the limit, only its writes.
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
};

}  // namespace quillfen::testing
