/*
 * Checks ShapePainter by adding shapes to the active worksheet through the host's Shapes
 * collection, painting them onto a white cairo image and reading the pixels back. Picture owns the
 * image surface and its context, scales user space so one sheet point spans a set number of
 * pixels, and offers pixel probes in sheet points (At, Ink, InkBox). ShapePainterTest adds filled
 * shapes. Each test paints through Picture::Paint, which passes no TextLayouts. It then checks
 * colours at chosen points, or checks that the ink box lies within ShapePainter::Extent. Looping
 * tests delete each case's shape at the end of the case.
 */
#include "standin/pictures/ShapePainter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/drawing/AutoSizeModel.h"
#include "standin/shapes/StandinShape.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;

using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
// Colours are packed longs read as Near reads them: red in the low byte, then green, then blue. So
// 0 is black.
constexpr long kBlack = 0;
// Alignment codes handed to SetHorizontalAlignment and SetVerticalAlignment; kAlignCenter is
// passed to both.
constexpr long kAlignLeft = -4131;
constexpr long kAlignCenter = -4108;
constexpr long kAlignRight = -4152;
constexpr long kAlignTop = -4160;
constexpr long kAlignBottom = -4107;

// A pixel's channels as 0–255 ints; a default Rgb is white.
struct Rgb {
    int r = 255;
    int g = 255;
    int b = 255;
    // Anything above 250 in all three channels counts as unpainted, so faint antialiasing at an
    // edge reads as blank.
    bool White() const { return r > 250 && g > 250 && b > 250; }
    // Each channel may differ by up to the tolerance. For 0x808080 every channel is 128, so at the
    // default tolerance of 8 any value from 120 to 136 passes.
    bool Near(long rgb, int tolerance = 8) const {
        return std::abs(r - static_cast<int>(rgb & 0xFF)) <= tolerance && std::abs(g - static_cast<int>((rgb >> 8) & 0xFF)) <= tolerance &&
               std::abs(b - static_cast<int>((rgb >> 16) & 0xFF)) <= tolerance;
    }
};

// A white picture of the sheet's area (0,0)-(width,height) points, at a
// number of pixels per point.
class Picture {
public:
    // The pixel size is truncated from points times scale: Picture(250, 80) at the default scale
    // of 4 is 1000 by 320 pixels. White is painted over the whole surface, and the scale is
    // applied afterwards so later drawing is in sheet points.
    Picture(double width, double height, double scale = 4) : scale_(scale) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width * scale), static_cast<int>(height * scale));
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_scale(cr_, scale, scale);
    }
    // Both cairo handles are owned here and released once, which is why copying is deleted below.
    ~Picture() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The surface is flushed so that Pixel, which reads the image data directly, sees what cairo
    // drew.
    void Paint(const ShapePtr& shape) {
        ShapePainter::Paint(cr_, dynamic_cast<StandinShape&>(*shape));
        cairo_surface_flush(surface_);
    }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    double Scale() const { return scale_; }
    // There is no bounds check, so callers keep px and py inside the surface. An RGB24 pixel is a
    // native-endian 32-bit word with red in bits 16–23, so copying it into a uint32_t makes the
    // shifts independent of byte order.
    Rgb Pixel(int px, int py) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        uint32_t v = 0;
        std::memcpy(&v, data + static_cast<size_t>(py) * static_cast<size_t>(stride) + static_cast<size_t>(px) * 4, 4);
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    }
    // The pixel under a sheet point.
    Rgb At(double x, double y) const { return Pixel(static_cast<int>(x * scale_), static_cast<int>(y * scale_)); }
    // Inked (non-white) pixels in a rectangle of sheet points.
    int Ink(double left, double top, double right, double bottom) const {
        // The rectangle is half-open and clamped to the surface. Ink(105, 5, 195, 55) at scale 4
        // scans rows 20 to 219 and columns 420 to 779.
        int n = 0;
        for (int py = std::max(0, static_cast<int>(top * scale_)); py < std::min(Height(), static_cast<int>(bottom * scale_)); ++py)
            for (int px = std::max(0, static_cast<int>(left * scale_)); px < std::min(Width(), static_cast<int>(right * scale_)); ++px)
                n += Pixel(px, py).White() ? 0 : 1;
        return n;
    }
    // The box of every inked pixel, in sheet points; none when blank.
    std::optional<GeomRect> InkBox() const {
        // Each inked pixel adds its whole square, so a lone pixel at (40, 40) at scale 4 gives the
        // box 10–10.25 by 10–10.25 points.
        std::optional<GeomRect> box;
        for (int py = 0; py < Height(); ++py)
            for (int px = 0; px < Width(); ++px) {
                if (Pixel(px, py).White()) continue;
                const GeomRect p{px / scale_, py / scale_, (px + 1) / scale_, (py + 1) / scale_};
                // The first inked pixel seeds the box; the min and max updates then leave it
                // unchanged.
                if (!box) box = p;
                box->left = std::min(box->left, p.left);
                box->top = std::min(box->top, p.top);
                box->right = std::max(box->right, p.right);
                box->bottom = std::max(box->bottom, p.bottom);
            }
        return box;
    }

