/*
 * Checks that EventSource calls handlers in connection order, detaches through the connection,
 * survives re-entrant raising and detaching during a raise, and lets a connection outlive its
 * source.
 */
#include "platform/excel/EventSource.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillfen::excel {
namespace {

TEST(EventSource, HandlersRunInOrderAndDetachWithTheirConnection) {
    EventSource<int> source;
    std::vector<std::string> calls;
    auto a = source.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    auto b = source.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    source.Raise(1);
    // Resetting b marks its slot dead and erases it, so the second raise reaches only a.
    b.Reset();
    source.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_FALSE(b.Connected());
}

TEST(EventSource, AHandlerMayDetachAnotherOrRaiseAgain) {
    EventSource<int> source;
    std::vector<int> seen;
    std::optional<EventConnection> second;
    auto first = source.Connect([&](int v) {
        seen.push_back(v);
        // Trace for Raise(1): the snapshot is [first, second]. First records 1, kills second and
        // raises 2, whose snapshot is [first] alone, records 2, and raises 3, which records 3.
        // Back in the outer loop, second is no longer live and is skipped.
        if (v == 1) second.reset();  // detached before its turn: not called
        if (v < 3) source.Raise(v + 1);
    });
    // Connected after first, so it would run second if still live.
    second.emplace(source.Connect([&](int v) { seen.push_back(100 + v); }));
    source.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(EventSource, ConnectionMayOutliveItsSource) {
    EventConnection c;
    {
        EventSource<> source;
        c = source.Connect([] {});
        EXPECT_TRUE(source.HasHandlers());
    }
    // The source's vector held the only owner of the slot, so the detach's weak lock fails and it
    // returns without touching anything.
    c.Reset();  // nothing left to detach from
    EXPECT_FALSE(c.Connected());
}

}  // namespace
}  // namespace quillfen::excel
