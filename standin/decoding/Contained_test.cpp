#include "standin/decoding/Contained.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/io_uring.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "standin/decoding/PictureMemory.h"
#include "support/ChildProcess.h"
#include "support/DataLimit.h"

namespace quillfen::standin {
namespace {

// The child's answer comes back, and what it writes into a shared block
// is there for the caller once it has ended.
TEST(ContainedTest, TheChildsAnswerAndWhatItWritesIntoSharedMemoryComeBack) {
    const size_t bytes = 3 << 20;
    auto* shared = static_cast<uint8_t*>(MapSharedBlock(bytes));
    const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, [&] {
        for (size_t i = 0; i < 3; ++i) std::memset(shared + (i << 20), 0xA0 + static_cast<int>(i), 1 << 20);
        return 42;
    });
    ASSERT_TRUE(outcome.answered) << outcome.fault;
    EXPECT_EQ(outcome.answer, 42);
    EXPECT_EQ(shared[0], 0xA0);
    EXPECT_EQ(shared[(1 << 20) + 5], 0xA1);
    EXPECT_EQ(shared[bytes - 1], 0xA2);
    ::munmap(shared, bytes);
}

// A body that takes memory without end is stopped at the limit: by the
// address-space limit, where its allocation fails, or, under the address
// sanitizer, killed by the parent watching it.
TEST(ContainedTest, ABodyThatSwellsIsStoppedAtItsMemoryLimit) {
    ChildLimits limits;
    limits.memoryBytes = 64 << 20;
    const ChildOutcome outcome = RunInChild(limits, {}, []() {
        std::vector<std::unique_ptr<char[]>> held;
        // At most 4 GB, touched a megabyte at a time.
        for (int i = 0; i < 4096; ++i) {
            held.emplace_back(new char[1 << 20]);
            std::memset(held.back().get(), 1, 1 << 20);
            ::usleep(100);
        }
        return 0;
    });
    EXPECT_FALSE(outcome.answered);
    EXPECT_FALSE(outcome.fault.empty());
}

// The limit on `resource` that a child runs under; false when it did not
// run.
bool LimitInChild(int resource, rlimit& seen) {
    auto* shared = static_cast<rlimit*>(MapSharedBlock(4096));
    const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, [resource, shared] {
        ::getrlimit(resource, shared);
        return 0;
    });
    seen = *shared;
    ::munmap(shared, 4096);
    return outcome.answered && outcome.answer == 0;
}

