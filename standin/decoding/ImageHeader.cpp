#include "standin/decoding/ImageHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "standin/decoding/PictureFile.h"
#include "standin/decoding/TiffReader.h"

namespace quillfen::standin {

namespace {

// A header walks a file in small steps (fill bytes, chunk and block
// headers), so the file is read a window at a time and a step inside the
// window costs no read.
constexpr size_t kWindow = 64 << 10;

// The most a header may read of a file. What writers put ahead of the image
// data (an ICC profile of a few MB, EXIF and extended XMP of a few MB more,
// text chunks, an editor's private chunks) and a large picture's strip
// tables stay well below it, and reading it costs a few tens of
// milliseconds; past it the header is refused whatever the file's length.
constexpr uint64_t kMostRead = 64ull << 20;

// Reads pieces of a file by offset, through the window; a piece past the end
// of the file, or past the most a header may read, reads as missing.
class File {
public:
    explicit File(const PictureFile& file) : file_(file), size_(file.Size()), buffer_(new uint8_t[kWindow]) {}

    uint64_t Size() const { return size_; }
    // The n bytes at `at` (n at most a window), or null.
    const uint8_t* At(uint64_t at, size_t n) {
        if (at >= start_ && n <= length_ && at - start_ <= length_ - n) return buffer_.get() + (at - start_);
        return Fill(at, n);
    }
    bool Read(uint64_t at, void* out, size_t n) {
        const uint8_t* p = At(at, n);
        if (p != nullptr) std::memcpy(out, p, n);
        return p != nullptr;
    }
    bool Byte(uint64_t at, uint8_t& b) { return Read(at, &b, 1); }
    // Moves `at` to the next byte `b` at or after it, a window at a time;
    // false when the file, or the most a header may read, ends first.
    bool Find(uint64_t& at, uint8_t b) {
        while (at < size_) {
            // What the window holds from `at`, or a window read from there.
            if (!(at >= start_ && at - start_ < length_) && Fill(at, 1) == nullptr) return false;
            const uint8_t* p = buffer_.get() + (at - start_);
            const size_t n = length_ - static_cast<size_t>(at - start_);
            if (const void* hit = std::memchr(p, b, n)) {
                at += static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - p);
                return true;
            }
            at += n;
        }
        return false;
    }

private:
    const uint8_t* Fill(uint64_t at, size_t n) {
        if (at > size_ || n > size_ - at || n > kWindow) return nullptr;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - at));
        if (want > kMostRead - read_) return nullptr;
        const size_t got = file_.Read(at, buffer_.get(), want);
        read_ += want;
        start_ = at;
        length_ = got;
        return n <= got ? buffer_.get() : nullptr;
    }

    const PictureFile& file_;
    uint64_t size_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t start_ = 0;
    size_t length_ = 0;
    uint64_t read_ = 0;
};

uint32_t Le16(const uint8_t* b) { return b[0] | (b[1] << 8); }
uint32_t Le24(const uint8_t* b) { return Le16(b) | (b[2] << 16); }
uint32_t Le32(const uint8_t* b) { return Le16(b) | (Le16(b + 2) << 16); }
uint32_t Be16(const uint8_t* b) { return (b[0] << 8) | b[1]; }
uint32_t Be32(const uint8_t* b) { return (Be16(b) << 16) | Be16(b + 2); }

// Products of declared sizes, held at the largest number rather than wrapped.
unsigned long long Mul(unsigned long long a, unsigned long long b) {
    unsigned long long p = 0;
    return __builtin_mul_overflow(a, b, &p) ? UINT64_MAX : p;
}
unsigned long long CeilDiv(unsigned long long a, unsigned long long b) { return a / b + (a % b != 0); }

constexpr long long kMostSide = INT32_MAX;

