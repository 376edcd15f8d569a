#include "standin/Faults.h"

#include <gtest/gtest.h>

#include "runtime/VbError.h"
#include "support/AllocationCounter.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

TEST(FaultsTest, CallsAreCountedPerMemberAndArmedFaultsRaiseOnlyTheirMember) {
    Faults faults;
    faults.Fail("Shape.Left@Box 2", 1004, "cannot read", 1);
    faults.Fail("Shape.Top", 70, "denied");
    for (int i = 0; i < 3; ++i) {
        faults.Check("Shape.Left");
        faults.CheckOn("Shape.Left", "Box 1");
    }
    EXPECT_EQ(testing::ErrorOf([&] { faults.CheckOn("Shape.Left", "Box 2"); }), 1004);
    EXPECT_EQ(testing::ErrorOf([&] { faults.CheckOn("Shape.Left", "Box 2"); }), 0);  // armed once
    EXPECT_EQ(testing::ErrorOf([&] { faults.Check("Shape.Top"); }), 70);
    EXPECT_EQ(testing::ErrorOf([&] { faults.Check("Shape.Top"); }), 70);  // until cleared
    faults.Clear("Shape.Top");
    faults.Check("Shape.Top");

    // A refused call was still made: it counts.
    EXPECT_EQ(faults.CallsOf("Shape.Left"), 3);
    EXPECT_EQ(faults.CallsOf("Shape.Top"), 3);
    EXPECT_EQ(faults.CallsOf("Shape.Width"), 0);
    EXPECT_EQ(faults.TotalCalls(), 6);
    faults.ResetCalls();
    EXPECT_EQ(faults.TotalCalls(), 0);
}

TEST(FaultsTest, CheckingAMemberAllocatesNothingWhenNoFaultIsArmed) {
    Faults faults;
    faults.Check("Shape.Left");  // the first call of a member makes its counter
    {
        testing::AllocationCounter allocations;
        for (int i = 0; i < 100; ++i) {
            faults.Check("Shape.Left");
            faults.CheckOn("Shape.Left", "Flowchart: Process 12");
        }
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_EQ(faults.CallsOf("Shape.Left"), 101);
}

// A member's counter counts and raises as checking the member by name does,
// and counts nothing while the stand-in works quietly.
TEST(FaultsTest, AMembersCounterCountsAndRaisesAsItsName) {
    Faults faults;
    const Faults::Counter top = faults.CounterOf("Shape.Top");
    EXPECT_EQ(faults.TotalCalls(), 0);  // found, not called
    top.Check();
    faults.Check("Shape.Top");
    {
        Faults::Quiet quiet(faults);
        top.Check();
    }
    faults.Fail("Shape.Top", 70, "denied", 1);
    EXPECT_EQ(testing::ErrorOf([&] { top.Check(); }), 70);
    top.Check();
    EXPECT_EQ(faults.CallsOf("Shape.Top"), 4);
}

}  // namespace
}  // namespace quillfen::standin
