/*
 * Tests the built-in geometry from Instance() against hand-worked coordinates for several
 * flowchart and arrow types, and checks that every type 1..137 yields finite geometry at several
 * sizes down to 1x1. It also checks that the compiled-in tables match, exactly, a geometry loaded
 * at run time from the resources folder. One test writes a copy of the resources to a temporary
 * folder with one preset's formula broken, and then one type's preset renamed, to show that
 * compiling is deferred and retried while a bad mapping fails the constructor. The rest check the
 * host's site numbering through ConnectionSiteNumbering::NamedSite and SideOfAngle.
 */
#include "standin/drawing/AutoShapeGeometry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

// Most tests share this one instance, so presets compiled by one test stay cached for the next.
const AutoShapeGeometry& Geo() { return AutoShapeGeometry::Instance(); }

// Only MoveTo, LineTo and CubicTo add a point. For a cubic, pts[2] is its end point, and the two
// control points are left out.
std::vector<GeomPoint> Vertices(const OutlinePath& path) {
    std::vector<GeomPoint> out;
    for (const PathCommand& c : path.commands) {
        if (c.kind == PathCommand::Kind::MoveTo || c.kind == PathCommand::Kind::LineTo) out.push_back(c.pts[0]);
        if (c.kind == PathCommand::Kind::CubicTo) out.push_back(c.pts[2]);
    }
    return out;
}

// ASSERT_EQ returns only from this helper, so a size mismatch skips the point loop but lets the
// calling test go on.
void ExpectPoints(const std::vector<GeomPoint>& actual, const std::vector<GeomPoint>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << what << " point " << i;
    }
}

// The tolerance is coarser than for points, because expected values such as 10.18 are rounded.
void ExpectRect(const GeomRect& r, double l, double t, double rt, double b) {
    EXPECT_NEAR(r.left, l, 1e-3);
    EXPECT_NEAR(r.top, t, 1e-3);
    EXPECT_NEAR(r.right, rt, 1e-3);
    EXPECT_NEAR(r.bottom, b, 1e-3);
}

// number is the host's 1-based site number, read from sites[number - 1].
void ExpectSite(const ShapeGeometry& g, int number, double x, double y, double angle) {
    ASSERT_LE(number, static_cast<int>(g.sites.size()));
    const ConnectionSite& s = g.sites[static_cast<size_t>(number - 1)];
    EXPECT_NEAR(s.pos.x, x, 1e-3) << "site " << number;
    EXPECT_NEAR(s.pos.y, y, 1e-3) << "site " << number;
    EXPECT_NEAR(s.angle, angle, 1e-9) << "site " << number;
}

TEST(AutoShapeGeometryTest, ProcessIsItsBoxWithSitesAtTheSideMiddles) {
    // At 120x40 the sites sit at the side middles (60 = 120/2, 20 = 40/2). With y growing
    // downward, 270 points up, 180 left, 90 down and 0 right.
    const ShapeGeometry g = Geo().Evaluate(61, 120, 40);
    ASSERT_EQ(g.paths.size(), 1u);
    ExpectPoints(Vertices(g.paths[0]), {{0, 0}, {120, 0}, {120, 40}, {0, 40}}, "process");
    ExpectRect(g.textRect, 0, 0, 120, 40);
    ASSERT_EQ(g.sites.size(), 4u);
    ExpectSite(g, 1, 60, 0, 270);
    ExpectSite(g, 2, 0, 20, 180);
    ExpectSite(g, 3, 60, 40, 90);
    ExpectSite(g, 4, 120, 20, 0);
}

TEST(AutoShapeGeometryTest, DecisionHoldsItsTextInTheMiddleHalf) {
    // The middle half of 120x60 runs from 120/4 = 30 to 90 across and from 60/4 = 15 to 45 down.
    const ShapeGeometry g = Geo().Evaluate(63, 120, 60);
    ExpectPoints(Vertices(g.paths[0]), {{0, 30}, {60, 0}, {120, 30}, {60, 60}}, "decision");
    ExpectRect(g.textRect, 30, 15, 90, 45);
    ExpectSite(g, 3, 60, 60, 90);
    ExpectSite(g, 4, 120, 30, 0);
}