// A declared size, kept only when each side is 1 to 2^31 - 1.
struct Size {
    long long w = 0, h = 0;
    bool cut = false;
    long long frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
    unsigned components = 0;  // a JPEG frame's
    bool Set(long long width, long long height) {
        if (width < 1 || height < 1 || width > kMostSide || height > kMostSide) return false;
        w = width;
        h = height;
        return true;
    }
    bool Ok() const { return w > 0; }
    unsigned long long Pixels() const { return static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h); }
};

// What the codings give at most for each byte of their data.
// Deflate writes at most 258 bytes with two bits (a match of one-bit codes).
constexpr unsigned long long kMostDeflate = 1032;
// LZW codes are at most 12 bits and stand for at most 4096 bytes (pixels of
// a GIF) each; shorter codes come only with a smaller table, of shorter
// strings.
constexpr unsigned long long kMostLzw = 4096 * 8 / 12 + 1;
// PackBits repeats one byte at most 128 times for a byte of count and one of
// data.
constexpr unsigned long long kMostPackBits = 64;

// --- PNG ---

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

// The image header, then the chunks up to the image data, which is counted:
// data that cannot inflate to the declared pixels is a damaged file. The
// walk ends at a chunk the format forbids (a type of other than four
// letters, a length past 2^31 - 1), at the end of the image data (its chunks
// are consecutive), or once the data counted could hold the pixels.
Size Png(File& f, uint64_t at, uint64_t end) {
    Size s;
    uint8_t h[29];
    if (end - at < 33 || !f.Read(at, h, sizeof h) || std::memcmp(h, kPngSignature, 8) != 0 || Be32(h + 8) != 13 ||
        std::memcmp(h + 12, "IHDR", 4) != 0)
        return s;
    const unsigned bits = PngBits(h[25], h[24]);
    if (bits == 0 || h[26] != 0 || h[27] != 0 || h[28] > 1) return s;
    Size declared;
    if (!declared.Set(Be32(h + 16), Be32(h + 20))) return s;
    // Every pixel's bits, without the filter bytes, is the least any image
    // of that size inflates to.
    const unsigned long long least = Mul(declared.Pixels() / 8, bits) / kMostDeflate;
    unsigned long long data = 0;
    bool inData = false;
    for (uint64_t chunk = at + 33; end - chunk >= 12 && (data == 0 || data < least);) {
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
    declared.cut = data == 0 || least > data;
    return declared;
}

// --- JPEG ---

// The frame header's size. Between segments there are markers and fill
// bytes; other bytes there, and a stuffed zero (FF 00), the decoder skips
// with a warning and loses nothing, and so does the walk. Huffman-coded
// data takes at least one bit for every 8 x 8 block (its DC code): fewer
// bytes than a bit a block of the frame is data cut short. Arithmetic
// coding has no such floor.
Size Jpeg(File& f) {
    Size s;
    uint64_t at = 2;
    while (true) {
        uint8_t marker = 0;
        while (true) {
            if (!f.Find(at, 0xFF)) return s;
            do {
                if (!f.Byte(++at, marker)) return s;
            } while (marker == 0xFF);
            if (marker != 0) break;
            ++at;
        }
        // Image data, or its end, before any frame; a reserved marker.
        if (marker < 0xC0 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7))
            return s;
        const uint8_t* l = f.At(at + 1, 2);
        if (l == nullptr || Be16(l) < 2) return s;
        const uint32_t length = Be16(l);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t h[6];
            if (length < 8 || !f.Read(at + 3, h, sizeof h) || h[5] == 0 || length != 8u + 3u * h[5]) return s;
            Size declared;
            if (!declared.Set(Be16(h + 3), Be16(h + 1))) return s;  // a height of 0 is told later, which no reader takes
            declared.components = h[5];
            const bool arithmetic = marker >= 0xC9;
            const unsigned long long blocks =
                static_cast<unsigned long long>((declared.w + 7) / 8) * static_cast<unsigned long long>((declared.h + 7) / 8);
            declared.cut = !arithmetic && f.Size() * 8 < blocks;
            return declared;
        }
        at += 1 + length;
    }
}

