#include "standin/pictures/SheetPicture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include <atomic>
#include <cstring>

#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Worksheet.h"
#include "standin/drawing/FontTextMeasurer.h"
#include "standin/drawing/ScopedTextMeasurer.h"
#include "standin/pictures/ShapePainter.h"
#include "standin/shapes/StandinShape.h"
#include "support/DataLimit.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::SheetPicture;

using testing::kWhitePixel;
using testing::kBlue;
using testing::kRed;

// Pixels in [x0, x1) x [y0, y1) that are not white.
int Inked(const os::Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.Pixel(x, y) != kWhitePixel) ++n;
    return n;
}

class SheetPictureTest : public testing::StandinTest {
protected:
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::CellArea Area(const std::string& ref) { return Sheet().Range(ref).Area(); }
    std::shared_ptr<os::Picture> Picture(const std::string& ref, bool gridlines) {
        return SheetPicture::OfRange(Sheet(), Area(ref), gridlines);
    }
    std::shared_ptr<excel::Shape> Box(float left, float top, float width, float height, long rgb) {
        auto s = Sheet().Shapes().AddShape(1, left, top, width, height);
        s->Fill().ForeColor().SetRGB(rgb);
        s->Line().SetVisible(0);
        return s;
    }
    std::shared_ptr<standin::StandinShape> Standin(const std::shared_ptr<excel::Shape>& s) {
        return std::dynamic_pointer_cast<standin::StandinShape>(s);
    }
};

TEST_F(SheetPictureTest, ARangeIsAsLargeAsItsColumnsAndRows) {
    struct {
        const char* version;
        const char* range;
        const char* narrowColumn;  // set to 2.14 characters (20 px)
        const char* hiddenRow;     // height 0
        int width, height;
    } cases[] = {
        {"16.0", "B2:D4", nullptr, nullptr, 3 * 64, 3 * 20},
        {"16.0", "B2:D4", "C:C", nullptr, 64 + 20 + 64, 60},
        {"16.0", "B2:D4", nullptr, "3:3", 192, 40},
        {"16.0", "A1", "A:A", nullptr, 20, 20},
        {"11.0", "A1:B2", nullptr, nullptr, 128, 2 * 17},  // 12.75 pt rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.range);
        RestartHost(c.version);
        if (c.narrowColumn) Sheet().Range(c.narrowColumn).SetColumnWidth(2.14);
        if (c.hiddenRow) Sheet().Range(c.hiddenRow).SetRowHeight(0);
        const auto p = Picture(c.range, true);
        EXPECT_EQ(p->Width(), c.width);
        EXPECT_EQ(p->Height(), c.height);
        EXPECT_EQ(p->Type(), os::PictureType::kBitmap);
    }
}

TEST_F(SheetPictureTest, GridlinesLieOnEachCellsLastPixelsWhenShown) {
    const auto shown = Picture("B2:D4", true);
    const auto hidden = Picture("B2:D4", false);
    const uint32_t grey = static_cast<uint32_t>(SheetPicture::GridlineColour(16));
    EXPECT_EQ(shown->Pixel(63, 10), grey);   // between B and C
    EXPECT_EQ(shown->Pixel(30, 19), grey);   // between rows 2 and 3
    EXPECT_EQ(shown->Pixel(191, 50), grey);  // the block's right edge
    EXPECT_EQ(shown->Pixel(0, 50), grey);    // and its left edge
    EXPECT_EQ(shown->Pixel(30, 10), kWhitePixel);
    EXPECT_EQ(Inked(*hidden, 0, 0, hidden->Width(), hidden->Height()), 0);
}

