#include "standin/decoding/GifReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

// The image's data is gathered from its sub-blocks a piece at a time.
constexpr size_t kPiece = 16 << 10;
// LZW codes are at most 12 bits.
constexpr unsigned kCodes = 4096;
constexpr unsigned kMostCodeBits = 12;

// The image's data: the bytes of its sub-blocks run together, up to the
// empty one or the end of the file.
class Data {
public:
    explicit Data(FileWindow& bytes) : bytes_(bytes) {}

    // Up to `n` bytes of it; 0 at its end.
    size_t Fill(uint8_t* out, size_t n) {
        size_t got = 0;
        while (got < n && !ended_) {
            if (left_ == 0) {
                uint8_t length = 0;
                if (!bytes_.Next(length) || length == 0) {
                    ended_ = true;
                    break;
                }
                left_ = length;
            }
            const size_t k = bytes_.Some(out + got, std::min<size_t>(left_, n - got));
            ended_ = k == 0;
            got += k;
            left_ -= static_cast<unsigned>(k);
        }
        return got;
    }

private:
    FileWindow& bytes_;
    unsigned left_ = 0;  // of the sub-block being read
    bool ended_ = false;
};

// The data's codes, lowest bits first.
class Codes {
public:
    Codes(Data& data, uint8_t* piece) : data_(data), piece_(piece) {}

    // The next code of `size` bits; false at the end of the data.
    bool Next(unsigned size, unsigned& code) {
        if (held_ < size && !Fill(size)) return false;
        code = static_cast<unsigned>(bits_) & ((1u << size) - 1);
        bits_ >>= size;
        held_ -= size;
        return true;
    }

private:
    bool Fill(unsigned size) {
        if (end_ - at_ >= 8) {
            // Eight bytes at once: those that fit whole are held, and the
            // bits of the next one above them are the very bits it sets
            // when it is taken.
            uint64_t v = 0;
            std::memcpy(&v, at_, sizeof v);
            if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
            bits_ |= v << held_;
            at_ += (63 - held_) >> 3;
            held_ |= 56;
            return true;
        }
        bits_ &= (uint64_t{1} << held_) - 1;
        while (held_ < size) {
            if (at_ == end_) {
                const size_t got = data_.Fill(piece_, kPiece);
                if (got == 0) return false;
                at_ = piece_;
                end_ = piece_ + got;
            }
            bits_ |= uint64_t{*at_++} << held_;
            held_ += 8;
        }
        return true;
    }

    Data& data_;
    uint8_t* piece_;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t bits_ = 0;
    unsigned held_ = 0;
};

// Writes the `n` pixels at `in` at `out`, up to `last`. Where `last` leaves
// room, in pieces of 8 which may write up to 7 pixels more, for the codes
// after to write over: the pixels at `in` are the table's colours (which
// have room after them) or pixels written before `out`, so every piece is
// read whole before it is written.
inline void Copy(const uint32_t* in, uint32_t* out, uint32_t n, const uint32_t* last) {
    constexpr uint32_t kStep = 8;
    if (static_cast<size_t>(last - out) >= size_t{n} + kStep) {
        for (uint32_t i = 0; i < n; i += kStep) {
            uint32_t piece[kStep];
            std::memcpy(piece, in + i, sizeof piece);
            std::memcpy(out + i, piece, sizeof piece);
        }
        return;
    }
    n = std::min(n, static_cast<uint32_t>(last - out));
    for (uint32_t i = 0; i < n; ++i) out[i] = in[i];
}

