#include "standin/pictures/ImageHeader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace quillfen::standin {

namespace {

// Reads pieces of a file by offset; a piece past the end reads as missing.
class File {
public:
    explicit File(const std::string& path) : in_(path, std::ios::binary) {
        if (in_ && in_.seekg(0, std::ios::end)) size_ = static_cast<uint64_t>(in_.tellg());
    }
    uint64_t Size() const { return size_; }
    bool Read(uint64_t at, void* out, size_t n) {
        if (at > size_ || n > size_ - at) return false;
        in_.clear();
        return in_ && in_.seekg(static_cast<std::streamoff>(at)) && in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    }
    bool Byte(uint64_t at, uint8_t& b) { return Read(at, &b, 1); }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

uint32_t Le16(const uint8_t* b) { return b[0] | (b[1] << 8); }
uint32_t Le24(const uint8_t* b) { return Le16(b) | (b[2] << 16); }
uint32_t Le32(const uint8_t* b) { return Le16(b) | (Le16(b + 2) << 16); }
uint32_t Be16(const uint8_t* b) { return (b[0] << 8) | b[1]; }
uint32_t Be32(const uint8_t* b) { return (Be16(b) << 16) | Be16(b + 2); }

constexpr long long kMostSide = INT32_MAX;

// A declared size, kept only when each side is 1 to 2^31 - 1.
struct Size {
    long long w = 0, h = 0;
    bool cut = false;
    bool Set(long long width, long long height) {
        if (width < 1 || height < 1 || width > kMostSide || height > kMostSide) return false;
        w = width;
        h = height;
        return true;
    }
    bool Ok() const { return w > 0; }
    unsigned long long Pixels() const { return static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h); }
};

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

// Deflate writes at most 258 bytes with two bits (a match of one-bit
// codes): no image data decompresses to more than this many times its size.
constexpr unsigned long long kMostDeflate = 1032;

// The image header, then the chunks up to the end, the image data counted:
// data that cannot inflate to the declared pixels is a damaged file.
Size Png(File& f, uint64_t at, uint64_t end) {
    Size s;
    uint8_t h[29];
    if (end - at < sizeof h || !f.Read(at, h, sizeof h) || std::memcmp(h, kPngSignature, 8) != 0 || Be32(h + 8) != 13 ||
        std::memcmp(h + 12, "IHDR", 4) != 0)
        return s;
    const unsigned bits = PngBits(h[25], h[24]);
    if (bits == 0 || h[26] != 0 || h[27] != 0 || h[28] > 1) return s;
    Size declared;
    if (!declared.Set(Be32(h + 16), Be32(h + 20))) return s;
    unsigned long long data = 0;
    for (uint64_t chunk = at + 33; chunk < end;) {
        uint8_t c[8];
        if (end - chunk < 12 || !f.Read(chunk, c, sizeof c)) break;
        const uint64_t length = Be32(c);
        if (std::memcmp(c + 4, "IDAT", 4) == 0) data += length;
        if (std::memcmp(c + 4, "IEND", 4) == 0) break;
        chunk += 12 + length;
    }
    // Every pixel's bits, without the filter bytes: the least any image of
    // that size inflates to.
    const unsigned long long least = declared.Pixels() / 8 * bits;
    declared.cut = data == 0 || least / kMostDeflate > data;
    return declared;
}

// --- JPEG ---

// The frame header's size. Huffman-coded data takes at least one bit for
// every 8 x 8 block (its DC code): fewer bytes than a bit a block of the
// frame is data cut short. Arithmetic coding has no such floor.
Size Jpeg(File& f) {
    Size s;
    uint64_t at = 2;
    while (true) {
        uint8_t m[2];
        if (!f.Read(at, m, 2) || m[0] != 0xFF) return s;
        if (m[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const uint8_t marker = m[1];
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            return s;  // image data, or its end, before any frame
        uint8_t l[2];
        if (!f.Read(at + 2, l, 2) || Be16(l) < 2) return s;
        const uint32_t length = Be16(l);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t h[6];
            if (length < 8 || !f.Read(at + 4, h, sizeof h) || h[5] == 0 || length != 8u + 3u * h[5]) return s;
            Size declared;
            if (!declared.Set(Be16(h + 3), Be16(h + 1))) return s;  // a height of 0 is told later, which no reader takes
            const bool arithmetic = marker >= 0xC9;
            const unsigned long long blocks =
                static_cast<unsigned long long>((declared.w + 7) / 8) * static_cast<unsigned long long>((declared.h + 7) / 8);
            declared.cut = !arithmetic && f.Size() * 8 < blocks;
            return declared;
        }
        at += 2 + length;
    }
}

// --- GIF ---

// LZW codes are at most 12 bits and stand for at most 4096 pixels each.
constexpr unsigned long long kMostLzwPixelsPerByte = 4096 * 8 / 12 + 1;

// The first image, which is what the reader loads (at its own size, not the
// screen's), declared by its descriptor; its data counted.
Size Gif(File& f) {
    Size s;
    uint8_t h[13];
    if (!f.Read(0, h, sizeof h)) return s;
    uint64_t at = 13;
    if (h[10] & 0x80) at += 3ull << ((h[10] & 7) + 1);  // the global colour table
    while (true) {
        uint8_t b = 0;
        if (!f.Byte(at, b)) return s;
        if (b == 0x2C) break;
        if (b != 0x21) return s;
        at += 2;  // introducer and label, then data blocks up to an empty one
        for (uint8_t n = 1; n != 0; at += 1u + n)
            if (!f.Byte(at, n)) return s;
    }
    uint8_t d[10];
    if (!f.Read(at, d, sizeof d) || !s.Set(Le16(d + 5), Le16(d + 7))) return s;
    at += sizeof d;
    if (d[9] & 0x80) at += 3ull << ((d[9] & 7) + 1);  // the local colour table
    unsigned long long data = 0;
    uint8_t n = 0;
    for (at += 1; f.Byte(at, n) && n != 0; at += 1u + n) data += n;  // after the code size
    s.cut = s.Pixels() / kMostLzwPixelsPerByte > data;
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
Size Bmp(File& f) {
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

// The first directory's width and length, each a SHORT or a LONG.
Size Tiff(File& f, bool little) {
    Size s;
    auto u16 = [&](const uint8_t* b) { return little ? Le16(b) : Be16(b); };
    auto u32 = [&](const uint8_t* b) { return little ? Le32(b) : Be32(b); };
    uint8_t h[8];
    if (!f.Read(0, h, sizeof h)) return s;
    const uint64_t at = u32(h + 4);
    uint8_t n[2];
    if (!f.Read(at, n, 2)) return s;
    const unsigned entries = u16(n);
    long long width = -1, length = -1;
    for (unsigned i = 0; i < entries; ++i) {
        uint8_t e[12];
        if (!f.Read(at + 2 + 12ull * i, e, sizeof e)) return s;
        const unsigned tag = u16(e), type = u16(e + 2);
        if ((tag != 256 && tag != 257) || u32(e + 4) != 1) continue;
        long long value = -1;
        if (type == 3) value = u16(e + 8);
        else if (type == 4) value = u32(e + 8);
        (tag == 256 ? width : length) = value;
    }
    s.Set(width, length);
    return s;
}

// --- WebP ---

// The first chunk: a lossy frame's, a lossless bitstream's or the extended
// format's canvas size.
Size Webp(File& f) {
    Size s;
    uint8_t h[30];
    if (!f.Read(0, h, sizeof h)) return s;
    const uint8_t* d = h + 20;
    if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
        if (d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A) s.Set(Le16(d + 6) & 0x3FFF, Le16(d + 8) & 0x3FFF);
    } else if (std::memcmp(h + 12, "VP8L", 4) == 0) {
        const uint32_t b = Le32(d + 1);
        if (d[0] == 0x2F) s.Set((b & 0x3FFF) + 1, ((b >> 14) & 0x3FFF) + 1);
    } else if (std::memcmp(h + 12, "VP8X", 4) == 0) {
        s.Set(Le24(d + 4) + 1LL, Le24(d + 7) + 1LL);
    }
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
    File f(path);
    PictureHeader header;
    header.type = TypeOf(f);
    Size s;
    switch (header.type) {
        case PictureType::kNone: break;
        case PictureType::kPng: s = Png(f, 0, f.Size()); break;
        case PictureType::kJpeg: s = Jpeg(f); break;
        case PictureType::kGif: s = Gif(f); break;
        case PictureType::kBmp: s = Bmp(f); break;
        case PictureType::kTiff: {
            uint8_t order = 0;
            s = Tiff(f, f.Byte(0, order) && order == 'I');
            break;
        }
        case PictureType::kIco: s = Ico(f); break;
        case PictureType::kWebp: s = Webp(f); break;
    }
    if (s.Ok()) {
        header.width = s.w;
        header.height = s.h;
        header.cut = s.cut;
    }
    return header;
}

int ImageHeader::FreeImageFormat(PictureType type) {
    switch (type) {
        case PictureType::kPng: return FIF_PNG;
        case PictureType::kJpeg: return FIF_JPEG;
        case PictureType::kGif: return FIF_GIF;
        case PictureType::kBmp: return FIF_BMP;
        case PictureType::kTiff: return FIF_TIFF;
        case PictureType::kIco: return FIF_ICO;
        case PictureType::kWebp: return FIF_WEBP;
        case PictureType::kNone: break;
    }
    return FIF_UNKNOWN;
}

}  // namespace quillfen::standin
