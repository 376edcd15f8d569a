/*
 * Checks the preset compiler against small hand-written presetShapeDefinitions-style elements:
 * that each guide operator and built-in name evaluates as DrawingML defines it, that unknown names
 * and operators are refused with VbError, that a guide may read its own earlier value, that arcs
 * become cubic curves lying on their ellipse, that Encode and Decode round-trip a preset and
 * refuse damaged code, and how SideOfAngle maps angles to sides. Each preset is built from a
 * pugixml node, and results are read back through TextRect or Evaluate.
 */
#include "standin/drawing/PresetGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>
#include <pugixml.hpp>

#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

// A preset whose only guide is the formula under test, read back through the
// text rectangle's left edge.
double EvalFormula(const std::string& fmla, double w = 200, double h = 100) {
    // The rectangle's top, right and bottom name built-ins, so only its left edge depends on the
    // guide under test.
    const std::string xml = "<p><gdLst><gd name=\"g\" fmla=\"" + fmla + "\"/></gdLst><rect l=\"g\" t=\"t\" r=\"r\" b=\"b\"/></p>";
    pugi::xml_document doc;
    // A formula containing a quote would break the markup, and this check then fails the case.
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    PresetGeometry p("test", doc.first_child());
    return p.TextRect(w, h).left;
}

struct FormulaCase {
    const char* fmla;
    double expected;
};

// Traced at 200 by 100: "+/ w h 3" is (200+100)/3 = 100; cat2 10 3 4 is 10·3/5 = 6; mod 3 4 12 is
// √(9+16+144) = 13; 7cd8 is 7·21600000/8 = 18900000 (angles in 60000ths of a degree); "?:" takes
// its second operand only when the first is above zero.
TEST(PresetGeometryTest, GuideFormulasFollowTheDrawingMlDefinitions) {
    const FormulaCase cases[] = {
        {"val 42", 42},
        {"*/ w 3 4", 150},
        {"*/ 5 5 0", 0},  // a zero divisor gives 0 instead of infinity
        {"+- h 20 30", 90},
        {"+/ w h 3", 100},
        {"?: -1 7 9", 9},
        {"?: 0 7 9", 9},
        {"?: 1 7 9", 7},
        {"abs -12", 12},
        {"at2 0 10", 5400000},  // straight down is 90 degrees
        {"at2 -10 0", 10800000},
        {"cat2 10 3 4", 6},
        {"sat2 10 3 4", 8},
        {"cos 10 3cd4", 0},
        {"sin 10 cd4", 10},
        {"tan 10 2700000", 10},
        {"max w h", 200},
        {"min w h", 100},
        {"mod 3 4 12", 13},
        {"pin 0 -5 10", 0},
        {"pin 0 15 10", 10},
        {"pin 0 5 10", 5},
        {"sqrt 144", 12},
        {"val ss", 100},
        {"val ls", 200},
        {"val wd8", 25},
        {"val hd3", 100.0 / 3},
        {"val ssd32", 100.0 / 32},
        {"val hc", 100},
        {"val vc", 50},
        {"val cd3", 7200000},
        {"val 7cd8", 18900000},
    };
    for (const FormulaCase& c : cases) {
        // The tolerance absorbs thirds such as hd3; the formula is streamed so a failure names its
        // case.
        EXPECT_NEAR(EvalFormula(c.fmla), c.expected, 1e-6) << c.fmla;
    }
}

TEST(PresetGeometryTest, UnknownNamesAndOperatorsAreRejected) {
    pugi::xml_document doc;
    // "nowhere" is neither a guide nor a built-in, so construction itself throws.
    doc.load_string("<p><gdLst><gd name=\"g\" fmla=\"*/ w nowhere 2\"/></gdLst></p>");
    EXPECT_THROW(PresetGeometry("bad", doc.first_child()), VbError);
    doc.load_string("<p><gdLst><gd name=\"g\" fmla=\"pow 2 3\"/></gdLst></p>");
    EXPECT_THROW(PresetGeometry("bad", doc.first_child()), VbError);
}