// The child's limits on processor time where the process inherited others,
// without the privilege to raise a hard limit (as a user runs): 30 seconds
// signalled, 31 ending it; an inherited hard limit below that (`ulimit -t
// 20`) is kept, the signal a second before it, except under the least hard
// limit, a second, which the child has whole; a lower soft limit is kept.
TEST(ContainedTest, AnInheritedLimitLowerThanTheChildsIsKept) {
    struct Case {
        rlim_t soft, hard, childSoft, childHard;
    };
    const Case cases[] = {
        {RLIM_INFINITY, RLIM_INFINITY, 30, 31},
        {20, 20, 19, 20},
        {15, 20, 15, 20},
        {10, RLIM_INFINITY, 10, 31},
        {40, 50, 30, 31},
        {2, 2, 1, 2},
        {1, 1, 1, 1},
        {1, 5, 1, 5},
    };
    for (const Case& c : cases) {
        const int status = quillfen::testing::InChildProcess([&] {
            const rlimit inherited{c.soft, c.hard};
            if (::setrlimit(RLIMIT_CPU, &inherited) != 0 || !quillfen::testing::DropCapabilities()) return 2;
            rlimit seen{};
            if (!LimitInChild(RLIMIT_CPU, seen)) return 3;
            return seen.rlim_cur == c.childSoft && seen.rlim_max == c.childHard ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << c.soft << " / " << c.hard << " (3: the child did not run; 4: other limits)";
    }
}

// A body that spins is ended by its processor-time limit, and the outcome
// says so with the seconds it had: signalled at its soft limit, or, under
// an inherited hard limit of a second, killed at it.
TEST(ContainedTest, ABodyEndedByItsProcessorTimeSaysSo) {
    auto spin = []() -> int {
        volatile unsigned long n = 0;
        while (true) n = n + 1;
    };
    ChildLimits limits;
    limits.cpuSeconds = 1;
    limits.wallSeconds = 10;
    const ChildOutcome signalled = RunInChild(limits, {}, spin);
    EXPECT_FALSE(signalled.answered);
    EXPECT_EQ(signalled.cpuSecondsUsedUp, 1u) << signalled.fault;
    EXPECT_EQ(signalled.fault, "it used up its processor time");
    const int status = quillfen::testing::InChildProcess([&] {
        const rlimit inherited{1, 1};
        if (::setrlimit(RLIMIT_CPU, &inherited) != 0 || !quillfen::testing::DropCapabilities()) return 2;
        const ChildOutcome killed = RunInChild(ChildLimits{}, {}, spin);
        return !killed.answered && killed.cpuSecondsUsedUp == 1 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    // Other ends say nothing of processor time.
    const ChildOutcome aborted = RunInChild(limits, {}, []() -> int { std::abort(); });
    EXPECT_EQ(aborted.cpuSecondsUsedUp, 0u);
    EXPECT_EQ(aborted.fault, "it ended on SIGABRT");
}

char g_eightBytes[8];

// Under the sanitizers, a memory error or undefined behaviour in the child
// is the program's fault, not a refusal of what it was given: the caller
// prints the sanitizer's report and aborts, so that the test or fuzzer that
// ran it fails. A plain build cannot see them.
TEST(ContainedTest, AMemoryErrorInTheChildEndsTheCallerUnderTheSanitizers) {
    if (!quillfen::testing::kAddressSanitizer) GTEST_SKIP() << "only the sanitizers see a memory error";
    struct Case {
        int (*body)();
        const char* report;
    };
    const Case cases[] = {
        // As a decoder copies a row past the end of its buffer.
        {[]() {
             char* block = new char[3560];
             const char row[32] = {};
             volatile size_t at = 3560;
             std::memcpy(block + at, row, sizeof row);
             delete[] block;
             return 0;
         },
         "WRITE of size 32.*heap-buffer-overflow"},
        {[]() {
             int* block = new int[4];
             delete[] block;
             volatile int* dangling = block;
             return dangling[1];
         },
         "heap-use-after-free"},
        {[]() {
             void* volatile block = std::malloc(16);
             std::free(block);
             std::free(block);
             return 0;
         },
         "double-free"},
        {[]() {
             char local[8] = {};
             char* const at = local;
             volatile size_t past = 8;
             return static_cast<int>(at[past]);
         },
         "stack-buffer-overflow"},
        {[]() {
             char* const at = g_eightBytes;
             volatile size_t past = 8;
             at[past] = 1;
             return 0;
         },
         "global-buffer-overflow"},
        {[]() {
             volatile int most = INT_MAX;
             return most + 1 > 0 ? 0 : 1;
         },
         "runtime error: signed integer overflow"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(RunInChild(ChildLimits{}, {}, c.body), std::string("sanitizer reported a fault.*") + c.report);
}

// As a decoder copies a row past the end of its buffer.
__attribute__((noinline)) int CopyARowPastTheBlock() {
    char* block = new char[64];
    const char row[32] = {};
    volatile size_t at = 48;
    std::memcpy(block + at, row, sizeof row);
    delete[] block;
    return 0;
}

// The report names the functions of the fault, though the child
// may start no symbolizer.
TEST(ContainedTest, AChildsSanitizerReportNamesTheFunctionsOfTheFault) {
    if (!quillfen::testing::kAddressSanitizer) GTEST_SKIP() << "only the sanitizers see a memory error";
    EXPECT_DEATH(RunInChild(ChildLimits{}, {}, CopyARowPastTheBlock),
                 "heap-buffer-overflow.*#1 0x[0-9a-f]+ in quillfen::standin::.*CopyARowPastTheBlock");
}

// A child that meets its limits is refused, in every build, and under the
// sanitizers does not end the caller: an allocation beyond what the
// allocator makes, or beyond the memory left, and a plain fault, whose
// handler the child resets.
TEST(ContainedTest, AChildMeetingItsLimitsIsRefusedAndTheCallerGoesOn) {
    struct Case {
        int (*body)();
        const char* faultUnderTheSanitizers;
    };
    const Case cases[] = {
        {[]() {
             volatile size_t huge = size_t{1} << 42;
             void* block = std::malloc(huge);
             return block == nullptr ? 3 : 0;
         },
         "its memory ran out"},
        {[]() {
             volatile size_t huge = SIZE_MAX / 2;
             void* block = std::calloc(huge, 4);
             return block == nullptr ? 3 : 0;
         },
         "its memory ran out"},
        {[]() {
             volatile size_t huge = size_t{1} << 42;
             char* block = new char[huge];
             block[0] = 1;
             return 0;
         },
         "its memory ran out"},
        {[]() {
             volatile int* nowhere = nullptr;
             *nowhere = 1;
             return 0;
         },
         "it ended on SIGSEGV"},
    };
    for (const Case& c : cases) {
        const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, c.body);
        EXPECT_FALSE(outcome.answered && outcome.answer == 0) << c.faultUnderTheSanitizers;
        if (quillfen::testing::kAddressSanitizer) {
            EXPECT_EQ(outcome.fault, c.faultUnderTheSanitizers);
        }
    }
}

// So with address space: a soft limit the process inherited below what a
// child may take is kept, and made the hard one.
TEST(ContainedTest, AnInheritedLimitOnAddressSpaceLowerThanTheChildsIsKept) {
    if (quillfen::testing::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's children are watched, not limited";
    const int status = quillfen::testing::InChildProcess([] {
        rlimit space{};
        ::getrlimit(RLIMIT_AS, &space);
        // 64 MB more than the process holds; the child may take 1 GB.
        const long long kib = quillfen::testing::ProcessKib("VmSize:");
        space.rlim_cur = static_cast<rlim_t>(kib) * 1024 + (64 << 20);
        if (kib < 0 || ::setrlimit(RLIMIT_AS, &space) != 0) return 2;
        rlimit seen{};
        if (!LimitInChild(RLIMIT_AS, seen)) return 3;
        // Hard, too: the body may not raise it again.
        return seen.rlim_cur == space.rlim_cur && seen.rlim_max == space.rlim_cur ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

// A block of memory shared with the children, holding a `T`.
template <typename T>
class Shared {
public:
    Shared() : block_(new (MapSharedBlock(sizeof(T))) T{}) {}
    ~Shared() { ::munmap(block_, sizeof(T)); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    T* operator->() const { return block_; }
    T* get() const { return block_; }

private:
    T* block_;
};

// What follows acts in the child as a decoder taken over by its file would.

// It may not raise its limits back, by either call, nor then map
// gigabytes (the address sanitizer's children have no such limit: the
// parent watches their memory).
TEST(ContainedTest, ABodyCannotRaiseItsLimits) {
    struct Seen {
        int raised[3];
        rlimit before[3], after[3];
        bool mapped;
    };
    const __rlimit_resource resources[] = {RLIMIT_AS, RLIMIT_CPU, RLIMIT_CORE};
    Shared<Seen> seen;
    const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, [&] {
        for (int i = 0; i < 3; ++i) {
            ::getrlimit(resources[i], &seen->before[i]);
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY}, toHard{seen->before[i].rlim_max, seen->before[i].rlim_max};
            for (const rlimit& want : {unlimited, toHard}) {
                if (::setrlimit(resources[i], &want) == 0) seen->raised[i] |= 1;
                if (::prlimit(0, resources[i], &want, nullptr) == 0) seen->raised[i] |= 2;
            }
            ::getrlimit(resources[i], &seen->after[i]);
        }
        void* gigabytes = ::mmap(nullptr, size_t{8} << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        seen->mapped = gigabytes != MAP_FAILED;
        return 0;
    });
    ASSERT_TRUE(outcome.answered) << outcome.fault;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen->raised[i], 0) << "limit " << resources[i] << " (1: by setrlimit, 2: by prlimit)";
        EXPECT_EQ(seen->after[i].rlim_cur, seen->before[i].rlim_cur) << resources[i];
        EXPECT_EQ(seen->after[i].rlim_max, seen->before[i].rlim_max) << resources[i];
    }
    if (!quillfen::testing::kAddressSanitizer) {
        EXPECT_FALSE(seen->mapped);
        EXPECT_EQ(seen->before[0].rlim_cur, seen->before[0].rlim_max) << "a soft limit on address space only";
    }
}

// A process the body would start sleeps an hour; the program it would run
// too.
[[noreturn]] void SleepAnHour() {
    ::sleep(3600);
    ::_exit(0);
}

pid_t StartBySpawning() {
    pid_t pid = -1;
    char sleep[] = "sleep", hour[] = "3600";
    char* argv[] = {sleep, hour, nullptr};
    return ::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// It may start no process nor program: each would hold the run up (what it
// inherited, the end of a pipe, it holds), and outlive it, out of reach of
// a kill of the child or its group where it is in a session of its own.
// The run answers at once, in time for the test, while every one of them
// would sleep an hour; and none of its processes is left after it.
TEST(ContainedTest, ABodyCannotStartAProcessOrAProgram) {
    struct Case {
        const char* how;
        pid_t (*start)();
    };
    const Case cases[] = {
        {"fork()",
         [] {
             const pid_t pid = ::fork();
             if (pid == 0) SleepAnHour();
             return pid;
         }},
#ifdef SYS_fork
        {"the fork call",
         [] {
             const auto pid = static_cast<pid_t>(::syscall(SYS_fork));
             if (pid == 0) SleepAnHour();
             return pid;
         }},
#endif
        {"clone without CLONE_THREAD",
         [] {
             const auto pid = static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
             if (pid == 0) SleepAnHour();
             return pid;
         }},
        {"clone3",
         [] {
             clone_args args{};
             args.exit_signal = SIGCHLD;
             const auto pid = static_cast<pid_t>(::syscall(SYS_clone3, &args, sizeof args));
             if (pid == 0) SleepAnHour();
             return pid;
         }},
        {"a process of a session of its own",
         [] {
             const pid_t pid = ::fork();
             if (pid == 0) {
                 ::setsid();
                 SleepAnHour();
             }
             return pid;
         }},
        {"setsid, then fork()",
         [] {
             ::setsid();
             const pid_t pid = ::fork();
             if (pid == 0) SleepAnHour();
             return pid;
         }},
        {"posix_spawn", StartBySpawning},
        {"exec",
         []() -> pid_t {
             ::execl("/bin/sh", "sh", "-c", "sleep 3600", static_cast<char*>(nullptr));
             return -1;
         }},
    };
    for (const Case& c : cases) {
        Shared<pid_t> started;
        ChildLimits limits;
        limits.wallSeconds = 20;
        const ChildOutcome outcome = RunInChild(limits, {}, [&] {
            *started.get() = c.start();
            return *started.get() > 0 ? 1 : 0;
        });
        EXPECT_TRUE(outcome.answered && outcome.answer == 0) << c.how << ": " << outcome.fault << outcome.answer;
        const pid_t pid = *started.get();
        if (pid > 0) {
            EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << c.how << ": process " << pid << " outlived the run";
            ::kill(pid, SIGKILL);
        }
    }
}

// Threads it may start (libwebp decodes with them), and join.
TEST(ContainedTest, ABodyMayStartThreads) {
    Shared<int> done;
    const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, [&] {
        std::thread worker([&] { *done.get() = 7; });
        worker.join();
        return *done.get() == 7 ? 3 : 4;
    });
    EXPECT_TRUE(outcome.answered) << outcome.fault;
    EXPECT_EQ(outcome.answer, 3);
}

// Standard input gives it nothing, and standard output and error take
// what it writes nowhere: not the caller's.
TEST(ContainedTest, ABodyReadsNothingFromStandardInputAndWritesNowhere) {
    const int status = quillfen::testing::InChildProcess([] {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::write(in[1], "secret", 6) != 6) return 2;
        if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 || ::dup2(out[1], STDERR_FILENO) < 0) return 2;
        const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, [] {
            char got[8];
            const bool nothing = ::read(STDIN_FILENO, got, sizeof got) == 0;
            const bool written = ::write(STDOUT_FILENO, "out", 3) == 3 && ::write(STDERR_FILENO, "err", 3) == 3;
            return nothing && written ? 0 : 1;
        });
        if (!outcome.answered || outcome.answer != 0) return 3;
        char heard[8];
        (void)::fcntl(out[0], F_SETFL, O_NONBLOCK);
        return ::read(out[0], heard, sizeof heard) < 0 && errno == EAGAIN ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "3: it read the caller's input; 4: the caller's output has what it wrote";
}

// It has no descriptor of the caller's but those it is given: one opened
// without close-on-exec, or at a high number, is closed, and a kept one
// open, close-on-exec or not. Its own are its standard three, the kept
// one, and, under the sanitizers, their reports' pipe.
TEST(ContainedTest, ABodyHasNoDescriptorButThoseItIsGiven) {
    const int stray = ::open("/dev/null", O_RDONLY);
    const int high = ::fcntl(stray, F_DUPFD, 900);
    const int kept = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(stray, 0);
    ASSERT_GE(high, 0);
    ASSERT_GE(kept, 0);
    struct Seen {
        bool strayOpen, highOpen;
        int keptRead;
        int open;
    };
    Shared<Seen> seen;
    const ChildOutcome outcome = RunInChild(ChildLimits{}, {kept}, [&] {
        seen->strayOpen = ::fcntl(stray, F_GETFD) >= 0;
        seen->highOpen = ::fcntl(high, F_GETFD) >= 0;
        char zero = 1;
        seen->keptRead = static_cast<int>(::read(kept, &zero, 1)) + zero;
        seen->open = -1;
        if (DIR* fds = ::opendir("/proc/self/fd")) {
            // Less ".", ".." and the listing's own.
            seen->open = -3;
            while (::readdir(fds) != nullptr) ++seen->open;
            ::closedir(fds);
        }
        return 0;
    });
    ::close(stray);
    ::close(high);
    ::close(kept);
    ASSERT_TRUE(outcome.answered) << outcome.fault;
    EXPECT_FALSE(seen->strayOpen);
    EXPECT_FALSE(seen->highOpen);
    EXPECT_EQ(seen->keptRead, 1) << "the kept descriptor did not read";
    EXPECT_EQ(seen->open, quillfen::testing::kAddressSanitizer ? 5 : 4);
}

// A body that closes its descriptors and sleeps is still ended at its
// time: the caller waits for the child itself, not for a pipe it holds.
TEST(ContainedTest, ABodyThatClosesItsDescriptorsAndSleepsIsEndedAtItsTime) {
    ChildLimits limits;
    limits.wallSeconds = 1;
    const ChildOutcome outcome = RunInChild(limits, {}, [] {
        for (int fd = 0; fd < 4096; ++fd) ::close(fd);
        ::sleep(3600);
        return 0;
    });
    EXPECT_FALSE(outcome.answered);
    EXPECT_EQ(outcome.fault, "it ran out of time");
}

// Nor may it act on another process, its caller first, open a connection,
// or change a file, the one it reads or any other: each such call fails
// with EPERM, and the file is as it was.
TEST(ContainedTest, ABodyCannotReachOtherProcessesConnectionsOrFiles) {
    const std::string dir = ::testing::TempDir() + "contained-files";
    ::mkdir(dir.c_str(), 0700);
    const std::string file = dir + "/picture", renamed = dir + "/renamed", created = dir + "/created";
    {
        std::ofstream(file) << "kept";
    }
    ::chmod(file.c_str(), 0644);
    const int picture = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(picture, 0);
    static int s_local = 5;
    struct Case {
        const char* what;
        std::function<long()> call;
    };
    const Case cases[] = {
        {"tracing the caller", [] { return ::ptrace(PTRACE_SEIZE, ::getppid(), nullptr, nullptr); }},
        {"reading the caller's memory",
         [] {
             int into = 0;
             iovec local{&into, sizeof into}, remote{&s_local, sizeof s_local};
             return ::process_vm_readv(::getppid(), &local, 1, &remote, 1, 0);
         }},
        {"signalling the caller", [] { return ::kill(::getppid(), 0); }},
        {"signalling its group", [] { return ::kill(0, 0); }},
        {"signalling every process", [] { return ::kill(-1, 0); }},
        {"signalling the caller's thread", [] { return ::syscall(SYS_tgkill, ::getppid(), ::getppid(), 0); }},
        {"signalling a thread by tkill", [] { return ::syscall(SYS_tkill, ::getppid(), 0); }},
        {"lowering the caller's limits",
         [] {
             rlimit files{};
             ::getrlimit(RLIMIT_NOFILE, &files);
             return ::prlimit(::getppid(), RLIMIT_NOFILE, &files, nullptr);
         }},
        {"opening a socket", [] { return ::socket(AF_UNIX, SOCK_STREAM, 0); }},
        {"opening an io_uring",
         [] {
             io_uring_params params{};
             return ::syscall(SYS_io_uring_setup, 1, &params);
         }},
        {"opening a file to write", [&] { return ::open(file.c_str(), O_WRONLY); }},
        {"truncating a file as it opens", [&] { return ::open(file.c_str(), O_RDONLY | O_TRUNC); }},
        {"creating a file", [&] { return ::open(created.c_str(), O_RDONLY | O_CREAT, 0644); }},
        {"truncating a file", [&] { return ::truncate(file.c_str(), 0); }},
        {"removing a file", [&] { return ::unlink(file.c_str()); }},
        {"renaming a file", [&] { return ::rename(file.c_str(), renamed.c_str()); }},
        {"changing a file's mode", [&] { return ::chmod(file.c_str(), 0); }},
        {"changing the mode of the file it reads", [&] { return ::fchmod(picture, 0); }},
    };
    for (const Case& c : cases) {
        const ChildOutcome outcome = RunInChild(ChildLimits{}, {picture}, [&] {
            errno = 0;
            const long got = c.call();
            return got == -1 && errno == EPERM ? 0 : 1;
        });
        EXPECT_TRUE(outcome.answered && outcome.answer == 0) << c.what << ": " << outcome.fault << outcome.answer;
    }
    ::close(picture);
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_NE(::access(renamed.c_str(), F_OK), 0);
    EXPECT_NE(::access(created.c_str(), F_OK), 0);
    std::filesystem::remove_all(dir);
}

// Installs in this process, for good, a filter that answers the call `nr`
// with `error`, where its first argument is `first`, or whatever it is
// where `first` is negative; false when it cannot.
bool RefuseInThisProcess(long nr, long first, int error) {
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(nr), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(first), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // Where any first argument will do, on to the refusal either way.
    if (first < 0) code[3] = BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0);
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Where the child cannot be confined, its body is not run, and the outcome
// says why: here the process may install no filter of its own.
TEST(ContainedTest, ABodyThatCannotBeConfinedIsNotRun) {
    Shared<int> ran;
    const int status = quillfen::testing::InChildProcess([&] {
        if (!RefuseInThisProcess(SYS_prctl, PR_SET_SECCOMP, EINVAL)) return 2;
        const ChildOutcome outcome = RunInChild(ChildLimits{}, {}, [&] {
            *ran.get() = 1;
            return 0;
        });
        return !outcome.answered && outcome.fault == "it could not be confined" ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(*ran.get(), 0);
}

// Where the system has no descriptors of processes (before Linux 5.3), the
// child's end is still heard, and its time still kept.
TEST(ContainedTest, WithoutProcessDescriptorsTheChildIsStillWaitedFor) {
    const int status = quillfen::testing::InChildProcess([] {
        if (!RefuseInThisProcess(SYS_pidfd_open, -1, ENOSYS)) return 2;
        const ChildOutcome answered = RunInChild(ChildLimits{}, {}, [] { return 9; });
        if (!answered.answered || answered.answer != 9) return 3;
        ChildLimits limits;
        limits.wallSeconds = 1;
        const ChildOutcome slept = RunInChild(limits, {}, [] {
            ::sleep(3600);
            return 0;
        });
        return !slept.answered && slept.fault == "it ran out of time" ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "3: no answer; 4: not ended at its time";
}

}  // namespace
}  // namespace quillfen::standin
