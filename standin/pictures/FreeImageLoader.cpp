#include "standin/pictures/FreeImageLoader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <new>
#include <span>
#include <system_error>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/pictures/FreeImageFunctions.h"
#include "standin/pictures/ImageHeader.h"
#include "standin/pictures/LargeBlock.h"

namespace quillfen::standin {

namespace {

std::atomic<unsigned long> g_decodes{0};
std::atomic<unsigned> g_cpuSeconds{30}, g_wallSeconds{60};
std::atomic<FreeImageLoader::Decoder> g_decoder{nullptr};

VbError OutOfMemory() { return VbError(7, "Out of memory"); }

// A decode's answers.
enum Answer { kDecoded = 0, kUndecoded = 1, kNoMemory = 2 };

// FreeImage's readers say "DIB allocation failed ..." or "Memory
// allocation failed", and libpng "Out of memory" or "Insufficient memory",
// when the pixels cannot be held; libjpeg warns of a "Premature end of JPEG
// file" and makes up the rest of the picture.
bool Says(std::string message, const char* what) {
    std::transform(message.begin(), message.end(), message.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return message.find(what) != std::string::npos;
}

// FreeImage's reader for the type, the decoded picture taken only whole and
// at the size its header declared, handed to `row` as premultiplied ARGB
// rows from the top.
int Decode(const std::string& path, int format, long long width, long long height, const FreeImageLoader::RowSink& row) {
    ListenToFreeImage();
    FreeImageMessage().clear();
    FIBITMAP* loaded = Fi().FreeImage_Load(static_cast<FREE_IMAGE_FORMAT>(format), path.c_str(), 0);
    if (loaded == nullptr) return Says(FreeImageMessage(), "memory") ? kNoMemory : kUndecoded;
    // Of the types that convert (the others, floating point and the like,
    // do not), a conversion fails only for want of memory for its copy.
    const FREE_IMAGE_TYPE type = Fi().FreeImage_GetImageType(loaded);
    const bool converts = type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16;
    const bool whole = Fi().FreeImage_GetWidth(loaded) == width && Fi().FreeImage_GetHeight(loaded) == height &&
                       !Says(FreeImageMessage(), "premature end");
    FIBITMAP* bits = whole ? Fi().FreeImage_ConvertTo32Bits(loaded) : nullptr;
    Fi().FreeImage_Unload(loaded);
    if (bits == nullptr) return whole && converts ? kNoMemory : kUndecoded;
    const auto w = static_cast<size_t>(width);
    std::vector<uint32_t> out(w);
    bool taken = true;
    for (long long y = 0; y < height && taken; ++y) {
        // FreeImage keeps the bottom row first.
        const BYTE* in = Fi().FreeImage_GetScanLine(bits, static_cast<int>(height - 1 - y));
        for (size_t x = 0; x < w; ++x) {
            const BYTE* p = in + 4 * x;
            const uint32_t a = p[FI_RGBA_ALPHA];
            const uint32_t r = p[FI_RGBA_RED] * a / 255;
            const uint32_t g = p[FI_RGBA_GREEN] * a / 255;
            const uint32_t b = p[FI_RGBA_BLUE] * a / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        taken = row(out.data());
    }
    Fi().FreeImage_Unload(bits);
    return taken ? kDecoded : kUndecoded;
}

}  // namespace

unsigned long FreeImageLoader::Decodes() { return g_decodes.load(); }

bool FreeImageLoader::TooLarge(long long width, long long height) {
    constexpr long long kMostSide = 32767, kMostPixels = 1LL << 26;
    return width > kMostSide || height > kMostSide || width * height > kMostPixels;
}

ChildLimits FreeImageLoader::DecodeLimits(long long width, long long height) {
    // A reader's own copy of the pixels, in up to 64 bits a pixel, its
    // 32-bit conversion, and half a gigabyte for the rest.
    ChildLimits limits;
    limits.cpuSeconds = g_cpuSeconds;
    limits.wallSeconds = g_wallSeconds;
    limits.memoryBytes = 12ull * static_cast<unsigned long long>(width * height) + (512ull << 20);
    return limits;
}

void FreeImageLoader::SetDecodeTimes(unsigned cpuSeconds, unsigned wallSeconds) {
    g_cpuSeconds = cpuSeconds;
    g_wallSeconds = wallSeconds;
}

void FreeImageLoader::SetDecoder(Decoder decoder) { g_decoder = decoder; }

bool FreeImageLoader::IsPicture(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const PictureHeader header = ImageHeader::Read(path);
    return header.Sized() && !header.cut;
}

bool FreeImageLoader::ReadSize(const std::string& path, long long& width, long long& height) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const PictureHeader header = ImageHeader::Read(path);
    if (!header.Sized()) return false;
    width = header.width;
    height = header.height;
    return true;
}

std::shared_ptr<const ImagePixels> FreeImageLoader::ReadPixels(const std::string& path, Decoding decoding) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    const PictureHeader header = ImageHeader::Read(path);
    if (!header.Sized() || header.cut || TooLarge(header.width, header.height) || !FreeImageFunctions::Get())
        return nullptr;
    const auto width = static_cast<size_t>(header.width), pixels = width * static_cast<size_t>(header.height);
    const int format = ImageHeader::FreeImageFormat(header.type);
    const Decoder decoder = g_decoder;
    auto decode = [&](const RowSink& row) {
        return decoder != nullptr ? decoder(path, header.width, header.height, row)
                                  : Decode(path, format, header.width, header.height, row);
    };
    try {
        auto image = std::make_shared<ImagePixels>();
        image->width = static_cast<int>(header.width);
        image->height = static_cast<int>(header.height);
        image->argb.resize(pixels);
        AdviseHugePages(image->argb.data(), pixels * sizeof(uint32_t));
        ++g_decodes;
        int answer = kUndecoded;
        if (decoding == Decoding::kInProcess) {
            size_t y = 0;
            answer = decode([&](const uint32_t* row) {
                if (y == static_cast<size_t>(header.height)) return false;
                std::copy(row, row + width, image->argb.begin() + static_cast<std::ptrdiff_t>(y++ * width));
                return true;
            });
        } else {
            // The rows come back through a pipe straight into the picture.
            const std::span<uint8_t> into(reinterpret_cast<uint8_t*>(image->argb.data()), pixels * sizeof(uint32_t));
            const ChildOutcome outcome = RunInChild(DecodeLimits(header.width, header.height), into, [&](ToParent& parent) {
                return decode([&](const uint32_t* row) { return parent.Send(row, width * sizeof(uint32_t)); });
            });
            if (outcome.answered) answer = outcome.answer;
            if (answer == kDecoded && outcome.received != into.size()) answer = kUndecoded;
        }
        if (answer == kNoMemory) throw OutOfMemory();
        return answer == kDecoded ? image : nullptr;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

std::shared_ptr<os::Picture> FreeImageLoader::Load(const std::string& path) {
    if (unavailable_) throw VbError(429, "ActiveX component can't create object");
    const auto image = ReadPixels(path, Decoding::kInProcess);
    if (!image) return nullptr;
    // Premultiplied colours are the colours laid over black.
    std::vector<uint32_t> pixels(image->argb.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = image->argb[i];
        pixels[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
    return os::Picture::Bitmap(image->width, image->height, std::move(pixels), path);
}

}  // namespace quillfen::standin
