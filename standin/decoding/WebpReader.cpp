#include "standin/decoding/WebpReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "standin/decoding/ReaderTools.h"
#include "standin/decoding/WebpLibrary.h"

namespace quillfen::standin {

namespace {

constexpr uint64_t kRiffHeader = 12;   // "RIFF", its size, "WEBP"
constexpr uint64_t kChunkHeader = 8;   // a tag and a payload's size
constexpr uint64_t kVp8xPayload = 10;  // flags, canvas width and height
constexpr uint64_t kFramePayload = 16; // an ANMF's place, size, duration and flags
constexpr uint64_t kMostPayload = 0xFFFFFFFFu - kChunkHeader - 1;
// The extended header's flags.
constexpr uint32_t kAnimationFlag = 0x02, kXmpFlag = 0x04, kExifFlag = 0x08, kAlphaFlag = 0x10, kIccpFlag = 0x20;

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A chunk's bytes in the file: its header, its payload and the byte that
// pads it to an even length.
uint64_t DiskSize(uint64_t payload) { return kChunkHeader + ((payload + 1) & ~uint64_t{1}); }

enum class ChunkKind { kVp8x, kIccp, kAnim, kAnmf, kAlph, kImage, kExif, kXmp, kUnknown };

ChunkKind KindOf(const uint8_t* tag) {
    static const struct {
        char tag[5];
        ChunkKind kind;
    } kKnown[] = {{"VP8X", ChunkKind::kVp8x}, {"ICCP", ChunkKind::kIccp}, {"ANIM", ChunkKind::kAnim},
                  {"ANMF", ChunkKind::kAnmf}, {"ALPH", ChunkKind::kAlph}, {"VP8 ", ChunkKind::kImage},
                  {"VP8L", ChunkKind::kImage}, {"EXIF", ChunkKind::kExif}, {"XMP ", ChunkKind::kXmp}};
    for (const auto& known : kKnown)
        if (std::memcmp(tag, known.tag, 4) == 0) return known.kind;
    return ChunkKind::kUnknown;
}

// The file's bytes read forward through a window of a page or so: the walk
// reads the first few bytes of each chunk and skips its payload, so a file
// of many small chunks costs few reads, and one of large ones reads little
// more than their headers.
class Window {
public:
    Window(const PictureFile& file, uint64_t end) : file_(file), end_(end) {}

    // The `n` bytes at `at` (a few); null where they run past the end, or
    // the file no longer holds them.
    const uint8_t* At(uint64_t at, size_t n) {
        if (at > end_ || n > end_ - at) return nullptr;
        if (at < start_ || at + n > start_ + got_) {
            start_ = at;
            got_ = file_.Read(at, bytes_, static_cast<size_t>(std::min<uint64_t>(sizeof bytes_, end_ - at)));
            if (got_ < n) return nullptr;
        }
        return bytes_ + (at - start_);
    }

private:
    const PictureFile& file_;
    uint64_t end_;
    uint64_t start_ = 0;
    size_t got_ = 0;
    uint8_t bytes_[4096];
};

// An image of the file: its bitstream's chunk (VP8 or VP8L), the alpha
// chunk before a lossy one, and what the bitstream's first bytes declare.
struct Image {
    bool alpha = false;  // an ALPH chunk, at alphaAt with alphaSize bytes of payload
    uint64_t alphaAt = 0;
    uint64_t alphaSize = 0;
    bool bitstream = false;  // its chunk at `at` with `size` bytes of payload
    uint64_t at = 0;
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
};

// The walk over a file's chunks. A WebP has always been taken as libwebp's
// multiplexer takes it: a file it refuses (a chunk that runs past the file
// or the RIFF, a chunk out of its place, features its extended header does
// not declare, images the canvas does not hold) is damaged even where the
// decoder alone would read its first image, and that image is the first in
// the file, whole or an animation's frame. The rules are the multiplexer's,
// from the chunks' headers and each bitstream's first bytes; no metadata
// chunk's payload is read.
class ChunkWalk {
public:
    ChunkWalk(const PictureFile& file, uint64_t end, uint64_t riffBytes)
        : window_(file, end), end_(end), riffBytes_(riffBytes) {}