TEST_F(SheetPictureTest, AFillCoversItsCellAndTheGridlinesAroundIt) {
    Sheet().Range("C3").Interior().SetColor(kRed);
    Sheet().Range("D:D").Interior().SetColor(kBlue);
    Sheet().Range("D4").Interior().SetColorIndex(excel::xlNone);  // later layer: no fill again
    const auto p = Picture("B2:D4", true);
    const uint32_t grey = static_cast<uint32_t>(SheetPicture::GridlineColour(16));
    EXPECT_EQ(p->Pixel(96, 30), static_cast<uint32_t>(kRed));
    EXPECT_EQ(p->Pixel(96, 39), static_cast<uint32_t>(kRed));   // its own gridline
    EXPECT_EQ(p->Pixel(127, 30), static_cast<uint32_t>(kBlue)); // the later fill beside it wins the edge
    EXPECT_EQ(p->Pixel(63, 30), static_cast<uint32_t>(kRed));   // its left neighbour's
    EXPECT_EQ(p->Pixel(96, 10), kWhitePixel);
    EXPECT_EQ(p->Pixel(160, 10), static_cast<uint32_t>(kBlue));  // a column layer
    EXPECT_EQ(p->Pixel(160, 50), kWhitePixel);                       // cleared again
    EXPECT_EQ(p->Pixel(191, 50), grey);                         // with its gridline back
    EXPECT_EQ(p->Pixel(30, 50), kWhitePixel);
}

TEST_F(SheetPictureTest, TextSitsInItsCellAndRunsOnOverEmptyNeighboursOnly) {
    const std::string longText = "A rather long text that runs on";
    Sheet().Range("B2").SetValue(longText.c_str());  // C2, D2 empty: runs on
    Sheet().Range("B3").SetValue(longText.c_str());
    Sheet().Range("C3").SetValue(excel::CellValue(7.0));  // stops the text at C3
    Sheet().Range("B4").SetValue(excel::CellValue(12345.0));
    const auto p = Picture("B2:D4", false);
    // Row 2: ink in B2 and on into C2.
    EXPECT_GT(Inked(*p, 2, 2, 62, 19), 0);
    EXPECT_GT(Inked(*p, 66, 2, 126, 19), 0);
    // Row 3: C3 holds a right-aligned number; its left part stays clear.
    EXPECT_GT(Inked(*p, 2, 22, 62, 39), 0);
    EXPECT_EQ(Inked(*p, 64, 20, 100, 40), 0);
    EXPECT_GT(Inked(*p, 110, 22, 128, 39), 0);
    // Row 4: a number keeps to the right of its cell; the top of the cell is clear.
    EXPECT_EQ(Inked(*p, 0, 40, 20, 60), 0);
    EXPECT_GT(Inked(*p, 30, 42, 64, 60), 0);
    EXPECT_EQ(Inked(*p, 0, 40, 192, 44), 0);  // bottom-aligned
    EXPECT_EQ(Inked(*p, 64, 40, 192, 60), 0);
    // No gridline runs through text that runs on; elsewhere they stay.
    const auto g = Picture("B2:D4", true);
    const uint32_t grey = static_cast<uint32_t>(SheetPicture::GridlineColour(16));
    EXPECT_EQ(g->Pixel(63, 5), kWhitePixel);
    EXPECT_EQ(g->Pixel(63, 19), grey);
    EXPECT_EQ(g->Pixel(63, 25), grey);
}

