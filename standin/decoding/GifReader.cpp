#include "standin/decoding/GifPixels.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

namespace {

std::atomic<void (*)()> g_walked{nullptr};

// Skips a block's data sub-blocks, up to the empty one; false at the end of
// the file.
bool SkipSubBlocks(std::FILE* file) {
    for (int n = std::fgetc(file); n != 0; n = std::fgetc(file))
        if (n == EOF || std::fseek(file, n, SEEK_CUR) != 0) return false;
    return true;
}

// The bits of an image's data sub-blocks, lowest first, from `at` in the
// file, keeping where the sub-blocks read lie.
class Bits {
public:
    Bits(std::FILE* file, long at) : file_(file), at_(at) {}
    // The next `n` bits (at most 12); false at the end of the data.
    bool Take(unsigned n, unsigned& value) {
        while (held_ < n) {
            if (left_ == 0) {
                if (ended_) return false;
                const long at = at_;
                const int size = Next();
                if (size == EOF || size == 0) {
                    ended_ = true;
                    end_ = at;
                    return false;
                }
                blockAt_ = at;
                blockSize_ = left_ = static_cast<unsigned>(size);
            }
            const int byte = Next();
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

    // How far a reader is to be given the data read: up to where it ended
    // (at its empty block, or at the end of the file), or up to the end of
    // the sub-block being read. A sub-block the file cuts short is given as
    // far as the file held it when read (or holds it now, for one read in
    // part), `cutAt` its length byte, which is to read `held`; -1 when
    // none is. The end is the offset after the last byte given.
    long Extent(long size, long& cutAt, unsigned& held) const {
        cutAt = -1;
        if (end_ >= 0) return end_;
        if (blockAt_ < 0) return at_;
        const long whole = blockAt_ + 1 + static_cast<long>(blockSize_);
        if (!ended_ && (left_ == 0 || size >= whole)) return whole;
        held = static_cast<unsigned>((ended_ ? at_ : std::max(size, at_)) - blockAt_ - 1);
        if (held == 0) return blockAt_;
        cutAt = blockAt_;
        return blockAt_ + 1 + static_cast<long>(held);
    }

private:
    int Next() {
        const int c = std::fgetc(file_);
        if (c != EOF) ++at_;
        return c;
    }

    std::FILE* file_;
    long at_;
    uint32_t bits_ = 0;
    unsigned held_ = 0, left_ = 0;
    bool ended_ = false;
    long end_ = -1;
    long blockAt_ = -1;
    unsigned blockSize_ = 0;
};

// The walk over the first image: its pixels, whether they are interlaced,
// where its descriptor's flags lie, and how far a reader is to be given the
// file.
struct FirstImage {
    bool image = false;
    unsigned long long pixels = 0;
    bool interlaced = false;
    long flagsAt = -1;
    uint8_t flags = 0;
    long end = 0;
    long cutAt = -1;
    unsigned held = 0;
};

FirstImage WalkFirstImage(std::FILE* file, unsigned long long most) {
    FirstImage walk;
    // The screen descriptor and its colour table, then extensions up to the
    // first image's descriptor and its colour table.
    uint8_t screen[13];
    if (std::fread(screen, 1, sizeof screen, file) != sizeof screen) return walk;
    if ((screen[10] & 0x80) != 0 && std::fseek(file, 3L << ((screen[10] & 7) + 1), SEEK_CUR) != 0) return walk;
    for (int introducer = std::fgetc(file); introducer != 0x2C; introducer = std::fgetc(file))
        if (introducer != 0x21 || std::fgetc(file) == EOF || !SkipSubBlocks(file)) return walk;
    uint8_t image[9];
    if (std::fread(image, 1, sizeof image, file) != sizeof image) return walk;
    walk.flagsAt = std::ftell(file) - 1;
    walk.flags = image[8];
    walk.interlaced = (image[8] & 0x40) != 0;
    if ((image[8] & 0x80) != 0 && std::fseek(file, 3L << ((image[8] & 7) + 1), SEEK_CUR) != 0) return walk;
    const int least = std::fgetc(file);
    if (least < 1 || least > 11) return walk;
    const long data = std::ftell(file);
    if (data < 0) return walk;
    walk.image = true;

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
    Bits bits(file, data);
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
    walk.pixels = pixels;
    struct stat st {};
    const long fileSize = ::fstat(::fileno(file), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    walk.end = bits.Extent(fileSize, walk.cutAt, walk.held);
    return walk;
}

// The file up to a walk's end, a cut sub-block's length byte given as what
// the file holds of it and an interlaced image's flags as a plain one's (the
// reader's interlace stepping loses the later passes' rows when the second
// has none), then the closing empty block and the trailer; read by offset a
// window at a time, as the reader reads a byte or a sub-block at a time.
// Where the file has become shorter, the view gives zeros in place of what
// it lacks, and says so: the reader does not heed the end of its data, and
// a length byte of zero ends whatever block it is in.
class View {
public:
    View(int fd, const FirstImage& walk, bool& changed)
        : fd_(fd), end_(static_cast<uint64_t>(walk.end)),
          patches_{{{walk.cutAt, static_cast<uint8_t>(walk.held)},
                    {walk.interlaced ? walk.flagsAt : -1, static_cast<uint8_t>(walk.flags & ~0x40)}}},
          changed_(changed), window_(new (std::nothrow) char[kWindow + kBuffer]) {}
    bool Held() const { return window_ != nullptr; }
    // The stream's own buffer, which it fills from the view a piece at a
    // time: a stream reads a byte at a time without one, and a seek drops
    // what it holds (the reader's walk seeks past each sub-block).
    char* Buffer() { return window_.get() + kWindow; }
    static constexpr size_t kBuffer = 512;

    static ssize_t Read(void* cookie, char* out, size_t n) { return static_cast<View*>(cookie)->Read(out, n); }
    static int Seek(void* cookie, off64_t* offset, int whence) { return static_cast<View*>(cookie)->Seek(*offset, whence); }
    static int Close(void* cookie) {
        delete static_cast<View*>(cookie);
        return 0;
    }

private:
    static constexpr size_t kWindow = 64 << 10;
    static constexpr char kTail[2] = {0x00, 0x3B};
    struct Patch {
        long at;
        uint8_t byte;
    };

    uint64_t Length() const { return end_ + sizeof kTail; }

    ssize_t Read(char* out, size_t n) {
        size_t done = 0;
        while (done < n && at_ < Length()) {
            if (at_ >= end_) {
                out[done++] = kTail[at_++ - end_];
                continue;
            }
            if (at_ < windowAt_ || at_ - windowAt_ >= windowLength_) {
                const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, end_ - at_));
                const size_t got = ReadAt(fd_, at_, window_.get(), want);
                windowAt_ = at_;
                windowLength_ = want;
                for (const Patch& patch : patches_)
                    if (patch.at >= 0 && static_cast<uint64_t>(patch.at) - windowAt_ < got)
                        window_[static_cast<uint64_t>(patch.at) - windowAt_] = static_cast<char>(patch.byte);
                if (got < want) {
                    std::memset(window_.get() + got, 0, want - got);
                    changed_ = true;
                }
            }
            const size_t k = std::min<uint64_t>(n - done, windowAt_ + windowLength_ - at_);
            std::memcpy(out + done, window_.get() + (at_ - windowAt_), k);
            done += k;
            at_ += k;
        }
        return static_cast<ssize_t>(done);
    }

    int Seek(off64_t& offset, int whence) {
        const off64_t from = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<off64_t>(at_)
                             : whence == SEEK_END ? static_cast<off64_t>(Length())
                                                  : -1;
        off64_t to = 0;
        if (from < 0 || __builtin_add_overflow(from, offset, &to) || to < 0) {
            errno = EINVAL;
            return -1;
        }
        at_ = static_cast<uint64_t>(to);
        offset = to;
        return 0;
    }

    int fd_;
    uint64_t end_;
    std::array<Patch, 2> patches_;
    bool& changed_;
    uint64_t at_ = 0;
    std::unique_ptr<char[]> window_;
    uint64_t windowAt_ = 0;
    size_t windowLength_ = 0;
};

}  // namespace

unsigned long long CountGifPixels(std::FILE* file, unsigned long long most) { return WalkFirstImage(file, most).pixels; }

std::FILE* OpenGifFirstImage(std::FILE* file, unsigned long long most, GifFirstImage& image) {
    const FirstImage walk = WalkFirstImage(file, most);
    image = GifFirstImage{walk.pixels, walk.interlaced, false};
    if (!walk.image) return nullptr;
    if (const auto walked = g_walked.load()) walked();
    auto* view = new (std::nothrow) View(::fileno(file), walk, image.changed);
    if (view == nullptr) return nullptr;
    std::FILE* stream = view->Held() ? ::fopencookie(view, "rb", {&View::Read, nullptr, &View::Seek, &View::Close}) : nullptr;
    if (stream == nullptr) {
        delete view;
        return nullptr;
    }
    std::setvbuf(stream, view->Buffer(), _IOFBF, View::kBuffer);
    return stream;
}

unsigned long long GifStoredRow(unsigned long long row, unsigned long long height) {
    if (row % 8 == 0) return row / 8;
    const unsigned long long first = (height + 7) / 8;
    if (row % 8 == 4) return first + row / 8;
    const unsigned long long second = (height + 3) / 8;
    if (row % 4 == 2) return first + second + row / 4;
    return first + second + (height + 1) / 4 + row / 2;
}

void SetGifWalkedHook(void (*hook)()) { g_walked = hook; }

}  // namespace quillfen::standin