    // The file's first image; false when the file is refused.
    bool FirstImage(Image& first) {
        Image image;
        bool partial = false;  // an alpha chunk waits for its bitstream
        for (uint64_t at = kRiffHeader, payload = 0, disk = 0; at != end_; at += disk) {
            uint8_t tag[4];
            if (!Chunk(at, end_ - at, riffBytes_, tag, payload, disk)) return false;
            switch (KindOf(tag)) {
                case ChunkKind::kAlph:
                    if (image.alpha) return false;
                    image.alpha = true;
                    image.alphaAt = at;
                    image.alphaSize = payload;
                    partial = true;
                    break;
                case ChunkKind::kImage:
                    if (!Bitstream(at, payload, tag, image)) return false;
                    Take(image, false);
                    image = Image();
                    partial = false;
                    break;
                case ChunkKind::kAnmf:
                    if (partial || !Frame(at, payload, image)) return false;
                    Take(image, true);
                    image = Image();
                    break;
                default:
                    if (partial || !Other(at, tag, disk)) return false;
                    break;
            }
        }
        if (partial || !Valid()) return false;
        first = first_;
        return true;
    }

private:
    // The chunk at `at`, with `left` bytes before the end of what is walked:
    // its tag, its payload's size, and its size in the file, which neither
    // those bytes nor `most` may be short of.
    bool Chunk(uint64_t at, uint64_t left, uint64_t most, uint8_t* tag, uint64_t& payload, uint64_t& disk) {
        if (left < kChunkHeader) return false;
        const uint8_t* header = window_.At(at, kChunkHeader);
        if (header == nullptr) return false;
        std::memcpy(tag, header, 4);
        payload = Le32(header + 4);
        if (payload > kMostPayload) return false;
        disk = DiskSize(payload);
        return disk <= most && disk <= left;
    }

    // A bitstream's chunk given to `image`, which must have none yet, with
    // the size its first bytes declare: a lossy key frame that is shown,
    // whose first partition fits its chunk, or a lossless image of version 0.
    // A lossless image carries its own alpha: an alpha chunk before it is
    // dropped.
    bool Bitstream(uint64_t at, uint64_t payload, const uint8_t* tag, Image& image) {
        if (image.bitstream) return false;
        const bool lossless = tag[3] == 'L';
        const uint64_t need = lossless ? 5 : 10;
        const uint8_t* d = payload >= need ? window_.At(at + kChunkHeader, static_cast<size_t>(need)) : nullptr;
        if (d == nullptr) return false;
        bool alpha = false;
        if (lossless) {
            if (d[0] != 0x2F || (d[4] >> 5) != 0) return false;
            const uint32_t bits = Le32(d + 1);
            image.width = (bits & 0x3FFF) + 1;
            image.height = ((bits >> 14) & 0x3FFF) + 1;
            alpha = (bits >> 28) & 1;
            image.alpha = false;
        } else {
            const uint32_t bits = Le24(d);
            if (d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A) return false;
            if ((bits & 1) != 0 || ((bits >> 1) & 7) > 3 || ((bits >> 4) & 1) == 0 || (bits >> 5) >= payload) return false;
            image.width = Le16(d + 6) & 0x3FFF;
            image.height = Le16(d + 8) & 0x3FFF;
            if (image.width == 0 || image.height == 0) return false;
        }
        image.bitstream = true;
        image.at = at;
        image.size = payload;
        image.hasAlpha = alpha || image.alpha;
        return true;
    }

    // An animation's frame: its 16 bytes, then an alpha chunk or none, its
    // bitstream, and unknown chunks after it, filling its payload exactly.
    bool Frame(uint64_t at, uint64_t payload, Image& image) {
        if (payload < kFramePayload) return false;
        const uint64_t last = at + kChunkHeader + payload;
        bool partial = true;
        for (uint64_t sub = at + kChunkHeader + kFramePayload, size = 0, disk = 0; sub != last; sub += disk) {
            uint8_t tag[4];
            if (!Chunk(sub, last - sub, last - sub, tag, size, disk)) return false;
            switch (KindOf(tag)) {
                case ChunkKind::kAlph:
                    if (image.alpha) return false;
                    image.alpha = true;
                    image.alphaAt = sub;
                    image.alphaSize = size;
                    partial = true;
                    break;
                case ChunkKind::kImage:
                    if (!Bitstream(sub, size, tag, image)) return false;
                    partial = false;
                    break;
                case ChunkKind::kUnknown:
                    if (partial) return false;
                    break;
                default: return false;
            }
        }
        return !partial;
    }