// A cell formatted bold or italic (as the heading Extract Text writes) is
// drawn in that style of the sheet's font: each style draws its own
// pixels, bold darker than regular; a bold number still ends at its cell's
// right padding, measured in the face it is drawn in.
TEST_F(SheetPictureTest, CellTextIsDrawnInTheCellsFontStyle) {
    struct Style {
        const char* name;
        bool bold, italic;
    };
    const Style styles[] = {{"regular", false, false}, {"bold", true, false}, {"italic", false, true}, {"bold italic", true, true}};
    std::vector<std::shared_ptr<os::Picture>> drawn;
    std::vector<int> ink, numberEnds;
    for (const Style& style : styles) {
        RestartHost("16.0");
        Sheet().Range("B2").SetValue("Flowchart steps");
        Sheet().Range("B3").SetValue(excel::CellValue(123456.0));
        Sheet().Range("B2:B3").Font().SetBold(style.bold);
        Sheet().Range("B2:B3").Font().SetItalic(style.italic);
        drawn.push_back(Picture("B2:C3", false));
        const os::Picture& p = *drawn.back();
        int darkness = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < p.Width(); ++x) darkness += 255 - static_cast<int>((p.Pixel(x, y) >> 8) & 0xFF);
        ink.push_back(darkness);
        int end = -1;
        for (int x = 0; x < 64; ++x)
            if (Inked(p, x, 20, x + 1, 40) > 0) end = x;
        numberEnds.push_back(end);
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(styles[i].name);
        EXPECT_NEAR(numberEnds[i], 61, 1);  // 2 px from the cell's last pixel
        for (size_t j = 0; j < i; ++j) {
            bool same = true;
            for (int y = 0; y < 20 && same; ++y)
                for (int x = 0; x < drawn[i]->Width() && same; ++x) same = drawn[i]->Pixel(x, y) == drawn[j]->Pixel(x, y);
            EXPECT_FALSE(same) << "drawn as " << styles[j].name;
        }
    }
    EXPECT_GT(ink[1], ink[0] * 5 / 4);  // bold strokes are heavier
    EXPECT_GT(ink[3], ink[2] * 5 / 4);
}

TEST_F(SheetPictureTest, TextStopsAtTheBlocksEdge) {
    Sheet().Range("B2").SetValue("A rather long text that runs on");
    const auto narrow = Picture("B2", false);
    const auto wide = Picture("B2:D2", false);
    EXPECT_EQ(narrow->Width(), 64);
    // The same pixels in B2 either way; the wider block shows the rest.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 63; ++x) ASSERT_EQ(narrow->Pixel(x, y), wide->Pixel(x, y)) << x << "," << y;
}

TEST_F(SheetPictureTest, ShapesOverTheBlockAreDrawnInZOrderAndClipped) {
    // The block B2:D4 begins at (48 pt, 15 pt), pixel (64, 20) of the sheet.
    auto px = [](double pt) { return static_cast<int>(std::lround(pt * 4 / 3)); };
    Box(60, 18, 20, 8, kRed);
    Box(70, 18, 20, 8, kBlue);    // in front, overlapping the first
    Box(300, 300, 20, 20, kRed);  // far off the block
    const auto p = Picture("B2:D4", false);
    EXPECT_EQ(p->Pixel(px(62) - 64, px(22) - 20), static_cast<uint32_t>(kRed));
    EXPECT_EQ(p->Pixel(px(75) - 64, px(22) - 20), static_cast<uint32_t>(kBlue));
    // A shape across the block's right edge (192 pt) is cut there.
    Box(170, 20, 40, 5, kRed);
    const auto q = Picture("B2:D4", false);
    EXPECT_EQ(q->Width(), 192);
    EXPECT_EQ(q->Pixel(191, px(22.5) - 20), static_cast<uint32_t>(kRed));
}

TEST_F(SheetPictureTest, ShapesCoverTheUnionOfTheirExtentsWithWhiteBetween) {
    auto a = Standin(Box(100, 100, 50, 40, kRed));
    auto b = Standin(Box(300, 130, 50, 40, kBlue));
    Sheet().SetDisplayGridlines(false);
    const auto p = SheetPicture::OfShapes(Sheet(), {a, b}, false);
    const auto ea = standin::ShapePainter::Extent(*a), eb = standin::ShapePainter::Extent(*b);
    const double left = std::min(ea.left, eb.left) * 4 / 3, right = std::max(ea.right, eb.right) * 4 / 3;
    const double top = std::min(ea.top, eb.top) * 4 / 3, bottom = std::max(ea.bottom, eb.bottom) * 4 / 3;
    EXPECT_EQ(p->Width(), static_cast<int>(std::ceil(right) - std::floor(left)));
    EXPECT_EQ(p->Height(), static_cast<int>(std::ceil(bottom) - std::floor(top)));
    const double x0 = std::floor(left), y0 = std::floor(top);
    auto at = [&](double xPt, double yPt) {
        return p->Pixel(static_cast<int>(xPt * 4 / 3 - x0), static_cast<int>(yPt * 4 / 3 - y0));
    };
    EXPECT_EQ(at(125, 120), static_cast<uint32_t>(kRed));
    EXPECT_EQ(at(325, 150), static_cast<uint32_t>(kBlue));
    EXPECT_EQ(Inked(*p, static_cast<int>(160 * 4 / 3 - x0), 0, static_cast<int>(290 * 4 / 3 - x0), p->Height()), 0);
}