TEST(AutoShapeGeometryTest, TerminatorHasRoundEndsAndAnInsetTextRectangle) {
    const ShapeGeometry g = Geo().Evaluate(69, 216, 108);
    ExpectPoints(Vertices(g.paths[0]), {{34.75, 0}, {181.25, 0}, {216, 54}, {181.25, 108}, {34.75, 108}, {0, 54}, {34.75, 0}},
                 "terminator");
    // The text rectangle's corner lies on the rounded end, half way round it.
    ExpectRect(g.textRect, 10.18, 15.815, 205.82, 92.185);
    const auto& c = g.paths[0].commands;
    ASSERT_EQ(c[2].kind, PathCommand::Kind::CubicTo);
    // Evaluates the cubic at t = 1/2 with weights 1, 3, 3, 1 over 8, starting from the previous
    // command's end point; that midpoint should be the text rectangle's top-right corner.
    const double mx = (c[1].pts[0].x + 3 * c[2].pts[0].x + 3 * c[2].pts[1].x + c[2].pts[2].x) / 8;
    const double my = (c[1].pts[0].y + 3 * c[2].pts[0].y + 3 * c[2].pts[1].y + c[2].pts[2].y) / 8;
    EXPECT_NEAR(mx, 205.82, 0.05);
    EXPECT_NEAR(my, 15.815, 0.05);
}

TEST(AutoShapeGeometryTest, ConnectorIsACircleWithEightSites) {
    const ShapeGeometry g = Geo().Evaluate(73, 100, 100);
    // in = 50 - 50·√0.5 ≈ 14.64 is where the 45° point lies on a radius-50 circle, so the text
    // rectangle is the square inscribed in the circle.
    const double in = 50 - 50 * std::sqrt(0.5);
    ExpectRect(g.textRect, in, in, 100 - in, 100 - in);
    ASSERT_EQ(g.sites.size(), 8u);
    ExpectSite(g, 1, 50, 0, 270);
    ExpectSite(g, 2, in, in, 270);
    ExpectSite(g, 3, 0, 50, 180);
    ExpectSite(g, 5, 50, 100, 90);
    ExpectSite(g, 7, 100, 50, 0);
    for (const GeomPoint& p : Vertices(g.paths[0])) {
        EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 50, 1e-6);
    }
}

TEST(AutoShapeGeometryTest, OffPageConnectorPointsDownAndKeepsTextAboveThePoint) {
    const ShapeGeometry g = Geo().Evaluate(74, 100, 50);
    // At 100x50 the point starts at y = 40, and the text rectangle stops there.
    ExpectPoints(Vertices(g.paths[0]), {{0, 0}, {100, 0}, {100, 40}, {50, 50}, {0, 40}}, "off-page");
    ExpectRect(g.textRect, 0, 0, 100, 40);
    ExpectSite(g, 3, 50, 50, 90);
}

TEST(AutoShapeGeometryTest, RightArrowHeadFollowsTheShorterSide) {
    const ShapeGeometry g = Geo().Evaluate(33, 120, 60);
    // At 120x60 the head is 30 long, half the shorter side. The shaft covers the middle half of
    // the height, and the text runs to 105, half way along the head.
    ExpectPoints(Vertices(g.paths[0]), {{0, 15}, {90, 15}, {90, 0}, {120, 30}, {90, 60}, {90, 45}, {0, 45}}, "right arrow");
    ExpectRect(g.textRect, 0, 15, 105, 45);
    ExpectSite(g, 1, 90, 0, 270);
    ExpectSite(g, 4, 120, 30, 0);
    // Twice as wide: the head keeps its size, the shaft grows.
    const ShapeGeometry wide = Geo().Evaluate(33, 240, 60);
    EXPECT_NEAR(Vertices(wide.paths[0])[1].x, 210, 1e-6);
}

