#include "standin/decoding/BmpReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

constexpr uint32_t k565[] = {0xF800, 0x07E0, 0x001F};

void SetMasks(BitmapLayout& l, const uint32_t* masks, unsigned n) {
    std::fill(std::begin(l.masks), std::end(l.masks), 0u);
    std::copy(masks, masks + n, l.masks);
}

// A bitfield's mask: where its value lies and its largest value.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint32_t most = 0;

    // False for a mask whose bits are not all together.
    bool Set(uint32_t m) {
        mask = m;
        if (m == 0) return true;
        shift = static_cast<unsigned>(__builtin_ctz(m));
        most = m >> shift;
        return (most & (most + 1)) == 0;
    }
    // The value in 8 bits, rounded down; `none` where the mask is empty.
    uint32_t Of(uint32_t pixel, uint32_t none) const {
        if (mask == 0) return none;
        const uint32_t v = (pixel & mask) >> shift;
        return most == 255 ? v : static_cast<uint32_t>(uint64_t{v} * 255 / most);
    }
};

// The `n` bytes at `at`, or as many of them as the file holds; how many.
size_t Held(FileWindow& f, uint64_t at, uint8_t* out, size_t n) {
    const auto held = static_cast<size_t>(std::min<uint64_t>(n, f.Size() - std::min(at, f.Size())));
    return f.Read(at, out, held) ? held : 0;
}

// How a palette's entries are read where the file ends in them.
enum class Entries {
    kWhole,      // whole entries only
    kBytes,      // what bytes of an entry the file holds
    kCarriedOn,  // an entry read one at a time into the same three bytes:
                 // the bytes the file does not hold are the entry's before it
};

// A palette of `count` entries of `stride` bytes (blue, green, red, and a
// fourth byte left unread) at `at`, laid over the colours no entry gives:
// greys of 8 bits (index i grey i), black of fewer.
void ReadPalette(FileWindow& f, uint64_t at, unsigned count, unsigned stride, Entries entries, BitmapLayout& l) {
    uint8_t table[4 * 256], given[4 * 256];
    for (unsigned i = 0; i < 256; ++i) std::memset(table + stride * i, l.bits == 8 ? static_cast<int>(i) : 0, stride);
    size_t got = Held(f, at, given, size_t{stride} * count);
    if (entries == Entries::kWhole) got -= got % stride;
    std::memcpy(table, given, got);
    if (entries == Entries::kCarriedOn) {
        const uint8_t none[4] = {};
        for (size_t i = got; i < size_t{stride} * count; ++i) table[i] = i < stride ? none[i] : table[i - stride];
    }
    for (unsigned i = 0; i < 256; ++i) l.palette[i] = 0xFF000000u | Le24(table + stride * i);
}

// The file header and the information header's fields: a width and a
// height (negative: rows from the top) as signed 32-bit numbers, OS/2's
// core header's as unsigned 16-bit ones.
struct Fields {
    uint32_t infoSize = 0;
    uint32_t offBits = 0;  // where the file header says the rows start
    long long width = 0, height = 0;
    unsigned planes = 0, bits = 0, compression = 0;
    uint32_t used = 0;  // colours the palette has; 0: every one the depth has
};

// OS/2's core header of 12 bytes: rows from the bottom, no compression, a
// palette of three-byte entries, every one the depth has. As these files
// have always been read, a palette picture's rows start where the file
// header says (at 0 when it says 0), deeper ones straight after the
// header, and rows the file lacks are zero bytes.
void TwelveByteLayout(FileWindow& f, const Fields& h, BitmapLayout& l) {
    constexpr uint64_t kAfter = 14 + 12;
    l.zeroPastEnd = true;
    l.dataAt = kAfter;
    switch (l.bits) {
        case 1:
        case 4:
        case 8:
            ReadPalette(f, kAfter, 1u << l.bits, 3, Entries::kCarriedOn, l);
            l.dataAt = h.offBits;
            break;
        case 16: SetMasks(l, kBitmap555, 3); break;
        case 32: SetMasks(l, kBitmapBgra, 4); break;
        default: break;
    }
}