// --- GIF ---

// The most data blocks of extensions before the first image: 32 MB of full
// blocks, more than any writer puts ahead of it. The decoder reads blocks
// one at a time, a microsecond or two each: millions of one-byte blocks
// would cost it seconds.
constexpr unsigned kMostGifBlocks = 1 << 17;

// The first image, which is what the reader loads (at its own size, not the
// screen's), declared by its descriptor after any extensions; its data
// counted until it could hold the image.
Size Gif(File& f) {
    Size s;
    uint8_t h[13];
    if (!f.Read(0, h, sizeof h)) return s;
    uint64_t at = 13;
    if (h[10] & 0x80) at += 3ull << ((h[10] & 7) + 1);  // the global colour table
    unsigned blocks = 0;
    while (true) {
        uint8_t b = 0;
        if (!f.Byte(at, b)) return s;
        if (b == 0x2C) break;
        if (b != 0x21) return s;  // the trailer before any image, or no block the format has
        // Introducer and label, then data blocks up to an empty one, which
        // closes them and is not counted; an extension of none counts one,
        // for the decoder's time on it.
        at += 2;
        const unsigned before = blocks;
        for (uint8_t n = 1; n != 0; at += 1u + n)
            if (!f.Byte(at, n) || (n != 0 && ++blocks > kMostGifBlocks)) return s;
        if (blocks == before && ++blocks > kMostGifBlocks) return s;
    }
    uint8_t d[10];
    if (!f.Read(at, d, sizeof d) || !s.Set(Le16(d + 5), Le16(d + 7))) return s;
    at += sizeof d;
    if (d[9] & 0x80) at += 3ull << ((d[9] & 7) + 1);  // the local colour table
    const unsigned long long least = s.Pixels() / kMostLzw;
    unsigned long long data = 0;
    uint8_t n = 0;
    for (at += 1; data < least && f.Byte(at, n) && n != 0; at += 1u + n) data += n;  // after the code size
    s.cut = least > data;
    return s;
}

// --- BMP, and the bitmaps in icons ---

// A bitmap's rows, each padded to four bytes, or 0 when the depth is none.
unsigned long long DibRow(long long width, unsigned bits) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    return (static_cast<unsigned long long>(width) * bits + 31) / 32 * 4;
}

