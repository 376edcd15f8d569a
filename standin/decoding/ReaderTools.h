#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

// What every format's reader needs to read a picture file's bytes: values
// in either byte order, sizes multiplied without wrapping, colours laid
// over black, and a window over the file.

inline uint32_t Le16(const uint8_t* b) { return b[0] | uint32_t{b[1]} << 8; }
inline uint32_t Le24(const uint8_t* b) { return Le16(b) | uint32_t{b[2]} << 16; }
inline uint32_t Le32(const uint8_t* b) { return Le24(b) | uint32_t{b[3]} << 24; }
inline uint32_t Be16(const uint8_t* b) { return uint32_t{b[0]} << 8 | b[1]; }
inline uint32_t Be32(const uint8_t* b) { return Be16(b) << 16 | Be16(b + 2); }

// A product of declared sizes, held at the largest number rather than
// wrapped: a size no file can hold then fails every check against one.
inline uint64_t SaturatingMul(uint64_t a, uint64_t b) {
    uint64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) ? UINT64_MAX : p;
}
inline uint64_t CeilDiv(uint64_t a, uint64_t b) { return a / b + (a % b != 0); }

// What the codings give at most for each byte of their data, by which a
// header tells data too short for its pixels without decoding it.
// Deflate writes at most 258 bytes with two bits (a match of one-bit codes).
inline constexpr uint64_t kMostDeflate = 1032;
// LZW codes are at most 12 bits and stand for at most 4096 bytes each;
// shorter codes come only with a smaller table, of shorter strings.
inline constexpr uint64_t kMostLzw = 4096 * 8 / 12 + 1;
// PackBits repeats one byte at most 128 times for a byte of count and one
// of data.
inline constexpr uint64_t kMostPackBits = 64;

// A colour of straight alpha as the canvas keeps it, laid over black: each
// of red, green and blue times alpha / 255, rounded down, as pictures have
// always been read.
constexpr uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | b * a / 255;
}
// The same of a pixel 0xAARRGGBB.
constexpr uint32_t Premultiplied(uint32_t argb) {
    const uint32_t a = argb >> 24;
    return a == 255 ? argb : Premultiplied(a, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
}
// The same of `n` pixels in place, without a division or a branch, so that
// the loop is vectorised: red and blue are multiplied together, each in 16
// bits of a word, and x / 255 is (x + 1 + (x >> 8)) >> 8 for every product
// of two bytes.
inline void Premultiply(uint32_t* pixels, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = pixels[i], a = p >> 24;
        uint32_t rb = (p & 0x00FF00FFu) * a, g = ((p >> 8) & 0xFFu) * a;
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
        pixels[i] = a << 24 | rb | g << 8;
    }
}

// A picture file's bytes read through a window of a few kilobytes, by
// offset or in order: walks of a format's blocks take a few bytes at a
// time, each inside the window costing no read. A file's readers may bound
// what it reads in all (`mostRead`, the bytes handed to the window), past
// which, as past the file's end, nothing more is read. A read that comes
// back shorter than the file's size says is the file cut while it is read:
// nothing past it is read, and what needs it reads as missing.
class FileWindow {
public:
    static constexpr size_t kDefaultWindow = 64 << 10;

    // Raises std::bad_alloc.
    explicit FileWindow(const PictureFile& file, size_t window = kDefaultWindow, uint64_t mostRead = UINT64_MAX)
        : file_(file), size_(file.Size()), window_(window), mostRead_(mostRead), buffer_(new uint8_t[window]) {}

    const PictureFile& File() const { return file_; }
    uint64_t Size() const { return size_; }

    // By offset. The `n` bytes at `at` (n at most the window), or null.
    const uint8_t* At(uint64_t at, size_t n) {
        if (at >= start_ && n <= length_ && at - start_ <= length_ - n) return buffer_.get() + (at - start_);
        return Fill(at, n);
    }
    // `n` bytes at `at` into `out`, of any length: those beyond a window
    // straight from the file.
    bool Read(uint64_t at, void* out, size_t n) {
        if (n <= window_) {
            const uint8_t* p = At(at, n);
            if (p != nullptr) std::memcpy(out, p, n);
            return p != nullptr;
        }
        if (cut_ || at > size_ || n > size_ - at || n > mostRead_ - read_) return false;
        read_ += n;
        const size_t got = file_.Read(at, out, n);
        cut_ = got < n;
        return !cut_;
    }
    bool Byte(uint64_t at, uint8_t& b) { return Read(at, &b, 1); }
    // Moves `at` to the next byte `b` at or after it, a window at a time;
    // false when the file, or what may be read of it, ends first.
    bool Find(uint64_t& at, uint8_t b) {
        while (at < size_) {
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

    // In order, from a cursor (at the start of the file at first).
    uint64_t Offset() const { return next_; }
    void Seek(uint64_t at) { next_ = at; }
    bool Next(uint8_t& b) {
        if (!Byte(next_, b)) return false;
        ++next_;
        return true;
    }
    bool Take(void* out, size_t n) {
        if (!Read(next_, out, n)) return false;
        next_ += n;
        return true;
    }
    // Up to `n` bytes from the cursor, as many as the window holds there (a
    // window is read when it holds none); 0 at the end.
    size_t Some(uint8_t* out, size_t n) {
        if (!(next_ >= start_ && next_ - start_ < length_) && Fill(next_, 1) == nullptr) return 0;
        const size_t in = static_cast<size_t>(next_ - start_);
        n = std::min(n, length_ - in);
        std::memcpy(out, buffer_.get() + in, n);
        next_ += n;
        return n;
    }
    void Skip(uint64_t n) { next_ = n > UINT64_MAX - next_ ? UINT64_MAX : next_ + n; }

private:
    const uint8_t* Fill(uint64_t at, size_t n) {
        if (cut_ || at > size_ || n > size_ - at || n > window_) return nullptr;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(window_, size_ - at));
        if (want > mostRead_ - read_) return nullptr;
        read_ += want;
        const size_t got = file_.Read(at, buffer_.get(), want);
        cut_ = got < want;
        start_ = at;
        length_ = got;
        return n <= got ? buffer_.get() : nullptr;
    }

    const PictureFile& file_;
    uint64_t size_;
    size_t window_;
    uint64_t mostRead_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t start_ = 0;
    size_t length_ = 0;
    uint64_t read_ = 0;
    uint64_t next_ = 0;
    bool cut_ = false;
};

}  // namespace quillfen::standin
