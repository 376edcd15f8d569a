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
// The header's walk reads a few bytes at the start of each chunk: through a
// window of a kilobyte, each of an animation's frames costs a read of
// little more than its headers, thousands of them a few megabytes of what
// a header may read.
constexpr size_t kWalkWindow = 1 << 10;
// The extended header's flags.
constexpr uint32_t kAnimationFlag = 0x02, kXmpFlag = 0x04, kExifFlag = 0x08, kAlphaFlag = 0x10, kIccpFlag = 0x20;

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A chunk's bytes in the file: its header, its payload and the byte that
// pads it to an even length.
uint64_t DiskSize(uint64_t payload) { return kChunkHeader + ((payload + 1) & ~uint64_t{1}); }

enum class ChunkKind { kVp8x, kIccp, kAnim, kAnmf, kAlph, kImage, kExif, kXmp, kUnknown };

constexpr uint32_t TagOf(const char (&tag)[5]) {
    return uint32_t{static_cast<uint8_t>(tag[0])} << 24 | uint32_t{static_cast<uint8_t>(tag[1])} << 16 |
           uint32_t{static_cast<uint8_t>(tag[2])} << 8 | static_cast<uint8_t>(tag[3]);
}

ChunkKind KindOf(const uint8_t* tag) {
    switch (Be32(tag)) {
        case TagOf("VP8X"): return ChunkKind::kVp8x;
        case TagOf("ICCP"): return ChunkKind::kIccp;
        case TagOf("ANIM"): return ChunkKind::kAnim;
        case TagOf("ANMF"): return ChunkKind::kAnmf;
        case TagOf("ALPH"): return ChunkKind::kAlph;
        case TagOf("VP8 "):
        case TagOf("VP8L"): return ChunkKind::kImage;
        case TagOf("EXIF"): return ChunkKind::kExif;
        case TagOf("XMP "): return ChunkKind::kXmp;
        default: return ChunkKind::kUnknown;
    }
}

// What a bitstream's chunk declares by its first bytes (`d`, 10 of its
// payload, 5 of them read of a lossless one). The header takes the size of
// a lossy frame with its start code and sides not 0, and of a lossless
// image with its signature; the multiplexer takes the chunk only as a lossy
// key frame that is shown, of a version that exists, whose first partition
// fits the chunk's `payload`, or as a lossless image of version 0.
struct Declaration {
    bool declared = false;  // its size, by the header's rule
    bool taken = false;     // by the multiplexer's rules too
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false;  // a lossless image's own
};

Declaration DeclarationOf(bool lossless, const uint8_t* d, uint64_t payload) {
    Declaration b;
    if (lossless) {
        const uint32_t bits = Le32(d + 1);
        b.width = (bits & 0x3FFF) + 1;
        b.height = ((bits >> 14) & 0x3FFF) + 1;
        b.alpha = (bits >> 28) & 1;
        b.declared = d[0] == 0x2F;
        b.taken = b.declared && (d[4] >> 5) == 0;
        return b;
    }
    const uint32_t bits = Le24(d);
    b.width = Le16(d + 6) & 0x3FFF;
    b.height = Le16(d + 8) & 0x3FFF;
    b.declared = d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A && b.width > 0 && b.height > 0;
    b.taken = b.declared && (bits & 1) == 0 && ((bits >> 1) & 7) <= 3 && ((bits >> 4) & 1) != 0 && (bits >> 5) < payload;
    return b;
}

// What the chunk whose header and first 10 bytes of payload are at `chunk`
// declares as a bitstream's; nothing where it is none.
Declaration DeclarationAt(const uint8_t* chunk) {
    if (std::memcmp(chunk, "VP8 ", 4) != 0 && std::memcmp(chunk, "VP8L", 4) != 0) return {};
    return DeclarationOf(chunk[3] == 'L', chunk + kChunkHeader, Le32(chunk + 4));
}

// A chunk's next one: chunks are padded to an even length.
uint64_t NextChunk(uint64_t at, const uint8_t* chunk) { return at + DiskSize(Le32(chunk + 4)); }

// An animation's first frame, the ANMF chunk at `at`, which is what the
// reader loads, placed on the canvas the header declares: inside it, and of
// the size its bitstream declares; false where it is not.
bool PlaceFrame(FileWindow& f, uint64_t at, PictureHeader& canvas) {
    uint8_t frame[kChunkHeader + kFramePayload + kChunkHeader + 10];
    if (!f.Read(at, frame, sizeof frame) || Le32(frame + 4) < sizeof frame - kChunkHeader) return false;
    const uint8_t* d = frame + kChunkHeader;
    const long long left = 2LL * Le24(d), top = 2LL * Le24(d + 3);
    const long long width = Le24(d + 6) + 1LL, height = Le24(d + 9) + 1LL;
    if (left + width > canvas.width || top + height > canvas.height) return false;
    // An alpha chunk may come before the bitstream.
    uint64_t bitstream = at + kChunkHeader + kFramePayload;
    if (std::memcmp(d + kFramePayload, "ALPH", 4) == 0) bitstream = NextChunk(bitstream, d + kFramePayload);
    const uint8_t* b = f.At(bitstream, kChunkHeader + 10);
    if (b == nullptr) return false;
    const Declaration declared = DeclarationAt(b);
    if (!declared.declared || declared.width != width || declared.height != height) return false;
    if (width < canvas.width || height < canvas.height) {
        canvas.frameLeft = left;
        canvas.frameTop = top;
        canvas.frameWidth = width;
        canvas.frameHeight = height;
    }
    return true;
}