// The avLst sets adj to 10 and the gdLst guide then reads that value while redefining adj as
// 10+5-0 = 15.
TEST(PresetGeometryTest, AGuideMayBeRedefinedFromItsEarlierValue) {
    pugi::xml_document doc;
    doc.load_string(
        "<p><avLst><gd name=\"adj\" fmla=\"val 10\"/></avLst>"
        "<gdLst><gd name=\"adj\" fmla=\"+- adj 5 0\"/></gdLst><rect l=\"adj\" t=\"t\" r=\"r\" b=\"b\"/></p>");
    PresetGeometry p("redefine", doc.first_child());
    EXPECT_DOUBLE_EQ(p.TextRect(100, 100).left, 15);
}

// The arc starts at (200, 50) with radii 100 and 50 and sweeps 21600000, a full turn, around the
// centre (100, 50).
TEST(PresetGeometryTest, AFullCircleArcEndsWhereItStartedAndStaysOnTheEllipse) {
    pugi::xml_document doc;
    doc.load_string(
        "<p><pathLst><path><moveTo><pt x=\"r\" y=\"vc\"/></moveTo>"
        "<arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"0\" swAng=\"21600000\"/><close/></path></pathLst></p>");
    PresetGeometry p("circle", doc.first_child());
    const ShapeGeometry g = p.Evaluate(200, 100);
    ASSERT_EQ(g.paths.size(), 1u);
    const auto& cmds = g.paths[0].commands;
    ASSERT_EQ(cmds.size(), 6u);  // move, four quarter curves, close
    EXPECT_NEAR(cmds[4].pts[2].x, 200, 1e-9);
    EXPECT_NEAR(cmds[4].pts[2].y, 50, 1e-9);
    // With y pointing down, a positive sweep runs from the right edge to the bottom, so the first
    // quarter ends at (100, 100).
    EXPECT_NEAR(cmds[1].pts[2].x, 100, 1e-9);  // a quarter turn clockwise on screen: the bottom
    EXPECT_NEAR(cmds[1].pts[2].y, 100, 1e-9);
    for (size_t i = 1; i <= 4; ++i) {
        // A segment starts where the previous command ended: pts[0] for a move, the end point
        // pts[2] for a curve.
        const GeomPoint p0 = cmds[i - 1].kind == PathCommand::Kind::MoveTo ? cmds[i - 1].pts[0] : cmds[i - 1].pts[2];
        const GeomPoint* c = cmds[i].pts;
        // These lines are the cubic's point at t = 1/2; on the ellipse (x−100)²/100² + (y−50)²/50²
        // is 1, and a quarter-arc Bezier only approximates it, hence 1e-3.
        const double mx = (p0.x + 3 * c[0].x + 3 * c[1].x + c[2].x) / 8;
        const double my = (p0.y + 3 * c[0].y + 3 * c[1].y + c[2].y) / 8;
        const double e = std::pow((mx - 100) / 100, 2) + std::pow((my - 50) / 50, 2);
        EXPECT_NEAR(e, 1.0, 1e-3) << "segment " << i;
    }
}