// The bitmap file header, then the information header: a width and a
// height (negative: rows from the top) as signed 32-bit numbers, the
// OS/2 header's as unsigned 16-bit ones. Uncompressed pixels are whole in
// the file or the file is damaged; run-length ones are read up to its end.
// The layout is noted for the decoder's choice: bitfields' masks lie in an
// information header of 52 bytes or more (alpha from 56; OS/2's 64-byte
// one has none) or after a 40-byte one, three of them, or four with alpha.
Size Bmp(File& f, PictureHeader::BmpLayout& layout) {
    Size s;
    uint8_t h[14 + 40] = {};
    if (!f.Read(0, h, 18)) return s;
    const uint32_t headerSize = Le32(h + 14);
    const uint32_t dataAt = Le32(h + 10);
    long long width = 0, height = 0;
    unsigned bits = 0, compression = 0;
    if (headerSize == 12) {
        if (!f.Read(18, h + 18, 8)) return s;
        width = Le16(h + 18);
        height = Le16(h + 20);
        bits = Le16(h + 24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (!f.Read(18, h + 18, 36)) return s;
        width = static_cast<int32_t>(Le32(h + 18));
        height = static_cast<int32_t>(Le32(h + 22));
        bits = Le16(h + 28);
        compression = Le32(h + 30);
    } else {
        return s;
    }
    if (height == INT32_MIN) return s;
    layout.infoSize = headerSize;
    layout.bits = bits;
    layout.compression = compression;
    const unsigned masks = headerSize == 40 ? (compression == 3 ? 3 : compression == 6 ? 4 : 0)
                           : headerSize >= 52 && headerSize != 64 ? (headerSize >= 56 ? 4 : 3) : 0;
    uint8_t m[16];
    if (masks > 0 && f.Read(54, m, 4 * masks))
        for (unsigned i = 0; i < masks; ++i) layout.masks[i] = Le32(m + 4 * i);
    Size declared;
    const unsigned long long row = DibRow(width, bits);
    if (row == 0 || !declared.Set(width, height < 0 ? -height : height)) return s;
    const bool runLength = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool plain = compression == 0 || ((compression == 3 || compression == 6) && (bits == 16 || bits == 32));
    if (!plain && !runLength) return s;
    const uint64_t start = dataAt != 0 ? dataAt : 14 + headerSize;
    declared.cut = start >= f.Size() || (plain && row * static_cast<unsigned long long>(declared.h) > f.Size() - start);
    return declared;
}

// The directory's first image, which is what the reader loads: a PNG, or a
// bitmap information header with twice the height (the colours, then the
// transparency mask), both whole inside the image's bytes.
Size Ico(File& f) {
    Size s;
    uint8_t h[22];
    if (!f.Read(0, h, sizeof h) || Le16(h + 4) == 0) return s;
    const uint64_t at = Le32(h + 18), bytes = std::min<uint64_t>(Le32(h + 14), f.Size() - std::min(at, f.Size()));
    uint8_t b[40];
    if (bytes < 40 || !f.Read(at, b, sizeof b)) return s;
    if (std::memcmp(b, kPngSignature, 8) == 0) return Png(f, at, at + bytes);
    const long long width = static_cast<int32_t>(Le32(b + 4)), height = static_cast<int32_t>(Le32(b + 8));
    const unsigned bits = Le16(b + 14);
    const unsigned long long row = DibRow(width, bits), maskRow = DibRow(width, 1);
    Size declared;
    if (Le32(b) != 40 || Le32(b + 16) != 0 || row == 0 || height % 2 != 0 || !declared.Set(width, height / 2)) return s;
    const unsigned long long colours = bits <= 8 ? 4ull << bits : 0;
    declared.cut = 40 + colours + (row + maskRow) * static_cast<unsigned long long>(declared.h) > bytes;
    return declared;
}

// --- TIFF ---

// The most strips or tiles measured: 16 x 16 tiles of the largest picture
// the host takes, in four planes, are about a million; a file declaring more
// than this is refused rather than walked. Their tables are read a window
// at a time, well within the most a header may read.
constexpr uint64_t kMostStrips = 1ull << 21;

// The fields of the first directory the size and the data depend on.
enum TiffField {
    kWidth, kLength, kBitsPerSample, kCompression, kPhotometric, kStripOffsets, kSamplesPerPixel, kRowsPerStrip,
    kStripByteCounts, kPlanar, kTileWidth, kTileLength, kTileOffsets, kTileByteCounts, kExtraSamples, kSampleFormat,
    kSubsampling, kTiffFields
};
constexpr uint16_t kTiffTags[kTiffFields] = {256, 257, 258, 259, 262, 273, 277, 278, 279, 284, 322, 323, 324, 325, 338, 339, 530};

struct TiffEntry {
    bool present = false;
    unsigned index = 0;  // its place in the directory
    unsigned type = 0;
    uint64_t count = 0;
    uint8_t value[4] = {};  // the values, or where they are
};

class Tiff {
public:
    Tiff(File& f, bool little) : f_(f), little_(little) {}

    Size Read() {
        Size s;
        uint8_t h[8];
        if (!f_.Read(0, h, sizeof h)) return s;
        const uint64_t at = U32(h + 4);
        uint8_t n[2];
        if (!f_.Read(at, n, 2)) return s;
        const unsigned entries = U16(n);
        for (unsigned i = 0; i < entries; ++i) {
            const uint8_t* e = f_.At(at + 2 + 12ull * i, 12);
            if (e == nullptr) return s;
            const uint16_t* tag = std::find(kTiffTags, kTiffTags + kTiffFields, U16(e));
            // The decoder ignores a tag's repeats: the first one counts.
            if (tag == kTiffTags + kTiffFields || fields_[tag - kTiffTags].present) continue;
            TiffEntry& field = fields_[tag - kTiffTags];
            field.present = true;
            field.index = i;
            field.type = U16(e + 2);
            field.count = U32(e + 4);
            std::memcpy(field.value, e + 8, 4);
        }
        uint64_t width = 0, length = 0;
        if (!One(kWidth, width) || !One(kLength, length) || width > kMostSide || length > kMostSide ||
            !s.Set(static_cast<long long>(width), static_cast<long long>(length)))
            return s;
        s.cut = !Whole(s);
        return s;
    }

    // What the directory read tells of the samples; the tags' defaults
    // where it tells nothing usable. A Photometric the decoder cannot read
    // is none.
    PictureHeader::TiffSamples Samples() {
        PictureHeader::TiffSamples samples;
        bool ok = true;
        samples.perPixel = static_cast<unsigned>(std::min<uint64_t>(OneOr(kSamplesPerPixel, 1, ok), UINT32_MAX));
        samples.perPixelTold = fields_[kSamplesPerPixel].present;
        uint64_t photometric = 0;
        samples.photometricTold = One(kPhotometric, photometric);
        // The decoder drops ExtraSamples that count more samples than there are.
        uint64_t extras = fields_[kExtraSamples].present ? fields_[kExtraSamples].count : 0;
        if (extras > samples.perPixel) extras = 0;
        samples.photometric = TiffPhotometric(samples.photometricTold,
                                              static_cast<unsigned>(std::min<uint64_t>(photometric, UINT32_MAX)),
                                              samples.perPixel, static_cast<unsigned>(extras));
        samples.planes = OneOr(kPlanar, 1, ok) == 2;
        samples.tiled = fields_[kTileWidth].present || fields_[kTileLength].present;
        samples.compression = static_cast<unsigned>(std::min<uint64_t>(OneOr(kCompression, 1, ok), UINT32_MAX));
        uint64_t v = 1;
        if (fields_[kBitsPerSample].present && Values(fields_[kBitsPerSample], 0, 1, &v))
            samples.bits = static_cast<unsigned>(std::min<uint64_t>(v, UINT32_MAX));
        if (fields_[kSampleFormat].present && Values(fields_[kSampleFormat], 0, 1, &v))
            samples.format = static_cast<unsigned>(std::min<uint64_t>(v, UINT32_MAX));
        // The first extra sample is the one decoders take for alpha; one of
        // unspecified data is none.
        if (fields_[kExtraSamples].present && Values(fields_[kExtraSamples], 0, 1, &v) && (v == 1 || v == 2))
            samples.alpha = static_cast<unsigned>(v);
        samples.units = units_;
        samples.unitBytes = unitBytes_;
        return samples;
    }

private:
    uint32_t U16(const uint8_t* b) const { return little_ ? Le16(b) : Be16(b); }
    uint32_t U32(const uint8_t* b) const { return little_ ? Le32(b) : Be32(b); }

    // Bytes of one value of a field type, 0 for a type of no whole numbers.
    static unsigned TypeSize(unsigned type) {
        switch (type) {
            case 1: case 6: return 1;
            case 3: case 8: return 2;
            case 4: case 9: case 13: return 4;
            case 16: case 17: case 18: return 8;
            default: return 0;
        }
    }

    // Values first..first+n of a field of whole numbers, none below zero, as
    // the decoder takes them from the directory or from where it points.
    bool Values(const TiffEntry& e, uint64_t first, size_t n, uint64_t* out) {
        const unsigned size = TypeSize(e.type);
        if (size == 0 || first > e.count || n > e.count - first) return false;
        const uint8_t* p = e.value;
        if (e.count * size > 4) {
            p = f_.At(U32(e.value) + first * size, n * size);
            if (p == nullptr) return false;
        } else {
            p += first * size;
        }
        const bool isSigned = e.type == 6 || e.type == 8 || e.type == 9 || e.type == 17;
        for (size_t i = 0; i < n; ++i, p += size) {
            uint64_t v = 0;
            if (size == 1) v = p[0];
            else if (size == 2) v = U16(p);
            else if (size == 4) v = U32(p);
            else v = little_ ? (uint64_t{U32(p + 4)} << 32) | U32(p) : (uint64_t{U32(p)} << 32) | U32(p + 4);
            const unsigned topBit = size * 8 - 1;
            if (isSigned && ((v >> topBit) & 1)) return false;
            out[i] = v;
        }
        return true;
    }
    bool One(TiffField field, uint64_t& v) {
        return fields_[field].present && fields_[field].count == 1 && Values(fields_[field], 0, 1, &v);
    }
    uint64_t OneOr(TiffField field, uint64_t otherwise, bool& ok) {
        uint64_t v = otherwise;
        if (fields_[field].present) ok = ok && One(field, v);
        return v;
    }

    // Whether the strips or tiles hold the declared pixels: uncompressed
    // ones exactly (the decoder reads each one's rows from its offset,
    // whatever its byte count says), compressed ones by the most their coding
    // gives for their bytes, and every one inside the file.
    bool Whole(const Size& s) {
        bool ok = true;
        const uint64_t compression = OneOr(kCompression, 1, ok);
        if (compression == 6) return true;  // old-style JPEG finds its data its own ways
        const uint64_t samples = OneOr(kSamplesPerPixel, 1, ok), planar = OneOr(kPlanar, 1, ok);
        const uint64_t photometric = OneOr(kPhotometric, 0, ok);
        uint64_t bits = 1;
        if (fields_[kBitsPerSample].present) ok = ok && Values(fields_[kBitsPerSample], 0, 1, &bits);
        uint64_t sub[2] = {2, 2};
        if (fields_[kSubsampling].present)
            ok = ok && fields_[kSubsampling].count == 2 && Values(fields_[kSubsampling], 0, 2, sub);
        if (!ok) return false;
        const bool separate = planar == 2;
        // Luma and chroma sampled in blocks, as the decoder sizes them.
        const bool subsampled = photometric == 6 && samples == 3 && !separate && compression != 7;
        if (subsampled && ((sub[0] != 1 && sub[0] != 2 && sub[0] != 4) || (sub[1] != 1 && sub[1] != 2 && sub[1] != 4)))
            return false;
        auto bytes = [&](uint64_t width, uint64_t rows) {
            if (subsampled) {
                const uint64_t row = CeilDiv(Mul(Mul(CeilDiv(width, sub[0]), sub[0] * sub[1] + 2), bits), 8);
                return Mul(CeilDiv(rows, sub[1]), row);
            }
            return Mul(rows, CeilDiv(Mul(Mul(width, separate ? 1 : samples), bits), 8));
        };

        const auto w = static_cast<uint64_t>(s.w), h = static_cast<uint64_t>(s.h);
        const bool tiled = fields_[kTileWidth].present || fields_[kTileLength].present;
        uint64_t unitWidth = w, unitRows = h, perPlane = 1;
        if (tiled) {
            if (!One(kTileWidth, unitWidth) || !One(kTileLength, unitRows) || unitWidth == 0 || unitRows == 0) return false;
            perPlane = Mul(CeilDiv(w, unitWidth), CeilDiv(h, unitRows));
        } else {
            unitRows = std::min(OneOr(kRowsPerStrip, UINT32_MAX, ok), h);
            if (!ok || unitRows == 0) return false;
            perPlane = CeilDiv(h, unitRows);
        }
        const uint64_t units = Mul(perPlane, separate ? samples : 1);
        if (units == 0 || units > kMostStrips) return false;
        units_ = units;
        unitBytes_ = bytes(unitWidth, unitRows);

        // The decoder takes the offsets and byte counts of either name,
        // the later one in the directory.
        auto later = [&](TiffField a, TiffField b) -> const TiffEntry* {
            const bool second = fields_[b].present && (!fields_[a].present || fields_[b].index > fields_[a].index);
            const TiffEntry* e = second ? &fields_[b] : &fields_[a];
            return e->present ? e : nullptr;
        };
        const TiffEntry* offsets = later(kStripOffsets, kTileOffsets);
        const TiffEntry* counts = later(kStripByteCounts, kTileByteCounts);
        // Fewer than the strips are made up by the decoder.
        if (offsets == nullptr || offsets->count < units || (counts != nullptr && counts->count < units)) return false;

        const uint64_t size = f_.Size();
        constexpr size_t kBatch = kWindow / 8;
        std::vector<uint64_t> at(kBatch), got(kBatch);
        for (uint64_t first = 0; first < units; first += kBatch) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBatch, units - first));
            if (!Values(*offsets, first, n, at.data())) return false;
            if (counts != nullptr && !Values(*counts, first, n, got.data())) return false;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t unit = first + i;
                uint64_t rows = unitRows;
                if (!tiled) rows = std::min(unitRows, h - unit % perPlane * unitRows);
                const uint64_t need = bytes(unitWidth, rows);
                if (at[i] > size) return false;
                if (compression == 1) {
                    if (need > size - at[i]) return false;
                    continue;
                }
                // A missing count, or a lone strip's count of 0, the decoder
                // takes as reaching the end of the file.
                uint64_t data = counts != nullptr ? got[i] : 0;
                if (counts == nullptr || (units == 1 && !tiled && data == 0 && at[i] != 0)) data = size - at[i];
                if (data == 0 || data > size - at[i]) return false;
                if (!Holds(compression, data, need, rows)) return false;
            }
        }
        return true;
    }

    // Whether `data` bytes of a coding can give `need` bytes of `rows` rows.
    static bool Holds(uint64_t compression, uint64_t data, uint64_t need, uint64_t rows) {
        switch (compression) {
            case 5: return Mul(data, kMostLzw) >= need;
            case 8: case 32946: return Mul(data, kMostDeflate) >= need;
            case 32773: return Mul(data, kMostPackBits) >= need;
            // Fax codings take at least a bit a row (a row like the one
            // above it in one code).
            case 2: case 3: case 4: return Mul(data, 8) >= rows;
            // JPEG's arithmetic coding, and the others, set no floor.
            default: return true;
        }
    }

    File& f_;
    bool little_;
    TiffEntry fields_[kTiffFields];
    uint64_t units_ = 0, unitBytes_ = 0;
};

