#include "shapes/CShapeAlignment.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

TEST(CShapeAlignmentDirection, FromCentreToCentre) {
    struct Case {
        float xl, yl, xn, yn;
        ShapeDirection expected;
    };
    const Case cases[] = {
        {100, 100, 100, 160, kDirDown},
        {100, 100, 100, 40, kDirUp},
        {100, 100, 160, 100, kDirRight},
        {100, 100, 40, 100, kDirLeft},
        {100, 100, 150, 150, kDirDown},   // as far sideways as down: vertical
        {100, 100, 50, 50, kDirUp},
        {100, 100, 100, 100, kDirDown},   // same centre
        {100, 100, 150.01f, 150, kDirRight},
        {100, 100, 49.99f, 150, kDirLeft},
        // 0.005 pt apart: rounds to the same hundredth, so vertical ties win.
        {100, 100, 100.004f, 100, kDirDown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CShapeAlignment::DirectionBetween(c.xl, c.yl, c.xn, c.yn), c.expected)
            << c.xl << "," << c.yl << " -> " << c.xn << "," << c.yn;
    }
}

}  // namespace
}  // namespace quillfen