TEST_F(SheetPictureTest, ShapesShowTheGridlinesBeneathThemWhenShown) {
    auto a = Standin(Box(100, 100, 50, 40, kRed));
    auto b = Standin(Box(300, 100, 50, 40, kBlue));
    const uint32_t grey = static_cast<uint32_t>(SheetPicture::GridlineColour(16));
    const auto box = SheetPicture::ShapesBox({a, b});
    // Column F begins at 240 pt (320 px); the gridline is E's last pixel.
    const int x = static_cast<int>(319 - box.left);
    const int y = static_cast<int>(box.Height() / 2);
    EXPECT_EQ(SheetPicture::OfShapes(Sheet(), {a, b}, true)->Pixel(x, y), grey);
    EXPECT_EQ(SheetPicture::OfShapes(Sheet(), {a, b}, false)->Pixel(x, y), kWhitePixel);
}

TEST_F(SheetPictureTest, BlocksBeyondWhatMemoryHoldsAreRefused) {
    // The whole sheet is over a million pixels a side: no machine holds it.
    EXPECT_FALSE(SheetPicture::Drawable(SheetPicture::RangeBox(Sheet(), Area("A1:XFD1048576"))));
    EXPECT_FALSE(SheetPicture::Drawable(SheetPicture::RangeBox(Sheet(), Area("A1:XFD60000"))));
    Sheet().Range("2:2").SetRowHeight(0);
    EXPECT_FALSE(SheetPicture::Drawable(SheetPicture::RangeBox(Sheet(), Area("A2:C2"))));  // nothing to draw
    EXPECT_TRUE(SheetPicture::Drawable(SheetPicture::RangeBox(Sheet(), Area("A1:Z500"))));
    // Taller than a bitmap side of 32,767 pixels is no longer a limit.
    EXPECT_TRUE(SheetPicture::Drawable(SheetPicture::RangeBox(Sheet(), Area("A1:B3000"))));
    EXPECT_THROW(Picture("A1:XFD1048576", true), VbError);
}

// However much memory is free, a block over a gigabyte of pixels (a whole
// column, 20 million pixels tall) is refused before anything is drawn.
TEST_F(SheetPictureTest, ABlockOverTheLargestPictureIsRefusedWhateverMemoryIsFree) {
    const auto column = SheetPicture::RangeBox(Sheet(), Area("A1:A1048576"));
    ASSERT_GT(column.Width() * column.Height() * SheetPicture::kBytesPerPixel, SheetPicture::kMaxPictureBytes);
    EXPECT_FALSE(SheetPicture::Drawable(column));
    EXPECT_THROW(Picture("A1:A1048576", true), VbError);
    // A picture just within the bound is limited by memory alone.
    const auto tall = SheetPicture::RangeBox(Sheet(), Area("A1:A100000"));
    ASSERT_LT(tall.Width() * tall.Height() * SheetPicture::kBytesPerPixel, SheetPicture::kMaxPictureBytes);
    EXPECT_TRUE(SheetPicture::Drawable(tall));
}

