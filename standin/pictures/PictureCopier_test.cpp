/*
 * Drives PictureCopier through the excel-facing Range and Shape methods on a standin host. Each
 * test then inspects the standin Clipboard (formats, delayed flags, traffic log, open state) and
 * the host journal's "capture" entries. The fixture provides the active sheet, the clipboard cast
 * to its standin type, a factory for filled boxes without an outline, and ReadFirst, which reads
 * like a consumer taking the first picture format held. The cases cover the formats offered,
 * drawing deferred until a read, gridlines fixed at read time, an empty clipboard after faults and
 * refusals, oversize areas, groups, shapes over a range, and sources gone before the read.
 */
#include "standin/pictures/PictureCopier.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Window.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/pictures/Clipboard.h"
#include "standin/pictures/SheetPicture.h"
#include "standin/shapes/StandinShape.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using testing::kWhitePixel;
using testing::kBlue;
using testing::kRed;
// All four picture formats. HoldsAnyPicture checks every one, so their order here does not matter.
const std::vector<unsigned> kPictureFormats = {os::kClipBitmap, os::kClipDib, os::kClipMetafilePicture,
                                               os::kClipEnhancedMetafile};

using testing::ErrorOf;

class PictureCopierTest : public testing::StandinTest {
protected:
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    standin::Clipboard& Clip() { return dynamic_cast<standin::Clipboard&>(*host().Services().clipboard); }
    // The outline is hidden so that pixels inside the box show only its fill colour.
    std::shared_ptr<excel::Shape> Box(float left, float top, float width, float height, long rgb) {
        auto s = Sheet().Shapes().AddShape(1, left, top, width, height);
        s->Fill().ForeColor().SetRGB(rgb);
        s->Line().SetVisible(0);
        return s;
    }
    std::vector<standin::JournalEntry> Captures() { return host().Journal().OfKind("capture"); }
    bool HoldsAnyPicture() {
        for (unsigned f : kPictureFormats)
            if (Clip().HasFormat(f)) return true;
        return false;
    }
    // The reader's order: the first picture format held.
    std::shared_ptr<os::Picture> ReadFirst() {
        // This order, bitmap first, differs from the offer order. The loop returns null when no
        // picture format is held.
        for (unsigned f : {os::kClipBitmap, os::kClipDib, os::kClipMetafilePicture, os::kClipEnhancedMetafile})
            if (Clip().HasFormat(f)) return Clip().GetPictureOf(f);
        return nullptr;
    }
};

// Each case first puts text on the clipboard. The missing text format then shows the copy emptied
// it, and an empty journal with every format delayed shows that nothing was drawn at copy time.
TEST_F(PictureCopierTest, EachMethodOffersItsFormatsAndDrawsNothingUntilRead) {
    auto shape = Box(100, 100, 40, 30, kRed);
    struct {
        const char* what;
        std::function<void()> copy;
        std::vector<unsigned> formats;
    } cases[] = {
        {"Range.Copy", [&] { Sheet().Range("B2:C3").Copy(); }, {14, 3, 2, 8}},
        {"Range.CopyPicture bitmap", [&] { Sheet().Range("B2:C3").CopyPicture(excel::xlScreen, excel::xlBitmap); },
         {2, 8}},
        {"Range.CopyPicture picture", [&] { Sheet().Range("B2:C3").CopyPicture(excel::xlScreen, excel::xlPicture); },
         {14, 3}},
        {"Shape.Copy", [&] { shape->Copy(); }, {14, 3, 2, 8}},
        {"Shape.CopyPicture bitmap", [&] { shape->CopyPicture(excel::xlScreen, excel::xlBitmap); }, {2, 8}},
        {"Shape.CopyPicture picture", [&] { shape->CopyPicture(excel::xlPrinter, excel::xlPicture); }, {14, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clip().SetText("before");
        // Cleared so that Captures() sees only this case's drawings.
        host().Journal().Clear();
        c.copy();
        EXPECT_EQ(Clip().Formats(), c.formats);
        EXPECT_FALSE(Clip().HasFormat(os::kClipText));
        EXPECT_TRUE(Captures().empty());
        for (unsigned f : c.formats) EXPECT_TRUE(Clip().IsDelayed(f));
        // The session has closed the clipboard by the time the copy returns.
        EXPECT_FALSE(Clip().IsOpen());
    }
}

// All four formats are read from one Copy of B2:C3, each with its own picture type and the same
// 128 by 40 size. There is a single capture, whose "format" is the enhanced metafile read first.
TEST_F(PictureCopierTest, FormatsReadAsTheirPictureTypesFromOneDrawing) {
    Sheet().Range("B2:C3").Copy();
    struct {
        unsigned format;
        os::PictureType type;
    } cases[] = {{os::kClipEnhancedMetafile, os::PictureType::kEnhancedMetafile},
                 {os::kClipMetafilePicture, os::PictureType::kMetafile},
                 {os::kClipBitmap, os::PictureType::kBitmap},
                 {os::kClipDib, os::PictureType::kBitmap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto p = Clip().GetPictureOf(c.format);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Type(), c.type);
        EXPECT_EQ(p->Width(), 128);
        EXPECT_EQ(p->Height(), 40);
    }
    const auto captures = Captures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].text, "$B$2:$C$3");
    EXPECT_EQ(captures[0].Detail("method"), "Copy");
    EXPECT_EQ(captures[0].Detail("format"), "14");
    EXPECT_EQ(captures[0].Detail("width"), "128");
    EXPECT_EQ(captures[0].Detail("sheet"), Sheet().Name());
}

