#include "standin/decoding/BmpPixels.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

namespace {

uint32_t Le16(const uint8_t* b) { return b[0] | (b[1] << 8); }
uint32_t Le32(const uint8_t* b) { return Le16(b) | (Le16(b + 2) << 16); }

// Reads a file by offset; `Read` tells whether all `n` bytes were there.
class File {
public:
    explicit File(const std::string& path) : fd_(OpenToRead(path, size_)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    // The bytes read at `at`, up to `n`: fewer where the file ends.
    size_t ReadSome(uint64_t at, void* out, size_t n) const {
        return ReadAt(fd_, at, out, n);
    }
    bool Read(uint64_t at, void* out, size_t n) const { return ReadSome(at, out, n) == n; }

private:
    uint64_t size_ = 0;  // set as the file is opened: before fd_
    int fd_;
};

// The file from an offset on, a byte at a time, read a window at a time.
class Stream {
public:
    Stream(const File& file, uint64_t at) : file_(file), at_(at), buffer_(new uint8_t[kWindow]) {}
    bool Next(uint8_t& b) {
        if (next_ == end_) {
            end_ = file_.ReadSome(at_, buffer_.get(), kWindow);
            at_ += end_;
            next_ = 0;
            if (end_ == 0) return false;
        }
        b = buffer_[next_++];
        return true;
    }

private:
    static constexpr size_t kWindow = 64 << 10;
    const File& file_;
    uint64_t at_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t next_ = 0, end_ = 0;
};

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
    unsigned Of(uint32_t pixel, unsigned none) const {
        if (mask == 0) return none;
        const uint32_t v = (pixel & mask) >> shift;
        return most == 255 ? v : static_cast<unsigned>(uint64_t{v} * 255 / most);
    }
};

// ARGB of straight colour, laid over black.
uint32_t Argb(unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

struct Layout {
    int64_t width = 0, height = 0;
    bool topDown = false;
    unsigned bits = 0;
    unsigned compression = 0;
    uint64_t dataAt = 0;
    uint64_t rowBytes = 0;
    Channel red, green, blue, alpha;
    uint32_t palette[256] = {};
};

bool IsRunLength(const Layout& l) { return l.compression == 1 || l.compression == 2; }

// The headers, the masks and the colour table, as far as the file holds
// them. Under the colours given lie FreeImage's: greys of 8 bits (index i
// grey i), black of fewer.
bool Describe(const File& file, Layout& l) {
    uint8_t h[14 + 124 + 16] = {};
    if (!file.Read(0, h, 14 + 40)) return false;
    const uint32_t infoSize = Le32(h + 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return false;
    const auto height = static_cast<int32_t>(Le32(h + 22));
    l.width = static_cast<int32_t>(Le32(h + 18));
    l.topDown = height < 0;
    l.height = l.topDown ? -int64_t{height} : height;
    l.bits = Le16(h + 28);
    l.compression = Le32(h + 30);
    // A 40-byte header's bitfields follow it: three masks, or four with alpha.
    const size_t maskBytes = infoSize == 40 ? (l.compression == 3 ? 12 : l.compression == 6 ? 16 : 0) : 0;
    file.ReadSome(14 + 40, h + 14 + 40, infoSize - 40 + maskBytes);
    const uint32_t used = Le32(h + 46);
    const bool bitfields = l.compression == 3 || l.compression == 6;
    switch (l.bits) {
        case 1:
        case 4:
        case 8:
            if (l.compression != 0 && !(l.compression == 1 && l.bits == 8) && !(l.compression == 2 && l.bits == 4))
                return false;
            break;
        case 24:
            if (l.compression != 0) return false;
            break;
        case 16:
        case 32:
            // OS/2's 3 is Huffman coding.
            if (l.compression != 0 && !(bitfields && infoSize != 64)) return false;
            break;
        default: return false;
    }
    if (l.width <= 0 || l.height <= 0) return false;
    l.rowBytes = (static_cast<uint64_t>(l.width) * l.bits + 31) / 32 * 4;

    if (bitfields) {
        const uint8_t* m = h + 14 + 40;
        const unsigned count = infoSize == 52 || maskBytes == 12 ? 3 : 4;
        const uint32_t most = l.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        const uint32_t masks[4] = {Le32(m), Le32(m + 4), Le32(m + 8), count == 4 ? Le32(m + 12) : 0};
        if ((masks[0] | masks[1] | masks[2]) == 0) return false;
        for (uint32_t mask : masks)
            if ((mask & ~most) != 0) return false;
        if (!l.red.Set(masks[0]) || !l.green.Set(masks[1]) || !l.blue.Set(masks[2]) || !l.alpha.Set(masks[3]))
            return false;
    } else if (l.bits == 16) {
        l.red.Set(0x7C00), l.green.Set(0x03E0), l.blue.Set(0x001F);
    } else if (l.bits == 32) {
        l.red.Set(0xFF0000), l.green.Set(0xFF00), l.blue.Set(0xFF);
    }

    uint64_t tableAt = 14 + uint64_t{infoSize} + maskBytes, tableBytes = 0;
    if (l.bits <= 8) {
        const unsigned most = 1u << l.bits;
        const unsigned colours = used == 0 || used > most ? most : used;
        for (unsigned i = 0; i < most; ++i) {
            const unsigned grey = l.bits == 8 ? i : 0;
            l.palette[i] = Argb(grey, grey, grey, 255);
        }
        uint8_t table[4 * 256];
        const size_t got = file.ReadSome(tableAt, table, 4 * size_t{colours}) / 4;
        for (size_t i = 0; i < got; ++i)
            l.palette[i] = Argb(table[4 * i + 2], table[4 * i + 1], table[4 * i], 255);
        tableBytes = 4 * uint64_t{colours};
    }
    const uint32_t offBits = Le32(h + 10);
    l.dataAt = offBits != 0 ? offBits : tableAt + tableBytes;
    return true;
}

// A row of the file's pixels (unpacked indices of a palette picture) as
// ARGB. A 16-bit picture is read through a table of every pixel value.
class Colours {
public:
    explicit Colours(const Layout& l) : l_(l) {
        if (l.bits != 16) return;
        sixteen_.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) sixteen_[v] = Of(v);
    }
    void Row(const uint8_t* in, uint32_t* out) const {
        const auto w = static_cast<size_t>(l_.width);
        switch (l_.bits) {
            case 1:
                for (size_t x = 0; x < w; ++x) out[x] = l_.palette[in[x / 8] >> (7 - x % 8) & 1];
                break;
            case 4:
                for (size_t x = 0; x < w; ++x) out[x] = l_.palette[in[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF];
                break;
            case 8:
                for (size_t x = 0; x < w; ++x) out[x] = l_.palette[in[x]];
                break;
            case 16:
                for (size_t x = 0; x < w; ++x) out[x] = sixteen_[Le16(in + 2 * x)];
                break;
            case 24:
                for (size_t x = 0; x < w; ++x) out[x] = Argb(in[3 * x + 2], in[3 * x + 1], in[3 * x], 255);
                break;
            default:
                for (size_t x = 0; x < w; ++x) out[x] = Of(Le32(in + 4 * x));
                break;
        }
    }
    // Indices of one byte each, as the run-length data is decoded.
    void Indices(const uint8_t* in, uint32_t* out) const {
        for (size_t x = 0; x < static_cast<size_t>(l_.width); ++x) out[x] = l_.palette[in[x]];
    }

private:
    uint32_t Of(uint32_t pixel) const {
        return Argb(l_.red.Of(pixel, 0), l_.green.Of(pixel, 0), l_.blue.Of(pixel, 0), l_.alpha.Of(pixel, 255));
    }

    const Layout& l_;
    std::vector<uint32_t> sixteen_;
};

// Run-length data into one byte a pixel, rows in the file's order; false
// when the file ends before every pixel is reached and with no
// end-of-bitmap. The reading stops once no later code could reach a pixel:
// past the last row, or at the end of it.
bool DecodeRuns(const File& file, const Layout& l, uint8_t* pixels) {
    const auto w = static_cast<uint64_t>(l.width), h = static_cast<uint64_t>(l.height);
    const bool four = l.bits == 4;
    Stream in(file, l.dataAt);
    uint64_t x = 0, y = 0;
    auto done = [&] { return y >= h || (y == h - 1 && x >= w); };
    // Pixel i of a run at the cursor, kept when it lies in the picture.
    auto put = [&](uint64_t i, uint8_t v) {
        if (x + i < w) pixels[y * w + x + i] = v;
    };
    while (!done()) {
        uint8_t count = 0, code = 0;
        if (!in.Next(count) || !in.Next(code)) return false;
        if (count > 0) {
            const uint64_t n = std::min<uint64_t>(count, w - std::min(x, w));
            for (uint64_t i = 0; i < n; ++i) put(i, four ? (i % 2 == 0 ? code >> 4 : code & 0xF) : code);
            x = std::min(x + count, w);
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            return true;
        } else if (code == 2) {  // delta: right, then up (down, of rows from the top)
            uint8_t dx = 0, dy = 0;
            if (!in.Next(dx) || !in.Next(dy)) return false;
            x = std::min(x + dx, w);
            y += dy;
        } else {  // `code` pixels as they are, padded to two bytes
            const unsigned bytes = four ? (code + 1u) / 2 : code;
            uint8_t b = 0;
            for (unsigned i = 0; i < code; ++i) {
                if ((!four || i % 2 == 0) && !in.Next(b)) return false;
                put(i, four ? (i % 2 == 0 ? b >> 4 : b & 0xF) : b);
            }
            x = std::min(x + code, w);
            if (bytes % 2 != 0 && !in.Next(b) && !done()) return false;
        }
    }
    return true;
}

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

// Run-length data is decoded into a byte a pixel: 4 GB at most, far past
// the most pixels an insert takes.
constexpr uint64_t kMostRunPixels = 1ull << 32;

BmpRead Decode(const File& file, const Layout& l, const std::function<bool(const uint32_t*)>& row) {
    const auto w = static_cast<size_t>(l.width), h = static_cast<size_t>(l.height);
    // A file's row r from the top.
    auto fileRow = [&](size_t r) { return l.topDown ? r : h - 1 - r; };
    if (l.dataAt >= file.Size()) return BmpRead::kUndecoded;
    if (IsRunLength(l)) {
        if (uint64_t{w} * h > kMostRunPixels) return BmpRead::kNoMemory;
        // Zeroed pages the data never reaches are never touched.
        const std::unique_ptr<uint8_t, FreeDeleter> pixels(static_cast<uint8_t*>(std::calloc(w, h)));
        if (!pixels) return BmpRead::kNoMemory;
        if (!DecodeRuns(file, l, pixels.get())) return BmpRead::kUndecoded;
        const Colours colours(l);
        std::vector<uint32_t> out(w);
        for (size_t r = 0; r < h; ++r) {
            colours.Indices(pixels.get() + fileRow(r) * w, out.data());
            if (!row(out.data())) return BmpRead::kUndecoded;
        }
        return BmpRead::kDecoded;
    }
    // Every row in the file before one is held.
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(l.rowBytes, uint64_t{h}, &bytes) || bytes > file.Size() - l.dataAt)
        return BmpRead::kUndecoded;
    const Colours colours(l);
    std::vector<uint8_t> in(static_cast<size_t>(l.rowBytes));
    std::vector<uint32_t> out(w);
    for (size_t r = 0; r < h; ++r) {
        if (!file.Read(l.dataAt + fileRow(r) * l.rowBytes, in.data(), in.size())) return BmpRead::kUndecoded;
        colours.Row(in.data(), out.data());
        if (!row(out.data())) return BmpRead::kUndecoded;
    }
    return BmpRead::kDecoded;
}

}  // namespace

bool ReadsBmp(const PictureHeader::BmpLayout& layout) {
    if (layout.infoSize == 12) return false;
    if (layout.infoSize != 40 || layout.compression == 1 || layout.compression == 2 || layout.compression == 6)
        return true;
    if (layout.compression != 3) return false;
    const uint32_t r = layout.masks[0], g = layout.masks[1], b = layout.masks[2];
    // FreeImage reads bitfields without masks as it reads these.
    if ((r | g | b) == 0) return false;
    if (layout.bits == 16)
        return !(r == 0xF800 && g == 0x07E0 && b == 0x001F) && !(r == 0x7C00 && g == 0x03E0 && b == 0x001F);
    return !(r == 0xFF0000 && g == 0xFF00 && b == 0xFF);
}

BmpRead ReadBmpPixels(const std::string& path, long long width, long long height,
                      const std::function<bool(const uint32_t*)>& row) {
    const File file(path);
    Layout l;
    if (!file.Open() || !Describe(file, l) || l.width != width || l.height != height) return BmpRead::kUndecoded;
    try {
        return Decode(file, l, row);
    } catch (const std::bad_alloc&) {
        return BmpRead::kNoMemory;
    }
}

}  // namespace quillfen::standin