// Whether a 40-byte header is read by the plain rules (PlainFortyByteLayout):
// uncompressed rows, or bitfields of no masks or of the common ones (5-6-5
// and 5-5-5, colour in the low three bytes), given after the header.
bool IsPlainFortyByte(const Fields& h, const uint32_t* masks) {
    if (h.compression == 0) return true;
    if (h.compression != 3) return false;
    if ((masks[0] | masks[1] | masks[2]) == 0) return true;
    if (h.bits == 16) return std::equal(masks, masks + 3, k565) || std::equal(masks, masks + 3, kBitmap555);
    return std::equal(masks, masks + 3, kBitmapBgra);
}

// The 40-byte header most writers write, as its files have always been
// read: one plane (false for another); the colours the header says are
// used, after it, and of the last one what bytes the file holds; rows where
// the file header says (at 0 when it says 0); 16 bits of 5-6-5 only by
// those masks, else 5-5-5; 32 bits with the fourth byte as alpha, unless it
// is 0 throughout.
bool PlainFortyByteLayout(FileWindow& f, const Fields& h, const uint32_t* masks, BitmapLayout& l) {
    if (h.planes != 1) return false;
    l.dataAt = h.offBits;
    switch (l.bits) {
        case 1:
        case 4:
        case 8: {
            const uint32_t most = 1u << l.bits;
            ReadPalette(f, 14 + 40, h.used == 0 || h.used > most ? most : h.used, 4, Entries::kBytes, l);
            break;
        }
        case 16: SetMasks(l, h.compression == 3 && std::equal(masks, masks + 3, k565) ? k565 : kBitmap555, 3); break;
        case 32:
            SetMasks(l, kBitmapBgra, 4);
            l.noAlphaOpaque = true;
            break;
        default: break;
    }
    return true;
}

// Every other header from 40 bytes (V2 to V5, OS/2's 64-byte one, and the
// 40-byte one of run-length data or other bitfields), read by its fields:
// bitfields by their masks, alpha only where a mask gives it (a 32-bit
// picture without bitfields is opaque); the colours the header says are
// used, after the header and any masks following it, whole entries only;
// rows where the file header says, or after the colours when it says 0.
// False for a header of no size these are written in, bitfields under the
// 64-byte header (which are Huffman coding there), and masks that are none:
// no colour, bits past the depth or apart.
bool LayoutByFields(FileWindow& f, const Fields& h, const uint8_t* after, BitmapLayout& l) {
    const uint32_t size = h.infoSize;
    if (size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124) return false;
    if (h.compression == 1) l.runLength = 8;
    if (h.compression == 2) l.runLength = 4;
    const bool bitfields = h.compression == 3 || h.compression == 6;
    if (bitfields && size == 64) return false;
    // A 40-byte header's bitfields follow it: three masks, or four with alpha.
    const unsigned maskBytes = size == 40 && bitfields ? (h.compression == 3 ? 12 : 16) : 0;
    if (bitfields) {
        const unsigned count = size == 52 || maskBytes == 12 ? 3 : 4;
        const uint32_t most = l.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        const uint32_t masks[4] = {Le32(after), Le32(after + 4), Le32(after + 8), count == 4 ? Le32(after + 12) : 0};
        if ((masks[0] | masks[1] | masks[2]) == 0) return false;
        for (uint32_t mask : masks) {
            Channel c;
            if ((mask & ~most) != 0 || !c.Set(mask)) return false;
        }
        SetMasks(l, masks, 4);
    } else if (l.bits == 16) {
        SetMasks(l, kBitmap555, 3);
    } else if (l.bits == 32) {
        SetMasks(l, kBitmapBgra, 3);
    }
    const uint64_t tableAt = 14 + uint64_t{size} + maskBytes;
    uint64_t tableBytes = 0;
    if (l.bits <= 8) {
        const uint32_t most = 1u << l.bits;
        const unsigned colours = h.used == 0 || h.used > most ? most : h.used;
        ReadPalette(f, tableAt, colours, 4, Entries::kWhole, l);
        tableBytes = 4 * uint64_t{colours};
    }
    l.dataAt = h.offBits != 0 ? h.offBits : tableAt + tableBytes;
    return true;
}

