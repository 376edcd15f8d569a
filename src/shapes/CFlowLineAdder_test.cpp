#include "shapes/CFlowLineAdder.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

struct SiteCase {
    int type;
    int top, right, bottom, left;
};

// Types with a numbering of their own, the ends of the runs, and types that
// take the common numbering (flowchart symbols among them).
const SiteCase kSiteCases[] = {
    {1, 1, 4, 3, 2},     {2, 2, 3, 5, 6},     {3, 4, 1, 2, 3},     {8, 6, 6, 4, 2},
    {13, 2, 5, 4, 3},    {14, 2, 5, 4, 3},    {15, 7, 5, 3, 1},    {16, 1, 4, 3, 2},
    {17, 1, 7, 5, 3},    {19, 1, 7, 5, 3},    {20, 1, 4, 3, 2},    {25, 1, 2, 2, 1},
    {32, 1, 2, 3, 1},    {37, 2, 8, 6, 4},    {45, 5, 3, 2, 1},    {48, 1, 5, 4, 2},
    {60, 1, 4, 5, 2},    {61, 1, 4, 3, 2},    {62, 1, 4, 3, 2},    {63, 1, 4, 3, 2},
    {64, 2, 6, 5, 3},    {69, 1, 4, 3, 2},    {73, 1, 7, 5, 3},    {74, 1, 4, 3, 2},
    {77, 1, 7, 5, 3},    {78, 1, 7, 5, 3},    {79, 1, 2, 3, 2},    {86, 2, 5, 4, 3},
    {87, 1, 5, 3, 2},    {88, 1, 4, 3, 2},    {108, 4, 3, 2, 1},   {109, 2, 5, 3, 4},
    {124, 2, 5, 3, 4},   {125, 7, 5, 3, 1},   {136, 7, 5, 3, 1},   {137, 1, 5, 4, 2},
};

TEST(CFlowLineAdderSites, SidesOfEachTypeMapToItsSites) {
    for (const SiteCase& c : kSiteCases) {
        const auto type = static_cast<std::int16_t>(c.type);
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(type, kSideTop), c.top) << "type " << c.type;
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(type, kSideRight), c.right) << "type " << c.type;
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(type, kSideBottom), c.bottom) << "type " << c.type;
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(type, kSideLeft), c.left) << "type " << c.type;
    }
}

TEST(CFlowLineAdderSites, UnknownTypesAndSidesGiveSiteOne) {
    const int types[] = {0, -1, 138, 32767};
    for (int type : types) {
        for (int side = -1; side <= 4; ++side) {
            EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(static_cast<std::int16_t>(type), side), 1)
                << "type " << type << " side " << side;
        }
    }
    const int sides[] = {-1, 4, 100};
    for (int side : sides) {
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(61, side), 1);
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(37, side), 1);
    }
}

}  // namespace
}  // namespace quillfen
