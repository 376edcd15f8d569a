#include "standin/decoding/Contained.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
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

// The child's status where it could not be put under its limits, and its
// body did not run; answers are below 125.
constexpr int kNotConfined = 127;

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

// Sets a limit, keeping the inherited one where it is lower: the soft one
// at most `soft`, the hard one at most `hard`. No process may raise its
// hard limit, and a lower soft one is the user's.
bool KeepLower(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return false;
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
    return ::setrlimit(resource, &limit) == 0;
}

// Sets a limit that the body may not raise, soft and hard alike: at most
// `most`, and no more than the inherited soft limit.
bool KeepLowerHard(int resource, rlim_t most) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max = std::min({limit.rlim_cur, limit.rlim_max, most});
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

// The system calls' architecture the filter below is written for; 0 where
// none is (x32 and others: their calls and their arguments' order differ),
// and there the child refuses to run its body rather than run it unconfined.
#if defined(__x86_64__) && !defined(__ILP32__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kAuditArch = 0;
#endif

// Calls newer than some system headers: numbered alike on every
// architecture the filter is written for.
#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif
#ifndef SYS_setxattrat
#define SYS_setxattrat 463
#endif
#ifndef SYS_removexattrat
#define SYS_removexattrat 466
#endif
#ifndef SYS_file_setattr
#define SYS_file_setattr 469
#endif

// A seccomp filter, written instruction by instruction: each rule is a test
// of the call's number, skipped whole when it is not that call, so that
// the number stays loaded for the next, and the rule ends in a verdict.
class CallFilter {
public:
    static constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
    static constexpr uint32_t Refuse(int error) { return SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA); }

    CallFilter() {
#ifdef SECCOMP_RET_KILL_PROCESS
        constexpr uint32_t kill = SECCOMP_RET_KILL_PROCESS;
#else
        constexpr uint32_t kill = SECCOMP_RET_KILL;
#endif
        // A call made through another architecture's entry (an x86-64
        // program may make i386's, and x32's with their bit set) is no call
        // this process makes: it ends it.
        Load(offsetof(seccomp_data, arch));
        Put(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0);
        Return(kill);
        Load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
        Put(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1);
        Return(kill);
#endif
    }

    // `nr` answered with `verdict`.
    void Always(long nr, uint32_t verdict) {
        Call(nr, 1);
        Return(verdict);
    }
    // `nr` answered with `verdict` unless the low word of its argument
    // `arg` has a bit of `bits`, or where it has one.
    void UnlessBits(long nr, int arg, uint32_t bits, uint32_t verdict) { OnWord(nr, arg, BPF_JSET, bits, kAllow, verdict); }
    void IfBits(long nr, int arg, uint32_t bits, uint32_t verdict) { OnWord(nr, arg, BPF_JSET, bits, verdict, kAllow); }
    // `nr` answered with `verdict` unless the low word of its argument
    // `arg` is `value`, or where it is.
    void UnlessValue(long nr, int arg, uint32_t value, uint32_t verdict) { OnWord(nr, arg, BPF_JEQ, value, kAllow, verdict); }
    void IfValue(long nr, int arg, uint32_t value, uint32_t verdict) { OnWord(nr, arg, BPF_JEQ, value, verdict, kAllow); }
    // `nr` answered with `verdict` unless its argument `arg`, a pointer, is
    // null: both its words 0.
    void UnlessNull(long nr, int arg, uint32_t verdict) {
        Call(nr, 6);
        Load(ArgWord(arg, false));
        Put(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 3);
        Load(ArgWord(arg, true));
        Put(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1);
        Return(kAllow);
        Return(verdict);
    }

    // Installs the filter, ending in allowing the rest; false when it
    // cannot be, or was written for no architecture.
    bool Install() {
        Return(kAllow);
        if (kAuditArch == 0 || full_) return false;
        const sock_fprog program{static_cast<unsigned short>(size_), code_.data()};
        return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
    }