TEST(AutoShapeGeometryTest, EveryTypeEvaluatesToFiniteGeometry) {
    // Tall, wide and 1x1 sizes are meant to push formulas towards degenerate values.
    const std::pair<double, double> sizes[] = {{120, 80}, {40, 160}, {300, 30}, {1, 1}};
    for (int type = 1; type <= 137; ++type) {
        for (const auto& [w, h] : sizes) {
            const ShapeGeometry g = Geo().Evaluate(type, w, h);
            ASSERT_FALSE(g.paths.empty()) << type;
            EXPECT_EQ(g.paths.front().commands.front().kind, PathCommand::Kind::MoveTo) << type;
            for (const OutlinePath& p : g.paths) {
                for (const PathCommand& c : p.commands) {
                    for (const GeomPoint& pt : c.pts) {
                        ASSERT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << "type " << type;
                    }
                }
            }
            EXPECT_TRUE(std::isfinite(g.textRect.left) && std::isfinite(g.textRect.bottom)) << type;
            EXPECT_LE(g.textRect.left, g.textRect.right + 1e-9) << type;
            // The site count must match the planned count at every size, so Apply neither drops
            // nor adds sites as the size changes.
            EXPECT_EQ(static_cast<int>(g.sites.size()), Geo().ConnectionSiteCount(type)) << type;
        }
    }
    // 0 and 138 lie just outside the valid range.
    EXPECT_THROW(Geo().Evaluate(0, 10, 10), VbError);
    EXPECT_THROW(Geo().Evaluate(138, 10, 10), VbError);
}

// The program's geometry is compiled by the build from the definitions
// file; every type evaluates exactly as the file's preset compiled at run
// time does, with the same sites and names.
TEST(AutoShapeGeometryTest, TheBuildsTablesEvaluateExactlyAsTheDefinitionsFile) {
    // Compiled at run time from the resources folder, while Geo() uses the build's tables. Exact
    // EXPECT_EQ on doubles, not EXPECT_NEAR, requires both paths to compute identical values.
    const AutoShapeGeometry fromFile(QF_RESOURCES_DIR);
    const std::pair<double, double> sizes[] = {{120, 80}, {40, 160}, {300, 30}, {1, 1}};
    for (int type = AutoShapeGeometry::kFirstType; type <= AutoShapeGeometry::kLastType; ++type) {
        // Tags every failure inside this loop with its type.
        SCOPED_TRACE(::testing::Message() << "type " << type);
        ASSERT_EQ(Geo().PresetName(type), fromFile.PresetName(type));
        EXPECT_EQ(Geo().DisplayName(type), fromFile.DisplayName(type));
        ASSERT_EQ(Geo().ConnectionSiteCount(type), fromFile.ConnectionSiteCount(type));
        for (const auto& [w, h] : sizes) {
            const ShapeGeometry built = Geo().Evaluate(type, w, h), read = fromFile.Evaluate(type, w, h);
            ASSERT_EQ(built.paths.size(), read.paths.size());
            for (size_t p = 0; p < built.paths.size(); ++p) {
                const OutlinePath &a = built.paths[p], &b = read.paths[p];
                EXPECT_EQ(a.filled, b.filled);
                EXPECT_EQ(a.stroked, b.stroked);
                EXPECT_STREQ(a.fillMode, b.fillMode);
                ASSERT_EQ(a.commands.size(), b.commands.size());
                for (size_t c = 0; c < a.commands.size(); ++c) {
                    EXPECT_EQ(a.commands[c].kind, b.commands[c].kind);
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_EQ(a.commands[c].pts[i].x, b.commands[c].pts[i].x);
                        EXPECT_EQ(a.commands[c].pts[i].y, b.commands[c].pts[i].y);
                    }
                }
            }
            EXPECT_EQ(built.textRect.left, read.textRect.left);
            EXPECT_EQ(built.textRect.top, read.textRect.top);
            EXPECT_EQ(built.textRect.right, read.textRect.right);
            EXPECT_EQ(built.textRect.bottom, read.textRect.bottom);
            ASSERT_EQ(built.sites.size(), read.sites.size());
            for (size_t i = 0; i < built.sites.size(); ++i) {
                EXPECT_EQ(built.sites[i].pos.x, read.sites[i].pos.x);
                EXPECT_EQ(built.sites[i].pos.y, read.sites[i].pos.y);
                EXPECT_EQ(built.sites[i].angle, read.sites[i].angle);
            }
        }
    }
}

