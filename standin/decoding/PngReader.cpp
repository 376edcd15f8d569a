#include "standin/decoding/PngReader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

static_assert(std::endian::native == std::endian::little,
              "libpng is asked for blue, green, red and alpha bytes, which this machine reads as 0xAARRGGBB");

// --- The file's chunks, as the header and the decode walk them ---

// The signature and the image header chunk, whose data is 13 bytes.
constexpr uint64_t kHeadBytes = 8 + 12 + 13;

// A chunk as its first eight bytes give it, its length and type; its data
// and a CRC of four bytes follow.
struct Chunk {
    uint64_t at = 0;
    uint32_t length = 0;
    uint8_t type[4] = {};

    bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
    // A head the format allows: a type of four letters, a length below 2^31.
    bool Lawful() const {
        return length <= INT32_MAX && std::all_of(type, type + 4, [](uint8_t c) {
                   return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
               });
    }
    // A chunk that a reader who does not know it may drop: the first letter
    // of its type in lower case.
    bool Ancillary() const { return (type[0] & 0x20) != 0; }
    uint64_t End() const { return at + 12 + length; }
};

// The chunk at `at`; false where the file has fewer than eight bytes there.
bool ChunkAt(FileWindow& file, uint64_t at, Chunk& chunk) {
    const uint8_t* p = file.At(at, 8);
    if (p == nullptr) return false;
    chunk.at = at;
    chunk.length = Be32(p);
    std::memcpy(chunk.type, p + 4, 4);
    return true;
}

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

// --- What libpng is handed ---

// The file as libpng is handed it, in order: its signature and header,
// then each chunk that makes the pixels or that libpng would refuse, as the
// file has it. Every run of other chunks is jumped over by the lengths
// their heads give, unread, and handed as one chunk of the first one's type
// and no data: libpng meets the file's chunks in their order (image data
// broken by another chunk is refused as before) and stops at the same end
// chunk, after which nothing is read. A chunk jumped over that the file
// cuts short ends the file there, as libpng reading it through would find.
//
// The ancillary chunks that make the pixels come before the image data: a
// tRNS or gAMA chunk, and in a file whose gAMA matters an sRGB, cHRM or
// iCCP chunk, each of a length libpng can take (a longer one it drops
// unused). The chunks handed whole other than the image data take at most
// libpng's own limit on one chunk (`limits.pngChunkBytes`) together: past
// it an ancillary one is jumped over, and a critical one (no palette takes
// more than 768 bytes) ends the file as damaged. The image data starts
// where the header found it: a file whose chunks lead elsewhere is not the
// one measured, and ends there. What is handed while the rows are read, and
// from the last row on, is bounded by the picture (`limits.pngDataBeyondRows`,
// `limits.pngAfterPixels`): a file that goes on past that is damaged.
class Feed {
public:
    // Raises std::bad_alloc.
    Feed(const PictureFile& file, uint64_t imageData, const Limits& limits)
        : file_(file),
          imageData_(imageData),
          mostWhole_(limits.pngChunkBytes),
          dataBeyondRows_(limits.pngDataBeyondRows),
          afterPixels_(limits.pngAfterPixels) {}

    void Start(bool colourSpace) {
        colourSpace_ = colourSpace;
        at_ = 0;
        end_ = kHeadBytes;
        emptyAt_ = sizeof empty_;
        wholeLeft_ = mostWhole_;
        left_ = UINT64_MAX;
    }
    // The picture's rows, of `bytes` in the file, are read next.
    void Rows(uint64_t bytes) {
        const uint64_t twice = SaturatingMul(bytes, 2);
        left_ = twice > UINT64_MAX - dataBeyondRows_ ? UINT64_MAX : twice + dataBeyondRows_;
    }
    // Its last row, of `rowBytes`, is read next: what follows it only ends
    // the file.
    void LastRow(uint64_t rowBytes) { left_ = rowBytes + rowBytes / 8 + afterPixels_; }

    // The next `n` bytes; false where the file ends before them.
    bool Read(png_bytep out, size_t n) {
        while (n > 0) {
            if (emptyAt_ < sizeof empty_) {
                const size_t take = std::min(n, sizeof empty_ - emptyAt_);
                std::memcpy(out, empty_ + emptyAt_, take);
                emptyAt_ += take;
                out += take;
                n -= take;
                continue;
            }
            if (at_ == end_) {
                if (!NextChunk()) return false;
                continue;
            }
            const size_t take = static_cast<size_t>(std::min<uint64_t>(n, end_ - at_));
            if (take > left_ || !file_.Read(at_, out, take)) return false;
            left_ -= take;
            at_ += take;
            out += take;
            n -= take;
        }
        return true;
    }

private:
    enum class Way { kWhole, kJumped, kEnd };

