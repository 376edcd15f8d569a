#include "runtime/VbError.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StyleColors.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillfen {
namespace {

long ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.Number();
    }
    return 0;
}

TEST(CShapeFormatterTables, ColoursOfSampleStyles) {
    const CShapeFormatter f;
    EXPECT_EQ(f.LineColorOf(1), kBlack);
    EXPECT_EQ(f.LineColorOf(7), Rgb(247, 150, 70));
    EXPECT_EQ(f.LineColorOf(9), Rgb(56, 93, 138));
    EXPECT_EQ(f.LineColorOf(15), kWhite);
    EXPECT_EQ(f.LineColorOf(42), Rgb(246, 146, 64));
    EXPECT_EQ(f.FillColorOf(8), kBlack);
    EXPECT_EQ(f.FillColorOf(15), kBlack);
    EXPECT_EQ(f.FillColorOf(23), Rgb(163, 196, 255));
    EXPECT_EQ(f.BackColorOf(22), Rgb(237, 237, 237));
    EXPECT_EQ(f.BackColorOf(29), kBlack);
    EXPECT_EQ(f.FillColorOf(43), kWhite);
    EXPECT_EQ(f.FillColorOf(65), Rgb(79, 129, 189));
    EXPECT_EQ(f.FillColorOf(78), Rgb(127, 127, 127));
    EXPECT_EQ(f.FillColorOf(84), Rgb(152, 72, 7));
}

TEST(CShapeFormatterTables, RowsFiveAndSixHoldTheSameValues) {
    const CShapeFormatter f;
    for (long s = 29; s <= 35; ++s) {
        EXPECT_EQ(f.FillColorOf(s), f.FillColorOf(s + 7)) << s;
        EXPECT_EQ(f.BackColorOf(s), f.BackColorOf(s + 7)) << s;
        EXPECT_EQ(f.LineColorOf(s), f.LineColorOf(s + 7)) << s;
    }
}

TEST(CShapeFormatterTables, LookUpsOutsideTheirTablesRaise) {
    const CShapeFormatter f;
    EXPECT_EQ(ErrorOf([&] { f.LineColorOf(0); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.LineColorOf(43); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.BackColorOf(21); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.BackColorOf(43); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.FillColorOf(7); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.FillColorOf(85); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.MarginsOf(61); }), vberr::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { f.MarginsOf(89); }), vberr::kSubscriptOutOfRange);
}

TEST(CShapeFormatterTables, MarginsByType) {
    struct Case {
        long type;
        float top, bottom, left, right;
    };
    const Case cases[] = {
        {62, 0, 0, 0, 0}, {63, 0, 0, 0, 0}, {64, 1, 1, 0, 0}, {65, 0, 0, 0, 0},
        {66, 0, 0, 0, 0}, {67, 1, 0, 1, 1}, {71, 0, 1, 1, 1}, {74, 1, 0, 1, 1},
        {76, 0, 0, 1, 1}, {81, 0, 1, 0, 0}, {82, 1, 0, 0, 0}, {88, 1, 1, 0, 0},
    };
    const CShapeFormatter f;
    for (const Case& c : cases) {
        const auto m = f.MarginsOf(c.type);
        EXPECT_EQ(m.top, c.top) << c.type;
        EXPECT_EQ(m.bottom, c.bottom) << c.type;
        EXPECT_EQ(m.left, c.left) << c.type;
        EXPECT_EQ(m.right, c.right) << c.type;
    }
}

TEST(CShapeFormatterTables, SolidFillTextColour) {
    const std::pair<long, std::int32_t> cases[] = {
        {43, kBlack}, {71, kBlack}, {72, kWhite}, {77, kWhite}, {78, kBlack},
        {79, kWhite}, {84, kWhite}, {85, kBlack}, {200, kBlack},
    };
    for (const auto& [id, colour] : cases) {
        EXPECT_EQ(CShapeFormatter::SolidFillTextColor(id), colour) << id;
    }
}

}  // namespace
}  // namespace quillfen
