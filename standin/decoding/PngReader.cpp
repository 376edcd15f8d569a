#include "standin/decoding/PngReader.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

static_assert(std::endian::native == std::endian::little,
              "libpng is asked for blue, green, red and alpha bytes, which this machine reads as 0xAARRGGBB");

// The ancillary chunks libpng knows whose content never changes the pixels:
// skipped as unknown chunks are, their bytes read past (for their CRC) and
// never kept or inflated. Names of four letters, each closed by a NUL.
constexpr png_byte kMetadataChunks[] = "bKGD\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0tEXt\0tIME\0zTXt";
// The colour-space chunks: libpng lets an sRGB chunk, or a profile it takes
// for sRGB, replace the file's gamma, and one it finds invalid cancels it.
constexpr png_byte kColourSpaceChunks[] = "cHRM\0iCCP\0sRGB";
constexpr int kChunkNames = 5;

// The screen gamma the file's gAMA is corrected for.
constexpr double kScreenGamma = 2.2;

// gAMA values (in 100000ths) that libpng does not correct for the screen's
// 2.2: within 5% of its inverse (43182 to 47727), taken a little narrower.
constexpr png_fixed_point kLeastUncorrected = 43200, kMostUncorrected = 47700;

// The file's bytes, read ahead a block at a time.
constexpr size_t kReadAhead = 64 * 1024;

class Source {
public:
    Source(const PictureFile& file, std::vector<png_byte>& ahead) : file_(file), ahead_(ahead) {}

    void Rewind() { at_ = begin_ = end_ = 0; }

    // The next `n` bytes; false when the file ends before them.
    bool Read(png_bytep out, size_t n) {
        while (n > 0) {
            if (begin_ == end_) {
                if (n >= ahead_.size()) {
                    const size_t got = file_.Read(at_, out, n);
                    at_ += got;
                    return got == n;
                }
                begin_ = 0;
                end_ = file_.Read(at_, ahead_.data(), ahead_.size());
                at_ += end_;
                if (end_ == 0) return false;
            }
            const size_t take = std::min(n, end_ - begin_);
            std::memcpy(out, ahead_.data() + begin_, take);
            begin_ += take;
            out += take;
            n -= take;
        }
        return true;
    }

private:
    const PictureFile& file_;
    std::vector<png_byte>& ahead_;
    uint64_t at_ = 0;
    size_t begin_ = 0, end_ = 0;
};

void ReadData(png_structp png, png_bytep out, size_t n) {
    if (!static_cast<Source*>(png_get_io_ptr(png))->Read(out, n)) png_error(png, "Read error: the file ends early");
}

// Whether libpng's error is its memory running out ("Out of memory",
// "insufficient memory"), which is no damage of the file.
bool SaysMemory(const char* message) {
    static const char kWord[] = "memory";
    for (const char* at = message; *at != '\0'; ++at) {
        size_t i = 0;
        while (kWord[i] != '\0' && (at[i] | 0x20) == kWord[i]) ++i;
        if (kWord[i] == '\0') return true;
    }
    return false;
}

void Failed(png_structp png, png_const_charp message) {
    *static_cast<bool*>(png_get_error_ptr(png)) = SaysMemory(message);
    png_longjmp(png, 1);
}

// Warnings (a benign error, an ancillary chunk's CRC) lose no pixel.
void Warned(png_structp, png_const_charp) {}

// What libpng gives for a pixel once its transformations are set.
enum class Samples {
    kOpaqueBgra,  // blue, green, red, 255
    kBgra,        // blue, green, red, alpha
    kIndex,       // 1, 4 or 8 bits, the first pixel in the high bits: a
                  // palette index, or grey, read through `argb`
    kDeep,        // 16-bit samples, low byte first: grey, RGB or RGBA
};

struct Layout {
    Samples samples = Samples::kBgra;
    unsigned bits = 32;  // a pixel's
    uint32_t argb[256] = {};
};

