#include "standin/pictures/GifPixels.h"

#include <array>
#include <cstdint>

namespace quillfen::standin {

namespace {

// Skips a block's data sub-blocks, up to the empty one; false at the end of
// the file.
bool SkipSubBlocks(std::FILE* file) {
    for (int n = std::fgetc(file); n != 0; n = std::fgetc(file))
        if (n == EOF || std::fseek(file, n, SEEK_CUR) != 0) return false;
    return true;
}

// The bits of an image's data sub-blocks, lowest first.
class Bits {
public:
    explicit Bits(std::FILE* file) : file_(file) {}
    // The next `n` bits (at most 12); false at the end of the data.
    bool Take(unsigned n, unsigned& value) {
        while (held_ < n) {
            if (left_ == 0) {
                const int size = ended_ ? EOF : std::fgetc(file_);
                if (size == EOF || size == 0) {
                    ended_ = true;
                    return false;
                }
                left_ = static_cast<unsigned>(size);
            }
            const int byte = std::fgetc(file_);
            if (byte == EOF) {
                ended_ = true;
                return false;
            }
            --left_;
            bits_ |= static_cast<uint32_t>(byte) << held_;
            held_ += 8;
        }
        value = bits_ & ((1u << n) - 1);
        bits_ >>= n;
        held_ -= n;
        return true;
    }

private:
    std::FILE* file_;
    uint32_t bits_ = 0;
    unsigned held_ = 0, left_ = 0;
    bool ended_ = false;
};

}  // namespace

unsigned long long CountGifPixels(std::FILE* file, unsigned long long most) {
    // The screen descriptor and its colour table, then extensions up to the
    // first image's descriptor and its colour table.
    uint8_t screen[13];
    if (std::fread(screen, 1, sizeof screen, file) != sizeof screen) return 0;
    if ((screen[10] & 0x80) != 0 && std::fseek(file, 3L << ((screen[10] & 7) + 1), SEEK_CUR) != 0) return 0;
    for (int introducer = std::fgetc(file); introducer != 0x2C; introducer = std::fgetc(file))
        if (introducer != 0x21 || std::fgetc(file) == EOF || !SkipSubBlocks(file)) return 0;
    uint8_t image[9];
    if (std::fread(image, 1, sizeof image, file) != sizeof image) return 0;
    if ((image[8] & 0x80) != 0 && std::fseek(file, 3L << ((image[8] & 7) + 1), SEEK_CUR) != 0) return 0;
    const int least = std::fgetc(file);
    if (least < 1 || least > 11) return 0;

    // Each code stands for an entry of the table, which grows by one with
    // each code after the first since a clear, to 4096 entries; only the
    // length of each entry matters here.
    constexpr unsigned kEntries = 4096;
    const unsigned clear = 1u << least, end = clear + 1;
    std::array<uint16_t, kEntries> length{};
    for (unsigned i = 0; i < clear; ++i) length[i] = 1;
    unsigned size = static_cast<unsigned>(least) + 1, next = clear + 2, code = 0;
    bool first = true;
    unsigned previous = 0;
    unsigned long long pixels = 0;
    Bits bits(file);
    while (pixels < most && bits.Take(size, code)) {
        if (code == clear) {
            size = static_cast<unsigned>(least) + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (code == end) break;
        unsigned long long run = 0;
        if (first) {
            if (code > clear) break;
            run = 1;
        } else if (code < next) {
            run = length[code];
        } else if (code == next) {
            run = length[previous] + 1u;
        } else {
            break;
        }
        pixels += run;
        if (!first && next < kEntries) {
            length[next] = static_cast<uint16_t>(length[previous] + 1);
            if (++next == 1u << size && size < 12) ++size;
        }
        first = false;
        previous = code;
    }
    return pixels;
}

}  // namespace quillfen::standin