// Memory is what the process may still be given, not only what the machine
// has free: under a limit on its data a picture is refused before any pixel
// is drawn (the copy then fails as the host's does).
TEST_F(SheetPictureTest, APictureIsSizedAgainstTheLimitsTheProcessRunsUnder) {
    if (testing::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's own mappings count against the limit";
    const auto box = SheetPicture::RangeBox(Sheet(), Area("A1:Z500"));  // about 50 MB
    ASSERT_TRUE(SheetPicture::Drawable(box));
    // 16 MB more data than the process has now.
    const int status = testing::WithDataHeadroom(16 << 20, [&] {
        const bool small = SheetPicture::Drawable(SheetPicture::RangeBox(Sheet(), Area("A1:C20")));
        return SheetPicture::Drawable(box) ? 1 : small ? 0 : 3;
    });
    EXPECT_EQ(status, 0);  // 1: drawn all the same; 3: even a small one refused
}

// Each shape of a picture drawn in tiles comes out exactly as it does drawn
// alone, whichever tiles it crosses.
void ExpectEachDrawnAsAlone(standin::Worksheet& sheet, const os::Picture& whole, const standin::PixelBox& box,
                            const std::vector<std::shared_ptr<standin::StandinShape>>& shapes) {
    for (const auto& s : shapes) {
        auto alone = SheetPicture::OfShapes(sheet, {s}, false);
        const auto own = SheetPicture::ShapesBox({s});
        const int dx = static_cast<int>(own.left - box.left), dy = static_cast<int>(own.top - box.top);
        int differing = 0;
        for (int y = 0; y < alone->Height(); ++y)
            for (int x = 0; x < alone->Width(); ++x)
                if (alone->Pixel(x, y) != whole.Pixel(x + dx, y + dy)) ++differing;
        EXPECT_EQ(differing, 0) << s->NameValue();
    }
}

TEST_F(SheetPictureTest, APictureTallerThanOneDrawingTileIsDrawnWhole) {
    // Shapes every 700 pt down to 42,000 pt (56,000 px): some cross the
    // places where one tile of the drawing ends and the next begins.
    std::vector<std::shared_ptr<standin::StandinShape>> shapes;
    for (int i = 0; i < 60; ++i) shapes.push_back(Standin(Box(10, 10 + 700.0f * i, 120, 45, i % 2 ? kRed : kBlue)));
    auto tall = SheetPicture::OfShapes(Sheet(), shapes, false);
    const auto box = SheetPicture::ShapesBox(shapes);
    ASSERT_GT(tall->Height(), 32767);
    EXPECT_EQ(tall->Height(), box.Height());
    // Each shape comes out exactly as it does drawn alone.
    ExpectEachDrawnAsAlone(Sheet(), *tall, box, shapes);
    // Nothing between them.
    EXPECT_EQ(Inked(*tall, 0, static_cast<int>(Standin(shapes[0])->Bounds().bottom * 4 / 3 - box.top) + 2, tall->Width(),
                    static_cast<int>(Standin(shapes[1])->Bounds().top * 4 / 3 - box.top) - 2),
              0);
}

// A symbol holding a long entry grows as tall as its wrapped text, and its
// picture is drawn in many tiles. The text is laid out once for the
// picture, not again in every tile it reaches (which made the picture's
// cost grow with the square of the text's length; bench
// PictureOfALongEntry times it): drawing the picture measures no more than
// laying the shape out once does, as a picture of the shapes or of the
// cells beneath them. Every line still comes out whole,
// whichever tiles it crosses: the same pixels as the shape painted in one
// go.
TEST_F(SheetPictureTest, ALongTextIsLaidOutOncePerPictureAndDrawnWholeAcrossTiles) {
    class Counting : public standin::TextMeasurer {
    public:
        double TextWidth(std::string_view line, const standin::FontSpec& font) const override {
            ++widths;
            return standin::FontTextMeasurer::Instance().TextWidth(line, font);
        }
        double LineHeight(const standin::FontSpec& font) const override {
            return standin::FontTextMeasurer::Instance().LineHeight(font);
        }
        mutable std::atomic<long> widths{0};
    };
    auto counting = std::make_shared<Counting>();
    standin::ScopedTextMeasurer scoped(counting);
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Receive the claim and check it " + std::to_string(i) + ". ";
    auto s = Sheet().Shapes().AddShape(1, 10, 10, 120, 40);
    s->Fill().SetVisible(0);
    s->Line().SetVisible(0);
    s->TextFrame2().SetWordWrap(excel::msoTrue);
    s->TextFrame().Characters()->SetText(text);
    s->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
    const auto shape = Standin(s);
    counting->widths = 0;
    const auto box = SheetPicture::ShapesBox({shape});
    const long layOutOnce = counting->widths;
    counting->widths = 0;
    const auto picture = SheetPicture::OfShapes(Sheet(), {shape}, false);
    EXPECT_LE(counting->widths, layOutOnce);
    // So too a picture of the cells beneath, which shows the shapes over them.
    counting->widths = 0;
    SheetPicture::OfRange(Sheet(), excel::CellArea{1, 1, Sheet().RowAt(shape->Bounds().bottom), 3}, false);
    EXPECT_LE(counting->widths, layOutOnce);
    ASSERT_GT(picture->Height(), 5 * (1 << 18) / picture->Width());  // five tiles and more
    ASSERT_LT(picture->Height(), 32767);
    cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture->Width(), picture->Height());
    cairo_t* cr = cairo_create(whole);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, static_cast<double>(-box.left), static_cast<double>(-box.top));
    cairo_scale(cr, 4.0 / 3.0, 4.0 / 3.0);
    standin::ShapePainter::Paint(cr, *shape);
    cairo_destroy(cr);
    cairo_surface_flush(whole);
    const unsigned char* data = cairo_image_surface_get_data(whole);
    const int stride = cairo_image_surface_get_stride(whole);
    int differing = 0;
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x) {
            uint32_t v = 0;
            std::memcpy(&v, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + 4 * static_cast<size_t>(x), 4);
            if ((v & 0xFFFFFF) != picture->Pixel(x, y)) ++differing;
        }
    cairo_surface_destroy(whole);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(Inked(*picture, 0, picture->Height() - 40, picture->Width(), picture->Height()), 0);  // the last lines
}