// Decodes the image's LZW data into `total` pixels in the order of the data,
// each literal code (below the clear code) in its colour of `colours`,
// which has 8 more after the last literal's; true once every pixel is
// written, pixels past them left out. The data ends early at its end code,
// at the end of its sub-blocks and at a code no encoder writes: one past
// the next entry of the table, or other than a literal first after a
// clear; and past more clears than the image has pixels, and a table's
// entries to spare, since an encoder clears the table at the start and
// then after codes of pixels (more is data made to hold the decode without
// a pixel). The table grows by one entry with each code after the first
// since a clear, to 4096 entries, and then goes on full at 12 bits until a
// clear; the codes grow a bit each time its next entry reaches 2 to their
// bits (from a least code size of 1, whose first entries already fill the
// 2 bits it starts at, they never grow, and only literal codes give
// pixels). An entry stands for pixels already written: it is written again
// from where they are.
// Kept out of the reader's Read: inlined there, beside its handling of
// memory running out, the loop keeps fewer of its values in registers and
// runs a tenth more instructions.
[[gnu::noinline]] bool Decode(Codes& codes, unsigned least, const uint32_t* colours, uint32_t* pixels, uint32_t total) {
    const unsigned clear = 1u << least, end = clear + 1;
    // Where each code's pixels are, and how many.
    std::array<const uint32_t*, kCodes> from;
    std::array<uint16_t, kCodes> length;
    for (unsigned code = 0; code < clear; ++code) {
        from[code] = colours + code;
        length[code] = 1;
    }
    uint32_t* out = pixels;
    const uint32_t* const last = pixels + total;
    unsigned size = least + 1, next = clear + 2, code = 0;
    bool first = true;
    const uint32_t* previous = nullptr;
    uint32_t previousLength = 0;
    uint64_t clears = uint64_t{total} + kCodes;
    while (out != last) {
        if (!codes.Next(size, code)) return false;
        if (code - clear <= 1) {
            if (code == end || clears-- == 0) return false;
            size = least + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        uint32_t n = 0;
        if (code < next) {
            n = length[code];
            Copy(from[code], out, n, last);
        } else if (code == next && !first) {
            // The entry being made: the previous code's pixels, then the
            // first of them again.
            n = previousLength + 1;
            Copy(previous, out, previousLength, last);
            if (last - out > previousLength) out[previousLength] = out[0];
        } else {
            return false;
        }
        if (!first && next < kCodes) {
            from[next] = previous;
            length[next] = static_cast<uint16_t>(previousLength + 1);
            if (++next == 1u << size && size < kMostCodeBits) ++size;
        }
        first = false;
        previous = out;
        previousLength = n;
        out += std::min(n, static_cast<uint32_t>(last - out));
    }
    return true;
}

// Where the row `y` of an interlaced image `height` rows tall comes in its
// data, whose rows come in four passes: every eighth row from the first,
// every eighth from the fifth, every fourth from the third, then every
// second from the second.
uint32_t StoredRow(uint32_t y, uint32_t height) {
    if (y % 8 == 0) return y / 8;
    const uint32_t first = (height + 7) / 8;
    if (y % 8 == 4) return first + y / 8;
    const uint32_t second = (height + 3) / 8;
    if (y % 4 == 2) return first + second + y / 4;
    return first + second + (height + 1) / 4 + y / 2;
}

// Moves the rows of an interlaced image, decoded in the order of its data,
// where they belong: along each cycle of the moves, one row held aside.
// False when the row cannot be held.
bool PlaceInterlacedRows(const PixelCanvas& canvas) {
    const uint32_t width = canvas.width, height = canvas.height;
    const std::unique_ptr<uint32_t[]> held(new (std::nothrow) uint32_t[width]);
    const std::unique_ptr<uint8_t[]> placed(new (std::nothrow) uint8_t[height / 8 + 1]());
    if (!held || !placed) return false;
    const size_t bytes = size_t{width} * sizeof(uint32_t);
    for (uint32_t start = 0; start < height; ++start) {
        if ((placed[start / 8] >> (start % 8) & 1) != 0 || StoredRow(start, height) == start) continue;
        std::memcpy(held.get(), canvas.Row(start), bytes);
        for (uint32_t y = start;;) {
            placed[y / 8] = static_cast<uint8_t>(placed[y / 8] | 1u << (y % 8));
            const uint32_t from = StoredRow(y, height);
            if (from == start) {
                std::memcpy(canvas.Row(y), held.get(), bytes);
                break;
            }
            std::memcpy(canvas.Row(y), canvas.Row(from), bytes);
            y = from;
        }
    }
    return true;
}

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Rgb(const uint8_t* entry) { return kOpaque | uint32_t{entry[0]} << 16 | uint32_t{entry[1]} << 8 | entry[2]; }

// The entries of the colour table that a screen's or an image's flags
// declare.
unsigned TableEntries(uint8_t flags) { return (flags & 0x80) != 0 ? 2u << (flags & 7) : 0; }

// The pixel of each index of an image whose colours are the `entries` of
// `table` (none: greys), held in as many bits as the table's size needs of
// 1, 4 and 8: entries past the table are black, or with 8 bits the grey of
// their number. The transparent index of a graphic control extension's
// `fields` (flags, a delay of two bytes, the index), when its flag is set
// and it is below 2 to those bits, is transparent black.
std::array<uint32_t, 256> IndexColours(const uint8_t* table, unsigned entries, const uint8_t* fields) {
    const unsigned bits = entries == 0 ? 8 : entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
    std::array<uint32_t, 256> palette;
    for (unsigned i = 0; i < palette.size(); ++i) palette[i] = bits == 8 ? kOpaque | i * 0x010101u : kOpaque;
    for (unsigned i = 0; i < entries; ++i) palette[i] = Rgb(table + 3 * i);
    if (fields != nullptr && (fields[0] & 1) != 0 && fields[3] < 1u << bits) palette[fields[3]] = 0;
    std::array<uint32_t, 256> colours;
    for (unsigned i = 0; i < colours.size(); ++i) colours[i] = palette[i & ((1u << bits) - 1)];
    return colours;
}

}  // namespace

