/*
 * Checks CFlowLineAdder in two groups. The first compares GetConnectionPoint against a table of
 * expected sites for each type and side, plus out-of-range types and sides. The second places
 * symbols on a ShapesTest sheet and calls one of the two adder methods. It then finds the newest
 * connector by its number and checks its glued shapes and sites, dash, arrowhead, z-order and log.
 * Faults injected with host().Fail show where each failure is logged and which later steps are
 * skipped.
 */
#include "shapes/CFlowLineAdder.h"

#include <gtest/gtest.h>

#include "platform/excel/ConnectorFormat.h"
#include "shapes/ShapesTest.h"

namespace quillfen {
namespace {

// One row per AutoShape type, giving the site expected for kSideTop, kSideRight, kSideBottom and
// kSideLeft in that order; for example, type 64 expects site 6 on its right.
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

// Site 1 is the fallback for types outside 1..137, including -1 and the largest int16 value, on
// every side from -1 to 4, where 4 is one past kSideLeft.
TEST(CFlowLineAdderSites, UnknownTypesAndSidesGiveSiteOne) {
    const int types[] = {0, -1, 138, 32767};
    for (int type : types) {
        for (int side = -1; side <= 4; ++side) {
            EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(static_cast<std::int16_t>(type), side), 1)
                << "type " << type << " side " << side;
        }
    }
    // A known type does not rescue an out-of-range side: type 61, with the common numbering, and
    // type 37, with a numbering of its own, both give site 1.
    const int sides[] = {-1, 4, 100};
    for (int side : sides) {
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(61, side), 1);
        EXPECT_EQ(CFlowLineAdder::GetConnectionPoint(37, side), 1);
    }
}

}  // namespace
}  // namespace quillfen