// --- WebP ---

// The size a VP8 or VP8L bitstream declares, from its chunk's header and
// first bytes (10 at least).
Size Bitstream(const uint8_t* chunk) {
    Size s;
    const uint8_t* d = chunk + 8;
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        if (d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A) s.Set(Le16(d + 6) & 0x3FFF, Le16(d + 8) & 0x3FFF);
    } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
        const uint32_t b = Le32(d + 1);
        if (d[0] == 0x2F) s.Set((b & 0x3FFF) + 1, ((b >> 14) & 0x3FFF) + 1);
    }
    return s;
}

// A chunk's next one: chunks are padded to an even length.
uint64_t NextChunk(uint64_t at, const uint8_t* chunk) { return at + 8 + Le32(chunk + 4) + (Le32(chunk + 4) & 1); }

// An animation's first frame, which is what the reader loads, placed on the
// canvas: inside it, and of the size its bitstream declares.
bool FirstFrame(File& f, uint64_t at, Size& canvas) {
    const uint8_t* c = nullptr;
    for (; (c = f.At(at, 8)) != nullptr && std::memcmp(c, "ANMF", 4) != 0; at = NextChunk(at, c)) {
    }
    uint8_t frame[16 + 8 + 10];
    if (c == nullptr || Le32(c + 4) < 16 + 8 + 10 || !f.Read(at + 8, frame, sizeof frame)) return false;
    const long long left = 2LL * Le24(frame), top = 2LL * Le24(frame + 3);
    const long long width = Le24(frame + 6) + 1LL, height = Le24(frame + 9) + 1LL;
    if (left + width > canvas.w || top + height > canvas.h) return false;
    // An alpha chunk may come before the bitstream.
    uint64_t bitstream = at + 8 + 16;
    if (std::memcmp(frame + 16, "ALPH", 4) == 0) bitstream = NextChunk(bitstream, frame + 16);
    const uint8_t* b = f.At(bitstream, 18);
    if (b == nullptr) return false;
    const Size decoded = Bitstream(b);
    if (decoded.w != width || decoded.h != height) return false;
    if (width < canvas.w || height < canvas.h) {
        canvas.frameLeft = left;
        canvas.frameTop = top;
        canvas.frameWidth = width;
        canvas.frameHeight = height;
    }
    return true;
}