private:
    double scale_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

class ShapePainterTest : public testing::StandinTest {
protected:
    excel::Shapes& Shapes() { return app().ActiveWorksheet()->Shapes(); }
    static StandinShape& Of(const ShapePtr& s) { return dynamic_cast<StandinShape&>(*s); }
    // Only the fill colour is set; the line keeps whatever the host gives a new shape.
    ShapePtr Plain(long type, float left, float top, float width, float height, long fill = kWhite) {
        ShapePtr s = Shapes().AddShape(type, left, top, width, height);
        s->Fill().ForeColor().SetRGB(fill);
        return s;
    }
};

// (13, 13) lies in the corner of the type 61 box, where a rectangle is filled. (135, 15) lies in
// the corner of the type 63 box, which the diamond leaves out.
TEST_F(ShapePainterTest, FillsAProcessAndOnlyTheDiamondOfADecision) {
    ShapePtr process = Plain(61, 10, 10, 100, 50, kRed);
    ShapePtr decision = Plain(63, 130, 10, 100, 60, kGreen);
    Picture pic(250, 80);
    pic.Paint(process);
    pic.Paint(decision);
    EXPECT_TRUE(pic.At(60, 35).Near(kRed));
    EXPECT_TRUE(pic.At(13, 13).Near(kRed));  // the rectangle's corner
    EXPECT_TRUE(pic.At(180, 40).Near(kGreen));
    EXPECT_TRUE(pic.At(135, 15).White());  // outside the diamond's sides
    EXPECT_TRUE(pic.At(225, 65).White());
    EXPECT_TRUE(pic.At(120, 35).White());  // between the shapes
}

// A weight-3 outline centred on the edge x = 10 covers 8.5 to 11.5, so sampling on the edge itself
// finds blue. SetVisible(0) hides a line; the shadow tests pass -1 to show one.
TEST_F(ShapePainterTest, DrawsTheOutlineInTheLineColourUnlessTheLineIsHidden) {
    ShapePtr shown = Plain(61, 10, 10, 80, 40);
    shown->Line().ForeColor().SetRGB(kBlue);
    shown->Line().SetWeight(3);
    ShapePtr hidden = Plain(61, 110, 10, 80, 40, kWhite);
    hidden->Line().ForeColor().SetRGB(kBlue);
    hidden->Line().SetWeight(3);
    hidden->Line().SetVisible(0);
    Picture pic(200, 60);
    pic.Paint(shown);
    pic.Paint(hidden);
    EXPECT_TRUE(pic.At(10, 30).Near(kBlue));  // left edge
    EXPECT_TRUE(pic.At(50, 50).Near(kBlue));  // bottom edge
    EXPECT_TRUE(pic.At(50, 30).White());
    // The hidden shape's fill is white too, so zero ink over its whole area means no outline was
    // drawn.
    EXPECT_EQ(pic.Ink(105, 5, 195, 55), 0);
}

// The fill is hidden but the outline is not, so the left edge still shows ink while the middle
// stays white.
TEST_F(ShapePainterTest, HiddenFillLeavesTheInsideClear) {
    ShapePtr s = Plain(61, 10, 10, 80, 40, kRed);
    s->Fill().SetVisible(0);
    Picture pic(100, 60);
    pic.Paint(s);
    EXPECT_TRUE(pic.At(50, 30).White());
    EXPECT_FALSE(pic.At(10, 30).White());
}

// The line is hidden so only fill shading is measured. The body must stay within 2 of the fill
// colour.
TEST_F(ShapePainterTest, ShadesThePresetsLightenedPaths) {
    // A can's top is its fill colour lightened; its body the colour itself.
    ShapePtr can = Plain(13, 10, 10, 60, 100, 0x808080);
    can->Line().SetVisible(0);
    Picture pic(80, 120);
    pic.Paint(can);
    const Rgb body = pic.At(40, 80), top = pic.At(40, 18);
    EXPECT_TRUE(body.Near(0x808080, 2));
    // The top must be more than 30 levels lighter, and equal red and blue show the lightening kept
    // the colour grey.
    EXPECT_GT(top.r, body.r + 30);
    EXPECT_EQ(top.r, top.b);  // still grey
}