// Uses PutPicture directly with a 2 by 1 red bitmap to check ReadFirst's order. In the last case
// only the DIB is placed, yet the read is recorded as a bitmap read.
TEST_F(PictureCopierTest, TheReaderTakesTheFirstFormatHeldInItsOrder) {
    const auto red = os::Picture::Bitmap(2, 1, {static_cast<uint32_t>(kRed), static_cast<uint32_t>(kRed)});
    struct {
        std::vector<unsigned> placed;
        unsigned readFirst;
        os::PictureType type;
    } cases[] = {
        {{os::kClipEnhancedMetafile}, os::kClipEnhancedMetafile, os::PictureType::kEnhancedMetafile},
        {{os::kClipMetafilePicture}, os::kClipMetafilePicture, os::PictureType::kMetafile},
        {{os::kClipBitmap, os::kClipDib}, os::kClipBitmap, os::PictureType::kBitmap},
        {{os::kClipDib}, os::kClipBitmap, os::PictureType::kBitmap},  // the system offers one for the other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readFirst);
        Clip().PutPicture(*red, c.placed);
        // An enhanced metafile placed alone does not make the clipboard report a bitmap or a plain
        // metafile.
        if (c.placed == std::vector<unsigned>{os::kClipEnhancedMetafile}) {
            EXPECT_FALSE(Clip().HasFormat(os::kClipBitmap));
            EXPECT_FALSE(Clip().HasFormat(os::kClipMetafilePicture));  // not made from the enhanced one
        }
        // The traffic size is taken before the read, so at(before) is the first entry the read
        // adds.
        const auto before = Clip().Traffic().size();
        const auto p = ReadFirst();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Type(), c.type);
        EXPECT_EQ(p->Pixel(1, 0), static_cast<uint32_t>(kRed));
        EXPECT_EQ(Clip().Traffic().at(before), "read " + std::to_string(c.readFirst));
    }
    // With only text held, both ReadFirst and a direct metafile read return null.
    Clip().SetText("no picture");
    EXPECT_EQ(ReadFirst(), nullptr);
    EXPECT_EQ(Clip().GetPictureOf(os::kClipEnhancedMetafile), nullptr);
}

// The picture follows the gridline setting at read time, not at copy time. Pixel (63, 10) is
// expected to be grey with gridlines shown and white without them.
TEST_F(PictureCopierTest, GridlinesAreThoseShownWhenThePictureIsRead) {
    const uint32_t grey = static_cast<uint32_t>(standin::SheetPicture::GridlineColour(16));
    auto window = app().ActiveWindow();
    struct {
        bool atCopy, atRead;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.atCopy) + " " + std::to_string(c.atRead));
        host().Journal().Clear();
        window->SetDisplayGridlines(c.atCopy);
        Sheet().Range("B2:D4").CopyPicture(excel::xlScreen, excel::xlBitmap);
        window->SetDisplayGridlines(c.atRead);
        const auto p = Clip().GetPictureOf(os::kClipBitmap);
        // Toggling after the read and then reading the DIB shows that the single drawing is
        // reused, not redrawn.
        window->SetDisplayGridlines(!c.atRead);  // later changes do not redraw
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Pixel(63, 10), c.atRead ? grey : kWhitePixel);
        EXPECT_EQ(Clip().GetPictureOf(os::kClipDib)->Pixel(63, 10), p->Pixel(63, 10));
        ASSERT_EQ(Captures().size(), 1u);
        EXPECT_EQ(Captures()[0].Detail("gridlines"), c.atRead ? "True" : "False");
        EXPECT_EQ(Captures()[0].Detail("method"), "CopyPicture(1, 2)");
    }
}