    // A chunk that is no image's: counted, and the extended header's
    // features and canvas noted.
    bool Other(uint64_t at, const uint8_t* tag, uint64_t disk) {
        switch (KindOf(tag)) {
            case ChunkKind::kVp8x: {
                if (disk < kChunkHeader + kVp8xPayload) return false;
                const uint8_t* d = window_.At(at, kChunkHeader + kVp8xPayload);
                if (d == nullptr) return false;
                if (vp8x_++ == 0) {
                    vp8xPayload_ = Le32(d + 4);
                    flags_ = Le32(d + 8);
                    canvasWidth_ = Le24(d + 12) + 1ull;
                    canvasHeight_ = Le24(d + 15) + 1ull;
                }
                break;
            }
            case ChunkKind::kIccp: ++iccp_; break;
            case ChunkKind::kAnim: ++anim_; break;
            case ChunkKind::kExif: ++exif_; break;
            case ChunkKind::kXmp: ++xmp_; break;
            default: break;
        }
        return true;
    }

    void Take(const Image& image, bool frame) {
        if (images_++ == 0) first_ = image;
        frames_ += frame;
        alphaChunks_ += image.alpha;
        anyAlpha_ = anyAlpha_ || image.hasAlpha;
    }

    // The whole file's rules: at most one extended header, profile and
    // metadata chunk each, and where there is one, its flag set; frames
    // only in an animation, and one image, of the canvas's size, otherwise;
    // alpha only where the extended header declares it.
    bool Valid() const {
        if (images_ == 0) return false;
        uint32_t flags = 0;
        uint64_t width = 0, height = 0;
        if (vp8x_ > 0) {
            if (vp8xPayload_ < kVp8xPayload) return false;
            flags = flags_;
            width = canvasWidth_;
            height = canvasHeight_;
        } else {
            if (images_ == 1 && frames_ == 0) {
                width = first_.width;
                height = first_.height;
            }
            if (first_.hasAlpha) flags |= kAlphaFlag;
        }
        if (width * height >= (1ull << 32)) return false;
        auto agrees = [flags](int chunks, uint32_t flag) { return chunks <= 1 && ((flags & flag) != 0) == (chunks > 0); };
        if (!agrees(iccp_, kIccpFlag) || !agrees(exif_, kExifFlag) || !agrees(xmp_, kXmpFlag) || anim_ > 1) return false;
        if ((flags & kAnimationFlag) != 0) {
            if (anim_ == 0 || frames_ == 0) return false;
        } else {
            if (anim_ > 0 || frames_ > 0 || images_ != 1) return false;
            if (vp8x_ > 0 && (first_.width != canvasWidth_ || first_.height != canvasHeight_)) return false;
        }
        if (vp8x_ > 1 || (vp8x_ == 0 && images_ != 1)) return false;
        if (anyAlpha_ && (vp8x_ > 0 ? (flags & kAlphaFlag) == 0 : alphaChunks_ > 0)) return false;
        return true;
    }

    Window window_;
    uint64_t end_;
    uint64_t riffBytes_;
    Image first_;
    int images_ = 0, frames_ = 0, alphaChunks_ = 0;
    bool anyAlpha_ = false;
    int vp8x_ = 0, iccp_ = 0, anim_ = 0, exif_ = 0, xmp_ = 0;
    uint32_t vp8xPayload_ = 0, flags_ = 0;
    uint64_t canvasWidth_ = 0, canvasHeight_ = 0;
};

struct FreeBytes {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::nothrow); }
};
using Bytes = std::unique_ptr<uint8_t[], FreeBytes>;