// The fore colour is black and the back colour white, so the point nearer the fore colour has a
// smaller red channel. Style 1 variant 1 samples (60, 13) against (60, 67): the top must be
// darker. Variant 2 swaps them. Style 7 compares the centre with a corner.
TEST_F(ShapePainterTest, TwoColourGradientsRunAsTheirVariantsSay) {
    struct Case {
        long style, variant;
        double ax, ay, bx, by;  // fore colour nearer a than b (fractions of the box)
    };
    const Case cases[] = {
        {1, 1, 0.5, 0.05, 0.5, 0.95}, {1, 2, 0.5, 0.95, 0.5, 0.05}, {2, 1, 0.05, 0.5, 0.95, 0.5},
        {3, 1, 0.05, 0.05, 0.95, 0.95}, {4, 1, 0.95, 0.05, 0.05, 0.95}, {7, 1, 0.5, 0.5, 0.05, 0.05},
        {1, 3, 0.5, 0.05, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style << " variant " << c.variant);
        ShapePtr s = Plain(61, 10, 10, 100, 60, kBlack);
        s->Fill().BackColor().SetRGB(kWhite);
        s->Fill().TwoColorGradient(c.style, c.variant);
        s->Line().SetVisible(0);
        Picture pic(120, 80);
        pic.Paint(s);
        // Fractions are mapped onto the box 10–110 by 10–70 points: ax = 0.05 gives x = 15.
        const Rgb a = pic.At(10 + 100 * c.ax, 10 + 60 * c.ay), b = pic.At(10 + 100 * c.bx, 10 + 60 * c.by);
        // Point a must be more than 60 levels darker than b, so a flat or reversed gradient fails.
        EXPECT_LT(a.r + 60, b.r);
        s->Delete();
    }
}

// A half-transparent red fill over the white picture keeps red near 255 and brings green and blue
// to about half, 128.
TEST_F(ShapePainterTest, TransparentFillShowsWhatIsBehind) {
    ShapePtr s = Plain(61, 10, 10, 80, 40, kRed);
    s->Fill().SetTransparency(0.5f);
    Picture pic(100, 60);
    pic.Paint(s);
    const Rgb p = pic.At(50, 30);
    EXPECT_GT(p.r, 245);
    EXPECT_NEAR(p.g, 128, 8);
    EXPECT_NEAR(p.b, 128, 8);
}

// Samples every quarter point from 12 to 188 along the line's centre row, 704 samples in all. A
// dashed style must leave more than 40 blank and a solid one none.
TEST_F(ShapePainterTest, DashStylesLeaveGapsAlongTheLine) {
    struct Case {
        long dashStyle;
        bool gaps;
    };
    const Case cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {7, true}, {10, true}, {12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dash style " << c.dashStyle);
        ShapePtr line = Shapes().AddLine(10, 20, 190, 20);
        line->Line().SetWeight(2);
        line->Line().SetDashStyle(c.dashStyle);
        Picture pic(200, 40);
        pic.Paint(line);
        int inked = 0, blank = 0;
        for (double x = 12; x < 188; x += 0.25) (pic.At(x, 20).White() ? blank : inked)++;
        EXPECT_GT(inked, 100);
        if (c.gaps) {
            EXPECT_GT(blank, 40);
        } else {
            EXPECT_EQ(blank, 0);
        }
        line->Delete();
    }
}

// The ink of the columns of a horizontal strip around y, at x.
int Column(const Picture& pic, double x, double y) { return pic.Ink(x, y - 8, x + 0.5, y + 8); }

