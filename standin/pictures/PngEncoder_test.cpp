#include "standin/pictures/PngEncoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace quillfen::standin {
namespace {

// A PNG read back whole, with libpng's limits raised to what the format
// holds (its own defaults refuse rows over a million pixels, as a reader
// with them would).
struct PngReadBack {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    std::vector<std::vector<uint8_t>> rows;  // red, green, blue
};

struct PngSource {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (s->at + n > s->bytes->size()) png_error(png, "cut short");
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
}

bool DecodePng(png_structp png, png_infop info, PngReadBack& r) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) return false;
    r.rows.assign(r.height, std::vector<uint8_t>(static_cast<size_t>(r.width) * 3));
    for (auto& row : r.rows) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    return true;
}

PngReadBack ReadPng(const std::vector<uint8_t>& bytes) {
    PngReadBack r;
    PngSource source{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &source, ReadPngBytes);
    r.ok = DecodePng(png, info, r);
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}

// A picture of a range as wide as the sheet (A1:XFD1, 16,384 columns) is
// over a million pixels wide: it is written, and reads back as written.
TEST(PngEncoderTest, APictureOverAMillionPixelsWideIsWrittenWhole) {
    for (const int width : {1'000'001, 1'048'576 + 5}) {
        constexpr int kHeight = 3;
        // Row y: blue, green, red bytes; white but for a red first and a
        // blue last pixel on the middle row.
        std::vector<uint8_t> white(static_cast<size_t>(width) * 3, 0xFF), marked = white;
        marked[0] = marked[1] = 0;                       // red: blue and green off
        marked[marked.size() - 2] = marked.back() = 0;   // blue: green and red off
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(PngEncoder::Encode(width, kHeight, 3780, [&](int y) { return (y == 1 ? marked : white).data(); },
                                       png, error))
            << width << ": " << error;
        const PngReadBack r = ReadPng(png);
        ASSERT_TRUE(r.ok) << width;
        EXPECT_EQ(r.width, static_cast<png_uint_32>(width));
        EXPECT_EQ(r.height, static_cast<png_uint_32>(kHeight));
        const auto& middle = r.rows[1];
        EXPECT_EQ(std::vector<uint8_t>(middle.begin(), middle.begin() + 3), (std::vector<uint8_t>{0xFF, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(middle.end() - 3, middle.end()), (std::vector<uint8_t>{0, 0, 0xFF}));
        EXPECT_EQ(r.rows[0], std::vector<uint8_t>(white.size(), 0xFF));
    }
}

TEST(PngEncoderTest, AnEmptyPictureIsRefusedWithAReason) {
    std::vector<uint8_t> png;
    std::string error;
    const uint8_t row[3] = {0, 0, 0};
    EXPECT_FALSE(PngEncoder::Encode(0, 1, 0, [&](int) { return row; }, png, error));
    EXPECT_EQ(error, "The picture is empty");
    EXPECT_TRUE(png.empty());
}

}  // namespace
}  // namespace quillfen::standin