// The image as a WebP file of its own, as the multiplexer makes one: its
// bitstream's chunk after a RIFF header, with an extended header and the
// alpha chunk before it where it has one, padding bytes zero. The decoder
// needs a bitstream whole, and only this image's chunks are read (the walk
// took nothing between an alpha chunk and its bitstream's).
ReadOutcome ImageFile(const PictureFile& file, const Image& image, Bytes& bytes, size_t& size) {
    const uint64_t head = kRiffHeader + (image.alpha ? kChunkHeader + kVp8xPayload : 0);
    const uint64_t chunks = (image.alpha ? DiskSize(image.alphaSize) : 0) + DiskSize(image.size);
    if (head + chunks > SIZE_MAX) return ReadOutcome::kNoMemory;
    size = static_cast<size_t>(head + chunks);
    bytes.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes) return ReadOutcome::kNoMemory;
    uint8_t* d = bytes.get();
    std::memcpy(d, "RIFF", 4);
    PutLe(d + 4, static_cast<uint32_t>(size - kChunkHeader), 4);
    std::memcpy(d + 8, "WEBP", 4);
    if (image.alpha) {
        std::memcpy(d + 12, "VP8X", 4);
        PutLe(d + 16, kVp8xPayload, 4);
        PutLe(d + 20, kAlphaFlag, 4);
        PutLe(d + 24, image.width - 1, 3);
        PutLe(d + 27, image.height - 1, 3);
    }
    if (file.Read(image.alpha ? image.alphaAt : image.at, d + head, static_cast<size_t>(chunks)) != chunks)
        return ReadOutcome::kDamaged;
    if (image.alpha && image.alphaSize % 2 != 0) d[head + kChunkHeader + image.alphaSize] = 0;
    if (image.size % 2 != 0) d[size - 1] = 0;
    return ReadOutcome::kRead;
}

// Premultiplies the decoded frame in place as pictures have always been
// read (c * a / 255, truncated; libwebp's premultiplying modes round); an
// image without alpha is opaque whatever its lossless pixels' alpha says.
void FinishFrame(const PixelCanvas& canvas, uint32_t left, uint32_t top, uint32_t width, uint32_t height, bool alpha) {
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = canvas.Row(top + y) + left;
        if (alpha) {
            Premultiply(row, width);
            continue;
        }
        for (uint32_t x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
}

// --- The header ---

// The size a VP8 or VP8L bitstream declares, from its chunk's header and
// first bytes (10 at least); false where it declares none.
bool DeclaredBy(const uint8_t* chunk, long long& width, long long& height) {
    const uint8_t* d = chunk + 8;
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        if (d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A) return false;
        width = Le16(d + 6) & 0x3FFF;
        height = Le16(d + 8) & 0x3FFF;
        return width > 0 && height > 0;
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) {
        const uint32_t b = Le32(d + 1);
        if (d[0] != 0x2F) return false;
        width = (b & 0x3FFF) + 1;
        height = ((b >> 14) & 0x3FFF) + 1;
        return true;
    }
    return false;
}

// A chunk's next one: chunks are padded to an even length.
uint64_t NextChunk(uint64_t at, const uint8_t* chunk) { return at + 8 + Le32(chunk + 4) + (Le32(chunk + 4) & 1); }

// An animation's first frame, which is what the reader loads, placed on the
// canvas the header declares: inside it, and of the size its bitstream
// declares.
bool FirstFrame(FileWindow& f, uint64_t at, PictureHeader& canvas) {
    const uint8_t* c = nullptr;
    for (; (c = f.At(at, 8)) != nullptr && std::memcmp(c, "ANMF", 4) != 0; at = NextChunk(at, c)) {
    }
    uint8_t frame[16 + 8 + 10];
    if (c == nullptr || Le32(c + 4) < 16 + 8 + 10 || !f.Read(at + 8, frame, sizeof frame)) return false;
    const long long left = 2LL * Le24(frame), top = 2LL * Le24(frame + 3);
    const long long width = Le24(frame + 6) + 1LL, height = Le24(frame + 9) + 1LL;
    if (left + width > canvas.width || top + height > canvas.height) return false;
    // An alpha chunk may come before the bitstream.
    uint64_t bitstream = at + 8 + 16;
    if (std::memcmp(frame + 16, "ALPH", 4) == 0) bitstream = NextChunk(bitstream, frame + 16);
    const uint8_t* b = f.At(bitstream, 18);
    long long decodedWidth = 0, decodedHeight = 0;
    if (b == nullptr || !DeclaredBy(b, decodedWidth, decodedHeight) || decodedWidth != width || decodedHeight != height)
        return false;
    if (width < canvas.width || height < canvas.height) {
        canvas.frameLeft = left;
        canvas.frameTop = top;
        canvas.frameWidth = width;
        canvas.frameHeight = height;
    }
    return true;
}

}  // namespace

bool WebpReader::Prepare() const { return WebpFunctions::Get() != nullptr; }