// The first image, which is what the reader loads (at its own size, not the
// screen's), declared by its descriptor after any extensions; its data
// counted until it could hold the image. On the way, what its decode goes
// by: its colours, with the transparent index of the last graphic control
// extension before it, its code size and where its data starts.
void GifReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint8_t h[13];
    if (!f.Read(0, h, sizeof h)) return;
    uint8_t global[3 * 256];
    const unsigned globalEntries = TableEntries(h[10]);
    if (globalEntries != 0 && !f.Read(13, global, 3 * globalEntries)) return;
    uint64_t at = 13 + 3 * globalEntries;
    unsigned blocks = 0;
    uint64_t control = 0;  // the last graphic control extension's first sub-block
    while (true) {
        uint8_t b = 0;
        if (!f.Byte(at, b)) return;
        if (b == 0x2C) break;
        if (b != 0x21) return;  // the trailer before any image, or no block the format has
        // Introducer and label, then data blocks up to an empty one, which
        // closes them and is not counted; an extension of none counts one,
        // for the walk's time on it.
        uint8_t label = 0;
        if (!f.Byte(at + 1, label)) return;
        at += 2;
        if (label == 0xF9) control = at;
        const unsigned before = blocks;
        for (uint8_t n = 1; n != 0; at += 1u + n)
            if (!f.Byte(at, n) || (n != 0 && ++blocks > limits.gifBlocks)) return;
        if (blocks == before && ++blocks > limits.gifBlocks) return;
    }
    uint8_t d[10];
    if (!f.Read(at, d, sizeof d) || !header.Declare(Le16(d + 5), Le16(d + 7))) return;
    at += sizeof d;
    // The image's own colour table, its code size, then its data.
    uint8_t local[3 * 256];
    const unsigned localEntries = TableEntries(d[9]);
    bool decodable = localEntries == 0 || f.Read(at, local, 3 * localEntries);
    at += 3 * localEntries;
    uint8_t least = 0;
    decodable = decodable && f.Byte(at, least) && least >= 1 && least <= kMostCodeBits - 1;
    const uint64_t data = at + 1;
    const uint64_t needed = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) / kMostLzw;
    uint64_t bytes = 0;
    uint8_t n = 0;
    for (at = data; bytes < needed && f.Byte(at, n) && n != 0; at += 1u + n) bytes += n;
    header.cut = needed > bytes;

    // A graphic control extension's fields are read at their places whatever
    // the length of its sub-block says.
    uint8_t fields[4];
    decodable = decodable && (control == 0 || f.Read(control + 1, fields, sizeof fields));
    if (!decodable) return;
    auto layout = std::make_shared<GifLayout>();
    layout->data = data;
    layout->leastCodeSize = least;
    layout->interlaced = (d[9] & 0x40) != 0;
    layout->colours = localEntries != 0 ? IndexColours(local, localEntries, control != 0 ? fields : nullptr)
                                        : IndexColours(global, globalEntries, control != 0 ? fields : nullptr);
    header.layout = std::move(layout);
}

// The image's data from where the header's walk found it: literal codes
// (below the clear code) are indices cut to the table's bits.
ReadOutcome GifReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                            const Limits&) const {
    const GifLayout* layout = header.LayoutAs<GifLayout>();
    if (layout == nullptr) return ReadOutcome::kDamaged;
    try {
        FileWindow bytes(file);
        bytes.Seek(layout->data);
        const std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
        std::array<uint32_t, kCodes / 2 + 8> colours{};
        for (unsigned code = 0; code < 1u << layout->leastCodeSize; ++code) colours[code] = layout->colours[code & 0xFF];
        Data data(bytes);
        Codes codes(data, piece.get());
        if (!Decode(codes, layout->leastCodeSize, colours.data(), canvas.pixels, canvas.width * canvas.height))
            return ReadOutcome::kDamaged;
        // An interlaced image's rows, decoded in the order they come.
        if (layout->interlaced && !PlaceInterlacedRows(canvas)) return ReadOutcome::kNoMemory;
        return ReadOutcome::kRead;
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kNoMemory;
    }
}

}  // namespace quillfen::standin