private:
    static constexpr uint32_t ArgWord(int arg, bool high) {
        const bool little = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
        return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<size_t>(arg) + (high == little ? 4 : 0));
    }
    void Put(uint16_t code, uint32_t k, uint8_t jt, uint8_t jf) {
        if (size_ == code_.size()) {
            full_ = true;
            return;
        }
        code_[size_++] = sock_filter{code, jt, jf, k};
    }
    void Load(uint32_t offset) { Put(BPF_LD | BPF_W | BPF_ABS, offset, 0, 0); }
    void Return(uint32_t verdict) { Put(BPF_RET | BPF_K, verdict, 0, 0); }
    // `nr` answered with `met` where the low word of argument `arg` meets
    // the test `jump` (BPF_JEQ, BPF_JSET) with `k`, otherwise with `unmet`.
    void OnWord(long nr, int arg, uint16_t jump, uint32_t k, uint32_t met, uint32_t unmet) {
        Call(nr, 4);
        Load(ArgWord(arg, false));
        Put(BPF_JMP | jump | BPF_K, k, 0, 1);
        Return(met);
        Return(unmet);
    }
    // The rule's `length` instructions that follow, skipped for other calls.
    void Call(long nr, uint8_t length) { Put(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(nr), 0, length); }

    std::array<sock_filter, 256> code_{};
    size_t size_ = 0;
    bool full_ = false;
};

// Forbids the child what a decoder never does and a decoder taken over by
// its file would do to get out: start a process (which would outlive the
// child, or hold up its parent) or a program; act on another process
// (trace it, read or write its memory, signal it, take its descriptors,
// lower its limits); open a connection; change a file or its name, mode,
// owner or times; push input into a terminal; raise its own limits. The
// calls refused fail with EPERM, as denied by policy; clone3 and openat2,
// whose arguments a filter cannot read, fail with ENOSYS, which makes the C
// library fall back to clone and openat, which it can. A denylist, not a
// list of what is allowed: the C library and the sanitizers' runtimes make
// calls of their own, which differ between versions. False when the filter
// cannot be installed.
bool ForbidEscapes() {
    CallFilter filter;
    const uint32_t refused = CallFilter::Refuse(EPERM), absent = CallFilter::Refuse(ENOSYS);
    // Processes and programs; threads, clone with CLONE_THREAD, end with
    // the child.
    for (const long nr : {
#ifdef SYS_fork
             long{SYS_fork},
#endif
#ifdef SYS_vfork
             long{SYS_vfork},
#endif
             long{SYS_execve}, long{SYS_execveat}})
        filter.Always(nr, refused);
    filter.UnlessBits(SYS_clone, 0, CLONE_THREAD, refused);
    filter.Always(SYS_clone3, absent);
    // Other processes. A signal goes only to the child itself, as abort()
    // and the sanitizers send theirs; tkill and pidfd_send_signal, which
    // name no process the filter can check, not at all.
    const auto self = static_cast<uint32_t>(::getpid());
    for (const long nr : {long{SYS_kill}, long{SYS_tgkill}, long{SYS_rt_sigqueueinfo}, long{SYS_rt_tgsigqueueinfo}})
        filter.UnlessValue(nr, 0, self, refused);
    for (const long nr : {long{SYS_tkill}, long{SYS_pidfd_send_signal}, long{SYS_ptrace}, long{SYS_process_vm_readv},
                          long{SYS_process_vm_writev}, long{SYS_pidfd_getfd}})
        filter.Always(nr, refused);
    filter.UnlessNull(SYS_prlimit64, 2, refused);
    filter.Always(SYS_setrlimit, refused);
    // Connections; io_uring, whose operations (open, rename, connect...)
    // no filter sees.
    for (const long nr : {long{SYS_socket}, long{SYS_io_uring_setup}, long{SYS_io_uring_enter}, long{SYS_io_uring_register}})
        filter.Always(nr, refused);
    // Files: opened to write, create or truncate; changed by name or by a
    // descriptor the child holds, the picture's, opened to read.
    constexpr uint32_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;
#ifdef SYS_open
    filter.IfBits(SYS_open, 1, kWriting, refused);
#endif
    filter.IfBits(SYS_openat, 2, kWriting, refused);
    filter.Always(SYS_openat2, absent);
    for (const long nr : {
#ifdef SYS_creat
             long{SYS_creat}, long{SYS_unlink}, long{SYS_rmdir}, long{SYS_rename}, long{SYS_mkdir}, long{SYS_mknod},
             long{SYS_link}, long{SYS_symlink}, long{SYS_chmod}, long{SYS_chown}, long{SYS_lchown}, long{SYS_utime},
             long{SYS_utimes}, long{SYS_futimesat},
#endif
             long{SYS_truncate}, long{SYS_unlinkat}, long{SYS_renameat}, long{SYS_renameat2}, long{SYS_mkdirat},
             long{SYS_mknodat}, long{SYS_linkat}, long{SYS_symlinkat}, long{SYS_fchmod}, long{SYS_fchmodat},
             long{SYS_fchmodat2}, long{SYS_fchown}, long{SYS_fchownat}, long{SYS_utimensat}, long{SYS_setxattr},
             long{SYS_lsetxattr}, long{SYS_fsetxattr}, long{SYS_setxattrat}, long{SYS_removexattr},
             long{SYS_lremovexattr}, long{SYS_fremovexattr}, long{SYS_removexattrat}, long{SYS_file_setattr}})
        filter.Always(nr, refused);
    // A terminal's input.
    filter.IfValue(SYS_ioctl, 1, TIOCSTI, refused);
    return filter.Install();
}

