#include "shapes/CShapeAlignment.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/excel/ShapeRange.h"
#include "shapes/ShapesTest.h"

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


namespace quillfen::testing {
namespace {

class CShapeAlignmentTest : public ShapesTest {
protected:
    std::shared_ptr<excel::Shape> Box(float left, float top, float width = 120, float height = 30) {
        return SheetShapes().AddShape(61, left, top, width, height);
    }
    CShapeAlignment align;
};

TEST_F(CShapeAlignmentTest, DirectionOfShapes) {
    struct Case {
        float left, top;  // of the new 120 x 30 symbol; the previous one is at 100, 100
        ShapeDirection expected;
    };
    const Case cases[] = {
        {100, 160, kDirDown}, {100, 40, kDirUp},  {260, 100, kDirRight}, {0, 100, kDirLeft},
        {150, 150, kDirDown},  // 50 right and 50 down: vertical
        {100, 100, kDirDown},  // same centre
    };
    auto last = Box(100, 100);
    for (const Case& c : cases) {
        auto next = Box(c.left, c.top);
        EXPECT_EQ(align.GetFlowDirection(last, next), c.expected) << c.left << "," << c.top;
    }
    EXPECT_EQ(align.FlowDirection(), kDirUp);  // no AlignShapes yet
}

TEST_F(CShapeAlignmentTest, AlignedByGridOrByExtent) {
    auto last = Box(100, 100);  // spans x 100..220, y 100..130
    struct Case {
        float left, top, width, height;
        int curCol, lastCol, curRow, lastRow;
        bool aligned;
    };
    const Case cases[] = {
        {900, 900, 120, 30, 3, 3, 20, 4, true},   // same column, far away
        {900, 900, 120, 30, 9, 3, 4, 4, true},    // same row
        {900, 100, 120, 30, 9, 3, 9, 4, true},    // centre level with the previous symbol
        {900, 85, 120, 30, 9, 3, 9, 4, true},     // centre exactly on its top edge
        {900, 115, 120, 30, 9, 3, 9, 4, true},    // ... on its bottom edge
        {900, 116, 120, 30, 9, 3, 9, 4, false},   // one point below it
        {900, 150, 120, 30, 9, 3, 9, 4, false},   // neither centre within the other
        {100, 400, 120, 30, 9, 3, 9, 4, true},    // below, centre within its width
        {250, 400, 120, 30, 9, 3, 9, 4, false},
    };
    for (const Case& c : cases) {
        auto next = Box(c.left, c.top, c.width, c.height);
        EXPECT_EQ(align.IsAligned(last, next, c.curCol, c.lastCol, c.curRow, c.lastRow), c.aligned)
            << c.left << "," << c.top;
    }
}

TEST_F(CShapeAlignmentTest, BlockersBetweenTwoSymbols) {
    // Previous symbol at 100,100 (centre 160,115); new one straight below
    // (centre 160,215).
    struct Case {
        const char* what;
        float left, top, width, height;
        bool blocks;
    };
    const Case cases[] = {
        {"across the centre line", 140, 150, 40, 30, true},
        {"edge on the centre line", 160, 150, 40, 30, false},
        {"beside the way", 300, 150, 40, 30, false},
        {"centre on the new centre", 140, 200, 40, 30, false},
        {"below the new symbol", 140, 300, 40, 30, false},
    };
    for (const Case& c : cases) {
        RestartHost("16.0");
        auto last = Box(100, 100);
        auto next = Box(100, 200);
        Box(c.left, c.top, c.width, c.height);
        EXPECT_EQ(align.IsAdjacent(*Sheet(), last, next, kDirDown), !c.blocks) << c.what;
    }
}

TEST_F(CShapeAlignmentTest, LinesTextBoxesAndTheGroupOfThePreviousSymbolNeverBlock) {
    auto last = Box(100, 100);
    auto next = Box(100, 200);
    SheetShapes().AddLine(160, 140, 160, 190);
    SheetShapes().AddTextbox(excel::msoTextOrientationHorizontal, 140, 150, 40, 30);
    EXPECT_TRUE(align.IsAdjacent(*Sheet(), last, next, kDirDown));

    // The previous symbol grouped with a label reaching across the way.
    auto label = Box(140, 150, 40, 30);
    SheetShapes().Range({last->Name(), label->Name()})->Group();
    EXPECT_TRUE(align.IsAdjacent(*Sheet(), last, next, kDirDown));
}

TEST_F(CShapeAlignmentTest, AGroupHoldingOnlyTheNewSymbolCanBlock) {
    auto last = Box(100, 100);
    auto next = Box(100, 200);
    auto blocker = Box(140, 150, 40, 30);
    SheetShapes().Range({blocker->Name(), next->Name()})->Group();
    EXPECT_FALSE(align.IsAdjacent(*Sheet(), last, next, kDirDown));
}

// A group is asked where it lies at each walk: its members moved, sized or
// deleted since the last one decide the next.
TEST_F(CShapeAlignmentTest, AGroupBlocksAsItsMembersNowLie) {
    auto last = Box(100, 100);
    auto next = Box(100, 200);
    auto a = Box(300, 150, 40, 30);
    auto b = Box(400, 150, 40, 30);
    auto group = SheetShapes().Range({a->Name(), b->Name()})->Group();
    const struct {
        const char* what;
        std::function<void()> change;
        bool adjacent;
    } steps[] = {
        {"beside the way", [] {}, true},
        {"a member moved across the way", [&] { a->SetLeft(140); }, false},
        {"moved back", [&] { a->SetLeft(300); }, true},
        {"a member widened across the way", [&] { b->SetLeft(150); b->SetWidth(300); }, false},
        {"that member deleted", [&] { b->Delete(); }, true},
        {"the group moved across the way", [&] { group->SetLeft(140); }, false},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(align.IsAdjacent(*Sheet(), last, next, kDirDown), step.adjacent) << step.what;
    }
}

TEST_F(CShapeAlignmentTest, NamesAreComparedWithTheirCase) {
    auto last = Box(100, 100);
    auto next = Box(100, 200);
    last->SetName("Step");
    auto blocker = Box(140, 150, 40, 30);
    blocker->SetName("STEP");
    EXPECT_FALSE(align.IsAdjacent(*Sheet(), last, next, kDirDown));
    EXPECT_TRUE(align.IsAdjacent(*Sheet(), last, next, 7));  // no such direction
}

// A shape is asked where it lies before anything else; its type only when it
// stands in the way, and its name only when it is not a line or text box
// (it may be one of the two symbols). The first shape in the way settles the
// answer: the shapes behind it are not visited.
TEST_F(CShapeAlignmentTest, OnlyAShapeInTheWayIsAskedItsNameAndTheFirstOneSettlesIt) {
    auto last = Box(100, 100);  // centre 160,115
    auto next = Box(100, 300);  // centre 160,315
    Box(400, 200);              // level with the way, beside it
    Box(100, 0);                // across the centre line, above the way
    SheetShapes().AddConnector(excel::msoConnectorElbow, 160, 130, 160, 300);
    host().Faults().ResetCalls();
    EXPECT_TRUE(align.IsAdjacent(*Sheet(), last, next, kDirDown));
    EXPECT_EQ(host().Faults().CallsOf("Shape.Name.Get"), 0);
    EXPECT_EQ(host().Faults().CallsOf("Shape.Type"), 0);
    // The two symbols' boxes, then across the way only for the shapes level
    // with it: the one beside it and the flow line (whose edge is on the line).
    EXPECT_EQ(host().Faults().CallsOf("Shape.Left"), 4);

    auto blocker = Box(140, 200, 40, 30);
    Box(140, 250, 40, 30)->SetName("Behind");
    host().Fail("Shape.Type@Behind", 1004, "Type refused");
    host().Faults().ResetCalls();
    EXPECT_FALSE(align.IsAdjacent(*Sheet(), last, next, kDirDown));
    EXPECT_EQ(host().Faults().CallsOf("Shape.Type"), 1);
    EXPECT_EQ(host().Faults().CallsOf("Shape.Name.Get"), 3);  // the two symbols and the blocker
    // The two symbols' boxes, then every shape up to the blocker.
    EXPECT_EQ(host().Faults().CallsOf("Shape.Top"), 2 + 6);
    EXPECT_FALSE(Logged("CShapeAlignment", "IsAdjacent")) << Log();
}

TEST_F(CShapeAlignmentTest, BlockersForEachDirection) {
    struct Case {
        float newLeft, newTop;
        float bLeft, bTop;
        ShapeDirection dir;
    };
    // The previous symbol at 300,100 (centre 360,115).
    const Case cases[] = {
        {300, 200, 340, 150, kDirDown},
        {300, 0, 340, 50, kDirUp},
        {600, 100, 480, 100, kDirRight},
        {0, 100, 180, 100, kDirLeft},
    };
    for (const Case& c : cases) {
        RestartHost("16.0");
        auto last = Box(300, 100);
        auto next = Box(c.newLeft, c.newTop);
        EXPECT_TRUE(align.IsAdjacent(*Sheet(), last, next, c.dir)) << c.dir;
        Box(c.bLeft, c.bTop, 40, 30);
        EXPECT_FALSE(align.IsAdjacent(*Sheet(), last, next, c.dir)) << c.dir;
    }
}

TEST_F(CShapeAlignmentTest, AlignShapesCentresAcrossTheDirection) {
    auto last = Box(100, 100, 120, 30);
    auto below = Box(107, 200, 60, 40);
    EXPECT_TRUE(align.AlignShapes(*Sheet(), last, below, 3, 3, 9, 5));
    EXPECT_EQ(align.FlowDirection(), kDirDown);
    EXPECT_FLOAT_EQ(below->Left(), 160 - 30);
    EXPECT_FLOAT_EQ(below->Top(), 200);

    auto right = Box(400, 103, 60, 40);
    EXPECT_TRUE(align.AlignShapes(*Sheet(), last, right, 9, 3, 5, 5));
    EXPECT_EQ(align.FlowDirection(), kDirRight);
    EXPECT_FLOAT_EQ(right->Top(), 115 - 20);
    EXPECT_FLOAT_EQ(right->Left(), 400);
}

TEST_F(CShapeAlignmentTest, NotAlignedOrBlockedMovesNothingButKeepsTheDirection) {
    auto last = Box(100, 100);
    auto far = Box(500, 400);
    EXPECT_FALSE(align.AlignShapes(*Sheet(), last, far, 9, 3, 9, 5));
    EXPECT_EQ(align.FlowDirection(), kDirRight);
    EXPECT_FLOAT_EQ(far->Left(), 500);

    auto next = Box(105, 200);
    Box(140, 150, 40, 30);
    EXPECT_FALSE(align.AlignShapes(*Sheet(), last, next, 3, 3, 9, 5));
    EXPECT_FLOAT_EQ(next->Left(), 105);
}

TEST_F(CShapeAlignmentTest, FailuresAreLoggedUnderTheirModules) {
    auto last = Box(100, 100);
    auto next = Box(100, 200);
    host().Fail("Shape.Left", 1004, "Unable to get the Left property");
    EXPECT_FALSE(align.IsAligned(last, next, 3, 3, 5, 5));
    EXPECT_EQ(align.GetFlowDirection(last, next), kDirUp);
    EXPECT_FALSE(align.AlignShapes(*Sheet(), last, next, 3, 3, 5, 5));
    host().Faults().ClearAll();
    EXPECT_TRUE(Logged("CShapeAlignment", "IsAligned")) << Log();
    EXPECT_NE(Log().find(" (IsAligned)"), std::string::npos) << Log();
    EXPECT_TRUE(Logged("MShapeConnections", "GetFlowDirection")) << Log();
}

}  // namespace
}  // namespace quillfen::testing