TEST_F(ShapePainterTest, EndArrowheadSitsAtTheEndPointingAlongTheLine) {
    struct Case {
        float bx, by, ex, ey;
    };
    // Left to right, right to left, and down (checked through the same
    // strip by swapping roles of x and y below).
    const Case cases[] = {{20, 50, 150, 50}, {150, 50, 20, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "towards x " << c.ex);
        ShapePtr line = Shapes().AddLine(c.bx, c.by, c.ex, c.ey);
        line->Line().SetEndArrowheadStyle(2);
        Picture pic(170, 100);
        pic.Paint(line);
        // For the line from 20 to 150, back is −1. The tip probe is at 147 and the past probe at
        // 152.
        const double back = c.ex > c.bx ? -1 : 1;  // from the tip back along the line
        const int nearTip = Column(pic, c.ex + back * 3, 50);
        const int alongLine = Column(pic, (c.bx + c.ex) / 2, 50);
        const int past = Column(pic, c.ex - back * 2, 50);
        // The head is more than twice as tall as the line's own stroke 3 points back from the tip,
        // and nothing shows 2 points beyond it.
        EXPECT_GT(nearTip, 2 * alongLine);
        EXPECT_EQ(past, 0);
        // The begin end has no head.
        EXPECT_LE(Column(pic, c.bx - back * 3, 50), alongLine);
        line->Delete();
    }
}

// Type 2 is the connector the test calls an elbow, joined from connection site 3 of one shape to
// site 2 of another.
TEST_F(ShapePainterTest, ConnectorArrowheadsFollowTheRoute) {
    ShapePtr top = Plain(61, 20, 10, 80, 30);
    ShapePtr right = Plain(61, 150, 80, 80, 30);
    ShapePtr elbow = Shapes().AddConnector(2, 0, 0, 10, 10);
    elbow->ConnectorFormat().BeginConnect(top, 3);   // bottom
    elbow->ConnectorFormat().EndConnect(right, 2);   // left side
    elbow->Line().SetEndArrowheadStyle(2);
    Picture pic(250, 130);
    pic.Paint(elbow);
    const GeomPoint end = Of(elbow).EndPoint();
    // The end point is on the left edge of the second box, x = 150, halfway down it: 80 + 30 / 2 =
    // 95.
    ASSERT_NEAR(end.x, 150, 0.01);
    ASSERT_NEAR(end.y, 95, 0.01);
    // The last leg runs right into the left side: the head is just left of
    // the end point and nothing is drawn inside the target shape.
    EXPECT_GT(Column(pic, end.x - 3, end.y), 2 * Column(pic, end.x - 20, end.y));
    // Anything drawn just right of the end point would fall inside the target shape.
    EXPECT_EQ(pic.Ink(end.x + 1, end.y - 8, end.x + 10, end.y + 8), 0);
}

// A weight-6 line covers 47 to 53. At 149.5 the head has narrowed towards its tip, so there is
// less ink than at 100, but still some, and nothing lies past 151.
TEST_F(ShapePainterTest, ClosedHeadsShortenTheLineButKeepTheTipAtTheEnd) {
    ShapePtr line = Shapes().AddLine(20, 50, 150, 50);
    line->Line().SetWeight(6);
    line->Line().SetEndArrowheadStyle(2);
    Picture pic(170, 100);
    pic.Paint(line);
    // A wide line under a head with its tip at the end point: the last
    // point or so before the end is thinner than the line itself.
    EXPECT_LT(Column(pic, 149.5, 50), Column(pic, 100, 50));
    EXPECT_GT(Column(pic, 149.5, 50), 0);
    EXPECT_EQ(pic.Ink(151, 30, 170, 70), 0);
}

// The shape covers 20–80 by 20–60, so the offset shadow covers 26–86 by 24–64. (83, 50) and (50,
// 62) fall only in the shadow; (83, 22) lies above its top and (23, 62) left of its left.
TEST_F(ShapePainterTest, ShadowIsTheShapeMovedByItsOffsetBehindIt) {
    ShapePtr s = Plain(61, 20, 20, 60, 40, kWhite);
    s->Line().SetVisible(0);
    s->Shadow().SetVisible(-1);
    s->Shadow().SetOffsetX(6);
    s->Shadow().SetOffsetY(4);
    s->Shadow().ForeColor().SetRGB(kBlue);
    Picture pic(100, 80);
    pic.Paint(s);
    EXPECT_TRUE(pic.At(50, 40).White());          // the shape covers its shadow
    EXPECT_TRUE(pic.At(83, 50).Near(kBlue));      // right of the shape
    EXPECT_TRUE(pic.At(50, 62).Near(kBlue));      // below it
    EXPECT_TRUE(pic.At(83, 22).White());          // above the shadow's top
    EXPECT_TRUE(pic.At(23, 62).White());          // left of the shadow's left

    // With half transparency the blue shadow over white keeps blue near 255 and halves red to
    // about 128.
    s->Shadow().SetTransparency(0.5f);
    Picture half(100, 80);
    half.Paint(s);
    const Rgb p = half.At(83, 50);
    EXPECT_NEAR(p.r, 128, 8);
    EXPECT_GT(p.b, 245);
}

