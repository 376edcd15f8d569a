#include "standin/pictures/ImageHeader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace quillfen::standin {

namespace {

// Reads pieces of a file by offset; a piece past the end reads as missing.
class File {
public:
    explicit File(const std::string& path) : in_(path, std::ios::binary) {}
    bool Read(uint64_t at, void* out, size_t n) {
        in_.clear();
        return in_ && in_.seekg(static_cast<std::streamoff>(at)) && in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    }
    bool Byte(uint64_t at, uint8_t& b) { return Read(at, &b, 1); }

private:
    std::ifstream in_;
};

uint32_t Le16(const uint8_t* b) { return b[0] | (b[1] << 8); }
uint32_t Le32(const uint8_t* b) { return Le16(b) | (Le16(b + 2) << 16); }
uint32_t Be16(const uint8_t* b) { return (b[0] << 8) | b[1]; }
uint32_t Be32(const uint8_t* b) { return (Be16(b) << 16) | Be16(b + 2); }
uint64_t Be64(const uint8_t* b) { return (static_cast<uint64_t>(Be32(b)) << 32) | Be32(b + 4); }

// Headers walked block by block stop after this many blocks: a reader that
// gets no further has not found its image either.
constexpr int kMostBlocks = 100000;

struct Declared {
    long long w = 0, h = 0;
    bool found = false;
    void Take(long long width, long long height) {
        w = std::max(w, width);
        h = std::max(h, height);
        found = true;
    }
};

// The screen, then the first image, which is what the reader loads.
Declared Gif(File& f) {
    Declared s;
    uint8_t h[13];
    if (!f.Read(0, h, sizeof h) || std::memcmp(h, "GIF8", 4) != 0) return s;
    s.Take(Le16(h + 6), Le16(h + 8));
    uint64_t at = 13;
    if (h[10] & 0x80) at += 3ull << ((h[10] & 7) + 1);  // the global colour table
    for (int blocks = 0; blocks < kMostBlocks; ++blocks) {
        uint8_t b = 0;
        if (!f.Byte(at, b)) break;
        if (b == 0x2C) {
            uint8_t d[9];
            if (f.Read(at + 1, d, sizeof d)) s.Take(Le16(d + 4), Le16(d + 6));
            break;
        }
        if (b != 0x21) break;
        at += 2;  // introducer and label, then data blocks up to an empty one
        for (uint8_t n = 1; n != 0 && blocks < kMostBlocks; ++blocks) {
            if (!f.Byte(at, n)) return s;
            at += 1u + n;
        }
    }
    return s;
}

// Numbers of 7 bits a byte, the high bit saying more follow.
bool MultiByte(File& f, uint64_t& at, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        if (!f.Byte(at++, b)) return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Type 0, the fixed header (with extension bytes while their high bit is
// set, as the reader skips them), then width and height.
Declared Wbmp(File& f) {
    Declared s;
    uint64_t at = 0, type = 0, w = 0, h = 0;
    uint8_t fixed = 0;
    if (!MultiByte(f, at, type) || type != 0 || !f.Byte(at++, fixed)) return s;
    for (uint8_t ext = fixed; ext & 0x80;)
        if (!f.Byte(at++, ext)) return s;
    if (MultiByte(f, at, w) && MultiByte(f, at, h)) s.Take(static_cast<long long>(w), static_cast<long long>(h));
    return s;
}

// "#define NAME_width N" and "#define NAME_height N", as the reader finds them.
Declared Xbm(File& f) {
    Declared s;
    std::string text(64 * 1024, '\0');
    uint64_t n = 0;
    for (; n < text.size(); ++n)
        if (!f.Byte(n, reinterpret_cast<uint8_t&>(text[n]))) break;
    text.resize(n);
    long long w = -1, h = -1;
    size_t at = 0;
    while ((w < 0 || h < 0) && (at = text.find("#define", at)) != std::string::npos) {
        at += 7;
        const size_t nameStart = text.find_first_not_of(" \t", at);
        if (nameStart == std::string::npos) break;
        const size_t nameEnd = text.find_first_of(" \t\r\n", nameStart);
        if (nameEnd == std::string::npos) break;
        const std::string_view name(text.data() + nameStart, nameEnd - nameStart);
        const long long value = std::strtoll(text.c_str() + nameEnd, nullptr, 10);
        const size_t underscore = name.rfind('_');
        const std::string_view kind = underscore == std::string_view::npos ? name : name.substr(underscore + 1);
        if (kind == "width" && w < 0) w = std::max(0LL, value);
        if (kind == "height" && h < 0) h = std::max(0LL, value);
    }
    if (w >= 0 && h >= 0) s.Take(w, h);
    return s;
}

Declared Dds(File& f) {
    Declared s;
    uint8_t h[20];
    if (f.Read(0, h, sizeof h) && std::memcmp(h, "DDS ", 4) == 0) s.Take(Le32(h + 16), Le32(h + 12));
    return s;
}

Declared Sgi(File& f) {
    Declared s;
    uint8_t h[10];
    if (f.Read(0, h, sizeof h) && Be16(h) == 474) s.Take(Be16(h + 6), Be16(h + 8));
    return s;
}

// The bitmap header chunk of an ILBM or PBM form.
Declared Iff(File& f) {
    Declared s;
    uint8_t h[12];
    if (!f.Read(0, h, sizeof h) || std::memcmp(h, "FORM", 4) != 0) return s;
    uint64_t at = 12;
    for (int chunks = 0; chunks < kMostBlocks; ++chunks) {
        uint8_t c[12];
        if (!f.Read(at, c, 8)) break;
        const uint32_t size = Be32(c + 4);
        if (std::memcmp(c, "BMHD", 4) == 0) {
            if (f.Read(at + 8, c, 4)) s.Take(Be16(c), Be16(c + 2));
            break;
        }
        if (std::memcmp(c, "BODY", 4) == 0) break;
        at += 8ull + size + (size & 1);
    }
    return s;
}

// The frame of the header chunk, and the first image in the stream, which
// is what the reader decodes.
Declared Mng(File& f) {
    Declared s;
    uint8_t sig[8];
    if (!f.Read(0, sig, sizeof sig) || std::memcmp(sig + 1, "MNG", 3) != 0) return s;
    uint64_t at = 8;
    for (int chunks = 0; chunks < kMostBlocks; ++chunks) {
        uint8_t c[16];
        if (!f.Read(at, c, 8)) break;
        const uint32_t length = Be32(c);
        const std::string_view type(reinterpret_cast<const char*>(c + 4), 4);
        if (type == "MHDR" || type == "IHDR" || type == "JHDR") {
            if (!f.Read(at + 8, c, 8)) break;
            s.Take(Be32(c), Be32(c + 4));
            if (type != "MHDR") break;
        }
        if (type == "MEND") break;
        at += 12ull + length;
    }
    return s;
}

// A codestream's image area, from its size marker.
Declared Codestream(File& f, uint64_t at) {
    Declared s;
    uint8_t h[24];
    if (!f.Read(at, h, sizeof h) || Be16(h) != 0xFF4F || Be16(h + 2) != 0xFF51) return s;
    const uint32_t xs = Be32(h + 8), ys = Be32(h + 12), x0 = Be32(h + 16), y0 = Be32(h + 20);
    s.Take(xs > x0 ? xs - x0 : 0, ys > y0 ? ys - y0 : 0);
    return s;
}

// A box's type and where its contents lie; false past the end of the file.
struct Box {
    std::string type;
    uint64_t contents = 0;
    uint64_t end = 0;  // UINT64_MAX: to the end of the file
};
bool ReadBox(File& f, uint64_t at, Box& box) {
    uint8_t b[16];
    if (!f.Read(at, b, 8)) return false;
    uint64_t length = Be32(b), header = 8;
    if (length == 1) {
        if (!f.Read(at + 8, b + 8, 8)) return false;
        length = Be64(b + 8);
        header = 16;
    }
    if (length != 0 && length < header) return false;
    box.type.assign(reinterpret_cast<const char*>(b + 4), 4);
    box.contents = at + header;
    box.end = length == 0 ? UINT64_MAX : at + length;
    return true;
}

// The image header box (inside the header box) and the codestream box's
// own size marker.
Declared Jp2(File& f) {
    Declared s;
    Box box;
    uint64_t at = 0;
    for (int boxes = 0; boxes < kMostBlocks && ReadBox(f, at, box); ++boxes) {
        if (box.type == "jp2h") {
            Box inner;
            for (uint64_t in = box.contents; boxes < kMostBlocks && in < box.end && ReadBox(f, in, inner); ++boxes) {
                uint8_t b[8];
                if (inner.type == "ihdr" && f.Read(inner.contents, b, 8)) s.Take(Be32(b + 4), Be32(b));
                if (inner.end == UINT64_MAX) break;
                in = inner.end;
            }
        } else if (box.type == "jp2c") {
            const Declared code = Codestream(f, box.contents);
            if (code.found) s.Take(code.w, code.h);
            break;
        }
        if (box.end == UINT64_MAX) break;
        at = box.end;
    }
    return s;
}

// The picture frame after the 512 bytes the reader skips.
Declared Pict(File& f) {
    Declared s;
    uint8_t h[10];
    if (!f.Read(512, h, sizeof h)) return s;
    const auto top = static_cast<int16_t>(Be16(h + 2)), left = static_cast<int16_t>(Be16(h + 4));
    const auto bottom = static_cast<int16_t>(Be16(h + 6)), right = static_cast<int16_t>(Be16(h + 8));
    s.Take(std::max(0, right - left), std::max(0, bottom - top));
    return s;
}

// The first chunk, the image header; each side 1 to 2^31 - 1.
Declared Png(File& f) {
    Declared s;
    uint8_t h[24];
    if (!f.Read(0, h, sizeof h) || std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return s;
    const uint32_t width = Be32(h + 16), height = Be32(h + 20);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return s;
    s.Take(width, height);
    return s;
}

}  // namespace

bool ImageHeader::Size(const std::string& path, int format, long long& width, long long& height) {
    File f(path);
    Declared s;
    switch (format) {
        case FIF_GIF: s = Gif(f); break;
        case FIF_WBMP: s = Wbmp(f); break;
        case FIF_XBM: s = Xbm(f); break;
        case FIF_DDS: s = Dds(f); break;
        case FIF_SGI: s = Sgi(f); break;
        case FIF_IFF: s = Iff(f); break;
        case FIF_MNG: s = Mng(f); break;
        case FIF_J2K: s = Codestream(f, 0); break;
        case FIF_JP2: s = Jp2(f); break;
        case FIF_PICT: s = Pict(f); break;
        case FIF_PNG: s = Png(f); break;
        case FIF_KOALA: {
            // A Commodore 64 picture is always this size.
            uint8_t b = 0;
            if (f.Byte(0, b)) s.Take(320, 200);
            break;
        }
        default: return false;
    }
    if (!s.found) return false;
    width = s.w;
    height = s.h;
    return true;
}

}  // namespace quillfen::standin
