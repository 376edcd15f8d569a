#include "standin/pictures/PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <new>

namespace quillfen::standin {

namespace {

constexpr const char* kRefused = "the picture's bytes could not be kept";

struct SinkState {
    const PngEncoder::Sink* sink;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<SinkState*>(png_get_io_ptr(png));
    bool taken = false;
    try {
        taken = (*state->sink)(std::span<const uint8_t>(data, length));
    } catch (const std::bad_alloc&) {
        taken = false;
    }
    if (!taken) png_error(png, kRefused);
}

void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr && text->empty()) *text = message != nullptr ? message : "PNG error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything libpng may jump out of lives here, with no object that needs a
// destructor between the setjmp and the jump.
bool Run(png_structp png, png_infop info, int width, int height, unsigned dotsPerMeter, const PngEncoder::RowSource& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    // libpng refuses rows over a million pixels unless told otherwise; the
    // format holds up to 2^31 - 1 each way, and so does a picture of a
    // range as wide as the sheet.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (dotsPerMeter > 0) png_set_pHYs(png, info, dotsPerMeter, dotsPerMeter, PNG_RESOLUTION_METER);
    // Runs of white and of flat colour make long matches whatever the
    // filter, so no filter is searched for and deflate's fastest level does.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, info);
    return true;
}

}  // namespace

bool PngEncoder::Encode(int width, int height, unsigned dotsPerMeter, const RowSource& row, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    const bool done = Encode(
        width, height, dotsPerMeter, row,
        [&out](std::span<const uint8_t> bytes) {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        },
        error);
    if (!done) {
        out.clear();
        if (error == kRefused) error = "out of memory";
    }
    return done;
}

bool PngEncoder::Encode(int width, int height, unsigned dotsPerMeter, const RowSource& row, const Sink& sink, std::string& error) {
    error.clear();
    if (width < 1 || height < 1) {
        error = "The picture is empty";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    SinkState state{&sink};
    png_set_write_fn(png, &state, WriteBytes, Flush);
    const bool done = Run(png, info, width, height, dotsPerMeter, row);
    png_destroy_write_struct(&png, &info);
    if (!done && error.empty()) error = "PNG error";
    return done;
}

}  // namespace quillfen::standin