uint32_t Load(const png_byte* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// `count` pixels of a row of samples, written every `step` pixels from `out`.
void Place(const Layout& layout, const png_byte* in, uint32_t count, uint32_t* out, uint32_t step) {
    switch (layout.samples) {
        case Samples::kOpaqueBgra:
            for (uint32_t i = 0; i < count; ++i, out += step) *out = Load(in + 4 * i);
            break;
        case Samples::kBgra:
            for (uint32_t i = 0; i < count; ++i, out += step) *out = Premultiplied(Load(in + 4 * i));
            break;
        case Samples::kIndex:
            if (layout.bits == 8) {
                for (uint32_t i = 0; i < count; ++i, out += step) *out = layout.argb[in[i]];
            } else {
                const unsigned bits = layout.bits, perByte = 8 / bits, mask = (1u << bits) - 1;
                for (uint32_t i = 0; i < count; ++i, out += step)
                    *out = layout.argb[in[i / perByte] >> (8 - bits - bits * (i % perByte)) & mask];
            }
            break;
        case Samples::kDeep:
            for (uint32_t i = 0; i < count; ++i, out += step) {
                if (layout.bits == 16) {
                    *out = 0xFF000000u | in[2 * i + 1] * 0x010101u;
                } else if (layout.bits == 48) {
                    const png_byte* p = in + 6 * i;
                    *out = Premultiplied(255, p[1], p[3], p[5]);
                } else {
                    const png_byte* p = in + 8 * i;
                    *out = Premultiplied(p[7], p[1], p[3], p[5]);
                }
            }
            break;
    }
}

// libpng's transformations for the file's kind, exactly those of the
// reader the add-in used before (libpng corrects a palette's gamma only
// when some transformation is asked for): grey of 2 bits, and of 1 or 4
// bits with a tRNS key, widened to 8 bits; palette indices of 2 bits, and
// of 1 or 4 with a tRNS table, to a byte each; 16-bit grey with a key, and
// grey with alpha, as RGBA; a key of RGB as alpha; 16-bit samples swapped.
// Of 8-bit RGB, a filler makes a pixel's four bytes.
void SetTransformations(png_structp png, png_infop info, Layout& layout) {
    const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) png_set_swap(png);
    layout.samples = depth == 16 ? Samples::kDeep : Samples::kBgra;
    layout.bits = depth == 16 ? 64 : 32;
    switch (type) {
        case PNG_COLOR_TYPE_GRAY:
            if (depth == 16) {
                if (keyed) {
                    png_set_tRNS_to_alpha(png);
                    png_set_gray_to_rgb(png);
                } else {
                    layout.bits = 16;
                }
                return;
            }
            layout.samples = Samples::kIndex;
            layout.bits = depth;
            if (depth == 2 || (keyed && depth < 8)) {
                png_set_expand_gray_1_2_4_to_8(png);
                layout.bits = 8;
            }
            return;
        case PNG_COLOR_TYPE_PALETTE:
            layout.samples = Samples::kIndex;
            layout.bits = depth;
            if (depth == 2 || (keyed && depth < 8)) {
                png_set_packing(png);
                layout.bits = 8;
            }
            return;
        case PNG_COLOR_TYPE_RGB:
            if (depth == 16) {
                if (keyed) png_set_tRNS_to_alpha(png);
                else layout.bits = 48;
                return;
            }
            png_set_bgr(png);
            if (keyed) {
                png_set_tRNS_to_alpha(png);
            } else {
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
                layout.samples = Samples::kOpaqueBgra;
            }
            return;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_gray_to_rgb(png);  // red, green and blue alike: in either order
            return;
        default:  // RGBA
            if (depth != 16) png_set_bgr(png);
            return;
    }
}

