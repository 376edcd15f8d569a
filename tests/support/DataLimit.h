#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/ChildProcess.h"

namespace quillfen::testing {

// Where the address sanitizer runs, its own mappings count against any limit
// on the process's memory: tests of such limits are skipped there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A figure of this process's status ("VmData:", "VmSize:"), in kilobytes;
// -1 when it cannot be read.
inline long long ProcessKib(const std::string& figure) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kib = -1;
    while (status >> key)
        if (key == figure && status >> kib) break;
    return kib;
}

// Runs `body` (returning an exit status of 0 to 255) in a child process that
// may hold `headroom` bytes more data than it holds at the start, and
// answers what it returned: memory as good as used up, for that child
// alone. 254 when the limit could not be set; -1 when the child could not be
// started or did not end by itself.
template <typename Body>
int WithDataHeadroom(long long headroom, Body body) {
    return InChildProcess([&] {
        const long long kib = ProcessKib("VmData:");
        rlimit r{};
        ::getrlimit(RLIMIT_DATA, &r);
        auto limit = [&](long long more) {
            r.rlim_cur = static_cast<rlim_t>(kib * 1024 + more);
            return kib >= 0 && ::setrlimit(RLIMIT_DATA, &r) == 0;
        };
        // What the heap keeps free from earlier tests would be handed out
        // before the limit is met: it is taken first, with no room to grow.
        if (!limit(0)) return 254;
        for (size_t n = ::mallinfo2().fordblks; n >= 64;)
            if (std::malloc(n) == nullptr) n /= 2;
        if (!limit(headroom)) return 254;
        return body();
    });
}

}  // namespace quillfen::testing
