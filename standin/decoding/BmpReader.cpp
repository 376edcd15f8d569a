#include "standin/decoding/BmpReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

constexpr uint32_t k555[] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t k565[] = {0xF800, 0x07E0, 0x001F};
// Blue, green, red and alpha, a byte each.
constexpr uint32_t kBgra[] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

void SetMasks(BitmapLayout& l, const uint32_t* masks, unsigned n) {
    std::fill(std::begin(l.masks), std::end(l.masks), 0u);
    std::copy(masks, masks + n, l.masks);
}

// ARGB of straight colour, laid over black.
uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return Premultiplied(a, r, g, b); }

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

// How a palette's entries are read where the file ends in them.
enum class Entries {
    kWhole,      // whole entries only
    kBytes,      // what bytes of an entry the file holds (FreeImage's reader of the 40-byte header)
    kCarriedOn,  // an entry read one at a time into the same three bytes
                 // (FreeImage's reader of the 12-byte header): the bytes
                 // the file does not hold are the entry's before it
};

// A palette of `count` entries of `stride` bytes (blue, green, red, and a
// fourth byte left unread) at `at`, laid over the colours no entry gives:
// greys of 8 bits (index i grey i), black of fewer.
void ReadPalette(const PictureFile& file, uint64_t at, unsigned count, unsigned stride, Entries entries,
                 BitmapLayout& l) {
    uint8_t table[4 * 256], given[4 * 256];
    for (unsigned i = 0; i < 256; ++i) std::memset(table + stride * i, l.bits == 8 ? static_cast<int>(i) : 0, stride);
    size_t got = file.Read(at, given, size_t{stride} * count);
    if (entries == Entries::kWhole) got -= got % stride;
    std::memcpy(table, given, got);
    if (entries == Entries::kCarriedOn) {
        const uint8_t none[4] = {};
        for (size_t i = got; i < size_t{stride} * count; ++i) table[i] = i < stride ? none[i] : table[i - stride];
    }
    for (unsigned i = 0; i < 256; ++i) {
        const uint8_t* e = table + stride * i;
        l.palette[i] = Argb(e[2], e[1], e[0], 255);
    }
}

// The kinds of a 40-byte header FreeImage's reader read: uncompressed rows,
// and bitfields of no masks or of the masks it reads them by (5-6-5 and
// 5-5-5, colour in the low three bytes), given after the header.
bool FreeImageKind(unsigned bits, unsigned compression, const uint32_t* masks) {
    if (compression == 0) return true;
    if (compression != 3) return false;
    const uint32_t r = masks[0], g = masks[1], b = masks[2];
    if ((r | g | b) == 0) return true;
    if (bits == 16) return (r == k565[0] && g == k565[1] && b == k565[2]) || (r == k555[0] && g == k555[1] && b == k555[2]);
    return r == kBgra[0] && g == kBgra[1] && b == kBgra[2];
}

// OS/2's core header of 12 bytes: sides of 16 bits, rows from the bottom,
// no compression; a palette of three-byte entries, every one the depth has.
// As FreeImage's reader reads it, a palette picture's rows start where the
// file header says (at 0 when it says 0), deeper ones straight after the
// header, and rows the file lacks are zero bytes.
bool Core(const PictureFile& file, const uint8_t* h, BitmapLayout& l) {
    constexpr uint64_t kAfter = 14 + 12;
    l.width = Le16(h + 18);
    l.height = Le16(h + 20);
    l.bits = Le16(h + 24);
    l.zeroPastEnd = true;
    switch (l.bits) {
        case 1:
        case 4:
        case 8:
            ReadPalette(file, kAfter, 1u << l.bits, 3, Entries::kCarriedOn, l);
            l.dataAt = Le32(h + 10);
            return true;
        case 16: SetMasks(l, k555, 3); break;
        case 24: break;
        case 32: SetMasks(l, kBgra, 4); break;
        default: return false;
    }
    l.dataAt = kAfter;
    return true;
}

