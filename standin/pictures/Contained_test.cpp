#include "standin/pictures/Contained.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace quillfen::standin {
namespace {

// What the child writes into the shared block, and its answer, come back.
TEST(ContainedTest, TheChildsAnswerAndWhatItWroteComeBack) {
    SharedBlock block(1 << 20);
    auto* bytes = static_cast<unsigned char*>(block.Data());
    const ChildOutcome outcome = RunInChild(ChildLimits{}, [&] {
        std::memset(bytes, 0xAB, block.Size());
        return 42;
    });
    ASSERT_TRUE(outcome.answered) << outcome.fault;
    EXPECT_EQ(outcome.answer, 42);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[block.Size() - 1], 0xAB);
}

// A body that takes memory without end is stopped at the limit: by the
// address-space limit, where its allocation fails, or, under the address
// sanitizer, killed by the parent watching it.
TEST(ContainedTest, ABodyThatSwellsIsStoppedAtItsMemoryLimit) {
    ChildLimits limits;
    limits.memoryBytes = 64 << 20;
    const ChildOutcome outcome = RunInChild(limits, [] {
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

}  // namespace
}  // namespace quillfen::standin
