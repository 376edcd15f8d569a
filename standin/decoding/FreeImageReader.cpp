#include "standin/decoding/FreeImageReader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/decoding/BmpPixels.h"
#include "standin/decoding/DecoderDamage.h"
#include "standin/decoding/TiffPixels.h"
#include "standin/pictures/FreeImageFunctions.h"

namespace quillfen::standin {

namespace {

using RowSink = std::function<bool(const uint32_t* row)>;

// A decode's answers.
enum Answer { kDecoded = 0, kUndecoded = 1, kNoMemory = 2 };

int FreeImageFormat(PictureType type) {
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

// FreeImage's readers say "DIB allocation failed ..." or "Memory
// allocation failed", and libpng "Out of memory" or "Insufficient memory",
// when the pixels cannot be held.
bool SaysMemory(std::string message) {
    std::transform(message.begin(), message.end(), message.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return message.find("memory") != std::string::npos;
}

// The file as FreeImage's readers read it, noting a read past its end:
// libjpeg then warns of a "Premature end of JPEG file" and makes up the
// rest of the picture, but only its first warning reaches FreeImage's
// messages, and stray bytes before a marker are warned of first.
struct Source {
    std::FILE* file = nullptr;
    bool pastEnd = false;

    static unsigned Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
        auto* source = static_cast<Source*>(handle);
        const size_t n = std::fread(buffer, size, count, source->file);
        if (n == 0 && size != 0 && count != 0) source->pastEnd = true;
        return static_cast<unsigned>(n);
    }
    static unsigned Write(void*, unsigned, unsigned, fi_handle) { return 0; }
    static int Seek(fi_handle handle, long offset, int origin) {
        return std::fseek(static_cast<Source*>(handle)->file, offset, origin);
    }
    static long Tell(fi_handle handle) { return std::ftell(static_cast<Source*>(handle)->file); }
};

// How the decoded samples are read where the decoder loses or makes up
// what the file says. Of a TIFF: a picture without an alpha sample is
// opaque (FreeImage gives some grey and palette TIFFs a transparency table
// made from their pixels); premultiplied alpha is not multiplied again;
// deep grey running from white is turned; and two 16-bit samples, grey and
// alpha, which the reader hands over as four bytes of colour, are read as
// the two samples they are.
struct Samples {
    bool opaque = false;
    bool premultiplied = false;
    bool fromWhite = false;
    bool greyAlpha16 = false;
    // Grey of 8 bits or fewer in a file that gives no Photometric, which
    // the reader reads from white: turned, as read from black.
    bool turned = false;
};

Samples SamplesOf(const PictureHeader& header) {
    Samples samples;
    if (header.type != PictureType::kTiff) return samples;
    const PictureHeader::TiffSamples& tiff = header.tiff;
    samples.opaque = tiff.alpha == 0;
    samples.premultiplied = tiff.alpha == 1;
    samples.fromWhite = tiff.photometric == 0;
    samples.greyAlpha16 = tiff.photometric <= 1 && tiff.bits == 16 && tiff.perPixel == 2;
    samples.turned = !tiff.photometricTold && tiff.photometric == 1 && tiff.bits <= 8;
    return samples;
}

// A deep grey sample in 8 bits by its type's whole range, as FreeImage
// reads 16-bit colour (the high byte), so that grey and colour agree;
// floating point from 0 to 1, beyond it clamped and NaN black.
BYTE Grey8(uint16_t v) { return static_cast<BYTE>(v >> 8); }
BYTE Grey8(int16_t v) { return static_cast<BYTE>((static_cast<uint16_t>(v) ^ 0x8000u) >> 8); }
BYTE Grey8(uint32_t v) { return static_cast<BYTE>(v >> 24); }
BYTE Grey8(int32_t v) { return static_cast<BYTE>((static_cast<uint32_t>(v) ^ 0x80000000u) >> 24); }
BYTE Grey8(double v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return static_cast<BYTE>(v * 255 + 0.5);
}

// `bitmap` in a new 32-bit bitmap, each pixel written by `pixel(in, x,
// out)` from its row `in`; null when it cannot be held.
template <typename Pixel>
FIBITMAP* Each32(FIBITMAP* bitmap, Pixel pixel) {
    const unsigned width = Fi().FreeImage_GetWidth(bitmap), height = Fi().FreeImage_GetHeight(bitmap);
    FIBITMAP* bits = Fi().FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32, 0, 0, 0);
    if (bits == nullptr) return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = Fi().FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        BYTE* out = Fi().FreeImage_GetScanLine(bits, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, out += 4) pixel(in, x, out);
    }
    return bits;
}

void PutGrey(BYTE* out, BYTE grey, BYTE alpha) {
    out[FI_RGBA_RED] = out[FI_RGBA_GREEN] = out[FI_RGBA_BLUE] = grey;
    out[FI_RGBA_ALPHA] = alpha;
}

// Deep greyscale of sample type T in 32 bits, opaque.
template <typename T>
FIBITMAP* DeepGrey(FIBITMAP* bitmap, bool fromWhite) {
    return Each32(bitmap, [fromWhite](const BYTE* in, unsigned x, BYTE* out) {
        T v;
        std::memcpy(&v, in + sizeof(T) * x, sizeof(T));
        const BYTE grey = Grey8(v);
        PutGrey(out, fromWhite ? static_cast<BYTE>(255 - grey) : grey, 255);
    });
}

// A TIFF of 16-bit grey and alpha as FreeImage reads it: 32 bits a pixel
// holding the two samples' bytes as red, green, blue and alpha, in the
// machine's order.
FIBITMAP* GreyAlpha16(FIBITMAP* bitmap, bool fromWhite) {
    return Each32(bitmap, [fromWhite](const BYTE* row, unsigned x, BYTE* out) {
        const BYTE* in = row + 4 * x;
        const BYTE raw[4] = {in[FI_RGBA_RED], in[FI_RGBA_GREEN], in[FI_RGBA_BLUE], in[FI_RGBA_ALPHA]};
        uint16_t grey, alpha;
        std::memcpy(&grey, raw, 2);
        std::memcpy(&alpha, raw + 2, 2);
        if (fromWhite) grey = static_cast<uint16_t>(~grey);
        PutGrey(out, Grey8(grey), Grey8(alpha));
    });
}

// A CMYK JPEG in colour as djpeg shows it: each of libjpeg's C, M and Y
// samples by its K, rounded (FreeImage, asked for CMYK, hands them over
// inverted; its own conversion truncates).
FIBITMAP* JpegCmykColour(FIBITMAP* cmyk) {
    return Each32(cmyk, [](const BYTE* row, unsigned x, BYTE* out) {
        const BYTE* in = row + 4 * x;
        const unsigned k = 255u - in[3];
        auto by = [k](BYTE c) { return static_cast<BYTE>(((255u - c) * k + 127) / 255); };
        out[FI_RGBA_RED] = by(in[0]);
        out[FI_RGBA_GREEN] = by(in[1]);
        out[FI_RGBA_BLUE] = by(in[2]);
        out[FI_RGBA_ALPHA] = 255;
    });
}

// FreeImage's reader for the type on the file (its messages cleared before);
// null as well when its decoder made up pixels for data it could not read
// or that the file lacks. libjpeg passes on to FreeImage only its first
// warning of a file, which may be a harmless one: a JPEG it warned of is
// decoded once more, every warning heard (one it did not warn of costs
// nothing more). Of a JPEG whose scans leave out a component libjpeg warns
// of nothing, so every JPEG's markers are walked once more, which costs a
// read of the file. libtiff's reports on strips and tiles are heard as the
// reader goes; of JPEG strips, whose scans are walked as a JPEG file's,
// its codec too passes on only libjpeg's first warning of a strip, and once
// a harmless one is heard the strips are decoded once more.
FIBITMAP* LoadUndamaged(const PictureHeader& header, FreeImageIO& io, Source& source) {
    std::optional<TiffDamageListener> tiff;
    if (header.type == PictureType::kTiff) tiff.emplace();
    const bool jpeg = header.type == PictureType::kJpeg;
    // A JPEG with libjpeg's standard decode (the accurate DCT, smooth
    // chroma), the pixels every other viewer shows, not FreeImage's fast
    // one.
    FIBITMAP* loaded = Fi().FreeImage_LoadFromHandle(static_cast<FREE_IMAGE_FORMAT>(FreeImageFormat(header.type)),
                                                     &io, &source, jpeg ? JPEG_ACCURATE | JPEG_CMYK : 0);
    if (loaded == nullptr) return nullptr;
    const bool jpegTiff = tiff && (header.tiff.compression == 7 || tiff->JpegWarned());  // 7: JPEG
    const bool damaged = tiff ? tiff->Heard() || (jpegTiff && TiffJpegDataDamaged(::fileno(source.file), tiff->JpegWarned()))
                              : jpeg && ((!FreeImageMessage().empty() && JpegDataDamaged(source.file)) ||
                                         JpegComponentsUnscanned(source.file));
    if (!damaged) {
        // Of a JPEG, 32 bits a pixel are CMYK.
        if (!jpeg || Fi().FreeImage_GetBPP(loaded) != 32) return loaded;
        FIBITMAP* colour = JpegCmykColour(loaded);
        Fi().FreeImage_Unload(loaded);
        if (colour == nullptr) FreeImageMessage() = "Memory allocation failed";
        return colour;
    }
    Fi().FreeImage_Unload(loaded);
    FreeImageMessage().clear();
    return nullptr;
}

// The bitmap in 32 bits a pixel; null when its type has no such
// conversion.
FIBITMAP* To32Bits(FIBITMAP* bitmap, const Samples& samples, bool& converts) {
    converts = true;
    switch (Fi().FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP:
            if (samples.greyAlpha16 && Fi().FreeImage_GetBPP(bitmap) == 32) return GreyAlpha16(bitmap, samples.fromWhite);
            return Fi().FreeImage_ConvertTo32Bits(bitmap);
        case FIT_RGB16:
        case FIT_RGBA16: return Fi().FreeImage_ConvertTo32Bits(bitmap);
        case FIT_UINT16: return DeepGrey<uint16_t>(bitmap, samples.fromWhite);
        case FIT_INT16: return DeepGrey<int16_t>(bitmap, samples.fromWhite);
        case FIT_UINT32: return DeepGrey<uint32_t>(bitmap, samples.fromWhite);
        case FIT_INT32: return DeepGrey<int32_t>(bitmap, samples.fromWhite);
        case FIT_FLOAT: return DeepGrey<float>(bitmap, samples.fromWhite);
        case FIT_DOUBLE: return DeepGrey<double>(bitmap, samples.fromWhite);
        case FIT_COMPLEX: {
            FIBITMAP* standard = Fi().FreeImage_ConvertToStandardType(bitmap, TRUE);
            if (standard == nullptr) return nullptr;
            FIBITMAP* bits = Fi().FreeImage_ConvertTo32Bits(standard);
            Fi().FreeImage_Unload(standard);
            return bits;
        }
        default: converts = false; return nullptr;
    }
}

// A pixel of the 32-bit bitmap as premultiplied ARGB.
uint32_t Argb(const BYTE* p, const Samples& samples) {
    const uint32_t a = samples.opaque ? 255 : p[FI_RGBA_ALPHA];
    auto over = [&](BYTE c) {
        if (samples.turned) c = static_cast<BYTE>(255 - c);
        return samples.premultiplied ? std::min<uint32_t>(c, a) : c * a / 255;
    };
    return (a << 24) | (over(p[FI_RGBA_RED]) << 16) | (over(p[FI_RGBA_GREEN]) << 8) | over(p[FI_RGBA_BLUE]);
}

// FreeImage's reader for the type, the decoded picture taken only whole and
// at the size its header declared (an animated picture's first frame at
// the frame's size, laid on the transparent canvas), handed to `row` as
// premultiplied ARGB rows from the top.
int Decode(const std::string& path, const PictureHeader& header, const RowSink& row) {
    const long long width = header.width, height = header.height;
    const bool framed = header.frameWidth > 0;
    const long long left = framed ? header.frameLeft : 0, top = framed ? header.frameTop : 0;
    const long long frameWidth = framed ? header.frameWidth : width, frameHeight = framed ? header.frameHeight : height;
    if (left < 0 || top < 0 || frameHeight < 1 || left + frameWidth > width || top + frameHeight > height)
        return kUndecoded;
    // The TIFF kinds FreeImage's reader gets wrong are read with libtiff
    // alone; the header tells which files may be of them. A kind its reader
    // of tiles would write past its bitmap for is refused; so that a
    // directory the header reads otherwise than libtiff cannot slip one
    // through, every tiled file is described by libtiff as well.
    const PictureHeader::TiffSamples& t = header.tiff;
    const TiffSampleLayout kind{t.photometric, t.bits, t.perPixelTold ? t.perPixel : 0, t.format, t.tiled, t.planes};
    const bool ours = header.type == PictureType::kTiff && ReadsTiffSamples(kind);
    if (header.type == PictureType::kTiff && !ours && !FreeImageHoldsTiffSamples(kind)) return kUndecoded;
    if (ours || (header.type == PictureType::kTiff && t.tiled)) {
        switch (ReadTiffPixels(path, width, height, row)) {
            case TiffRead::kNotOurs: break;
            case TiffRead::kDecoded: return kDecoded;
            case TiffRead::kUndecoded: return kUndecoded;
            case TiffRead::kNoMemory: return kNoMemory;
        }
    }
    // The BMP kinds FreeImage's reader refuses or misreads are read here.
    if (header.type == PictureType::kBmp && ReadsBmp(header.bmp)) {
        switch (ReadBmpPixels(path, width, height, row)) {
            case BmpRead::kDecoded: return kDecoded;
            case BmpRead::kUndecoded: return kUndecoded;
            case BmpRead::kNoMemory: return kNoMemory;
        }
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return kUndecoded;
    Source source{file.get()};

    ListenToFreeImage();
    FreeImageMessage().clear();
    FreeImageIO io{&Source::Read, &Source::Write, &Source::Seek, &Source::Tell};
    FIBITMAP* loaded = LoadUndamaged(header, io, source);
    if (loaded == nullptr) return SaysMemory(FreeImageMessage()) ? kNoMemory : kUndecoded;
    const bool whole = Fi().FreeImage_GetWidth(loaded) == frameWidth && Fi().FreeImage_GetHeight(loaded) == frameHeight &&
                       !(header.type == PictureType::kJpeg && source.pastEnd);
    bool converts = false;
    const Samples samples = SamplesOf(header);
    FIBITMAP* bits = whole ? To32Bits(loaded, samples, converts) : nullptr;
    Fi().FreeImage_Unload(loaded);
    // Of the types that convert, a conversion fails only for want of memory
    // for its copy.
    if (bits == nullptr) return whole && converts ? kNoMemory : kUndecoded;
    const auto x0 = static_cast<size_t>(left), w = static_cast<size_t>(frameWidth);
    std::vector<uint32_t> out(static_cast<size_t>(width), 0);
    bool taken = true;
    for (long long y = 0; y < height && taken; ++y) {
        const long long frameRow = y - top;
        if (frameRow < 0 || frameRow >= frameHeight) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(x0), out.begin() + static_cast<std::ptrdiff_t>(x0 + w), 0u);
        } else {
            // FreeImage keeps the bottom row first.
            const BYTE* in = Fi().FreeImage_GetScanLine(bits, static_cast<int>(frameHeight - 1 - frameRow));
            for (size_t x = 0; x < w; ++x) out[x0 + x] = Argb(in + 4 * x, samples);
        }
        taken = row(out.data());
    }
    Fi().FreeImage_Unload(bits);
    return taken ? kDecoded : kUndecoded;
}

}  // namespace

bool FreeImageReader::Prepare() const {
    if (FreeImageFunctions::Get() == nullptr) return false;
    PrepareDecoderChecks();
    return true;
}

ReadOutcome FreeImageReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas) const {
    const std::string path = "/proc/self/fd/" + std::to_string(file.Descriptor());
    uint32_t y = 0;
    const int answer = Decode(path, header, [&](const uint32_t* row) {
        if (y == canvas.height) return false;
        std::copy(row, row + canvas.width, canvas.Row(y++));
        return true;
    });
    if (answer == kDecoded && y == canvas.height) return ReadOutcome::kRead;
    return answer == kNoMemory ? ReadOutcome::kNoMemory : ReadOutcome::kDamaged;
}

}  // namespace quillfen::standin
