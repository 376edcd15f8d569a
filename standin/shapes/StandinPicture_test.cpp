// Pictures inserted from image files: what the drawing layer reports for
// them and how they are drawn.
#include <FreeImage.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/pictures/ShapePainter.h"
#include "standin/shapes/StandinShape.h"
#include "support/ChildProcess.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;
using testing::ErrorOf;

constexpr uint32_t kArgbRed = 0xFFFF0000, kArgbBlue = 0xFF0000FF, kArgbGreen = 0xFF00FF00, kArgbClear = 0;

class StandinPictureTest : public testing::StandinTest {
protected:
    excel::Shapes& Shapes() { return app().ActiveWorksheet()->Shapes(); }
    std::string File(const std::string& name) const { return TempFolder() + "/" + name; }

    // A PNG of 2 by 2 blocks of `block` pixels each, ARGB from the top left:
    // red, blue / clear, green.
    std::string QuadrantPng(int block) const {
        const std::string path = File("quadrants.png");
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * block, 2 * block);
        const uint32_t colours[2][2] = {{kArgbRed, kArgbBlue}, {kArgbClear, kArgbGreen}};
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        cairo_surface_flush(surface);
        for (int y = 0; y < 2 * block; ++y)
            for (int x = 0; x < 2 * block; ++x)
                std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4,
                            &colours[y / block][x / block], 4);
        cairo_surface_mark_dirty(surface);
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        return path;
    }
    // A 35-byte GIF whose screen and only image are of that size: its
    // reader would decode every pixel of it.
    std::string GifHeader(const std::string& name, uint16_t width, uint16_t height) const {
        const char w0 = static_cast<char>(width & 0xFF), w1 = static_cast<char>(width >> 8);
        const char h0 = static_cast<char>(height & 0xFF), h1 = static_cast<char>(height >> 8);
        const std::string bytes = std::string("GIF89a") + w0 + w1 + h0 + h1 + std::string(3, '\0') + '\x2C' +
                                  std::string(4, '\0') + w0 + w1 + h0 + h1 + std::string("\0\2\2\x4C\0\0\x3B", 7) +
                                  std::string(6, '\0');
        const std::string path = File(name);
        WriteFile(path, bytes);
        return path;
    }
    // The 54-byte headers of a 24-bit BMP of that size, without its pixels.
    std::string BmpHeaders(const std::string& name, uint32_t width, uint32_t height) const {
        std::string bytes(54, '\0');
        auto put = [&](size_t at, uint32_t v, int size) {
            for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put(2, 54, 4);     // file size, as far as it goes
        put(10, 54, 4);    // where the pixels start
        put(14, 40, 4);    // info header size
        put(18, width, 4);
        put(22, height, 4);
        put(26, 1, 2);     // planes
        put(28, 24, 2);    // bits per pixel
        WriteFile(File(name), bytes);
        return File(name);
    }
    // A 24-bit BMP of that size, written by FreeImage.
    std::string Bmp(int width, int height) const {
        const std::string path = File("plain.bmp");
        FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
        EXPECT_TRUE(FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0));
        FreeImage_Unload(bitmap);
        return path;
    }
};

TEST_F(StandinPictureTest, APictureHasTheImagesSizeAt96DpiAndTheHostsName) {
    const std::string png = QuadrantPng(20), bmp = Bmp(8, 6);
    Shapes().AddShape(1, 0, 0, 10, 10);
    ShapePtr p = Shapes().AddPicture(png, excel::msoFalse, excel::msoTrue, 15, 30, -1, -1);
    EXPECT_EQ(p->Name(), "Picture 2");
    EXPECT_EQ(p->Type(), excel::msoPicture);
    EXPECT_EQ(p->AutoShapeType(), 1);
    EXPECT_FALSE(p->Connector());
    EXPECT_FLOAT_EQ(p->Left(), 15);
    EXPECT_FLOAT_EQ(p->Top(), 30);
    EXPECT_FLOAT_EQ(p->Width(), 30);  // 40 pixels
    EXPECT_FLOAT_EQ(p->Height(), 30);
    EXPECT_EQ(p->Placement(), 2);
    EXPECT_EQ(p->Fill().Visible(), excel::msoFalse);
    EXPECT_EQ(p->Line().Visible(), excel::msoFalse);
    EXPECT_EQ(p->ConnectionSiteCount(), 4);
    EXPECT_EQ(ErrorOf([&] { p->TextFrame(); }), 438);
    EXPECT_EQ(Shapes().Item("picture 2"), p);
    // A linked picture; one side given, the other the image's own.
    ShapePtr linked = Shapes().AddPicture(bmp, excel::msoTrue, excel::msoFalse, 0, 0, 100, -1);
    EXPECT_EQ(linked->Name(), "Picture 3");
    EXPECT_EQ(linked->Type(), excel::msoLinkedPicture);
    EXPECT_FLOAT_EQ(linked->Width(), 100);
    EXPECT_FLOAT_EQ(linked->Height(), 4.5f);
    // Pictures group, size and delete as other shapes do.
    ShapePtr group = Shapes().Range({"Picture 2", "Picture 3"})->Group();
    EXPECT_EQ(group->Name(), "Group 4");
    p->SetWidth(60);
    EXPECT_FLOAT_EQ(group->Width(), 100);
    EXPECT_FLOAT_EQ(p->Width(), 60);
    group->Delete();
    EXPECT_EQ(Shapes().Count(), 1);
}