// An image of the file as the walk takes it.
struct Image {
    WebpLayout chunks;
    bool bitstream = false;  // its bitstream's chunk is had
    bool hasAlpha = false;
};

// The walk over a file's chunks, a chunk at a time. A WebP has always been
// taken as libwebp's multiplexer takes it: a file it refuses (a chunk that
// runs past the file or the RIFF, a chunk out of its place, features its
// extended header does not declare, images the canvas does not hold) is
// damaged even where the decoder alone would read its first image, and
// that image is the first in the file, whole or an animation's frame. The
// rules are the multiplexer's, from the chunks' headers and each
// bitstream's first bytes; no metadata chunk's payload is read.
class ChunkWalk {
public:
    // The chunks up to `end`, none longer than `riffBytes`.
    ChunkWalk(FileWindow& f, uint64_t end, uint64_t riffBytes) : f_(f), end_(end), riffBytes_(riffBytes) {}

    uint64_t End() const { return end_; }

    // The chunk at `at`, its kind told, and `at` moved past it; false when
    // the file is refused at it.
    bool Step(uint64_t& at, ChunkKind& kind) {
        uint8_t tag[4];
        uint64_t payload = 0, disk = 0;
        if (!Chunk(at, end_ - at, riffBytes_, tag, payload, disk)) return false;
        kind = KindOf(tag);
        switch (kind) {
            case ChunkKind::kAlph:
                if (!Alpha(at, payload, image_)) return false;
                partial_ = true;  // an alpha chunk waits for its bitstream
                break;
            case ChunkKind::kImage:
                if (!Bitstream(at, payload, tag, image_)) return false;
                Take(false);
                partial_ = false;
                break;
            case ChunkKind::kAnmf:
                if (partial_ || !Frame(at, payload, image_)) return false;
                Take(true);
                break;
            default:
                if (partial_ || !Other(at, kind, disk)) return false;
                break;
        }
        at += disk;
        return true;
    }

    // Once every chunk up to the end is stepped over: the file's first
    // image, or false when the file is refused.
    bool FirstImage(WebpLayout& first) const {
        if (partial_ || !Valid()) return false;
        first = first_.chunks;
        return true;
    }

private:
    // The chunk at `at`, with `left` bytes before the end of what is walked:
    // its tag, its payload's size, and its size in the file, which neither
    // those bytes nor `most` may be short of.
    bool Chunk(uint64_t at, uint64_t left, uint64_t most, uint8_t* tag, uint64_t& payload, uint64_t& disk) {
        if (left < kChunkHeader) return false;
        const uint8_t* header = f_.At(at, kChunkHeader);
        if (header == nullptr) return false;
        std::memcpy(tag, header, 4);
        payload = Le32(header + 4);
        if (payload > kMostPayload) return false;
        disk = DiskSize(payload);
        return disk <= most && disk <= left;
    }

    // An alpha chunk given to `image`, which must have none yet.
    static bool Alpha(uint64_t at, uint64_t payload, Image& image) {
        if (image.chunks.alpha) return false;
        image.chunks.alpha = true;
        image.chunks.alphaAt = at;
        image.chunks.alphaSize = payload;
        return true;
    }

