#include "standin/decoding/Contained.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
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
    const ChildOutcome outcome = RunInChild(ChildLimits{}, [&] {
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
    const ChildOutcome outcome = RunInChild(limits, []() {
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
    const ChildOutcome outcome = RunInChild(ChildLimits{}, [resource, shared] {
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
    const ChildOutcome signalled = RunInChild(limits, spin);
    EXPECT_FALSE(signalled.answered);
    EXPECT_EQ(signalled.cpuSecondsUsedUp, 1u) << signalled.fault;
    EXPECT_EQ(signalled.fault, "it used up its processor time");
    const int status = quillfen::testing::InChildProcess([&] {
        const rlimit inherited{1, 1};
        if (::setrlimit(RLIMIT_CPU, &inherited) != 0 || !quillfen::testing::DropCapabilities()) return 2;
        const ChildOutcome killed = RunInChild(ChildLimits{}, spin);
        return !killed.answered && killed.cpuSecondsUsedUp == 1 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    // Other ends say nothing of processor time.
    const ChildOutcome aborted = RunInChild(limits, []() -> int { std::abort(); });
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
        EXPECT_DEATH(RunInChild(ChildLimits{}, c.body), std::string("sanitizer reported a fault.*") + c.report);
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
        const ChildOutcome outcome = RunInChild(ChildLimits{}, c.body);
        EXPECT_FALSE(outcome.answered && outcome.answer == 0) << c.faultUnderTheSanitizers;
        if (quillfen::testing::kAddressSanitizer) {
            EXPECT_EQ(outcome.fault, c.faultUnderTheSanitizers);
        }
    }
}

// So with address space: a soft limit the process inherited below what a
// child may take is kept.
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
        return seen.rlim_cur == space.rlim_cur ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace quillfen::standin