TEST_F(StandinPictureTest, ADeletedPictureGivesBackItsPixelsThoughAHandleToItLives) {
    const std::string png = QuadrantPng(20);
    auto pixelsOf = [](const ShapePtr& shape) { return dynamic_cast<StandinShape&>(*shape).PictureData(); };
    ShapePtr alone = Shapes().AddPicture(png, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
    ShapePtr first = Shapes().AddPicture(png, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
    ShapePtr second = Shapes().AddPicture(png, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
    ASSERT_NE(pixelsOf(alone), nullptr);
    ShapePtr group = Shapes().Range({"Picture 2", "Picture 3"})->Group();
    alone->Delete();
    EXPECT_EQ(pixelsOf(alone), nullptr);
    EXPECT_NE(pixelsOf(first), nullptr);
    // A group's members go with it.
    group->Delete();
    EXPECT_EQ(pixelsOf(first), nullptr);
    EXPECT_EQ(pixelsOf(second), nullptr);
    EXPECT_EQ(Shapes().Count(), 0);
    // Its handle still raises as a deleted shape's does.
    EXPECT_NE(ErrorOf([&] { alone->Width(); }), 0);
}

TEST_F(StandinPictureTest, WhatTheHostRefusesAddsNoShape) {
    const std::string png = QuadrantPng(2);
    const std::string text = File("notes.txt");
    WriteFile(text, "not a picture");
    // A pipe would wait for a writer, a device never end: neither is opened.
    const std::string pipe = File("pipe.png"), zero = File("zero.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    struct Case {
        std::string file;
        long link, save;
        float width, height;
        const char* says;
    };
    const Case cases[] = {
        {File("missing.png"), excel::msoFalse, excel::msoTrue, -1, -1, "The specified file wasn't found."},
        {TempFolder(), excel::msoFalse, excel::msoTrue, -1, -1, "The specified file wasn't found."},
        {pipe, excel::msoFalse, excel::msoTrue, -1, -1, "The specified file wasn't found."},
        {zero, excel::msoFalse, excel::msoTrue, -1, -1, "The specified file wasn't found."},
        {text, excel::msoFalse, excel::msoTrue, -1, -1, "Unable to get the AddPicture property of the Shapes class"},
        {png, excel::msoFalse, excel::msoFalse, -1, -1, "The specified value is out of range."},
        {png, excel::msoFalse, excel::msoTrue, -2, 10, "The specified value is out of range."},
        {png, excel::msoFalse, excel::msoTrue, 10, -0.5f, "The specified value is out of range."},
        // Refused from their headers, before any pixel is decoded.
        {BmpHeaders("wide.bmp", 40000, 1), excel::msoFalse, excel::msoTrue, -1, -1, "The picture is too large to insert."},
        {BmpHeaders("big.bmp", 9000, 8000), excel::msoFalse, excel::msoTrue, -1, -1, "The picture is too large to insert."},
        {GifHeader("wide.gif", 40000, 2), excel::msoFalse, excel::msoTrue, -1, -1, "The picture is too large to insert."},
        {GifHeader("huge.gif", 65535, 65535), excel::msoFalse, excel::msoTrue, -1, -1, "The picture is too large to insert."},
    };
    for (const Case& c : cases) {
        try {
            Shapes().AddPicture(c.file, c.link, c.save, 0, 0, c.width, c.height);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 1004) << c.file;
            EXPECT_EQ(e.Description(), c.says) << c.file;
        }
    }
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_EQ(Shapes().AddPicture(png, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Name(), "Picture 1");
}

// An insert opens the file once: its header and its decode read what was
// opened, and it is closed.
TEST_F(StandinPictureTest, AnInsertReadsTheHeaderOnce) {
    const std::string png = QuadrantPng(2);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Opens and closes alternate, so that none is merged with the one before.
    ASSERT_GE(::inotify_add_watch(watch, png.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    Shapes().AddPicture(png, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
    int opens = 0, closes = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens += (event->mask & IN_OPEN) != 0;
            closes += (event->mask & IN_CLOSE_NOWRITE) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
}

// A file the user may not read, or one in a folder the user may not enter,
// is refused with the system's reason, not taken for no picture nor for a
// file that is not there (a superuser reads any file: the insert is made
// without the privilege).
TEST_F(StandinPictureTest, AFileTheUserMayNotReadIsRefusedWithTheSystemsReason) {
    const std::string png = QuadrantPng(2);
    const std::string closed = File("closed");
    ASSERT_TRUE(std::filesystem::create_directory(closed));
    const std::string inside = closed + "/inside.png";
    std::filesystem::copy_file(png, inside);
    const struct {
        std::string locked;  // made 0 for the insert
        std::string file;
    } cases[] = {{png, png}, {closed, inside}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(::chmod(c.locked.c_str(), 0), 0);
        const int status = quillfen::testing::InChildProcess([&] {
            if (!quillfen::testing::DropCapabilities()) return 2;
            try {
                Shapes().AddPicture(c.file, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1);
            } catch (const VbError& e) {
                return e.Number() == 1004 && e.Description() == "Permission denied" ? 0 : 1;
            }
            return 3;
        });
        EXPECT_EQ(status, 0);  // 1: other words; 3: inserted
        ASSERT_EQ(::chmod(c.locked.c_str(), 0755), 0);
    }
    EXPECT_EQ(Shapes().AddPicture(inside, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Name(), "Picture 1");
}

// The painted sheet, white, at 2 pixels a point.
class Painted {
public:
    Painted(double width, double height) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width * 2), static_cast<int>(height * 2));
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_scale(cr_, 2, 2);
    }
    ~Painted() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Painted(const Painted&) = delete;
    Painted& operator=(const Painted&) = delete;
    void Paint(const ShapePtr& shape) {
        ShapePainter::Paint(cr_, dynamic_cast<StandinShape&>(*shape));
        cairo_surface_flush(surface_);
    }
    // The colour under a sheet point, 0xRRGGBB.
    uint32_t At(double x, double y) const {
        uint32_t v = 0;
        std::memcpy(&v,
                    cairo_image_surface_get_data(surface_) +
                        static_cast<size_t>(y * 2) * static_cast<size_t>(cairo_image_surface_get_stride(surface_)) +
                        static_cast<size_t>(x * 2) * 4,
                    4);
        return v & 0xFFFFFF;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

TEST_F(StandinPictureTest, ThePictureIsDrawnStretchedOverItsBoxAndShowsWhatIsBehindItsClearParts) {
    ShapePtr p = Shapes().AddPicture(QuadrantPng(4), excel::msoFalse, excel::msoTrue, 10, 10, 80, 40);
    Painted plain(100, 60);
    plain.Paint(p);
    EXPECT_EQ(plain.At(30, 20), 0xFF0000u);
    EXPECT_EQ(plain.At(70, 20), 0x0000FFu);
    EXPECT_EQ(plain.At(30, 40), 0xFFFFFFu);  // clear: the sheet shows
    EXPECT_EQ(plain.At(70, 40), 0x00FF00u);
    EXPECT_EQ(plain.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(plain.At(95, 55), 0xFFFFFFu);
    const GeomRect extent = ShapePainter::Extent(dynamic_cast<StandinShape&>(*p));
    EXPECT_DOUBLE_EQ(extent.left, 10);
    EXPECT_DOUBLE_EQ(extent.right, 90);
    EXPECT_DOUBLE_EQ(extent.bottom, 50);

    // An outline over the image; a shadow cast by the opaque parts only.
    p->Line().SetVisible(excel::msoTrue);
    p->Line().ForeColor().SetRGB(0);
    p->Line().SetWeight(2);
    p->Shadow().SetVisible(excel::msoTrue);
    p->Shadow().ForeColor().SetRGB(0x808080);
    p->Shadow().SetOffsetX(6);
    p->Shadow().SetOffsetY(6);
    Painted dressed(100, 60);
    dressed.Paint(p);
    EXPECT_EQ(dressed.At(30, 10), 0u);          // the top edge
    EXPECT_EQ(dressed.At(30, 20), 0xFF0000u);   // the image inside it
    EXPECT_EQ(dressed.At(94, 30), 0x808080u);   // the blue part's shadow
    EXPECT_EQ(dressed.At(80, 54), 0x808080u);   // the green part's
    EXPECT_EQ(dressed.At(25, 54), 0xFFFFFFu);   // none under the clear part
}

}  // namespace
}  // namespace quillfen::standin