// Only the presets a run uses are compiled: a broken one fails where it is
// used, again at each use, and the others are unaffected. A type naming a
// preset the file lacks is still refused at once.
TEST(AutoShapeGeometryTest, APresetIsCompiledWhenItsTypeIsFirstUsed) {
    namespace fs = std::filesystem;
    // The process id in the name keeps concurrent runs from sharing the folder.
    const fs::path dir = fs::temp_directory_path() / ("qf_geometry_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path resources(QF_RESOURCES_DIR);
    std::ifstream in(resources / "presetShapeDefinitions.xml", std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Type 137's preset (also type 106's) gets a formula no preset can have.
    const size_t at = xml.find("fmla=", xml.find("<wedgeRoundRectCallout>"));
    ASSERT_NE(at, std::string::npos);
    xml.insert(at + 6, "nosuchoperator 1 ");
    std::ofstream(dir / "presetShapeDefinitions.xml", std::ios::binary) << xml;
    // The TSV is copied unchanged, so the constructor below still succeeds; the broken formula
    // surfaces only when that preset is compiled.
    fs::copy_file(resources / "autoshape-types.tsv", dir / "autoshape-types.tsv");

    const AutoShapeGeometry geometry(dir.string());
    // These types use presets that were not touched, so they must evaluate as the built-in ones
    // do.
    for (int type : {1, 4, 69, 110}) {
        const ShapeGeometry mine = geometry.Evaluate(type, 90, 60), shipped = Geo().Evaluate(type, 90, 60);
        ExpectPoints(Vertices(mine.paths.front()), Vertices(shipped.paths.front()), "outline");
        EXPECT_EQ(mine.sites.size(), shipped.sites.size()) << type;
    }
    // The second attempt shows a failure is not cached. Type 106 shares the broken preset and
    // fails through ConnectionSiteCount, which also goes through OfType.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(geometry.Evaluate(137, 90, 60), VbError);
        EXPECT_THROW(geometry.ConnectionSiteCount(106), VbError);
    }

    std::ifstream tsvIn(resources / "autoshape-types.tsv");
    std::string tsv((std::istreambuf_iterator<char>(tsvIn)), std::istreambuf_iterator<char>());
    const size_t parallelogram = tsv.find("\tparallelogram\t");
    ASSERT_NE(parallelogram, std::string::npos);
    // Replaces exactly the 13 letters of "parallelogram" after the leading tab, so the row's other
    // fields are unchanged.
    tsv.replace(parallelogram + 1, 13, "noSuchPreset1");
    std::ofstream(dir / "autoshape-types.tsv", std::ios::trunc) << tsv;
    // The type now names a preset absent from elements_, so the constructor throws at once rather
    // than at first use.
    EXPECT_THROW(AutoShapeGeometry{dir.string()}, VbError);
    fs::remove_all(dir);
}

// The host's site for each side must exist and point to that side; the
// shared sites of a few types serve two sides and point to one of them, or,
// serving two opposite sides, lie midway between them.
TEST(AutoShapeGeometryTest, TheNamedSiteOfEverySidePointsToThatSide) {
    // Types whose single site serves two named sides.
    const std::set<int> shared = {8, 25, 29, 30, 31, 32, 41, 42, 79};
    const std::pair<double, double> sizes[] = {{120, 80}, {60, 150}, {200, 40}};
    const ShapeSide sides[] = {ShapeSide::Top, ShapeSide::Right, ShapeSide::Bottom, ShapeSide::Left};
    for (int type = 1; type <= 137; ++type) {
        for (const auto& [w, h] : sizes) {
            const ShapeGeometry g = Geo().Evaluate(type, w, h);
            for (ShapeSide side : sides) {
                const int n = ConnectionSiteNumbering::NamedSite(type, side);
                ASSERT_GE(n, 1);
                ASSERT_LE(n, static_cast<int>(g.sites.size())) << "type " << type;
                const ShapeSide actual = SideOfAngle(g.sites[static_cast<size_t>(n - 1)].angle);
                if (actual == side) continue;
                bool sharedOk = false;
                if (shared.count(type)) {
                    for (ShapeSide other : sides) {
                        if (other == side || ConnectionSiteNumbering::NamedSite(type, other) != n) continue;
                        const GeomPoint& p = g.sites[static_cast<size_t>(n - 1)].pos;
                        const bool opposite = (static_cast<int>(side) + 2) % 4 == static_cast<int>(other);
                        // For left or right, midway means x = w/2; for top or bottom, y = h/2.
                        const bool midway = std::fabs(side == ShapeSide::Left || side == ShapeSide::Right ? p.x - w / 2 : p.y - h / 2) < 1e-6;
                        // A site shared by opposite sides passes if it lies midway between them;
                        // one shared by adjacent sides passes if it points to the other side.
                        if (opposite ? midway : actual == other) sharedOk = true;
                    }
                }
                EXPECT_TRUE(sharedOk) << "type " << type << " side " << static_cast<int>(side) << " site " << n << " at "
                                      << w << "x" << h;
            }
        }
    }
}