// A row of the file's pixels as ARGB.
class RowColours {
public:
    explicit RowColours(const BitmapLayout& l) : l_(l) {
        const uint32_t* m = l.masks;
        for (unsigned i = 0; i < 4; ++i) channels_[i].Set(m[i]);
        const bool bgr = m[0] == kBitmapBgra[0] && m[1] == kBitmapBgra[1] && m[2] == kBitmapBgra[2];
        if (l.bits == 32 && bgr && m[3] == 0) kind_ = kOpaqueBytes;
        else if (l.bits == 32 && bgr && m[3] == kBitmapBgra[3]) kind_ = kAlphaBytes;
        else if (l.bits == 32) kind_ = kByMasks;
        else kind_ = kPlain;
        if (l.bits != 16) return;
        sixteen_.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) sixteen_[v] = Of(v);
    }

    // Whether the picture's alpha may be left to its rows: whether it has
    // any, or is not to be read as opaque where it is 0 throughout.
    bool AlphaTold() const { return !(l_.noAlphaOpaque && kind_ == kAlphaBytes); }
    // Whether a 32-bit row has an alpha other than 0.
    bool HasAlpha(const uint8_t* in) const {
        uint8_t any = 0;
        for (size_t x = 0; x < l_.width; ++x) any |= in[4 * x + 3];
        return any != 0;
    }
    // The row as ARGB; of 32 bits with an alpha byte, opaque unless `alpha`.
    void Row(const uint8_t* in, uint32_t* out, bool alpha = true) const {
        const size_t w = l_.width;
        const uint32_t* palette = l_.palette;
        switch (l_.bits) {
            case 1:
                for (size_t x = 0; x < w; ++x) out[x] = palette[in[x / 8] >> (7 - x % 8) & 1];
                return;
            case 4:
                for (size_t x = 0; x + 1 < w; x += 2) {
                    out[x] = palette[in[x / 2] >> 4];
                    out[x + 1] = palette[in[x / 2] & 0xF];
                }
                if (w % 2 != 0) out[w - 1] = palette[in[w / 2] >> 4];
                return;
            case 8:
                for (size_t x = 0; x < w; ++x) out[x] = palette[in[x]];
                return;
            case 16:
                for (size_t x = 0; x < w; ++x) out[x] = sixteen_[Le16(in + 2 * x)];
                return;
            case 24:
                for (size_t x = 0; x < w; ++x, in += 3) out[x] = 0xFF000000u | Le24(in);
                return;
            default: break;
        }
        if (kind_ == kOpaqueBytes || (kind_ == kAlphaBytes && !alpha)) {
            for (size_t x = 0; x < w; ++x, in += 4) out[x] = 0xFF000000u | Le24(in);
        } else if (kind_ == kAlphaBytes) {
            for (size_t x = 0; x < w; ++x) out[x] = Le32(in + 4 * x);
            Premultiply(out, w);
        } else {
            for (size_t x = 0; x < w; ++x) out[x] = Of(Le32(in + 4 * x));
        }
    }

private:
    // 32 bits: colour in the low three bytes, opaque or with alpha in the
    // fourth; or by any masks.
    enum Kind { kPlain, kOpaqueBytes, kAlphaBytes, kByMasks };

    uint32_t Of(uint32_t pixel) const {
        return Premultiplied(channels_[3].Of(pixel, 255), channels_[0].Of(pixel, 0), channels_[1].Of(pixel, 0),
                             channels_[2].Of(pixel, 0));
    }

    const BitmapLayout& l_;
    Channel channels_[4];
    Kind kind_ = kPlain;
    std::vector<uint32_t> sixteen_;
};

// Rows are read a band at a time: about this many bytes, at least a row.
constexpr size_t kBandBytes = 256 << 10;

// Uncompressed rows, in the file's order, each converted into its canvas row.
ReadOutcome ReadRows(const PictureFile& file, const BitmapLayout& l, const PixelCanvas& canvas) {
    const uint64_t rowBytes = (uint64_t{l.width} * l.bits + 31) / 32 * 4;
    const uint32_t h = l.height;
    const auto bandRows = static_cast<uint32_t>(std::clamp<uint64_t>(kBandBytes / rowBytes, 1, h));
    const std::unique_ptr<uint8_t[]> band(new uint8_t[bandRows * rowBytes]);
    const RowColours colours(l);
    // Of a picture whose alpha may be 0 throughout, its rows are opaque
    // until one has alpha; then the rows before it are what their alpha of
    // 0 makes them, transparent black.
    bool alpha = colours.AlphaTold();
    for (uint32_t r = 0; r < h;) {
        const uint32_t n = std::min(bandRows, h - r);
        const size_t want = static_cast<size_t>(n * rowBytes);
        const size_t got = file.Read(l.dataAt + r * rowBytes, band.get(), want);
        if (got < want) {
            if (!l.zeroPastEnd) return ReadOutcome::kDamaged;
            std::memset(band.get() + got, 0, want - got);
        }
        for (uint32_t i = 0; i < n; ++i, ++r) {
            const uint8_t* in = band.get() + i * rowBytes;
            if (!alpha && colours.HasAlpha(in)) {
                alpha = true;
                const uint32_t first = l.topDown ? 0 : h - r;
                std::memset(canvas.Row(first), 0, size_t{r} * l.width * sizeof(uint32_t));
            }
            colours.Row(in, canvas.Row(l.topDown ? r : h - 1 - r), alpha);
        }
    }
    return ReadOutcome::kRead;
}