// Windows' 40-byte header of the kinds FreeImage's reader read, as it read
// them: one plane; the colours the header says are used, after it; rows
// where the file header says (at 0 when it says 0); 16 bits of 5-6-5 only
// by those masks, else 5-5-5; 32 bits with the fourth byte as alpha.
bool Windows(const PictureFile& file, const uint8_t* h, const uint32_t* masks, BitmapLayout& l) {
    const auto width = static_cast<int32_t>(Le32(h + 18)), height = static_cast<int32_t>(Le32(h + 22));
    const unsigned compression = Le32(h + 30);
    if (Le16(h + 26) != 1 || width <= 0 || height == 0 || height == INT32_MIN) return false;
    l.width = static_cast<uint32_t>(width);
    l.topDown = height < 0;
    l.height = static_cast<uint32_t>(l.topDown ? -height : height);
    l.bits = Le16(h + 28);
    l.dataAt = Le32(h + 10);
    switch (l.bits) {
        case 1:
        case 4:
        case 8: {
            if (compression != 0) return false;
            const uint32_t used = Le32(h + 46), most = 1u << l.bits;
            ReadPalette(file, 14 + 40, used == 0 || used > most ? most : used, 4, Entries::kBytes, l);
            return true;
        }
        case 16: {
            const bool is565 = compression == 3 && std::equal(masks, masks + 3, k565);
            SetMasks(l, is565 ? k565 : k555, 3);
            return true;
        }
        case 24: return compression == 0;
        case 32:
            SetMasks(l, kBgra, 4);
            l.noAlphaOpaque = true;
            return true;
        default: return false;
    }
}

// The later headers (V2 to V5, OS/2's 64-byte one), and run-length data and
// bitfields of any header from 40 bytes: bitfields by their masks, alpha
// only where a mask gives it (a 32-bit picture without bitfields is
// opaque); the colours the header says are used, after the header and any
// masks following it; rows where the file header says, or after the
// colours when it says 0.
bool Later(const PictureFile& file, const uint8_t* h, unsigned infoSize, BitmapLayout& l) {
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return false;
    const auto width = static_cast<int32_t>(Le32(h + 18)), height = static_cast<int32_t>(Le32(h + 22));
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    l.width = static_cast<uint32_t>(width);
    l.topDown = height < 0;
    l.height = static_cast<uint32_t>(l.topDown ? -height : height);
    l.bits = Le16(h + 28);
    const unsigned compression = Le32(h + 30);
    const bool bitfields = compression == 3 || compression == 6;
    // A 40-byte header's bitfields follow it: three masks, or four with alpha.
    const unsigned maskBytes = infoSize == 40 ? (compression == 3 ? 12 : compression == 6 ? 16 : 0) : 0;
    switch (l.bits) {
        case 1:
        case 4:
        case 8:
            if (compression == 1 && l.bits == 8) l.runLength = 8;
            else if (compression == 2 && l.bits == 4) l.runLength = 4;
            else if (compression != 0) return false;
            break;
        case 24:
            if (compression != 0) return false;
            break;
        case 16:
        case 32:
            // OS/2's 3 is Huffman coding.
            if (compression != 0 && !(bitfields && infoSize != 64)) return false;
            break;
        default: return false;
    }
    if (bitfields) {
        const uint8_t* m = h + 14 + 40;
        const unsigned count = infoSize == 52 || maskBytes == 12 ? 3 : 4;
        const uint32_t most = l.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        const uint32_t masks[4] = {Le32(m), Le32(m + 4), Le32(m + 8), count == 4 ? Le32(m + 12) : 0};
        if ((masks[0] | masks[1] | masks[2]) == 0) return false;
        for (uint32_t mask : masks) {
            Channel c;
            if ((mask & ~most) != 0 || !c.Set(mask)) return false;
        }
        SetMasks(l, masks, 4);
    } else if (l.bits == 16) {
        SetMasks(l, k555, 3);
    } else if (l.bits == 32) {
        SetMasks(l, kBgra, 3);
    }
    const uint64_t tableAt = 14 + uint64_t{infoSize} + maskBytes;
    uint64_t tableBytes = 0;
    if (l.bits <= 8) {
        const uint32_t used = Le32(h + 46), most = 1u << l.bits;
        const unsigned colours = used == 0 || used > most ? most : used;
        ReadPalette(file, tableAt, colours, 4, Entries::kWhole, l);
        tableBytes = 4 * uint64_t{colours};
    }
    const uint32_t offBits = Le32(h + 10);
    l.dataAt = offBits != 0 ? offBits : tableAt + tableBytes;
    return true;
}

// The layout of a BMP file's pixels, from its headers; false for a kind not
// read.
bool Describe(const PictureFile& file, BitmapLayout& l) {
    // The file header, the longest information header, and masks after it.
    uint8_t h[14 + 124 + 16] = {};
    const size_t got = file.Read(0, h, sizeof h);
    if (got < 18) return false;
    const uint32_t infoSize = Le32(h + 14);
    if (infoSize == 12) return got >= 14 + 12 && Core(file, h, l);
    if (got < 14 + 40) return false;
    if (infoSize == 40) {
        // The masks after the header, whole, decide which reader read it.
        uint32_t masks[3] = {};
        if (got >= 14 + 40 + 12)
            for (unsigned i = 0; i < 3; ++i) masks[i] = Le32(h + 54 + 4 * i);
        if (FreeImageKind(Le16(h + 28), Le32(h + 30), masks)) return Windows(file, h, masks, l);
    }
    return Later(file, h, infoSize, l);
}

