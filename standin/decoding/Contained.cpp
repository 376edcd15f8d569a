#include "standin/decoding/Contained.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define QF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QF_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace quillfen::standin {

namespace {

#ifdef QF_ADDRESS_SANITIZER
constexpr bool kWatchResident = true;
constexpr bool kHearReports = true;
#else
constexpr bool kWatchResident = false;
constexpr bool kHearReports = false;
#endif

// The most of a child's sanitizer report kept; the rest is read and let go.
constexpr size_t kMostReport = 256 << 10;

// What a sanitizer's report from the child tells: a fault of the code it
// ran, a memory error (an access outside a block, a block used after it
// was freed or freed twice) or undefined behaviour; or an allocation the
// allocator would not make, too large or beyond the memory left, which is
// the child meeting its limits, as a plain build's allocation fails there.
// Read from the report's first line, which is there even when the child
// was ended while it wrote the rest.
enum class Reported { kNothing, kFault, kAllocationRefused };

Reported ReadReported(std::string_view report) {
    if (report.find(": runtime error: ") != std::string_view::npos) return Reported::kFault;
    const std::string_view header = "ERROR: AddressSanitizer: ";
    const size_t at = report.find(header);
    if (at == std::string_view::npos) return Reported::kNothing;
    const std::string_view what = report.substr(at + header.size());
    for (const std::string_view refused :
         {"allocator is out of memory", "out of memory", "requested allocation size", "calloc parameters overflow",
          "reallocarray parameters overflow", "pvalloc parameters overflow", "allocator exceeded the RSS limit",
          "specified RSS limit exceeded"})
        if (what.starts_with(refused)) return Reported::kAllocationRefused;
    return Reported::kFault;
}

// A process's figure from /proc (VmSize: its address space, VmRSS: its
// resident memory), in bytes; -1 when it cannot be read. Read with plain
// system calls: a child that may not allocate reads it too.
long long ProcessBytes(pid_t pid, const char* key) {
    char path[64], text[4096];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t n = 0;
    for (ssize_t got = 1; got > 0 && n < sizeof text - 1; n += static_cast<size_t>(got))
        if ((got = ::read(fd, text + n, sizeof text - 1 - n)) < 0) got = 0;
    ::close(fd);
    text[n] = '\0';
    const char* at = std::strstr(text, key);
    if (at == nullptr) return -1;
    return std::strtoll(at + std::strlen(key), nullptr, 10) * 1024;
}

// Sets a limit, soft and hard, keeping the inherited one where it is lower:
// no process may raise its hard limit, and a lower soft one is the user's.
bool KeepLower(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return false;
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
    return ::setrlimit(resource, &limit) == 0;
}

// The child's limits on processor time under those the process has: the
// soft one signals SIGXCPU, the hard one a second later kills. Under a
// hard limit of a second, the least a limit can be, both are that second
// (a soft limit of 0 would end the child at once).
rlimit ChildCpu(const ChildLimits& limits) {
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) != 0) cpu = {RLIM_INFINITY, RLIM_INFINITY};
    const rlim_t hard = std::min<rlim_t>(cpu.rlim_max, limits.cpuSeconds + 1);
    const rlim_t soft = std::min({cpu.rlim_cur, static_cast<rlim_t>(limits.cpuSeconds), hard > 1 ? hard - 1 : hard});
    return {soft, hard};
}

// In the child: the limits set, the caller's signal handlers (a fuzzer's,
// a sanitizer's) gone, so that a fault ends the child as the signal says;
// a sanitizer's reports go to `reports`, where there is one, and the
// fuzzer's death callback, which would take the child's end for its own,
// is dropped.
void EnterChild(const ChildLimits& limits, int reports) {
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU, SIGSYS, SIGTRAP, SIGALRM, SIGINT, SIGTERM, SIGPIPE})
        ::signal(sig, SIG_DFL);
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
#ifdef QF_ADDRESS_SANITIZER
    __sanitizer_set_death_callback(nullptr);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<uintptr_t>(reports)));
#else
    (void)reports;
#endif
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    const rlimit cpu = ChildCpu(limits);
    if (!KeepLower(RLIMIT_CPU, cpu.rlim_cur, cpu.rlim_max)) ::_exit(127);
    if (!kWatchResident) {
        const long long size = ProcessBytes(::getpid(), "VmSize:");
        if (size < 0 || !KeepLower(RLIMIT_AS, static_cast<rlim_t>(size) + limits.memoryBytes, RLIM_INFINITY)) ::_exit(127);
    }
}