// Standard input and output on /dev/null, and standard error, unless the
// caller keeps them; every other descriptor closed but those in `keep`.
void KeepOnly(std::array<int, 16>& keep, size_t kept) {
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        if (std::find(keep.begin(), keep.begin() + kept, fd) != keep.begin() + kept) continue;
        if (null < 0) ::close(fd);
        else if (null != fd) ::dup2(null, fd);
    }
    for (int fd = 0; fd <= 2 && kept < keep.size(); ++fd) keep[kept++] = fd;
    std::sort(keep.begin(), keep.begin() + kept);
    auto closeFrom = [](unsigned first, unsigned last) {
        if (first > last) return;
#ifdef SYS_close_range
        if (::syscall(SYS_close_range, first, last, 0) == 0) return;
#endif
        // Before close_range (Linux 5.9), one by one up to the limit on
        // descriptors, the last one a process may have opened.
        rlimit files{};
        const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
        for (rlim_t fd = first; fd <= last && fd < most; ++fd) ::close(static_cast<int>(fd));
    };
    unsigned next = 0;
    for (size_t i = 0; i < kept; ++i) {
        if (keep[i] < 0) continue;
        const auto fd = static_cast<unsigned>(keep[i]);
        if (fd > next) closeFrom(next, fd - 1);
        next = std::max(next, fd + 1);
    }
    closeFrom(next, ~0u);
}

// Gives up every capability: a child run by the superuser then may not
// override files' modes, raise a hard limit, mount, or signal others'
// processes. Without new privileges, as the filter needs, it cannot get
// them back.
bool DropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// In the child: the caller's signal handlers (a fuzzer's, a sanitizer's)
// gone, so that a fault ends the child as the signal says; a sanitizer's
// reports go to `reports`, where there is one, and the fuzzer's death
// callback, which would take the child's end for its own, is dropped; the
// descriptors but those kept closed; the limits set, hard; then the calls
// that would get out of them forbidden. Where any of it cannot be done the
// child ends, its body not run.
void EnterChild(const ChildLimits& limits, int reports, std::initializer_list<int> keepAlso) {
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU, SIGSYS, SIGTRAP, SIGALRM, SIGINT, SIGTERM, SIGPIPE})
        ::signal(sig, SIG_DFL);
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    std::array<int, 16> keep{};
    size_t kept = 0;
    if (reports >= 0) keep[kept++] = reports;
    for (const int fd : keepAlso)
        if (kept + 3 < keep.size()) keep[kept++] = fd;
        else ::_exit(kNotConfined);
    KeepOnly(keep, kept);
#ifdef QF_ADDRESS_SANITIZER
    __sanitizer_set_death_callback(nullptr);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<uintptr_t>(reports)));
#endif
    if (!KeepLowerHard(RLIMIT_CORE, 0)) ::_exit(kNotConfined);
    const rlimit cpu = ChildCpu(limits);
    if (!KeepLower(RLIMIT_CPU, cpu.rlim_cur, cpu.rlim_max)) ::_exit(kNotConfined);
    if (!kWatchResident) {
        const long long size = ProcessBytes(::getpid(), "VmSize:");
        const auto most = static_cast<rlim_t>(size) + limits.memoryBytes;
        if (size < 0 || !KeepLowerHard(RLIMIT_AS, most)) ::_exit(kNotConfined);
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !DropCapabilities() || !ForbidEscapes()) ::_exit(kNotConfined);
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