// The first chunk: a lossy frame's, a lossless bitstream's or the extended
// format's canvas size; of an animation, where its first frame lies too.
Size Webp(File& f) {
    Size s;
    uint8_t h[30];
    if (!f.Read(0, h, sizeof h)) return s;
    if (std::memcmp(h + 12, "VP8X", 4) != 0) return Bitstream(h + 12);
    const uint8_t* d = h + 20;
    if (!s.Set(Le24(d + 4) + 1LL, Le24(d + 7) + 1LL)) return s;
    const bool animated = d[0] & 0x02;
    if (animated && !FirstFrame(f, NextChunk(12, h + 12), s)) return Size();
    return s;
}

PictureType TypeOf(File& f) {
    uint8_t h[12] = {};
    if (!f.Read(0, h, std::min<uint64_t>(sizeof h, f.Size()))) return PictureType::kNone;
    if (std::memcmp(h, kPngSignature, 8) == 0) return PictureType::kPng;
    if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return PictureType::kJpeg;
    if (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0) return PictureType::kGif;
    if (h[0] == 'B' && h[1] == 'M') return PictureType::kBmp;
    if (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0) return PictureType::kTiff;
    if (std::memcmp(h, "\0\0\1\0", 4) == 0) return PictureType::kIco;
    if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WEBP", 4) == 0) return PictureType::kWebp;
    return PictureType::kNone;
}

}  // namespace