// Each palette index's or grey value's pixel, from the palette libpng gives
// once its transformations are set: indices past the palette grey of their
// value where they are read a byte each, black where they are read in 1 or
// 4 bits; alpha from the tRNS table where it reaches. Grey by its depth as
// read (1 and 4 bits spread over 0 to 255), transparent where it is a key
// below 256 (grey widened from fewer bits is compared unwidened).
void SetColours(png_structp png, png_infop info, Layout& layout) {
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_get_tRNS(png, info, &alphas, &alphaCount, &key);
    const uint32_t top = (1u << layout.bits) - 1;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        for (uint32_t i = 0; i <= top; ++i) {
            const uint32_t a = alphas != nullptr && i < static_cast<uint32_t>(alphaCount) ? alphas[i] : 255;
            if (palette != nullptr && i < static_cast<uint32_t>(colours))
                layout.argb[i] = Premultiplied(a, palette[i].red, palette[i].green, palette[i].blue);
            else
                layout.argb[i] = layout.bits == 8 ? Premultiplied(a, i, i, i) : Premultiplied(a, 0, 0, 0);
        }
        return;
    }
    for (uint32_t i = 0; i <= top; ++i) layout.argb[i] = 0xFF000000u | (i * 255 / top) * 0x010101u;
    if (key != nullptr && key->gray < 256) layout.argb[key->gray] = 0;
}

enum class Attempt { kRead, kDamaged, kNoMemory, kWithColourSpace };

// What a read holds beyond libpng's own structures, made before libpng is
// called: libpng's errors jump past the frames between, which own nothing.
struct Reading {
    Reading(const PictureFile& file, const PixelCanvas& canvas, const Limits& limits)
        : canvas(canvas), limits(limits), ahead(kReadAhead), source(file, ahead), row(size_t{canvas.width} * 8) {}

    const PixelCanvas& canvas;
    const Limits& limits;
    std::vector<png_byte> ahead;
    Source source;
    std::vector<png_byte> row;  // a row of a pass, or of deep samples
    Layout layout;
    bool outOfMemory = false;
};

Attempt Decode(png_structp png, png_infop info, Reading& r, bool colourSpace) {
    const PixelCanvas& canvas = r.canvas;
    png_set_user_limits(png, canvas.width, canvas.height);
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(r.limits.pngChunkBytes));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kMetadataChunks, sizeof kMetadataChunks / kChunkNames);
    if (!colourSpace)
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kColourSpaceChunks,
                                    sizeof kColourSpaceChunks / kChunkNames);
    png_set_read_fn(png, &r.source, &ReadData);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != canvas.width || png_get_image_height(png, info) != canvas.height)
        return Attempt::kDamaged;
    SetTransformations(png, info, r.layout);
    double gamma = 0;
    png_fixed_point fixedGamma = 0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) != 0 && png_get_gAMA(png, info, &gamma) != 0) {
        png_get_gAMA_fixed(png, info, &fixedGamma);
        if (!colourSpace && (fixedGamma < kLeastUncorrected || fixedGamma > kMostUncorrected))
            return Attempt::kWithColourSpace;
        png_set_gamma(png, kScreenGamma, gamma);
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t{canvas.width} * r.layout.bits + 7) / 8) return Attempt::kDamaged;
    if (r.layout.samples == Samples::kIndex) SetColours(png, info, r.layout);
    png_set_benign_errors(png, 1);

    const bool direct = r.layout.samples == Samples::kBgra || r.layout.samples == Samples::kOpaqueBgra;
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        for (uint32_t y = 0; y < canvas.height; ++y) {
            uint32_t* out = canvas.Row(y);
            if (direct) {
                png_read_row(png, reinterpret_cast<png_bytep>(out), nullptr);
                if (r.layout.samples == Samples::kBgra)
                    for (uint32_t x = 0; x < canvas.width; ++x) out[x] = Premultiplied(out[x]);
            } else {
                png_read_row(png, r.row.data(), nullptr);
                Place(r.layout, r.row.data(), canvas.width, out, 1);
            }
        }
    } else {
        // Each pass's rows as libpng decodes them, its pixels placed in
        // their rows of the canvas; a pass of no pixels has no rows.
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
            const uint32_t columns = PNG_PASS_COLS(canvas.width, pass), rows = PNG_PASS_ROWS(canvas.height, pass);
            if (columns == 0 || rows == 0) continue;
            for (uint32_t i = 0; i < rows; ++i) {
                png_read_row(png, r.row.data(), nullptr);
                Place(r.layout, r.row.data(), columns,
                      canvas.Row(PNG_ROW_FROM_PASS_ROW(i, pass)) + PNG_PASS_START_COL(pass),
                      1u << PNG_PASS_COL_SHIFT(pass));
            }
        }
    }
    // The chunks after the image data, to the end chunk: a file whose data
    // or end is damaged is refused.
    png_read_end(png, info);
    return Attempt::kRead;
}