// A row of the file's pixels as ARGB.
class RowColours {
public:
    explicit RowColours(const BitmapLayout& l) : l_(l) {
        const uint32_t* m = l.masks;
        for (unsigned i = 0; i < 4; ++i) channels_[i].Set(m[i]);
        const bool bgr = m[0] == kBgra[0] && m[1] == kBgra[1] && m[2] == kBgra[2];
        if (l.bits == 32 && bgr && m[3] == 0) kind_ = kOpaqueBytes;
        else if (l.bits == 32 && bgr && m[3] == kBgra[3]) kind_ = kAlphaBytes;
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
                for (size_t x = 0; x < w; ++x, in += 3) out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
                return;
            default: break;
        }
        if (kind_ == kOpaqueBytes || (kind_ == kAlphaBytes && !alpha)) {
            for (size_t x = 0; x < w; ++x, in += 4) out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
        } else if (kind_ == kAlphaBytes) {
            for (size_t x = 0; x < w; ++x, in += 4) out[x] = Argb(in[2], in[1], in[0], in[3]);
        } else {
            for (size_t x = 0; x < w; ++x) out[x] = Of(Le32(in + 4 * x));
        }
    }

private:
    // 32 bits: colour in the low three bytes, opaque or with alpha in the
    // fourth; or by any masks.
    enum Kind { kPlain, kOpaqueBytes, kAlphaBytes, kByMasks };

    uint32_t Of(uint32_t pixel) const {
        return Argb(channels_[0].Of(pixel, 0), channels_[1].Of(pixel, 0), channels_[2].Of(pixel, 0),
                    channels_[3].Of(pixel, 255));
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

// The file from an offset on, a byte at a time, read a window at a time.
class Stream {
public:
    Stream(const PictureFile& file, uint64_t at) : file_(file), at_(at), buffer_(new uint8_t[kWindow]) {}
    bool Next(uint8_t& b) {
        if (next_ == end_) {
            end_ = file_.Read(at_, buffer_.get(), kWindow);
            at_ += end_;
            next_ = 0;
            if (end_ == 0) return false;
        }
        b = buffer_[next_++];
        return true;
    }

private:
    static constexpr size_t kWindow = 64 << 10;
    const PictureFile& file_;
    uint64_t at_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t next_ = 0, end_ = 0;
};

// Run-length data, straight into the canvas. The cursor only moves on
// through the picture (rows in the file's order), so the pixels it passes
// over unwritten are written index 0 as it goes. The reading stops once no
// later code could reach a pixel: past the last row, or at the end of it.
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
    Stream in(file, l.dataAt);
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

// A bitmap's rows, each padded to four bytes, or 0 when the depth is none.
uint64_t DibRow(long long width, unsigned bits) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
}

}  // namespace

uint64_t BitmapRowBytes(long long width, unsigned bits) { return DibRow(width, bits); }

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

// The bitmap file header, then the information header: a width and a
// height (negative: rows from the top) as signed 32-bit numbers, the
// OS/2 header's as unsigned 16-bit ones. Uncompressed pixels are whole in
// the file or the file is damaged; run-length ones are read up to its end.
void BmpReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint8_t h[14 + 40] = {};
    if (!f.Read(0, h, 18)) return;
    const uint32_t headerSize = Le32(h + 14);
    const uint32_t dataAt = Le32(h + 10);
    long long width = 0, height = 0;
    unsigned bits = 0, compression = 0;
    if (headerSize == 12) {
        if (!f.Read(18, h + 18, 8)) return;
        width = Le16(h + 18);
        height = Le16(h + 20);
        bits = Le16(h + 24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (!f.Read(18, h + 18, 36)) return;
        width = static_cast<int32_t>(Le32(h + 18));
        height = static_cast<int32_t>(Le32(h + 22));
        bits = Le16(h + 28);
        compression = Le32(h + 30);
    } else {
        return;
    }
    if (height == INT32_MIN) return;
    const uint64_t row = DibRow(width, bits);
    const bool runLength = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool plain = compression == 0 || ((compression == 3 || compression == 6) && (bits == 16 || bits == 32));
    if (row == 0 || (!plain && !runLength) || !header.Declare(width, height < 0 ? -height : height)) return;
    const uint64_t start = dataAt != 0 ? dataAt : 14 + headerSize;
    header.cut = start >= f.Size() || (plain && row * static_cast<uint64_t>(header.height) > f.Size() - start);
}

ReadOutcome BmpReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                            const Limits&) const {
    BitmapLayout layout;
    if (!Describe(file, layout) || layout.width != header.width || layout.height != header.height)
        return ReadOutcome::kDamaged;
    return ReadBitmap(file, layout, canvas);
}

}  // namespace quillfen::standin