    // A bitstream's chunk given to `image`, which must have none yet, with
    // the size its first bytes declare. A lossless image carries its own
    // alpha: an alpha chunk before it is dropped.
    bool Bitstream(uint64_t at, uint64_t payload, const uint8_t* tag, Image& image) {
        if (image.bitstream) return false;
        const bool lossless = tag[3] == 'L';
        const size_t need = lossless ? 5 : 10;
        const uint8_t* d = payload >= need ? f_.At(at + kChunkHeader, need) : nullptr;
        if (d == nullptr) return false;
        const Declaration b = DeclarationOf(lossless, d, payload);
        if (!b.taken) return false;
        if (lossless) image.chunks.alpha = false;
        image.bitstream = true;
        image.chunks.at = at;
        image.chunks.size = payload;
        image.chunks.width = b.width;
        image.chunks.height = b.height;
        image.hasAlpha = b.alpha || image.chunks.alpha;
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
                    if (!Alpha(sub, size, image)) return false;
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
    bool Other(uint64_t at, ChunkKind kind, uint64_t disk) {
        switch (kind) {
            case ChunkKind::kVp8x: {
                if (disk < kChunkHeader + kVp8xPayload) return false;
                const uint8_t* d = f_.At(at, kChunkHeader + kVp8xPayload);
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

    // The image just had, whole or a frame's, counted; the first kept.
    void Take(bool frame) {
        if (images_++ == 0) first_ = image_;
        frames_ += frame;
        alphaChunks_ += image_.chunks.alpha;
        anyAlpha_ = anyAlpha_ || image_.hasAlpha;
        image_ = Image();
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
                width = first_.chunks.width;
                height = first_.chunks.height;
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
            if (vp8x_ > 0 && (first_.chunks.width != canvasWidth_ || first_.chunks.height != canvasHeight_)) return false;
        }
        if (vp8x_ > 1 || (vp8x_ == 0 && images_ != 1)) return false;
        if (anyAlpha_ && (vp8x_ > 0 ? (flags & kAlphaFlag) == 0 : alphaChunks_ > 0)) return false;
        return true;
    }

    FileWindow& f_;
    uint64_t end_;
    uint64_t riffBytes_;
    Image image_;  // the image being walked
    bool partial_ = false;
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
ReadOutcome ImageFile(const PictureFile& file, const WebpLayout& image, Bytes& bytes, size_t& size) {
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

}  // namespace

bool WebpReader::Prepare() const { return WebpFunctions::Get() != nullptr; }

// The first chunk: a lossy frame's, a lossless bitstream's or the extended
// format's canvas size; of an animation, where its first frame lies too.
// Then the walk over the chunks, which finds the first image the decode is
// handed, and the animation's first frame on its way.
void WebpReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, kWalkWindow, limits.headerBytes);
    uint8_t h[30];
    if (!f.Read(0, h, sizeof h)) return;
    const bool extended = std::memcmp(h + 12, "VP8X", 4) == 0;
    if (extended) {
        if (!header.Declare(Le24(h + 24) + 1LL, Le24(h + 27) + 1LL)) return;
    } else {
        const Declaration declared = DeclarationAt(h + 12);
        if (!declared.declared || !header.Declare(declared.width, declared.height)) return;
    }

    // The RIFF's size tells how far the chunks are walked: the file must
    // hold it, and bytes after it are walked as chunks up to eight beyond
    // it, as the multiplexer always has.
    const uint64_t riffPayload = Le32(h + 4), riffBytes = DiskSize(riffPayload);
    ChunkWalk walk(f, std::min(file.Size(), riffBytes + kChunkHeader), riffBytes);
    bool walking = riffPayload <= kMostPayload && riffBytes <= file.Size();
    // An animation's first frame is placed as the walk comes to it, before
    // it reads on.
    bool framed = !(extended && (h[20] & kAnimationFlag) != 0);
    uint64_t at = kRiffHeader;
    while (walking && at != walk.End()) {
        const uint64_t chunk = at;
        ChunkKind kind = ChunkKind::kUnknown;
        walking = walk.Step(at, kind);
        if (walking && !framed && kind == ChunkKind::kAnmf) {
            framed = true;
            if (!PlaceFrame(f, chunk, header)) {
                header.width = header.height = 0;  // no picture
                return;
            }
        }
    }
    WebpLayout first;
    const bool taken = walking && walk.FirstImage(first);
    // Where the walk refused the file before the first frame, the frame is
    // the first chunk after of that name, the chunks stepped over by their
    // sizes alone.
    if (!framed) {
        const uint8_t* c = nullptr;
        for (; (c = f.At(at, kChunkHeader)) != nullptr && std::memcmp(c, "ANMF", 4) != 0; at = NextChunk(at, c)) {
        }
        if (c == nullptr || !PlaceFrame(f, at, header)) {
            header.width = header.height = 0;  // no picture
            return;
        }
    }
    if (taken) header.layout = std::make_shared<WebpLayout>(first);
}

ReadOutcome WebpReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                             const Limits&) const {
    const WebpLayout* image = header.LayoutAs<WebpLayout>();
    const WebpFunctions* webp = WebpFunctions::Get();
    if (image == nullptr || webp == nullptr) return ReadOutcome::kDamaged;
    // Where the first image lies on the canvas: all of it, or an
    // animation's frame where the header places it.
    const bool framed = header.frameWidth > 0;
    const long long left = framed ? header.frameLeft : 0, top = framed ? header.frameTop : 0;
    const long long width = framed ? header.frameWidth : canvas.width, height = framed ? header.frameHeight : canvas.height;
    if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > canvas.width || top + height > canvas.height)
        return ReadOutcome::kDamaged;
    // libwebp's work is bounded by the header's size: an image of another
    // size is not decoded.
    if (image->width != width || image->height != height) return ReadOutcome::kDamaged;

    // The image's chunks are held whole (the decoder reads a bitstream from
    // memory, anywhere in it): at most the file's size, which for any real
    // picture is a fraction of its canvas's pixels; a larger one is a file
    // made to be, bounded by the decoding child's memory.
    Bytes bytes;
    size_t size = 0;
    if (const ReadOutcome held = ImageFile(file, *image, bytes, size); held != ReadOutcome::kRead) return held;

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