// The most run-length data a picture of w x h pixels can use: every code
// moves the cursor on by a pixel or a row, with at most 4 bytes a pixel
// (a delta of one), and in each row an absolute run past its end (258
// bytes) and a code that leaves it. Anything more is codes that move it
// nowhere (runs past a row's end, deltas of nothing), which a file could
// give for as long as it lasts.
uint64_t MostRunLengthBytes(uint64_t w, uint64_t h) { return 4 * (w + 66) * h + 4; }

// Run-length data, straight into the canvas. The cursor only moves on
// through the picture (rows in the file's order), so the pixels it passes
// over unwritten are written index 0 as it goes. The reading stops once no
// later code could reach a pixel: past the last row, or at the end of it;
// data that goes on past the most its picture can use is damaged, read no
// further.
ReadOutcome ReadRuns(const PictureFile& file, const BitmapLayout& l, const PixelCanvas& canvas) {
    const uint64_t w = l.width, h = l.height;
    const bool four = l.runLength == 4;
    const uint32_t* palette = l.palette;
    auto row = [&](uint64_t y) { return canvas.Row(static_cast<uint32_t>(l.topDown ? y : h - 1 - y)); };
    // Every pixel before (filledX, filledY) is written.
    uint64_t filledX = 0, filledY = 0;
    auto fillTo = [&](uint64_t x, uint64_t y) {
        for (; filledY < std::min(y, h); ++filledY, filledX = 0) std::fill(row(filledY) + filledX, row(filledY) + w, palette[0]);
        if (filledY == y && y < h && x > filledX) {
            std::fill(row(y) + filledX, row(y) + std::min(x, w), palette[0]);
            filledX = std::min(x, w);
        }
    };
    // Windows are read whole: the last one may go a window past the data used.
    FileWindow in(file, FileWindow::kDefaultWindow, MostRunLengthBytes(w, h) + FileWindow::kDefaultWindow);
    in.Seek(l.dataAt);
    uint64_t x = 0, y = 0;
    auto done = [&] { return y >= h || (y == h - 1 && x >= w); };
    // `count` pixels at the cursor, pixel i index `index(i)`, those past the
    // row left out.
    auto put = [&](unsigned count, auto index) {
        fillTo(x, y);
        const uint64_t n = std::min<uint64_t>(count, w - std::min(x, w));
        uint32_t* out = row(y) + x;
        for (uint64_t i = 0; i < n; ++i) out[i] = palette[index(i)];
        filledX = x = std::min(x + count, w);
    };
    bool whole = true;
    while (!done()) {
        uint8_t count = 0, code = 0;
        if (!in.Next(count) || !in.Next(code)) {
            whole = false;
            break;
        }
        if (count > 0) {
            const uint8_t hi = code >> 4, lo = code & 0xF;
            if (four) put(count, [&](uint64_t i) { return i % 2 == 0 ? hi : lo; });
            else put(count, [&](uint64_t) { return code; });
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // delta: right, then up (down, of rows from the top)
            uint8_t dx = 0, dy = 0;
            if (!in.Next(dx) || !in.Next(dy)) {
                whole = false;
                break;
            }
            x = std::min(x + dx, w);
            y += dy;
        } else {  // `code` pixels as they are, padded to two bytes
            const unsigned bytes = four ? (code + 1u) / 2 : code;
            uint8_t b[128 * 2];
            for (unsigned i = 0; i < bytes && whole; ++i) whole = in.Next(b[i]);
            if (!whole) break;
            if (four) put(code, [&](uint64_t i) { return i % 2 == 0 ? b[i / 2] >> 4 : b[i / 2] & 0xF; });
            else put(code, [&](uint64_t i) { return b[i]; });
            uint8_t pad = 0;
            if (bytes % 2 != 0 && !in.Next(pad) && !done()) {
                whole = false;
                break;
            }
        }
    }
    if (!whole) return ReadOutcome::kDamaged;
    fillTo(0, h);
    return ReadOutcome::kRead;
}


}  // namespace

