/*
 * Tests CFlowLineFormatter in three parts. LookOf's table is checked on its own. The setters run
 * on unglued connectors, on connectors glued through Join, or on plain lines, under host versions
 * that pick either the drawn path or the presets. The checks cover the Alternate Process dash
 * rule, failures logged under the right procedure while later steps still run, one-step send-back
 * ordering, and reading a style back.
 */
#include "shapes/CFlowLineFormatter.h"

#include <gtest/gtest.h>

#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/ShapeRange.h"
#include "shapes/ShapesTest.h"
#include "shapes/StyleColors.h"

namespace quillfen {
namespace {

// Ids cover the first and last of each row, several columns, and ids outside 1..21. The colours
// are integer forms of kLineColors entries, and column 1 is black, 0.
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
            // Every shadowed row uses kLineShadowColor.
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

namespace quillfen::testing {
namespace {

class CFlowLineFormatterTest : public ShapesTest {
protected:
    std::shared_ptr<excel::Shape> Symbol(long type, float left, float top) {
        return SheetShapes().AddShape(type, left, top, 120, 30);
    }
    // A connector glued from one symbol's bottom to the other's top.
    std::shared_ptr<excel::Shape> Join(const std::shared_ptr<excel::Shape>& from, const std::shared_ptr<excel::Shape>& to) {
        auto c = SheetShapes().AddConnector(excel::msoConnectorStraight, 0, 0, 10, 10);
        if (from) c->ConnectorFormat().BeginConnect(from, 3);
        if (to) c->ConnectorFormat().EndConnect(to, 1);
        return c;
    }
    std::shared_ptr<excel::Shape> Connector() { return Join(nullptr, nullptr); }
    CFlowLineFormatter formatter;
};

// Version 11 forces the drawn path. Comparing with LookOf ties the drawing to the table, and ids
// 0, -5 and 22 draw as style 1.
TEST_F(CFlowLineFormatterTest, LineStylesDrawnBeforeVersion12) {
    UseVersion("11.0");
    for (int id : {1, 7, 9, 17, 21, 0, -5, 22}) {
        auto line = Connector();
        formatter.SetNewSolidFlowLineFormat(line, static_cast<std::int16_t>(id));
        const auto look = CFlowLineFormatter::LookOf(id);
        EXPECT_EQ(line->Line().Weight(), look.weight) << id;
        EXPECT_EQ(line->Line().ForeColor().RGB(), look.lineColor) << id;
        EXPECT_EQ(line->Shadow().Visible() == excel::msoTrue, look.shadowVisible) << id;
        if (look.shadowVisible) {
            EXPECT_EQ(line->Shadow().ForeColor().RGB(), 9868950) << id;
            EXPECT_EQ(line->Shadow().OffsetX(), look.shadowOffsetX) << id;
            EXPECT_EQ(line->Shadow().OffsetY(), look.shadowOffsetY) << id;
            EXPECT_EQ(line->Shadow().Transparency(), look.shadowTransparency) << id;
        }
        EXPECT_EQ(line->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle) << id;
        EXPECT_EQ(line->Line().EndArrowheadLength(), excel::msoArrowheadLengthMedium) << id;
        EXPECT_EQ(line->Line().EndArrowheadWidth(), excel::msoArrowheadWidthMedium) << id;
    }
    EXPECT_EQ(Log(), "");
}

// Without UseVersion the fixture's host takes the preset path, so out-of-range ids give preset
// 10001.
TEST_F(CFlowLineFormatterTest, LineStylesArePresetsFromVersion12) {
    const std::pair<int, long> cases[] = {{1, 10001}, {21, 10021}, {9, 10009}, {0, 10001}, {-5, 10001}, {22, 10001}};
    for (const auto& [id, preset] : cases) {
        auto line = Connector();
        formatter.SetNewSolidFlowLineFormat(line, static_cast<std::int16_t>(id));
        EXPECT_EQ(line->ShapeStyle(), preset) << id;
    }
}

TEST_F(CFlowLineFormatterTest, DashedFlowLinesStayDashedOverPresets) {
    for (const char* version : {"11.0", "16.0"}) {
        UseVersion(version);
        auto line = Connector();
        // Hiding the line first shows that the dashed setter's reset makes it visible on both
        // version paths.
        line->Line().SetVisible(excel::msoFalse);
        formatter.SetNewDashedFlowLineFormat(line, 9);
        EXPECT_EQ(line->Line().DashStyle(), excel::msoLineDash) << version;
        EXPECT_EQ(line->Line().Visible(), excel::msoTrue) << version;
        EXPECT_EQ(line->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle) << version;
    }
}

// Join adds no arrowhead, so an arrowhead is expected only when isNew. A new line loses an earlier
// dash through the reset. A restyled line keeps its dash even when unglued. With the setting off,
// no dash is added at an Alternate Process (62). One glued end at an Alternate Process is enough.
TEST_F(CFlowLineFormatterTest, AlternateProcessDashRule) {
    struct Case {
        const char* what;
        long fromType, toType;
        bool gluedFrom, gluedTo;
        bool dashedBefore;
        bool isNew;
        bool alternateDashed;
        long dash;
    };
    const Case cases[] = {
        {"dashed branch between processes, restyled", 61, 61, true, true, true, false, true, excel::msoLineDash},
        {"dashed line between processes, new", 61, 61, true, true, true, true, true, excel::msoLineSolid},
        {"at an alternate process, not configured", 62, 61, true, true, false, true, false, excel::msoLineSolid},
        {"at an alternate process", 62, 61, true, true, false, false, true, excel::msoLineDash},
        {"glued only at its end to one", 61, 62, false, true, false, false, true, excel::msoLineDash},
        {"unglued, dashed", 62, 62, false, false, true, false, true, excel::msoLineDash},
        {"unglued, solid", 62, 62, false, false, false, false, true, excel::msoLineSolid},
    };
    for (const Case& c : cases) {
        auto from = Symbol(c.fromType, 100, 100);
        auto to = Symbol(c.toType, 100, 200);
        auto line = Join(c.gluedFrom ? from : nullptr, c.gluedTo ? to : nullptr);
        if (c.dashedBefore) line->Line().SetDashStyle(excel::msoLineDash);
        CConfig config = Config();
        config.AlternateProcessDashed = c.alternateDashed;
        formatter.SetFlowLineFormat(line, config, c.isNew);
        EXPECT_EQ(line->Line().DashStyle(), c.dash) << c.what;
        EXPECT_EQ(line->Line().EndArrowheadStyle() == excel::msoArrowheadTriangle, c.isNew) << c.what;
    }
    EXPECT_EQ(Log(), "");
}

// A plain line is styled (weight 0.75 is row 1) and given its arrowhead before ConnectorFormat
// fails; the failure is then logged under SetFlowLineFormat.
TEST_F(CFlowLineFormatterTest, NotAConnectorIsStyledThenTheConnectorTestIsLogged) {
    UseVersion("11.0");
    auto line = SheetShapes().AddLine(0, 0, 100, 0);
    formatter.SetFlowLineFormat(line, Config(), true);
    EXPECT_EQ(line->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle);
    EXPECT_EQ(line->Line().Weight(), 0.75f);
    EXPECT_TRUE(Logged("CFlowLineFormatter", "SetFlowLineFormat")) << Log();
    EXPECT_NE(Log().find(" (SetFlowLineFormat)"), std::string::npos) << Log();
}

// When Shadow fails, the weight already set for id 9 (2.0) stays, the failure is logged under
// SetLineStyle, and the dashed setter still sets the dash afterwards.
TEST_F(CFlowLineFormatterTest, FailingStyleIsLoggedAndTheDashStillSet) {
    UseVersion("11.0");
    auto line = Connector();
    host().Fail("Shape.Shadow", 438, "Object doesn't support this property or method");
    formatter.SetNewDashedFlowLineFormat(line, 9);
    host().Faults().ClearAll();
    EXPECT_EQ(line->Line().DashStyle(), excel::msoLineDash);
    EXPECT_EQ(line->Line().Weight(), 2.0f);
    EXPECT_TRUE(Logged("CFlowLineFormatter", "SetLineStyle")) << Log();
    EXPECT_NE(Log().find(" (SetLineStyle)"), std::string::npos) << Log();
}

// Style 17 falls in row 3 (weight 3) and column 3; SetLineFormat adds no arrowhead and keeps the
// dash.
TEST_F(CFlowLineFormatterTest, LineFormatKeepsArrowheadsAndDash) {
    UseVersion("11.0");
    auto line = SheetShapes().AddLine(0, 0, 100, 0);
    line->Line().SetDashStyle(excel::msoLineDash);
    CConfig config = Config();
    config.FlowLineStyle = 17;
    formatter.SetLineFormat(line, config);
    EXPECT_EQ(line->Line().Weight(), 3.0f);
    EXPECT_EQ(line->Line().ForeColor().RGB(), 4737982);
    EXPECT_EQ(line->Line().DashStyle(), excel::msoLineDash);
    EXPECT_NE(line->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle);
}

// The first call, on an empty sheet, must not fail. Afterwards the line and the connector each
// move one step, behind b but not behind a, and the text box stays in front.
TEST_F(CFlowLineFormatterTest, FlowLineOrderSendsLinesOneStepBack) {
    formatter.SetFlowLineOrder(*Sheet());  // no shapes: nothing happens
    auto a = Symbol(61, 0, 0);
    auto b = Symbol(61, 0, 100);
    auto line = SheetShapes().AddLine(0, 0, 100, 0);
    auto connector = Connector();
    auto label = SheetShapes().AddTextbox(excel::msoTextOrientationHorizontal, 0, 0, 40, 15);
    formatter.SetFlowLineOrder(*Sheet());
    std::vector<std::string> order;
    for (long i = 1; i <= SheetShapes().Count(); ++i) order.push_back(SheetShapes().Item(i)->Name());
    const std::vector<std::string> expected = {a->Name(), line->Name(), connector->Name(), b->Name(), label->Name()};
    EXPECT_EQ(order, expected);
}

// Weight 1 is not above 1.0, so it reads as row 1, and an unknown colour falls back to column 1,
// giving style 1; under version 16 a preset reads back directly.
TEST_F(CFlowLineFormatterTest, LineStyleReadBack) {
    UseVersion("11.0");
    auto thick = SheetShapes().AddLine(0, 0, 100, 0);
    thick->Line().SetWeight(3);
    thick->Line().ForeColor().SetRGB(4231926);
    EXPECT_EQ(formatter.GetLineStyle(thick), 21);
    auto odd = SheetShapes().AddLine(0, 0, 100, 0);
    odd->Line().SetWeight(1);
    odd->Line().ForeColor().SetRGB(Rgb(1, 2, 3));
    EXPECT_EQ(formatter.GetLineStyle(odd), 1);
    UseVersion("16.0");
    auto preset = Connector();
    preset->SetShapeStyle(10009);
    EXPECT_EQ(formatter.GetLineStyle(preset), 9);
}

}  // namespace
}  // namespace quillfen::testing
