#include "shapes/CFlowLineFormatter.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

TEST(CFlowLineFormatterLooks, RowsAndColumns) {
    struct Case {
        int id;
        float weight;
        bool shadow;
        float offsetX, offsetY, transparency;
        std::int32_t color;
    };
    const Case cases[] = {
        {1, 0.75f, false, 0, 0, 0, 0},
        {7, 0.75f, false, 0, 0, 0, 4231926},
        {8, 2.0f, true, 0.8f, 1.575f, 0.62f, 0},
        {9, 2.0f, true, 0.8f, 1.575f, 0.62f, 12287562},
        {11, 2.0f, true, 0.8f, 1.575f, 0.62f, 5552536},
        {15, 3.0f, true, 0.9f, 1.81f, 0.65f, 0},
        {17, 3.0f, true, 0.9f, 1.81f, 0.65f, 4737982},
        {19, 3.0f, true, 0.9f, 1.81f, 0.65f, 10510461},
        {20, 3.0f, true, 0.9f, 1.81f, 0.65f, 12954182},
        {21, 3.0f, true, 0.9f, 1.81f, 0.65f, 4231926},
        // Any other id is style 1.
        {0, 0.75f, false, 0, 0, 0, 0},
        {-5, 0.75f, false, 0, 0, 0, 0},
        {22, 0.75f, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto look = CFlowLineFormatter::LookOf(c.id);
        EXPECT_EQ(look.weight, c.weight) << c.id;
        EXPECT_EQ(look.shadowVisible, c.shadow) << c.id;
        if (c.shadow) {
            EXPECT_EQ(look.shadowColor, 9868950) << c.id;
            EXPECT_EQ(look.shadowOffsetX, c.offsetX) << c.id;
            EXPECT_EQ(look.shadowOffsetY, c.offsetY) << c.id;
            EXPECT_EQ(look.shadowTransparency, c.transparency) << c.id;
        }
        EXPECT_EQ(look.lineColor, c.color) << c.id;
    }
}

}  // namespace
}  // namespace quillfen
