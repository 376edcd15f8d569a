#include "standin/pictures/Contained.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace quillfen::standin {
namespace {

// What the child sends comes back in order, with its answer; more than
// the parent asked for is a fault.
TEST(ContainedTest, WhatTheChildSendsAndItsAnswerComeBack) {
    std::vector<uint8_t> got(3 << 20);
    const ChildOutcome outcome = RunInChild(ChildLimits{}, got, [](ToParent& parent) {
        std::vector<uint8_t> piece(1 << 20);
        for (int i = 0; i < 3; ++i) {
            std::fill(piece.begin(), piece.end(), static_cast<uint8_t>(0xA0 + i));
            if (!parent.Send(piece.data(), piece.size())) return 1;
        }
        return 42;
    });
    ASSERT_TRUE(outcome.answered) << outcome.fault;
    EXPECT_EQ(outcome.answer, 42);
    EXPECT_EQ(outcome.received, got.size());
    EXPECT_EQ(got[0], 0xA0);
    EXPECT_EQ(got[(1 << 20) + 5], 0xA1);
    EXPECT_EQ(got.back(), 0xA2);

    std::vector<uint8_t> small(10);
    const ChildOutcome more = RunInChild(ChildLimits{}, small, [](ToParent& parent) {
        const char text[] = "eleven bytes";
        parent.Send(text, 11);
        return 0;
    });
    EXPECT_FALSE(more.answered);
    EXPECT_EQ(more.fault, "it sent more than was asked for");
}

// A body that takes memory without end is stopped at the limit: by the
// address-space limit, where its allocation fails, or, under the address
// sanitizer, killed by the parent watching it.
TEST(ContainedTest, ABodyThatSwellsIsStoppedAtItsMemoryLimit) {
    ChildLimits limits;
    limits.memoryBytes = 64 << 20;
    const ChildOutcome outcome = RunInChild(limits, {}, [](ToParent&) {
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