// The build's code of a preset reads back as the same preset, and code that
// is cut short or names a slot or number it does not have is refused.
TEST(PresetGeometryTest, CompiledCodeReadsBackAsThePresetAndDamagedCodeIsRefused) {
    // The sample uses every section: an adjust value, dependent guides, a connection site, a text
    // rectangle, and paths with their own w/h, fill mode, stroke flag, a negative arc sweep and a
    // quadratic curve.
    pugi::xml_document doc;
    doc.load_string(
        "<p><avLst><gd name=\"adj\" fmla=\"val 25000\"/></avLst>"
        "<gdLst><gd name=\"x1\" fmla=\"*/ ss adj 100000\"/><gd name=\"x2\" fmla=\"+- r 0 x1\"/></gdLst>"
        "<cxnLst><cxn ang=\"3cd4\"><pos x=\"hc\" y=\"t\"/></cxn></cxnLst>"
        "<rect l=\"x1\" t=\"t\" r=\"x2\" b=\"b\"/>"
        "<pathLst><path w=\"10\" h=\"20\" fill=\"darken\" stroke=\"false\"><moveTo><pt x=\"0\" y=\"0\"/></moveTo>"
        "<arcTo wR=\"5\" hR=\"5\" stAng=\"cd2\" swAng=\"-5400000\"/><quadBezTo><pt x=\"10\" y=\"5\"/><pt x=\"10\" y=\"20\"/></quadBezTo>"
        "<close/></path><path><moveTo><pt x=\"x1\" y=\"t\"/></moveTo><lnTo><pt x=\"x2\" y=\"b\"/></lnTo></path></pathLst></p>");
    const PresetGeometry original("sample", doc.first_child());
    PresetGeometry::Code code;
    // The leading word makes the preset's code start past offset zero, as it does in the shared
    // table.
    code.words.push_back(7);  // another preset's code before it
    const size_t start = code.words.size();
    original.Encode(code);
    std::span<const int32_t> words(code.words.data() + start, code.words.size() - start);
    const PresetGeometry copy = PresetGeometry::Decode("sample", words, code.numbers);
    // Decode must consume exactly this preset's words.
    EXPECT_TRUE(words.empty());
    // The same code runs on both copies, so results are compared exactly rather than with a
    // tolerance.
    const ShapeGeometry a = original.Evaluate(90, 45), b = copy.Evaluate(90, 45);
    ASSERT_EQ(a.paths.size(), b.paths.size());
    for (size_t p = 0; p < a.paths.size(); ++p) {
        EXPECT_STREQ(a.paths[p].fillMode, b.paths[p].fillMode);
        EXPECT_EQ(a.paths[p].stroked, b.paths[p].stroked);
        ASSERT_EQ(a.paths[p].commands.size(), b.paths[p].commands.size());
        for (size_t c = 0; c < a.paths[p].commands.size(); ++c)
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(a.paths[p].commands[c].pts[i].x, b.paths[p].commands[c].pts[i].x);
                EXPECT_EQ(a.paths[p].commands[c].pts[i].y, b.paths[p].commands[c].pts[i].y);
            }
    }
    EXPECT_EQ(a.textRect.left, b.textRect.left);
    EXPECT_EQ(a.textRect.right, b.textRect.right);
    ASSERT_EQ(b.sites.size(), 1u);
    EXPECT_EQ(a.sites[0].pos.x, b.sites[0].pos.x);
    EXPECT_EQ(a.sites[0].angle, b.sites[0].angle);

    const std::vector<int32_t> good(code.words.begin() + static_cast<long>(start), code.words.end());
    auto decode = [&](const std::vector<int32_t>& w, const std::vector<double>& numbers) {
        std::span<const int32_t> in(w);
        PresetGeometry::Decode("damaged", in, numbers);
    };
    EXPECT_NO_THROW(decode(good, code.numbers));
    // Code one word short of its end must throw rather than read past the span.
    EXPECT_THROW(decode(std::vector<int32_t>(good.begin(), good.end() - 1), code.numbers), VbError);
    std::vector<int32_t> slot = good;
    // The test's note treats the first word as the slot count, so claiming 1 must fail.
    slot[0] = 1;  // fewer slots than the formulas use
    EXPECT_THROW(decode(slot, code.numbers), VbError);
    // Dropping the last number leaves a reference past the table's end.
    EXPECT_THROW(decode(good, std::vector<double>(code.numbers.begin(), code.numbers.end() - 1)), VbError);
}

// Angles wrap modulo 360: −90 becomes 270 (top), 450 becomes 90 (bottom), and 44.9 stays right.
TEST(PresetGeometryTest, SidesOfAngles) {
    EXPECT_EQ(SideOfAngle(0), ShapeSide::Right);
    EXPECT_EQ(SideOfAngle(90), ShapeSide::Bottom);
    EXPECT_EQ(SideOfAngle(180), ShapeSide::Left);
    EXPECT_EQ(SideOfAngle(270), ShapeSide::Top);
    EXPECT_EQ(SideOfAngle(-90), ShapeSide::Top);
    EXPECT_EQ(SideOfAngle(450), ShapeSide::Bottom);
    EXPECT_EQ(SideOfAngle(44.9), ShapeSide::Right);
}

}  // namespace
}  // namespace quillfen::standin