// The first chunk: a lossy frame's, a lossless bitstream's or the extended
// format's canvas size; of an animation, where its first frame lies too.
void WebpReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint8_t h[30];
    if (!f.Read(0, h, sizeof h)) return;
    long long width = 0, height = 0;
    if (std::memcmp(h + 12, "VP8X", 4) != 0) {
        if (DeclaredBy(h + 12, width, height)) header.Declare(width, height);
        return;
    }
    const uint8_t* d = h + 20;
    if (!header.Declare(Le24(d + 4) + 1LL, Le24(d + 7) + 1LL)) return;
    const bool animated = d[0] & 0x02;
    if (animated && !FirstFrame(f, NextChunk(12, h + 12), header)) header.width = header.height = 0;  // no picture
}

ReadOutcome WebpReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                             const Limits&) const {
    const WebpFunctions* webp = WebpFunctions::Get();
    if (webp == nullptr) return ReadOutcome::kDamaged;
    // Where the first image lies on the canvas: all of it, or an
    // animation's frame where the header places it.
    const bool framed = header.frameWidth > 0;
    const long long left = framed ? header.frameLeft : 0, top = framed ? header.frameTop : 0;
    const long long width = framed ? header.frameWidth : canvas.width, height = framed ? header.frameHeight : canvas.height;
    if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > canvas.width || top + height > canvas.height)
        return ReadOutcome::kDamaged;

    // The RIFF's size tells how far the file is walked: the file must hold
    // it, and bytes after it are walked as chunks up to eight beyond it, as
    // the multiplexer always has.
    uint8_t riff[kRiffHeader];
    if (file.Read(0, riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WEBP", 4) != 0 || file.Size() < kRiffHeader + kChunkHeader)
        return ReadOutcome::kDamaged;
    const uint64_t riffPayload = Le32(riff + 4);
    if (riffPayload > kMostPayload) return ReadOutcome::kDamaged;
    const uint64_t riffBytes = DiskSize(riffPayload);
    if (riffBytes > file.Size()) return ReadOutcome::kDamaged;
    const uint64_t end = std::min(file.Size(), riffBytes + kChunkHeader);
    uint8_t first[4];
    if (file.Read(kRiffHeader, first, 4) != 4) return ReadOutcome::kDamaged;
    if (std::memcmp(first, "VP8 ", 4) != 0 && std::memcmp(first, "VP8L", 4) != 0 && std::memcmp(first, "VP8X", 4) != 0)
        return ReadOutcome::kDamaged;
    Image image;
    if (!ChunkWalk(file, end, riffBytes).FirstImage(image)) return ReadOutcome::kDamaged;
    // libwebp's work is bounded by the header's size: an image of another
    // size is not decoded.
    if (image.width != width || image.height != height) return ReadOutcome::kDamaged;

    // The image's chunks are held whole (the decoder reads a bitstream from
    // memory, anywhere in it): at most the file's size, which for any real
    // picture is a fraction of its canvas's pixels; a larger one is a file
    // made to be, bounded by the decoding child's memory.
    Bytes bytes;
    size_t size = 0;
    if (const ReadOutcome held = ImageFile(file, image, bytes, size); held != ReadOutcome::kRead) return held;

    WebPDecoderConfig config;
    if (!webp->WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION)) return ReadOutcome::kDamaged;
    if (webp->WebPGetFeaturesInternal(bytes.get(), size, &config.input, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK ||
        config.input.width != width || config.input.height != height)
        return ReadOutcome::kDamaged;
    config.options.use_threads = 1;
    WebPDecBuffer& out = config.output;
    out.colorspace = MODE_BGRA;  // 0xAARRGGBB in the machine's order
    out.is_external_memory = 1;
    out.u.RGBA.rgba = reinterpret_cast<uint8_t*>(canvas.Row(static_cast<uint32_t>(top)) + left);
    out.u.RGBA.stride = static_cast<int>(canvas.width * 4);
    out.u.RGBA.size = static_cast<size_t>(canvas.width) * 4 * static_cast<size_t>(height - 1) + 4 * static_cast<size_t>(width);
    const VP8StatusCode status = webp->WebPDecode(bytes.get(), size, &config);
    webp->WebPFreeDecBuffer(&out);
    if (status == VP8_STATUS_OUT_OF_MEMORY) return ReadOutcome::kNoMemory;
    if (status != VP8_STATUS_OK) return ReadOutcome::kDamaged;
    FinishFrame(canvas, static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(width),
                static_cast<uint32_t>(height), config.input.has_alpha != 0);
    return ReadOutcome::kRead;
}

}  // namespace quillfen::standin