    // What is done with a chunk met at its start.
    Way WayOf(const Chunk& chunk) const {
        const bool data = chunk.Is("IDAT");
        if (chunk.at < imageData_ ? data || chunk.End() > imageData_ : chunk.at == imageData_ && !data)
            return Way::kEnd;
        if (!chunk.Lawful()) return Way::kWhole;  // libpng refuses its head
        if (!chunk.Ancillary()) return data || chunk.length <= wholeLeft_ ? Way::kWhole : Way::kEnd;
        if (chunk.at > imageData_ || chunk.length > wholeLeft_) return Way::kJumped;
        if (chunk.Is("tRNS")) return chunk.length <= 256 ? Way::kWhole : Way::kJumped;
        if (chunk.Is("gAMA")) return chunk.length <= 4 ? Way::kWhole : Way::kJumped;
        if (colourSpace_) {
            if (chunk.Is("sRGB")) return chunk.length <= 1 ? Way::kWhole : Way::kJumped;
            if (chunk.Is("cHRM")) return chunk.length <= 32 ? Way::kWhole : Way::kJumped;
            if (chunk.Is("iCCP")) return Way::kWhole;
        }
        return Way::kJumped;
    }

    // At a chunk's start, the next chunk handed whole, or the run jumped
    // over there; false where the file ends.
    bool NextChunk() {
        Chunk chunk;
        if (!ChunkAt(file_, at_, chunk)) {
            end_ = file_.Size();  // fewer bytes than a chunk's head
            return at_ < end_;
        }
        switch (WayOf(chunk)) {
            case Way::kEnd: return false;
            case Way::kWhole:
                if (chunk.Lawful() && !chunk.Is("IDAT")) wholeLeft_ -= chunk.length;
                end_ = chunk.End();
                return true;
            case Way::kJumped: break;
        }
        const uint32_t crc = static_cast<uint32_t>(::crc32(0, chunk.type, 4));
        std::memset(empty_, 0, 4);
        std::memcpy(empty_ + 4, chunk.type, 4);
        for (int i = 0; i < 4; ++i) empty_[8 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        emptyAt_ = 0;
        do {
            if (chunk.End() > file_.Size() || left_ < 12) return false;
            left_ -= 12;
            at_ = end_ = chunk.End();
        } while (ChunkAt(file_, at_, chunk) && WayOf(chunk) == Way::kJumped);
        return true;
    }

    FileWindow file_;
    const uint64_t imageData_;
    const uint64_t mostWhole_;
    const uint64_t dataBeyondRows_, afterPixels_;  // the limits on what is handed
    bool colourSpace_ = false;
    uint64_t at_ = 0, end_ = 0;  // the file's bytes being handed
    uint8_t empty_[12] = {};     // a chunk standing for a run jumped over
    size_t emptyAt_ = sizeof empty_;
    uint64_t wholeLeft_ = 0;
    uint64_t left_ = 0;  // of the file, to hand or to walk
};

void ReadData(png_structp png, png_bytep out, size_t n) {
    if (!static_cast<Feed*>(png_get_io_ptr(png))->Read(out, n)) png_error(png, "Read error: the file ends early");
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

// The ancillary chunks libpng knows whose content never changes the pixels,
// and the colour-space chunks where they change nothing, are handed to it
// empty (Feed): it is told to drop them as it drops unknown chunks, not to
// parse them. Names of four letters, each closed by a NUL.
constexpr png_byte kMetadataChunks[] = "bKGD\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0tEXt\0tIME\0zTXt";
// The colour-space chunks: libpng lets an sRGB chunk, or a profile it takes
// for sRGB, replace the file's gamma, and one it finds invalid cancels it.
constexpr png_byte kColourSpaceChunks[] = "cHRM\0iCCP\0sRGB";
constexpr int kChunkNames = 5;

// --- Gamma ---

// The screen gamma the file's gAMA is corrected for.
constexpr double kScreenGamma = 2.2;

// gAMA values (in 100000ths) that libpng does not correct for the screen's
// 2.2: within 5% of its inverse (43182 to 47727), taken a little narrower.
// Outside them the colour-space chunks are read, as they may cancel it.
constexpr png_fixed_point kLeastUncorrected = 43200, kMostUncorrected = 47700;

using GammaTable = std::array<uint8_t, 256>;

// The table by which libpng corrects an 8-bit sample of a file whose gamma
// it gives as `gamma` (png_get_gAMA) for the screen's 2.2, worked out as
// libpng works it out once png_set_gamma is called with them, step by step
// and in the same floating-point operations (png_set_gamma's conversion to
// 100000ths, png_gamma_threshold, png_reciprocal2, png_build_8bit_table):
// no change where libpng finds the correction too small to make. A
// palette's entries are corrected by it here rather than by libpng, whose
// palette comes back corrected or not by its patch level. No gamma (0):
// no change.
GammaTable ScreenGammaTable(double gamma) {
    GammaTable table;
    for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    if (!(gamma > 0)) return table;
    auto fixed = [](double g) { return std::floor((g > 0 && g < 128 ? g * 100000 : g) + .5); };
    auto significant = [](double g) { return g < 95000 || g > 105000; };
    const double file = fixed(gamma), screen = fixed(kScreenGamma);
    double product = file;
    product *= screen;
    product /= 100000;
    product = std::floor(product + .5);
    if (product <= 2147483647. && !significant(product)) return table;
    double exponent = 1E15 / file;
    exponent /= screen;
    exponent = std::floor(exponent + .5);
    if (!(exponent <= 2147483647.)) exponent = 0;
    if (!significant(exponent)) return table;
    for (unsigned i = 1; i < 255; ++i)
        table[i] = static_cast<uint8_t>(
            std::floor(255 * std::pow(static_cast<int>(i) / 255., static_cast<png_fixed_point>(exponent) * .00001) + .5));
    return table;
}

// --- Rows to pixels ---

// What libpng gives for a pixel once its transformations are set.
enum class Samples {
    kOpaqueBgra,  // blue, green, red, 255
    kBgra,        // blue, green, red, alpha
    kIndex,       // 1, 4 or 8 bits, the first pixel in the high bits: a
                  // palette index, or grey, read through `argb`
    kDeep,        // 16-bit samples, low byte first: grey, RGB or RGBA
};

struct RowLayout {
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
void Place(const RowLayout& layout, const png_byte* in, uint32_t count, uint32_t* out, uint32_t step) {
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

// libpng's transformations for the file's kind, those that give the pixels
// the add-in has always inserted: grey of 2 bits, and of 1 or 4 bits with a
// tRNS key, widened to 8 bits; palette indices of 2 bits, and of 1 or 4
// with a tRNS table, to a byte each; 16-bit grey with a key, and grey with
// alpha, as RGBA; a key of RGB as alpha; 16-bit samples swapped. Of 8-bit
// RGB, a filler makes a pixel's four bytes.
void SetTransformations(png_structp png, png_infop info, RowLayout& layout) {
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

// Each palette index's or grey value's pixel: a palette entry's colour
// corrected by `gamma`; indices past the palette grey of their value where
// they are read a byte each, black where they are read in 1 or 4 bits;
// alpha from the tRNS table where it reaches. Grey by its depth as read (1
// and 4 bits spread over 0 to 255, libpng having corrected it), transparent
// where it is a key below 256 (grey widened from fewer bits is compared
// unwidened).
void SetColours(png_structp png, png_infop info, const GammaTable& gamma, RowLayout& layout) {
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
                layout.argb[i] = Premultiplied(a, gamma[palette[i].red], gamma[palette[i].green], gamma[palette[i].blue]);
            else
                layout.argb[i] = layout.bits == 8 ? Premultiplied(a, i, i, i) : Premultiplied(a, 0, 0, 0);
        }
        return;
    }
    for (uint32_t i = 0; i <= top; ++i) layout.argb[i] = 0xFF000000u | (i * 255 / top) * 0x010101u;
    if (key != nullptr && key->gray < 256) layout.argb[key->gray] = 0;
}

// --- A decode ---

enum class Attempt { kRead, kDamaged, kNoMemory, kWithColourSpace };

// What a read holds beyond libpng's own structures, made before libpng is
// called: libpng's errors jump past the frames between, which own nothing.
struct Reading {
    Reading(const PictureFile& file, uint64_t imageData, const PixelCanvas& canvas, const Limits& limits)
        : canvas(canvas), limits(limits), feed(file, imageData, limits), row(size_t{canvas.width} * 8) {}

    const PixelCanvas& canvas;
    const Limits& limits;
    Feed feed;
    std::vector<png_byte> row;  // a row of a pass, or of deep samples
    RowLayout layout;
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
    png_set_read_fn(png, &r.feed, &ReadData);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != canvas.width || png_get_image_height(png, info) != canvas.height)
        return Attempt::kDamaged;
    SetTransformations(png, info, r.layout);
    const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    GammaTable paletteGamma = ScreenGammaTable(0);
    double gamma = 0;
    png_fixed_point fixedGamma = 0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) != 0 && png_get_gAMA(png, info, &gamma) != 0) {
        png_get_gAMA_fixed(png, info, &fixedGamma);
        if (!colourSpace && (fixedGamma < kLeastUncorrected || fixedGamma > kMostUncorrected))
            return Attempt::kWithColourSpace;
        if (palette) paletteGamma = ScreenGammaTable(gamma);
        else png_set_gamma(png, kScreenGamma, gamma);
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t{canvas.width} * r.layout.bits + 7) / 8) return Attempt::kDamaged;
    if (r.layout.samples == Samples::kIndex) SetColours(png, info, paletteGamma, r.layout);
    png_set_benign_errors(png, 1);

    // The rows of the picture, or of each of its passes; the last one read
    // ends the image data.
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    uint64_t rowsLeft = interlaced ? 0 : canvas.height;
    for (int pass = 0; interlaced && pass < PNG_INTERLACE_ADAM7_PASSES; ++pass)
        if (PNG_PASS_COLS(canvas.width, pass) != 0) rowsLeft += PNG_PASS_ROWS(canvas.height, pass);
    const uint64_t fileRowBytes =
        (uint64_t{canvas.width} * PngBits(png_get_color_type(png, info), png_get_bit_depth(png, info)) + 7) / 8 + 1;
    r.feed.Rows(SaturatingMul(fileRowBytes, canvas.height));
    auto readRow = [&](png_bytep out) {
        if (--rowsLeft == 0) r.feed.LastRow(fileRowBytes);
        png_read_row(png, out, nullptr);
    };
    const bool direct = r.layout.samples == Samples::kBgra || r.layout.samples == Samples::kOpaqueBgra;
    if (!interlaced) {
        for (uint32_t y = 0; y < canvas.height; ++y) {
            uint32_t* out = canvas.Row(y);
            if (direct) {
                readRow(reinterpret_cast<png_bytep>(out));
                if (r.layout.samples == Samples::kBgra) Premultiply(out, canvas.width);
            } else {
                readRow(r.row.data());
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
                readRow(r.row.data());
                Place(r.layout, r.row.data(), columns,
                      canvas.Row(PNG_ROW_FROM_PASS_ROW(i, pass)) + PNG_PASS_START_COL(pass),
                      1u << PNG_PASS_COL_SHIFT(pass));
            }
        }
    }
    // The rest of the image data and the chunks after it, to the end chunk:
    // a file whose data or end is damaged is refused.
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
    r.feed.Start(colourSpace);
    r.layout = RowLayout{};
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.outOfMemory, &Failed, &Warned);
    if (h.png == nullptr) return Attempt::kNoMemory;
    h.info = png_create_info_struct(h.png);
    if (h.info == nullptr) return Attempt::kNoMemory;
    if (setjmp(png_jmpbuf(h.png))) return r.outOfMemory ? Attempt::kNoMemory : Attempt::kDamaged;
    return Decode(h.png, h.info, r, colourSpace);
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
    if (end < kHeadBytes || !f.Read(0, h, sizeof h) || std::memcmp(h, kSignature, 8) != 0 || Be32(h + 8) != 13 ||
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
    auto layout = std::make_shared<PngLayout>();
    Chunk chunk;
    for (uint64_t at = kHeadBytes; end - at >= 12 && (data == 0 || data < least); at = chunk.End()) {
        if (!ChunkAt(f, at, chunk) || !chunk.Lawful()) break;
        if (chunk.Is("IDAT")) {
            if (layout->imageData == 0) layout->imageData = at;
            data += std::min<uint64_t>(chunk.length, end - at - 8);  // what the file holds of it
        } else if (layout->imageData != 0 || chunk.Is("IEND")) {
            break;
        }
        if (end - at - 12 < chunk.length) break;
    }
    header.cut = data == 0 || least > data;
    if (layout->imageData != 0) header.layout = std::move(layout);
}

ReadOutcome PngReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                            const Limits& limits) const {
    const PngLayout* layout = header.LayoutAs<PngLayout>();
    if (layout == nullptr || canvas.pixels == nullptr || canvas.width == 0 || canvas.height == 0)
        return ReadOutcome::kDamaged;
    try {
        Reading reading(file, layout->imageData, canvas, limits);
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