uint64_t BitmapRowBytes(long long width, unsigned bits) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
}

ReadOutcome ReadBitmap(const PictureFile& file, const BitmapLayout& layout, const PixelCanvas& canvas) {
    const unsigned bits = layout.bits;
    if (layout.width != canvas.width || layout.height != canvas.height || layout.width == 0 || layout.height == 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        (layout.runLength != 0 && layout.runLength != bits))
        return ReadOutcome::kDamaged;
    try {
        return layout.runLength != 0 ? ReadRuns(file, layout, canvas) : ReadRows(file, layout, canvas);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kNoMemory;
    }
}

// The file header, then the information header, in one walk that tells the
// size, whether the data can hold it, and the layout its pixels are read
// by. A size is told of a header of 12 bytes or of 40 to 124, of a depth a
// bitmap has, and of uncompressed rows, bitfields of 16 and 32 bits, or
// run-length data of 8 and 4 bits; uncompressed rows must be whole in the
// file, run-length data is read up to its end. Some of these have no
// layout, and so are damaged to their decode, as they always were: a plain
// 40-byte header of other than one plane, headers of no size these are
// written in, bitfields under OS/2's 64-byte header, masks that are none.
void BmpReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    // The file header, the longest information header, and masks after it;
    // zeros past the file's end.
    uint8_t b[14 + 124 + 16] = {};
    const size_t got = Held(f, 0, b, sizeof b);
    if (got < 18) return;
    Fields h;
    h.infoSize = Le32(b + 14);
    h.offBits = Le32(b + 10);
    if (h.infoSize == 12) {
        if (got < 14 + 12) return;
        h.width = Le16(b + 18);
        h.height = Le16(b + 20);
        h.bits = Le16(b + 24);
    } else if (h.infoSize >= 40 && h.infoSize <= 124) {
        if (got < 14 + 40) return;
        h.width = static_cast<int32_t>(Le32(b + 18));
        h.height = static_cast<int32_t>(Le32(b + 22));
        h.planes = Le16(b + 26);
        h.bits = Le16(b + 28);
        h.compression = Le32(b + 30);
        h.used = Le32(b + 46);
    } else {
        return;
    }
    if (h.height == INT32_MIN) return;
    const uint64_t row = BitmapRowBytes(h.width, h.bits);
    const unsigned bits = h.bits, compression = h.compression;
    const bool runLength = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool plain = compression == 0 || ((compression == 3 || compression == 6) && (bits == 16 || bits == 32));
    if (row == 0 || (!plain && !runLength) || !header.Declare(h.width, h.height < 0 ? -h.height : h.height)) return;
    const uint64_t start = h.offBits != 0 ? h.offBits : 14 + h.infoSize;
    header.cut = start >= f.Size() || (plain && SaturatingMul(row, static_cast<uint64_t>(header.height)) > f.Size() - start);
    if (header.cut) return;

    auto layout = std::make_shared<BmpLayout>();
    BitmapLayout& l = layout->bitmap;
    l.width = static_cast<uint32_t>(header.width);
    l.height = static_cast<uint32_t>(header.height);
    l.topDown = h.height < 0;
    l.bits = bits;
    bool read = true;
    if (h.infoSize == 12) {
        TwelveByteLayout(f, h, l);
    } else {
        // The masks after a 40-byte header, whole, decide how it is read.
        uint32_t masks[3] = {};
        if (got >= 14 + 40 + 12)
            for (unsigned i = 0; i < 3; ++i) masks[i] = Le32(b + 54 + 4 * i);
        read = h.infoSize == 40 && IsPlainFortyByte(h, masks) ? PlainFortyByteLayout(f, h, masks, l)
                                                               : LayoutByFields(f, h, b + 54, l);
    }
    if (read) header.layout = std::move(layout);
}

ReadOutcome BmpReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                            const Limits&) const {
    const BmpLayout* layout = header.LayoutAs<BmpLayout>();
    return layout != nullptr ? ReadBitmap(file, layout->bitmap, canvas) : ReadOutcome::kDamaged;
}

}  // namespace quillfen::standin