// Wider than a drawing tile: tiles of a few rows each, the last of every
// row of tiles narrower than the others. What a narrow tile drew beyond its
// own width is gone before the next row's full tile is drawn: every shape
// comes out exactly as it does alone, and nothing between them.
TEST_F(SheetPictureTest, APictureWiderThanOneDrawingTileIsDrawnWhole) {
    std::vector<std::shared_ptr<standin::StandinShape>> shapes;
    for (int i = 0; i < 40; ++i) shapes.push_back(Standin(Box(10 + 700.0f * i, 10 + 5.0f * (i % 3), 650, 45, i % 2 ? kRed : kBlue)));
    auto wide = SheetPicture::OfShapes(Sheet(), shapes, false);
    const auto box = SheetPicture::ShapesBox(shapes);
    ASSERT_GT(wide->Width(), 32767);
    EXPECT_EQ(wide->Width(), box.Width());
    ExpectEachDrawnAsAlone(Sheet(), *wide, box, shapes);
    for (size_t i = 0; i + 1 < shapes.size(); ++i) {
        const int gapLeft = static_cast<int>(Standin(shapes[i])->Bounds().right * 4 / 3 - box.left) + 2;
        const int gapRight = static_cast<int>(Standin(shapes[i + 1])->Bounds().left * 4 / 3 - box.left) - 2;
        EXPECT_EQ(Inked(*wide, gapLeft, 0, gapRight, wide->Height()), 0) << i;
    }
}

}  // namespace
}  // namespace quillfen