std::string SignalFault(int sig) {
    const char* name = ::sigabbrev_np(sig);
    return std::string("it ended on SIG") + (name != nullptr ? name : std::to_string(sig).c_str());
}

// Reads what the child's sanitizer wrote on `fd` into `report`, up to the
// most kept: the bytes read, 0 at the end of the pipe, -1 when none are
// there yet.
ssize_t ReadReport(int fd, std::string& report) {
    char piece[4096];
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? -1 : 0;
    report.append(piece, std::min(static_cast<size_t>(n), kMostReport - std::min(kMostReport, report.size())));
    return n;
}

}  // namespace

ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int()>& body) {
    ChildOutcome outcome;
    // The child holds the write end and writes nothing: the end of the pipe
    // tells the parent it has ended.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        outcome.fault = std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    int reports[2] = {-1, -1};
    if (kHearReports && ::pipe2(reports, O_CLOEXEC) != 0) {
        outcome.fault = std::string("no pipe: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    auto closeReports = [&reports](int end) {
        if (reports[end] >= 0) ::close(reports[end]);
        reports[end] = -1;
    };
    const long long residentAtStart = kWatchResident ? ProcessBytes(::getpid(), "VmRSS:") : 0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.fault = std::string("no child process: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        closeReports(0);
        closeReports(1);
        return outcome;
    }
    if (child == 0) {
        ::close(fds[0]);
        if (reports[0] >= 0) ::close(reports[0]);
        EnterChild(limits, reports[1]);
        int answer = 125;
        try {
            answer = body();
        } catch (...) {
            ::_exit(126);
        }
        ::_exit(answer >= 0 && answer < 125 ? answer : 125);
    }
    ::close(fds[1]);
    closeReports(1);

    // Up to the end of the child, with what its sanitizer reports; the
    // child killed when it outlives its time or, watched, takes more memory
    // than it may.
    const auto deadline = start + std::chrono::seconds(limits.wallSeconds);
    std::string report;
    bool killed = false;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.fault = "it ran out of time";
            killed = true;
            break;
        }
        pollfd p[2] = {{fds[0], POLLIN, 0}, {reports[0], POLLIN, 0}};
        const int ready = ::poll(p, 2, static_cast<int>(kWatchResident ? std::min<long long>(left.count(), 10) : left.count()));
        if (ready > 0 && p[1].revents != 0 && ReadReport(reports[0], report) == 0) closeReports(0);
        if (ready > 0 && p[0].revents != 0) {
            uint8_t spill[64];
            if (::read(fds[0], spill, sizeof spill) == 0) break;
        } else if (ready < 0 && errno != EINTR) {
            outcome.fault = std::string("it could not be waited for: ") + std::strerror(errno);
            killed = true;
            break;
        }
        if (kWatchResident) {
            const long long resident = ProcessBytes(child, "VmRSS:");
            if (resident > residentAtStart + static_cast<long long>(limits.memoryBytes)) {
                outcome.fault = "it used more memory than it may";
                killed = true;
                break;
            }
        }
    }
    ::close(fds[0]);
    if (killed) ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The rest of the report, written before the child ended.
    if (reports[0] >= 0) {
        (void)::fcntl(reports[0], F_SETFL, O_NONBLOCK);
        while (ReadReport(reports[0], report) > 0) {
        }
        closeReports(0);
    }
    const Reported reported = ReadReported(report);
    if (reported == Reported::kFault) {
        // Under the sanitizers, a finding: the program ends as it would had
        // the fault been its own, so that a test or a fuzzer fails.
        std::fprintf(stderr, "A child process's sanitizer reported a fault of the code it ran:\n%s\n", report.c_str());
        std::abort();
    }
    if (reported == Reported::kAllocationRefused && !killed) {
        outcome.fault = "its memory ran out";
        return outcome;
    }
    if (killed) return outcome;
    if (WIFSIGNALED(status)) {
        outcome.fault = SignalFault(WTERMSIG(status));
        // Ended by its processor-time limit: signalled at the soft one, or
        // killed at the hard one (the same where the hard one is a second).
        const rlimit cpu = ChildCpu(limits);
        const double used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && cpu.rlim_max != RLIM_INFINITY &&
                                            used + 0.5 >= static_cast<double>(cpu.rlim_max))) {
            outcome.fault = "it used up its processor time";
            outcome.cpuSecondsUsedUp = static_cast<unsigned>(cpu.rlim_cur);
        }
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) >= 125) {
        outcome.fault = "it ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    } else {
        outcome.answered = true;
        outcome.answer = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace quillfen::standin
