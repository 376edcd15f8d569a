#include "standin/decoding/PictureDecoder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

std::atomic<unsigned long> g_decodes{0};
std::atomic<PictureDecoder::Decoder> g_decoder{nullptr};

VbError OutOfMemory() { return VbError(7, "Out of memory"); }

VbError TooSlow(unsigned seconds) {
    return VbError(vberr::kApplicationDefined,
                   "The picture took more than " + std::to_string(seconds) + " s of processor time to decode.");
}

VbError RunsOn(uint64_t bytes) {
    return VbError(vberr::kApplicationDefined, "The picture's file holds more than " + std::to_string(bytes >> 20) +
                                                   " MB of data that is not its picture.");
}

// Pictures from this size on are written by their decoding child straight
// into a shared block of their own, which the picture then keeps. Smaller
// ones (often thousands on a sheet, each block a mapping the process would
// keep and every later fork walk) are written into one block the process
// reuses, and copied out: a copy of at most a megabyte costs a few
// hundredths of the decode's fork.
constexpr size_t kOwnSharedBytes = size_t{1} << 20;

size_t PageRounded(size_t bytes) {
    static const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// The shared block a decoding child writes a picture of `bytes` into: one
// of its own, or the process's block for small pictures while no other
// decode holds it. Zeroed for the reader.
class SharedTarget {
public:
    explicit SharedTarget(size_t bytes) : bytes_(bytes) {
        // The process's block is held until this target goes.
        if (bytes < kOwnSharedBytes && Small().busy.try_lock()) {
            try {
                if (Small().block == nullptr) Small().block = MapSharedBlock(kOwnSharedBytes);
            } catch (...) {
                Small().busy.unlock();
                throw;
            }
            block_ = Small().block;
            std::memset(block_, 0, bytes);
            return;
        }
        mapped_ = PageRounded(std::max<size_t>(bytes, 1));
        block_ = MapSharedBlock(mapped_);
    }
    ~SharedTarget() {
        if (block_ == nullptr) return;
        if (mapped_ == 0) Small().busy.unlock();
        else ::munmap(block_, mapped_);
    }
    SharedTarget(const SharedTarget&) = delete;
    SharedTarget& operator=(const SharedTarget&) = delete;

    uint32_t* Pixels() const { return static_cast<uint32_t*>(block_); }
    // In the child, before the reader writes: its pages mapped at once. A
    // fork leaves a shared block unmapped in the child, and page by page a
    // picture of tens of megabytes costs the child a fault every 4 KB,
    // more than its decode (where the system cannot, the pages come as
    // written).
    void MapForWriting() const {
#ifndef MADV_POPULATE_WRITE
        constexpr int MADV_POPULATE_WRITE = 23;
#endif
        (void)::madvise(block_, mapped_ != 0 ? mapped_ : PageRounded(bytes_), MADV_POPULATE_WRITE);
    }
    // The picture's pixels, kept: the block itself, or a copy of the
    // process's block. Raises std::bad_alloc.
    PixelBlock Take(size_t pixels) {
        if (mapped_ == 0) {
            PixelBlock copy(pixels);
            std::memcpy(copy.data(), block_, bytes_);
            return copy;
        }
        return PixelBlock::AdoptShared(std::exchange(block_, nullptr), mapped_, pixels);
    }

private:
    struct SmallBlock {
        std::mutex busy;
        void* block = nullptr;
    };
    static SmallBlock& Small() {
        static SmallBlock small;
        return small;
    }

    size_t bytes_;
    void* block_ = nullptr;
    size_t mapped_ = 0;  // 0: the process's block for small pictures
};

}  // namespace

unsigned long PictureDecoder::Decodes() { return g_decodes.load(); }

bool PictureDecoder::TooLarge(long long width, long long height) { return Limits::Process().TooLarge(width, height); }