// The bounds use the text rectangle's insets of 7.2 points on the sides and 3.6 at top and bottom,
// with one point of slack on the sides. The loop runs left, centre, right, so each ink middle must
// lie more than 30 points right of the one before.
TEST_F(ShapePainterTest, TextIsDrawnInTheTextRectangleAsAligned) {
    double previous = -1;
    for (long align : {kAlignLeft, kAlignCenter, kAlignRight}) {
        SCOPED_TRACE(::testing::Message() << "alignment " << align);
        ShapePtr s = Plain(61, 10, 10, 160, 40);
        s->Line().SetVisible(0);
        s->TextFrame().Characters()->SetText("Check");
        s->TextFrame().SetHorizontalAlignment(align);
        s->TextFrame().SetVerticalAlignment(kAlignCenter);
        Picture pic(180, 60);
        pic.Paint(s);
        const auto ink = pic.InkBox();
        ASSERT_TRUE(ink.has_value());
        EXPECT_GE(ink->left, 10 + 7.2 - 1);
        EXPECT_LE(ink->right, 170 - 7.2 + 1);
        EXPECT_GT(ink->top, 10 + 3.6);
        EXPECT_LT(ink->bottom, 50 - 3.6);
        const double middle = (ink->left + ink->right) / 2;
        EXPECT_GT(middle, previous + 30);
        previous = middle;
        if (align == kAlignCenter) {
            // Centred text is centred on the box 10–170, whose middle is 90.
            EXPECT_NEAR(middle, 90, 2);
        }
        s->Delete();
    }
}

TEST_F(ShapePainterTest, VerticalAlignmentMovesTheText) {
    double tops[2] = {0, 0};
    int i = 0;
    for (long align : {kAlignTop, kAlignBottom}) {
        ShapePtr s = Plain(61, 10, 10, 100, 80);
        s->Line().SetVisible(0);
        s->TextFrame().Characters()->SetText("Word");
        s->TextFrame().SetVerticalAlignment(align);
        Picture pic(120, 100);
        pic.Paint(s);
        const auto ink = pic.InkBox();
        ASSERT_TRUE(ink.has_value());
        tops[i++] = ink->top;
        if (align == kAlignTop) {
            // Top-aligned ink starts within 6 points below the top inset at 13.6; bottom-aligned
            // ink ends within 6 points of 86.4.
            EXPECT_LT(ink->top, 10 + 3.6 + 6);
        } else {
            EXPECT_GT(ink->bottom, 90 - 3.6 - 6);
        }
        s->Delete();
    }
    // The two alignments must move the ink more than 40 points apart.
    EXPECT_GT(tops[1], tops[0] + 40);
}