namespace quillfen::testing {
namespace {

class CFlowLineAdderTest : public ShapesTest {
protected:
    // Every symbol is 120 by 30 points, so tops 100 apart or lefts 200 apart leave a gap between
    // two symbols.
    std::shared_ptr<excel::Shape> Symbol(long type, float left, float top) {
        return SheetShapes().AddShape(type, left, top, 120, 30);
    }
    // The connector added last (connectors are numbered as they are made).
    std::shared_ptr<excel::Shape> NewestConnector() {
        // Comparing the numbers rather than the names keeps connector 10 above connector 9.
        std::shared_ptr<excel::Shape> newest;
        for (long i = 1; i <= SheetShapes().Count(); ++i) {
            auto s = SheetShapes().Item(i);
            if (s->Connector() && (!newest || Number(s->Name()) > Number(newest->Name()))) newest = s;
        }
        return newest;
    }
    // Parses what follows the last space, so "Connector 12" gives 12. A name with no space is
    // parsed whole, because npos + 1 wraps to 0, and std::stol throws if that is not a number.
    static long Number(const std::string& name) { return std::stol(name.substr(name.find_last_of(' ') + 1)); }
    // The begin site comes first and the end site second, so a pair reads as the previous symbol's
    // site, then the new symbol's site.
    static std::pair<long, long> Sites(excel::Shape& c) {
        return {c.ConnectorFormat().BeginConnectionSite(), c.ConnectorFormat().EndConnectionSite()};
    }
    // gtest builds a fresh fixture for each test, so each test gets its own adder and its own copy
    // of Config() to change.
    CFlowLineAdder adder;
    CConfig config = Config();
};

// For two Processes one above the other, the line runs from site 3 (bottom) to site 1 (top). It is
// an elbow with a solid line and a triangle end arrowhead, and z-order position 1 puts it behind
// both symbols.
TEST_F(CFlowLineAdderTest, DefaultFlowLineDownBetweenProcesses) {
    auto last = Symbol(61, 100, 100);
    auto next = Symbol(61, 100, 200);
    adder.AddDefaultFlowLine(*Sheet(), last, next, config);
    auto c = NewestConnector();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ConnectorFormat().BeginConnectedShape()->Name(), last->Name());
    EXPECT_EQ(c->ConnectorFormat().EndConnectedShape()->Name(), next->Name());
    EXPECT_EQ(Sites(*c), std::make_pair(3L, 1L));
    EXPECT_EQ(c->ConnectorFormat().Type(), excel::msoConnectorElbow);
    EXPECT_EQ(c->Line().DashStyle(), excel::msoLineSolid);
    EXPECT_EQ(c->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle);
    EXPECT_EQ(c->ZOrderPosition(), 1);
    EXPECT_EQ(Log(), "");
}

// The expected sites are those left after rerouting, so they follow where the new symbol lies,
// whatever the flow direction: a symbol below gives 3 and 1, a symbol beside gives 4 and 2.
TEST_F(CFlowLineAdderTest, DefaultFlowLineIsRerouted) {
    struct Case {
        long direction;
        float newLeft, newTop;
        std::pair<long, long> sites;
    };
    const Case cases[] = {
        {1, 300, 100, {4, 2}},  // glued 2 to 4, rerouted to the facing sides
        {1, 100, 200, {3, 1}},
        {0, 300, 100, {4, 2}},  // glued 3 to 1, rerouted
        {2, 100, 200, {3, 1}},
    };
    for (const Case& c : cases) {
        RestartHost("16.0");
        config.FlowDirection = c.direction;
        auto last = Symbol(61, 100, 100);
        auto next = Symbol(61, c.newLeft, c.newTop);
        adder.AddDefaultFlowLine(*Sheet(), last, next, config);
        auto connector = NewestConnector();
        ASSERT_TRUE(connector);
        EXPECT_EQ(Sites(*connector), c.sites) << c.direction << " " << c.newLeft;
    }
}

// Left to right the default line is glued at sites 2 and 4 before it is
// rerouted; a type with three sites (a Collate, an arc, a left bracket or
// brace) is glued at its side's site instead. Every type, at either end, gets
// a line joined at both ends and rerouted, and nothing is logged.
TEST_F(CFlowLineAdderTest, LeftToRightEveryTypeIsJoinedAtBothEnds) {
    config.FlowDirection = 1;
    for (long type = 1; type <= 137; ++type) {
        for (bool typeIsNew : {true, false}) {
            // Each type is tried both as the new symbol and as the previous one, always paired
            // with a Process.
            auto process = Symbol(61, 100, 100);
            auto other = Symbol(type, 300, 100);
            auto last = typeIsNew ? process : other;
            auto next = typeIsNew ? other : process;
            adder.AddDefaultFlowLine(*Sheet(), last, next, config);
            auto c = NewestConnector();
            ASSERT_TRUE(c) << type;
            ASSERT_TRUE(c->ConnectorFormat().BeginConnected()) << type << " new " << typeIsNew;
            ASSERT_TRUE(c->ConnectorFormat().EndConnected()) << type << " new " << typeIsNew;
            EXPECT_EQ(c->ConnectorFormat().BeginConnectedShape()->Name(), last->Name());
            EXPECT_EQ(c->ConnectorFormat().EndConnectedShape()->Name(), next->Name());
            EXPECT_EQ(c->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle) << type;
            EXPECT_EQ(c->ZOrderPosition(), 1) << type;
            // Deleting the connector and both symbols keeps each round's shapes off the sheet
            // while the next round places a pair at the same positions.
            for (auto& shape : {c, last, next}) shape->Delete();
        }
    }
    // Beside each other the ends are moved to the sides that face each other:
    // the Process's right (4) and the Collate's left (2).
    auto process = Symbol(61, 100, 100);
    // Type 79 is one of the three-site types, yet beside a Process the reroute still ends at site
    // 4 on the Process and site 2 on the Collate.
    auto collate = Symbol(79, 300, 100);
    adder.AddDefaultFlowLine(*Sheet(), process, collate, config);
    EXPECT_EQ(Sites(*NewestConnector()), std::make_pair(4L, 2L));
    EXPECT_EQ(Log(), "");
}

// The setting is off, yet both methods dash the line when a type 62 symbol is at either end, even
// with IsDashed false.
TEST_F(CFlowLineAdderTest, AlternateProcessAtEitherEndDashesANewLine) {
    config.AlternateProcessDashed = false;
    for (auto [a, b] : {std::pair{62L, 61L}, std::pair{61L, 62L}}) {
        auto last = Symbol(a, 100, 100);
        auto next = Symbol(b, 100, 200);
        adder.AddDefaultFlowLine(*Sheet(), last, next, config);
        EXPECT_EQ(NewestConnector()->Line().DashStyle(), excel::msoLineDash) << a << " " << b;
        adder.AddUserDefinedFlowLine(*Sheet(), last, next, kSideBottom, kSideTop, config, false);
        EXPECT_EQ(NewestConnector()->Line().DashStyle(), excel::msoLineDash) << a << " " << b;
    }
}

// Unlike the default line, the chosen sides' sites are kept. A right-to-left line between stacked
// symbols stays at 4 and 2. Type 64's right is site 6 and type 73's right is site 7, as in
// kSiteCases. Side 4 is out of range, so it gives site 1.
TEST_F(CFlowLineAdderTest, UserDefinedFlowLineUsesTheSitesOfTheChosenSides) {
    struct Case {
        long lastType, newType;
        std::int32_t lastSide, curSide;
        std::pair<long, long> sites;
    };
    const Case cases[] = {
        {63, 61, kSideBottom, kSideTop, {3, 1}},
        {63, 61, kSideRight, kSideLeft, {4, 2}},  // not rerouted to 3 and 1
        {64, 61, kSideRight, kSideTop, {6, 1}},
        {61, 73, kSideBottom, kSideRight, {3, 7}},
        {61, 61, 4, kSideTop, {1, 1}},  // no such side: site 1
    };
    for (const Case& c : cases) {
        auto last = Symbol(c.lastType, 100, 100);
        auto next = Symbol(c.newType, 100, 200);
        adder.AddUserDefinedFlowLine(*Sheet(), last, next, c.lastSide, c.curSide, config, false);
        auto connector = NewestConnector();
        ASSERT_TRUE(connector);
        EXPECT_EQ(Sites(*connector), c.sites) << c.lastType << " " << c.lastSide;
        EXPECT_EQ(connector->Line().DashStyle(), excel::msoLineSolid);
        EXPECT_EQ(connector->ZOrderPosition(), 1);
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(CFlowLineAdderTest, ChosenDashOnTwoProcesses) {
    auto last = Symbol(61, 100, 100);
    auto next = Symbol(61, 100, 200);
    adder.AddUserDefinedFlowLine(*Sheet(), last, next, kSideBottom, kSideTop, config, true);
    EXPECT_EQ(NewestConnector()->Line().DashStyle(), excel::msoLineDash);
}

// When RerouteConnections fails, the connector is already glued at both ends, but it has no
// triangle arrowhead and stays frontmost, at a position equal to the shape count. So formatting
// and ordering never ran.
TEST_F(CFlowLineAdderTest, FailingRerouteLeavesTheGluedConnectorUnformattedInFront) {
    auto last = Symbol(61, 100, 100);
    auto next = Symbol(61, 100, 200);
    host().Fail("Shape.RerouteConnections", 1004, "Application-defined or object-defined error");
    adder.AddDefaultFlowLine(*Sheet(), last, next, config);
    host().Faults().ClearAll();
    auto c = NewestConnector();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->ConnectorFormat().BeginConnected());
    EXPECT_TRUE(c->ConnectorFormat().EndConnected());
    EXPECT_NE(c->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle);
    EXPECT_EQ(c->ZOrderPosition(), SheetShapes().Count());
    EXPECT_TRUE(Logged("CFlowLineAdder", "AddDefaultFlowLine")) << Log();
    EXPECT_NE(Log().find(" (AddDefaultFlowLine - Line 70)"), std::string::npos) << Log();
}

// A failing EndConnect in the user-defined path is logged under AddNewFlowline, not
// AddUserDefinedFlowLine, and the connector is left frontmost.
TEST_F(CFlowLineAdderTest, FailingGlueOfAChosenLineIsLoggedAsAddNewFlowline) {
    auto last = Symbol(61, 100, 100);
    auto next = Symbol(61, 100, 200);
    host().Fail("ConnectorFormat.EndConnect", 1004, "Application-defined or object-defined error");
    adder.AddUserDefinedFlowLine(*Sheet(), last, next, kSideBottom, kSideTop, config, false);
    host().Faults().ClearAll();
    auto c = NewestConnector();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ZOrderPosition(), SheetShapes().Count());
    EXPECT_TRUE(Logged("CFlowLineAdder", "AddNewFlowline")) << Log();
    EXPECT_NE(Log().find(" (AddNewFlowline)"), std::string::npos) << Log();
}

// When reading the previous symbol's Left fails, the error is logged under MShapeConnections and
// GetShapeSideX and goes no further. The line is still glued at sites 3 and 1 and sent to the
// back.
TEST_F(CFlowLineAdderTest, UnreadableSideGivesPointZeroAndTheLineIsStillGlued) {
    auto last = Symbol(61, 100, 100);
    auto next = Symbol(61, 100, 200);
    host().Fail("Shape.Left@" + last->Name(), 1004, "Unable to get the Left property");
    adder.AddUserDefinedFlowLine(*Sheet(), last, next, kSideBottom, kSideTop, config, false);
    host().Faults().ClearAll();
    auto c = NewestConnector();
    ASSERT_TRUE(c);
    EXPECT_TRUE(Logged("MShapeConnections", "GetShapeSideX")) << Log();
    EXPECT_FALSE(Logged("CFlowLineAdder", "AddNewFlowline")) << Log();
    EXPECT_EQ(Sites(*c), std::make_pair(3L, 1L));
    EXPECT_EQ(c->ZOrderPosition(), 1);
}

}  // namespace
}  // namespace quillfen::testing