std::string PictureDecoder::KindNotRead(const PictureHeader& header) {
    const std::string kind = header.layout != nullptr ? header.layout->Kind() : "";
    if (kind.empty()) return "The picture's samples are of a kind that cannot be inserted.";
    return "The picture is " + kind + ", a kind that cannot be inserted.";
}

void PictureDecoder::SetDecoder(Decoder decoder) { g_decoder = decoder; }

PictureHeader PictureDecoder::ReadHeader(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return PictureHeader{};
    return ImageHeader::Read(path);
}

std::string PictureDecoder::Unreadable(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "";
    const OpenPicture file(path);
    return file.Opened() ? "" : std::strerror(file.Error());
}

bool PictureDecoder::IsPicture(const std::string& path) {
    const PictureHeader header = ReadHeader(path);
    return header.Sized() && !header.cut;
}

bool PictureDecoder::ReadSize(const std::string& path, long long& width, long long& height) {
    const PictureHeader header = ReadHeader(path);
    if (!header.Sized()) return false;
    width = header.width;
    height = header.height;
    return true;
}

std::shared_ptr<const ImagePixels> PictureDecoder::ReadPixels(const std::string& path, Decoding decoding) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    const OpenPicture open(path);
    const PictureFile file = open.File();
    return ReadPixels(file, ImageHeader::Read(file), decoding);
}

std::shared_ptr<const ImagePixels> PictureDecoder::ReadPixels(const PictureFile& file, const PictureHeader& header,
                                                              Decoding decoding) {
    const Limits limits = Limits::Process();
    if (!header.Sized() || header.cut || limits.TooLarge(header.width, header.height)) return nullptr;
    const Decoder decoder = g_decoder;
    const PictureReader* reader = ReaderFor(header.type);
    // The reader's library is loaded here, once, not in each decode's child.
    if (decoder == nullptr && (reader == nullptr || !reader->Prepare())) return nullptr;
    const auto width = static_cast<uint32_t>(header.width), height = static_cast<uint32_t>(header.height);
    const size_t pixels = size_t{width} * height;
    auto read = [&](uint32_t* into) {
        const PixelCanvas canvas{into, width, height};
        return decoder != nullptr ? decoder(file, header, canvas) : reader->Read(file, header, canvas, limits);
    };
    try {
        auto image = std::make_shared<ImagePixels>();
        image->width = static_cast<int>(width);
        image->height = static_cast<int>(height);
        ++g_decodes;
        ReadOutcome outcome = ReadOutcome::kDamaged;
        if (decoding == Decoding::kInProcess) {
            image->argb = PixelBlock(pixels);
            outcome = read(image->argb.data());
        } else {
            SharedTarget target(pixels * sizeof(uint32_t));
            const ChildOutcome child = RunInChild(limits.Child(header.width, header.height), {file.Descriptor()}, [&] {
                target.MapForWriting();
                return static_cast<int>(read(target.Pixels()));
            });
            if (child.cpuSecondsUsedUp > 0) throw TooSlow(child.cpuSecondsUsedUp);
            if (child.answered && child.answer >= 0 && child.answer <= static_cast<int>(ReadOutcome::kTooManyScans))
                outcome = static_cast<ReadOutcome>(child.answer);
            if (outcome == ReadOutcome::kRead) image->argb = target.Take(pixels);
        }
        switch (outcome) {
            case ReadOutcome::kRead: return image;
            case ReadOutcome::kNoMemory: throw OutOfMemory();
            case ReadOutcome::kKindNotRead: throw VbError(vberr::kApplicationDefined, KindNotRead(header));
            case ReadOutcome::kRunsOn: throw RunsOn(limits.jpegOutsideData);
            case ReadOutcome::kTooManyScans:
                throw VbError(vberr::kApplicationDefined, "The picture is coded in more scans than a picture needs.");
            case ReadOutcome::kDamaged: break;
        }
        return nullptr;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

}  // namespace quillfen::standin