#ifdef QF_ADDRESS_SANITIZER
// A child's report with its frames symbolized. The child may start no
// symbolizer: its frames name only a module and an offset, after its
// sanitizer's warnings that it could not. They are symbolized here, in the
// process it was forked from, where each address holds the same code.
std::string Symbolized(std::string_view report) {
    std::string out;
    while (!report.empty()) {
        const size_t end = std::min(report.find('\n'), report.size());
        const std::string_view line = report.substr(0, end);
        report.remove_prefix(std::min(end + 1, report.size()));
        if (line.find("WARNING: failed to fork") != std::string_view::npos ||
            line.find("WARNING: Failed to use and restart external symbolizer") != std::string_view::npos)
            continue;
        // "    #3 0x55aba6296605  (/path/program+0xf2605) (BuildId: ...)"
        const size_t hash = line.find_first_not_of(' ');
        const size_t pc = hash == std::string_view::npos ? hash : line.find(" 0x", hash);
        const size_t after = pc == std::string_view::npos ? pc : line.find(' ', pc + 1);
        if (after == std::string_view::npos || line[hash] != '#' || line.substr(after, 3) != "  (") {
            out.append(line).append("\n");
            continue;
        }
        char frame[1024] = "";
        const unsigned long long address = std::strtoull(std::string(line.substr(pc + 1, after - pc - 1)).c_str(), nullptr, 16);
        __sanitizer_symbolize_pc(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), "%p %F %L", frame, sizeof frame);
        if (frame[0] == '\0') out.append(line);
        else out.append(line.substr(0, pc + 1)).append(frame);
        out.append("\n");
    }
    return out;
}
#endif

// Whether the child `pid`, not yet waited for, has ended.
bool Ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

ChildOutcome RunInChild(const ChildLimits& limits, std::initializer_list<int> keep, const std::function<int()>& body) {
    ChildOutcome outcome;
    int reports[2] = {-1, -1};
    if (kHearReports && ::pipe2(reports, O_CLOEXEC) != 0) {
        outcome.fault = std::string("no pipe: ") + std::strerror(errno);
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
        closeReports(0);
        closeReports(1);
        return outcome;
    }
    if (child == 0) {
        EnterChild(limits, reports[1], keep);
        int answer = 125;
        try {
            answer = body();
        } catch (...) {
            ::_exit(126);
        }
        ::_exit(answer >= 0 && answer < 125 ? answer : 125);
    }
    closeReports(1);

    // Up to the end of the child itself, which, started processes being
    // forbidden it, holds nothing else up; with what its sanitizer
    // reports; the child killed when it outlives its time or, watched,
    // takes more memory than it may. Its end is heard on a descriptor of
    // the process (Linux 5.3), or else looked for every 10 ms.
#ifdef SYS_pidfd_open
    const int ending = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#else
    const int ending = -1;
#endif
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
        const bool looked = kWatchResident || ending < 0;
        pollfd p[2] = {{ending, POLLIN, 0}, {reports[0], POLLIN, 0}};
        const int ready = ::poll(p, 2, static_cast<int>(looked ? std::min<long long>(left.count(), 10) : left.count()));
        if (ready < 0 && errno != EINTR) {
            outcome.fault = std::string("it could not be waited for: ") + std::strerror(errno);
            killed = true;
            break;
        }
        if (ready > 0 && p[1].revents != 0 && ReadReport(reports[0], report) == 0) closeReports(0);
        if (ending >= 0 ? ready > 0 && p[0].revents != 0 : Ended(child)) break;
        if (kWatchResident) {
            const long long resident = ProcessBytes(child, "VmRSS:");
            if (resident > residentAtStart + static_cast<long long>(limits.memoryBytes)) {
                outcome.fault = "it used more memory than it may";
                killed = true;
                break;
            }
        }
    }
    if (ending >= 0) ::close(ending);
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
#ifdef QF_ADDRESS_SANITIZER
        report = Symbolized(report);
#endif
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
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNotConfined) {
        outcome.fault = "it could not be confined";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) >= 125) {
        outcome.fault = "it ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    } else {
        outcome.answered = true;
        outcome.answer = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace quillfen::standin