// A line glued to a named side of a flowchart symbol never ends on the far
// side of the symbol: neither the site's place nor its direction belongs to
// the opposite side.
TEST(AutoShapeGeometryTest, NoNamedSideOfAFlowchartSymbolResolvesToTheOppositeSide) {
    const std::pair<double, double> sizes[] = {{120, 80}, {60, 150}};
    const ShapeSide sides[] = {ShapeSide::Top, ShapeSide::Right, ShapeSide::Bottom, ShapeSide::Left};
    // The range of flowchart types checked by this test.
    for (int type = 61; type <= 88; ++type) {
        for (const auto& [w, h] : sizes) {
            const ShapeGeometry g = Geo().Evaluate(type, w, h);
            for (ShapeSide side : sides) {
                const ConnectionSite& site = g.sites[static_cast<size_t>(ConnectionSiteNumbering::NamedSite(type, side) - 1)];
                const auto opposite = static_cast<ShapeSide>((static_cast<int>(side) + 2) % 4);
                // How far the site lies out towards the side, from the middle.
                const double out = side == ShapeSide::Top ? h / 2 - site.pos.y
                                   : side == ShapeSide::Bottom ? site.pos.y - h / 2
                                   : side == ShapeSide::Left ? w / 2 - site.pos.x
                                                             : site.pos.x - w / 2;
                // out below zero would place the site past the middle, towards the opposite side.
                // The small tolerance lets a site lie exactly on the middle.
                EXPECT_GE(out, -1e-6) << "type " << type << " side " << static_cast<int>(side) << " at " << w << "x" << h;
                EXPECT_NE(SideOfAngle(site.angle), opposite) << "type " << type << " side " << static_cast<int>(side);
            }
        }
    }
}

TEST(AutoShapeGeometryTest, CollateKeepsThePresetSitesWithItsCrossingPointForBothSides) {
    // At 100x60 the middle site (50, 30) is the crossing point, numbered 2 between the top site 1
    // and the bottom site 3.
    const ShapeGeometry g = Geo().Evaluate(79, 100, 60);
    ASSERT_EQ(g.sites.size(), 3u);
    ExpectSite(g, 1, 50, 0, 270);
    ExpectSite(g, 2, 50, 30, 270);
    ExpectSite(g, 3, 50, 60, 90);
}

TEST(AutoShapeGeometryTest, SiteNumbersFollowTheHostTableWhereThePresetOrderDiffers) {
    // Type 37 (left-right arrow): the host has eight sites, top 2, right 8,
    // bottom 6, left 4, although the preset lists six starting at the right.
    const ShapeGeometry g = Geo().Evaluate(37, 160, 80);
    ASSERT_EQ(g.sites.size(), 8u);
    // Indexes are 0-based: sites[7] is site 8 at the right middle (160, 40), and sites[3] is site
    // 4 on the left edge.
    EXPECT_NEAR(g.sites[7].pos.x, 160, 1e-9);
    EXPECT_NEAR(g.sites[7].pos.y, 40, 1e-9);
    EXPECT_NEAR(g.sites[3].pos.x, 0, 1e-9);
    // Type 3 (trapezoid): top is site 4, right 1, bottom 2, left 3.
    const ShapeGeometry t = Geo().Evaluate(3, 100, 50);
    // sites[3] is site 4 on the top edge (y = 0), and sites[1] is site 2 on the bottom edge (y =
    // 50).
    EXPECT_NEAR(t.sites[3].pos.y, 0, 1e-9);
    EXPECT_NEAR(t.sites[1].pos.y, 50, 1e-9);
    // Unlisted flowchart types keep the preset's order (top, left, bottom, right).
    EXPECT_EQ(Geo().ConnectionSiteCount(61), 4);
    EXPECT_EQ(ConnectionSiteNumbering::NamedSite(61, ShapeSide::Right), 4);
    // A type outside the range gets 0 from NamedSite rather than an exception.
    EXPECT_EQ(ConnectionSiteNumbering::NamedSite(138, ShapeSide::Top), 0);
}

}  // namespace
}  // namespace quillfen::standin