PictureHeader ImageHeader::Read(const std::string& path) {
    const OpenPicture file(path);
    return Read(file.File());
}

PictureHeader ImageHeader::Read(const PictureFile& file) {
    File f(file);
    PictureHeader header;
    header.type = TypeOf(f);
    Size s;
    switch (header.type) {
        case PictureType::kNone: break;
        case PictureType::kPng: s = Png(f, 0, f.Size()); break;
        case PictureType::kJpeg: s = Jpeg(f); break;
        case PictureType::kGif: s = Gif(f); break;
        case PictureType::kBmp: s = Bmp(f, header.bmp); break;
        case PictureType::kTiff: {
            uint8_t order = 0;
            Tiff tiff(f, f.Byte(0, order) && order == 'I');
            s = tiff.Read();
            header.tiff = tiff.Samples();
            if (header.tiff.photometric == kNoPhotometric) s = Size();
            break;
        }
        case PictureType::kIco: s = Ico(f); break;
        case PictureType::kWebp: s = Webp(f); break;
    }
    if (s.Ok()) {
        header.width = s.w;
        header.height = s.h;
        header.cut = s.cut;
        header.frameLeft = s.frameLeft;
        header.frameTop = s.frameTop;
        header.frameWidth = s.frameWidth;
        header.frameHeight = s.frameHeight;
        header.jpegComponents = s.components;
    }
    return header;
}

}  // namespace quillfen::standin