// Each case first copies another shape so an earlier picture is held. It then arms a fault,
// expects error 1004, and expects no picture afterwards with the clipboard closed.
TEST_F(PictureCopierTest, AFailedCopyLeavesNoPictureBehind) {
    auto shape = Box(100, 100, 40, 30, kRed);
    shape->SetName("Start");
    auto other = Box(200, 100, 40, 30, kBlue);
    struct {
        const char* fault;
        std::function<void()> copy;
    } cases[] = {
        {"Range.Copy", [&] { Sheet().Range("B2").Copy(); }},
        {"Range.CopyPicture", [&] { Sheet().Range("B2").CopyPicture(excel::xlScreen, excel::xlBitmap); }},
        {"Shape.Copy", [&] { shape->Copy(); }},
        {"Shape.Copy@Start", [&] { shape->Copy(); }},
        {"Shape.CopyPicture", [&] { shape->CopyPicture(excel::xlScreen, excel::xlBitmap); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        other->Copy();  // a picture from before
        ASSERT_TRUE(HoldsAnyPicture());
        // "Shape.Copy@Start" arms the fault for the shape named Start only; the case after the
        // loop shows another name does not affect it.
        host().Fail(c.fault, 1004, "refused");
        EXPECT_EQ(ErrorOf(c.copy), 1004);
        EXPECT_FALSE(HoldsAnyPicture());
        EXPECT_EQ(ReadFirst(), nullptr);
        EXPECT_FALSE(Clip().IsOpen());
        // Cleared so the next case's other->Copy() is not refused.
        host().Faults().Clear(c.fault);
    }
    // A fault for another shape leaves this one's copy alone.
    host().Fail("Shape.Copy@Elsewhere", 1004, "refused");
    shape->Copy();
    EXPECT_TRUE(HoldsAnyPicture());
}

// A deleted shape, a bad appearance and a busy clipboard all raise 1004. After them, ReadFirst
// still finds the earlier copy, and its drawing is the only capture.
TEST_F(PictureCopierTest, RefusedBeforeTheClipboardIsTouched) {
    auto shape = Box(100, 100, 40, 30, kRed);
    auto earlier = Box(200, 100, 40, 30, kBlue);
    earlier->Copy();
    shape->Delete();
    EXPECT_EQ(ErrorOf([&] { shape->Copy(); }), 1004);
    // Bad arguments.
    const auto badAppearance = static_cast<excel::XlPictureAppearance>(3);
    EXPECT_EQ(ErrorOf([&] { Sheet().Range("B2").CopyPicture(badAppearance, excel::xlBitmap); }), 1004);
    // Another program holds the clipboard: the copy raises, nothing changes.
    Clip().SetBusy(true);
    EXPECT_EQ(ErrorOf([&] { Sheet().Range("B2").Copy(); }), 1004);
    Clip().SetBusy(false);
    ASSERT_TRUE(ReadFirst());
    ASSERT_EQ(Captures().size(), 1u);
    EXPECT_EQ(Captures()[0].text, earlier->Name());  // still the earlier copy
    // The system refuses the blocks: the copy raises and holds nothing.
    Clip().SetRefuseData(true);
    EXPECT_EQ(ErrorOf([&] { earlier->CopyPicture(excel::xlScreen, excel::xlBitmap); }), 1004);
    Clip().SetRefuseData(false);
    EXPECT_FALSE(HoldsAnyPicture());
    EXPECT_FALSE(Clip().IsOpen());
}

// The whole sheet, and also A1:XFD60000, is refused as a picture with the Range failure text. Copy
// of the whole sheet raises nothing but holds no picture either.
TEST_F(PictureCopierTest, ABlockTooLargeToDrawIsRefusedAsAPictureAndCopiedWithoutOne) {
    // More pixels than any machine's memory holds.
    EXPECT_EQ(ErrorOf([&] { Sheet().Range("A1:XFD1048576").CopyPicture(excel::xlScreen, excel::xlBitmap); }), 1004);
    try {
        Sheet().Range("A1:XFD60000").CopyPicture(excel::xlScreen, excel::xlPicture);
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Description(), "CopyPicture method of Range class failed");
    }
    EXPECT_FALSE(HoldsAnyPicture());
    Sheet().Range("A1:XFD1048576").Copy();
    EXPECT_FALSE(HoldsAnyPicture());
}

// The group is drawn as one picture as wide as ShapesBox of the group. at() turns points into
// pixels at 4/3 per point, relative to the box's corner.
TEST_F(PictureCopierTest, AGroupIsCopiedAsOnePicture) {
    auto a = Box(100, 100, 50, 40, kRed);
    auto b = Box(300, 100, 50, 40, kBlue);
    auto group = Sheet().Shapes().Range({a->Name(), b->Name()})->Group();
    app().ActiveWindow()->SetDisplayGridlines(false);
    group->CopyPicture(excel::xlScreen, excel::xlBitmap);
    const auto p = ReadFirst();
    ASSERT_TRUE(p);
    const auto box = standin::SheetPicture::ShapesBox({std::dynamic_pointer_cast<standin::StandinShape>(group)});
    EXPECT_EQ(p->Width(), box.Width());
    // The boxes span 100 to 150 and 300 to 350 points, 250 points in all: 333 pixels after integer
    // division.
    EXPECT_GE(p->Width(), static_cast<int>(250 * 4 / 3));
    auto at = [&](double xPt, double yPt) {
        return p->Pixel(static_cast<int>(xPt * 4 / 3 - box.left), static_cast<int>(yPt * 4 / 3 - box.top));
    };
    EXPECT_EQ(at(125, 120), static_cast<uint32_t>(kRed));
    EXPECT_EQ(at(325, 120), static_cast<uint32_t>(kBlue));
    // 225 points lies in the gap between the boxes, so the pixel there is white.
    EXPECT_EQ(at(225, 120), kWhitePixel);
    ASSERT_EQ(Captures().size(), 1u);
    EXPECT_EQ(Captures()[0].text, group->Name());
}

TEST_F(PictureCopierTest, AShapeOverTheRangeIsInItsPicture) {
    Box(60, 18, 20, 8, kRed);  // inside C3 of the sheet, B2 onwards in the picture
    app().ActiveWindow()->SetDisplayGridlines(false);
    Sheet().Range("B2:D4").Copy();
    const auto p = ReadFirst();
    ASSERT_TRUE(p);
    // Sheet pixel (83, 29) lies inside the box, which covers 80 to about 107 across and 24 to
    // about 35 down. Subtracting 64 and 20 moves that pixel into the picture, which starts at B2.
    EXPECT_EQ(p->Pixel(83 - 64, 29 - 20), static_cast<uint32_t>(kRed));
}

// After delete or ungroup, the bitmap format is still offered, but reading it gives null and
// writes no capture, because the producer's draw returns nothing.
TEST_F(PictureCopierTest, AShapeGoneBeforeTheReadLeavesTheFormatsEmpty) {
    struct {
        const char* what;
        std::function<void(excel::Shape&)> undo;
    } cases[] = {
        {"deleted", [](excel::Shape& s) { s.Delete(); }},
        {"ungrouped", [](excel::Shape& s) { s.Ungroup(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host().Journal().Clear();
        auto a = Box(100, 100, 40, 30, kRed);
        auto b = Box(200, 100, 40, 30, kBlue);
        auto group = Sheet().Shapes().Range({a->Name(), b->Name()})->Group();
        group->Copy();
        c.undo(*group);
        EXPECT_TRUE(Clip().HasFormat(os::kClipBitmap));
        EXPECT_EQ(Clip().GetPictureOf(os::kClipBitmap), nullptr);
        EXPECT_TRUE(Captures().empty());
    }
}

}  // namespace
}  // namespace quillfen
