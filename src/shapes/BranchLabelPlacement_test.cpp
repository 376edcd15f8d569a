#include "shapes/BranchLabelPlacement.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

// A Decision 8 x 4 row units at (100, 200), a 20 x 10 label, unit 15.
constexpr LabelBox kDecision{100, 200, 120, 60};
constexpr float kU = 15;

struct Case {
    int side;
    bool offset;
    float left, top;
};

TEST(BranchLabelPlacementTest, EachSideCentredAndOffset) {
    // cx = 160, cy = 230.
    const Case cases[] = {
        {1, false, 150, 175}, {2, false, 235, 225}, {3, false, 150, 275}, {4, false, 65, 225},
        {1, true, 175, 175},  {2, true, 235, 205},  {3, true, 175, 275},  {4, true, 65, 205},
    };
    for (const Case& c : cases) {
        const LabelPlace p = BranchLabelPlace(kDecision, 20, 10, kU, c.offset, c.side);
        EXPECT_FLOAT_EQ(p.left, c.left) << "side " << c.side << " offset " << c.offset;
        EXPECT_FLOAT_EQ(p.top, c.top) << "side " << c.side << " offset " << c.offset;
    }
}

TEST(BranchLabelPlacementTest, NegativePlacesArePulledBackToTheSheetEdge) {
    const LabelBox corner{5, 5, 120, 60};
    const LabelPlace top = BranchLabelPlace(corner, 20, 10, kU, false, 1);
    EXPECT_FLOAT_EQ(top.top, 0);
    EXPECT_FLOAT_EQ(top.left, 55);
    const LabelPlace left = BranchLabelPlace(corner, 20, 10, kU, true, 4);
    EXPECT_FLOAT_EQ(left.left, 0);
    EXPECT_FLOAT_EQ(left.top, 10);
}

// Boxes that only meet, within single-precision slack, do not lie over each
// other.
TEST(BranchLabelPlacementTest, BoxesThatOnlyMeetDoNotOverlap) {
    const LabelBox box{10, 10, 20, 10};
    EXPECT_TRUE(LiesOver(box, {25, 15, 20, 10}));
    EXPECT_TRUE(LiesOver({25, 15, 20, 10}, box));
    EXPECT_TRUE(LiesOver(box, {0, 0, 100, 100}));  // one inside the other
    EXPECT_FALSE(LiesOver(box, {30, 10, 20, 10}));  // meets at the right
    EXPECT_FALSE(LiesOver(box, {29.995f, 10, 20, 10}));
    EXPECT_TRUE(LiesOver(box, {29.9f, 10, 20, 10}));
    EXPECT_FALSE(LiesOver(box, {10, 20, 20, 10}));  // meets below
    EXPECT_FALSE(LiesOver(box, {25, 25, 20, 10}));  // beside, lower down
}

}  // namespace
}  // namespace quillfen