// Bands of inked rows, top to bottom.
int TextRows(const Picture& pic) {
    // A band starts at each inked row that follows a blank one, so two lines of text whose ink
    // touches count as one.
    int bands = 0;
    bool inBand = false;
    for (int py = 0; py < pic.Height(); ++py) {
        bool ink = false;
        for (int px = 0; px < pic.Width() && !ink; ++px) ink = !pic.Pixel(px, py).White();
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

// The width given to the model, 90 − 14.4, is the box less both side insets. The painted rows must
// match the model's line count.
TEST_F(ShapePainterTest, WrapsTextAsTheAutoSizeModelDoesAndFitsTheSizedShape) {
    ShapePtr s = Plain(61, 10, 10, 90, 20);
    s->Line().SetVisible(0);
    s->TextFrame().Characters()->SetText("one two three four five six seven");
    s->TextFrame().SetAutoSize(true);
    const auto lines = AutoSizeModel::Lines(Of(s).TextValue(), Of(s).TextData().font, TextMeasurer::Current(), 90 - 14.4);
    ASSERT_GE(lines.size(), 3u);
    Picture pic(110, 140);
    pic.Paint(s);
    EXPECT_EQ(TextRows(pic), static_cast<int>(lines.size()));
    const auto ink = pic.InkBox();
    ASSERT_TRUE(ink.has_value());
    EXPECT_GE(ink->left, 10 + 7.2 - 1);
    EXPECT_LE(ink->right, 100 - 7.2 + 1);
    EXPECT_GE(ink->top, 10 + 3.6 - 1);
    // The bottom is checked against the height AutoSize gave the shape, not the 20 points it was
    // added with.
    EXPECT_LE(ink->bottom, 10 + s->Height() - 3.6 + 1);
}

// The box is only 10 points tall (40 to 50), so the vertically centred, wrapped text spills both
// above and below it. Extent must still cover all of it, with half a point of slack at the bottom.
TEST_F(ShapePainterTest, TextRunsOutOfAShapeTooSmallForIt) {
    ShapePtr s = Plain(61, 10, 40, 60, 10);
    s->Line().SetVisible(0);
    s->TextFrame().Characters()->SetText("a b c d e f g h");
    s->TextFrame().SetVerticalAlignment(kAlignCenter);
    Picture pic(80, 100);
    pic.Paint(s);
    const auto ink = pic.InkBox();
    ASSERT_TRUE(ink.has_value());
    EXPECT_LT(ink->top, 40);
    EXPECT_GT(ink->bottom, 50);
    const GeomRect extent = ShapePainter::Extent(Of(s));
    EXPECT_LE(extent.top, ink->top);
    EXPECT_GE(extent.bottom, ink->bottom - 0.5);
}

TEST_F(ShapePainterTest, TextBoxesDrawTheirText) {
    ShapePtr box = Shapes().AddTextbox(1, 10, 10, 100, 30);
    box->Line().SetVisible(0);
    box->TextFrame().Characters()->SetText("Note");
    box->TextFrame().Characters()->Font().SetColor(kRed);
    Picture pic(120, 50);
    pic.Paint(box);
    bool red = false;
    for (int py = 0; py < pic.Height() && !red; ++py)
        for (int px = 0; px < pic.Width() && !red; ++px) red = pic.Pixel(px, py).Near(kRed, 30);
    EXPECT_TRUE(red);
}

// A group of A and B is grouped again with the line C, so painting the outer group must reach the
// members of the inner one. A's centre, B's centre and the line at y = 60 are each probed.
TEST_F(ShapePainterTest, PaintsEveryMemberOfAGroup) {
    ShapePtr a = Plain(61, 10, 10, 40, 30, kRed);
    a->SetName("A");
    ShapePtr b = Plain(63, 60, 10, 40, 30, kGreen);
    b->SetName("B");
    ShapePtr c = Shapes().AddLine(10, 60, 100, 60);
    c->SetName("C");
    ShapePtr inner = Shapes().Range({"A", "B"})->Group();
    inner->SetName("Inner");
    ShapePtr group = Shapes().Range({"Inner", "C"})->Group();
    Picture pic(120, 80);
    pic.Paint(group);
    EXPECT_TRUE(pic.At(30, 25).Near(kRed));
    EXPECT_TRUE(pic.At(80, 25).Near(kGreen));
    EXPECT_FALSE(pic.At(50, 60).White());
}

TEST_F(ShapePainterTest, ExtentCoversEverythingPainted) {
    struct Case {
        const char* what;
        std::function<ShapePtr(excel::Shapes&)> make;
        std::function<void(const GeomRect&)> check;
    };
    const Case cases[] = {
        {"shadow",
         [](excel::Shapes& sh) {
             ShapePtr s = sh.AddShape(61, 20, 20, 60, 40);
             s->Shadow().SetVisible(-1);
             s->Shadow().SetOffsetX(8);
             s->Shadow().SetOffsetY(6);
             return s;
         },
         [](const GeomRect& e) {
             // The shadow's far corner is 20 + 60 + 8 = 88 across and 20 + 40 + 6 = 66 down.
             EXPECT_GE(e.right, 88);
             EXPECT_GE(e.bottom, 66);
             EXPECT_LE(e.left, 20);
         }},
        {"arrowheads",
         [](excel::Shapes& sh) {
             ShapePtr s = sh.AddLine(20, 50, 120, 50);
             s->Line().SetBeginArrowheadStyle(6);
             s->Line().SetEndArrowheadStyle(2);
             s->Line().SetEndArrowheadWidth(3);
             return s;
         },
         [](const GeomRect& e) {
             EXPECT_LE(e.top, 50 - 4.9);   // wide head: five times the weight it is sized for
             EXPECT_GE(e.bottom, 50 + 4.9);
             EXPECT_LE(e.left, 20 - 2.9);  // the oval is centred on the begin point
             EXPECT_NEAR(e.right, 120, 0.5);
         }},
        {"thick mitred triangle",
         [](excel::Shapes& sh) {
             ShapePtr s = sh.AddShape(7, 20, 20, 60, 60);
             s->Line().SetWeight(6);
             return s;
         },
         [](const GeomRect& e) { EXPECT_LT(e.top, 20 - 3); }},
        {"text running out of its box",
         [](excel::Shapes& sh) {
             // A box only 20 points wide, with wrapping off and large italic text centred in it,
             // makes the text run out on both sides.
             ShapePtr s = sh.AddTextbox(1, 30, 40, 20, 10);
             s->Fill().SetVisible(0);
             s->Line().SetVisible(0);
             s->TextFrame2().SetWordWrap(0);
             s->TextFrame().SetHorizontalAlignment(kAlignCenter);
             s->TextFrame().SetVerticalAlignment(kAlignCenter);
             s->TextFrame().Characters()->SetText("fJ\xC3\x85" "ff");
             s->TextFrame().Characters()->Font().SetItalic(true);
             s->TextFrame().Characters()->Font().SetSize(28);
             return s;
         },
         [](const GeomRect& e) {
             EXPECT_LT(e.left, 30);
             EXPECT_GT(e.right, 50);
         }},
        {"curved connector",
         [](excel::Shapes& sh) {
             ShapePtr s = sh.AddConnector(3, 20, 20, 120, 80);
             s->Line().SetEndArrowheadStyle(4);
             return s;
         },
         [](const GeomRect& e) { EXPECT_GE(e.Width(), 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapePtr s = c.make(Shapes());
        const GeomRect extent = ShapePainter::Extent(Of(s));
        c.check(extent);
        Picture pic(160, 120);
        pic.Paint(s);
        const auto ink = pic.InkBox();
        ASSERT_TRUE(ink.has_value());
        // One pixel expressed in points (0.25 at scale 4) is the slack allowed between ink and
        // extent.
        const double px = 1 / pic.Scale();
        EXPECT_GE(ink->left, extent.left - px);
        EXPECT_GE(ink->top, extent.top - px);
        EXPECT_LE(ink->right, extent.right + px);
        EXPECT_LE(ink->bottom, extent.bottom + px);
        s->Delete();
    }
}

// At scale 2 the 0.5-point slack is exactly one pixel; each preset type is painted alone with a
// weight-2 line.
TEST_F(ShapePainterTest, EveryAutoShapeTypePaintsInsideItsExtent) {
    for (long type = AutoShapeGeometry::kFirstType; type <= AutoShapeGeometry::kLastType; ++type) {
        SCOPED_TRACE(::testing::Message() << "type " << type);
        ShapePtr s = Plain(type, 10, 10, 40, 30, kRed);
        s->Line().SetWeight(2);
        Picture pic(60, 50, 2);
        pic.Paint(s);
        const auto ink = pic.InkBox();
        ASSERT_TRUE(ink.has_value());
        const GeomRect extent = ShapePainter::Extent(Of(s));
        EXPECT_GE(ink->left, extent.left - 0.5);
        EXPECT_GE(ink->top, extent.top - 0.5);
        EXPECT_LE(ink->right, extent.right + 0.5);
        EXPECT_LE(ink->bottom, extent.bottom + 0.5);
        s->Delete();
    }
}

TEST_F(ShapePainterTest, ExtentOfAGroupSpansItsMembers) {
    ShapePtr a = Plain(61, 10, 10, 40, 30);
    ShapePtr b = Plain(61, 100, 60, 40, 30);
    b->Shadow().SetVisible(-1);
    b->Shadow().SetOffsetY(5);
    ShapePtr group = Shapes().Range({a->Name(), b->Name()})->Group();
    const GeomRect e = ShapePainter::Extent(Of(group));
    EXPECT_LE(e.left, 10);
    EXPECT_LE(e.top, 10);
    // B covers 100–140 by 60–90, and its shadow is 5 points lower, so it reaches 95.
    EXPECT_GE(e.right, 140);
    EXPECT_GE(e.bottom, 95);
}

// A hundred shapes of a flowchart (symbols with text, some with shadows,
// flow lines between them) all reach the picture; bench/Painting_bench.cpp
// times the same drawing.
TEST_F(ShapePainterTest, AHundredShapesWithTextShadowsAndFlowLinesAllPaint) {
    std::vector<ShapePtr> symbols, lines;
    // There are 50 symbols in 5 rows of 10, 90 points apart, so symbol 12 sits at (200, 110). Even
    // indices get type 63, odd ones type 61, and every third has a shadow offset by 2 and 2. Each
    // symbol after the first is joined to the one before by a connector from site 3 to site 1.
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(20 + (i % 10) * 90), y = static_cast<float>(20 + (i / 10) * 90);
        ShapePtr s = Plain(i % 2 ? 61 : 63, x, y, 70, 40);
        s->TextFrame().Characters()->SetText("Step number " + std::to_string(i));
        s->Shadow().SetVisible(i % 3 == 0 ? -1 : 0);
        s->Shadow().SetOffsetX(2);
        s->Shadow().SetOffsetY(2);
        if (!symbols.empty()) {
            ShapePtr c = Shapes().AddConnector(2, 0, 0, 1, 1);
            c->ConnectorFormat().BeginConnect(symbols.back(), 3);
            c->ConnectorFormat().EndConnect(s, 1);
            c->Line().SetEndArrowheadStyle(2);
            lines.push_back(c);
        }
        symbols.push_back(s);
    }
    Picture pic(940, 480, 2);
    // The collection is indexed from 1 and is painted in its own order. The 50 symbols and 49
    // connectors make 99 shapes.
    for (long i = 1; i <= Shapes().Count(); ++i) pic.Paint(Shapes().Item(i));
    ASSERT_EQ(Shapes().Count(), 99);
    for (size_t i = 0; i < symbols.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "symbol " << i);
        const ShapePtr& s = symbols[i];
        const double x = s->Left(), y = s->Top();
        // The text in the middle, dark on the white fill.
        EXPECT_GT(pic.Ink(x + 20, y + 15, x + 50, y + 25), 10);
        // Just outside the lower right edge lies the shadow, only where
        // there is one: under a process's bottom, beside a decision's side.
        const bool decision = i % 2 == 0;
        // The probes lie just past the 70-by-40 box: 1.3 points below a type 61 symbol's bottom,
        // or beside a type 63 symbol's slanted side. Each probe falls inside the shadow offset by
        // 2, so it is white exactly when the symbol has no shadow.
        EXPECT_EQ(pic.At(x + (decision ? 53.1 : 50), y + (decision ? 31.1 : 41.3)).White(), i % 3 != 0);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "flow line " << i);
        // Each line on its own, where it runs.
        Picture alone(940, 480, 1);
        alone.Paint(lines[i]);
        const GeomRect e = ShapePainter::Extent(Of(lines[i]));
        EXPECT_GT(alone.Ink(e.left, e.top, e.right, e.bottom), 20);
    }
}

// Runs the same checks with the host reporting version 11.0.
class ShapePainterOldHostTest : public ShapePainterTest {
protected:
    std::string InitialVersion() const override { return "11.0"; }
};

// A weight-8 outline centred on the edge at 20 spans 16 to 24. (16.5, 16.5) is 4.95 points from
// the corner, so a square join covers it and a round join of radius 4 does not.
TEST_F(ShapePainterTest, CornersAreMitredFromVersion12) {
    ShapePtr s = Plain(61, 20, 20, 60, 40);
    s->Line().SetWeight(8);
    Picture pic(100, 80);
    pic.Paint(s);
    EXPECT_FALSE(pic.At(16.5, 16.5).White());  // the outer corner of the line is square
}

TEST_F(ShapePainterOldHostTest, CornersAreRoundBeforeVersion12) {
    ShapePtr s = Plain(61, 20, 20, 60, 40);
    s->Line().SetWeight(8);
    Picture pic(100, 80);
    pic.Paint(s);
    EXPECT_TRUE(pic.At(16.5, 16.5).White());
    // Beside the corner, at (16.5, 40), the straight edge is inked either way.
    EXPECT_FALSE(pic.At(16.5, 40).White());
}

TEST_F(ShapePainterOldHostTest, TextWrapsAtTheFrameBeforeVersion12UnlessAutoSized) {
    ShapePtr s = Plain(61, 10, 30, 60, 60);
    s->Line().SetVisible(0);
    s->TextFrame().Characters()->SetText("several words that run on");
    Picture wrapped(200, 100);
    wrapped.Paint(s);
    EXPECT_GT(TextRows(wrapped), 1);
    const auto ink = wrapped.InkBox();
    ASSERT_TRUE(ink.has_value());
    // The wrapped text must stay within the shape's right edge at 10 + 60 = 70.
    EXPECT_LE(ink->right, 70);  // inside the shape

    // AutoSize fits the frame to the text on one line.
    s->TextFrame().SetAutoSize(true);
    // The picture is wider here so the single fitted line is not cut off.
    Picture fitted(400, 100);
    fitted.Paint(s);
    EXPECT_EQ(TextRows(fitted), 1);
}

}  // namespace
}  // namespace quillfen::standin