Attempt Run(Reading& r, bool colourSpace) {
    struct Handles {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Handles() {
            if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    } h;
    r.outOfMemory = false;
    r.source.Rewind();
    r.layout = Layout{};
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.outOfMemory, &Failed, &Warned);
    if (h.png == nullptr) return Attempt::kNoMemory;
    h.info = png_create_info_struct(h.png);
    if (h.info == nullptr) return Attempt::kNoMemory;
    if (setjmp(png_jmpbuf(h.png))) return r.outOfMemory ? Attempt::kNoMemory : Attempt::kDamaged;
    return Decode(h.png, h.info, r, colourSpace);
}

// --- The header ---

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Bits a pixel takes for a colour type and bit depth; 0 for a pair the
// format does not define.
unsigned PngBits(unsigned colourType, unsigned depth) {
    const bool wide = depth == 8 || depth == 16;
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || wide ? depth : 0;
        case 2: return wide ? 3 * depth : 0;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8 ? depth : 0;
        case 4: return wide ? 2 * depth : 0;
        case 6: return wide ? 4 * depth : 0;
        default: return 0;
    }
}

bool PngChunkType(const uint8_t* t) {
    return std::all_of(t, t + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

}  // namespace

// The image header, then the chunks up to the image data, which is counted:
// data that cannot inflate to the declared pixels is a damaged file. The
// walk ends at a chunk the format forbids (a type of other than four
// letters, a length past 2^31 - 1), at the end of the image data (its chunks
// are consecutive), or once the data counted could hold the pixels.
void PngReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    const uint64_t end = f.Size();
    uint8_t h[29];
    if (end < 33 || !f.Read(0, h, sizeof h) || std::memcmp(h, kPngSignature, 8) != 0 || Be32(h + 8) != 13 ||
        std::memcmp(h + 12, "IHDR", 4) != 0)
        return;
    const unsigned bits = PngBits(h[25], h[24]);
    if (bits == 0 || h[26] != 0 || h[27] != 0 || h[28] > 1) return;
    if (!header.Declare(Be32(h + 16), Be32(h + 20))) return;
    // Every pixel's bits, without the filter bytes, is the least any image
    // of that size inflates to.
    const uint64_t pixels = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
    const uint64_t least = SaturatingMul(pixels / 8, bits) / kMostDeflate;
    uint64_t data = 0;
    bool inData = false;
    for (uint64_t chunk = 33; end - chunk >= 12 && (data == 0 || data < least);) {
        const uint8_t* c = f.At(chunk, 8);
        if (c == nullptr) break;
        const uint64_t length = Be32(c);
        if (length > INT32_MAX || !PngChunkType(c + 4)) break;
        if (std::memcmp(c + 4, "IDAT", 4) == 0) {
            data += std::min(length, end - chunk - 8);  // what the file holds of it
            inData = true;
        } else if (inData || std::memcmp(c + 4, "IEND", 4) == 0) {
            break;
        }
        if (end - chunk - 12 < length) break;
        chunk += 12 + length;
    }
    header.cut = data == 0 || least > data;
}

ReadOutcome PngReader::Read(const PictureFile& file, const PictureHeader&, const PixelCanvas& canvas,
                            const Limits& limits) const {
    if (canvas.pixels == nullptr || canvas.width == 0 || canvas.height == 0) return ReadOutcome::kDamaged;
    try {
        Reading reading(file, canvas, limits);
        Attempt attempt = Run(reading, false);
        if (attempt == Attempt::kWithColourSpace) attempt = Run(reading, true);
        switch (attempt) {
            case Attempt::kRead: return ReadOutcome::kRead;
            case Attempt::kNoMemory: return ReadOutcome::kNoMemory;
            default: return ReadOutcome::kDamaged;
        }
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kNoMemory;
    }
}

}  // namespace quillfen::standin
