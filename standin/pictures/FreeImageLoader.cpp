#include "standin/pictures/FreeImageLoader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <new>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/pictures/FreeImageFunctions.h"
#include "standin/pictures/ImageHeader.h"

namespace quillfen::standin {

namespace {

// The format the file is read as: its content's, else its extension's;
// FIF_UNKNOWN when FreeImage cannot read it.
FREE_IMAGE_FORMAT FormatOf(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !FreeImageFunctions::Get()) return FIF_UNKNOWN;
    FREE_IMAGE_FORMAT format = Fi().FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = Fi().FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !Fi().FreeImage_FIFSupportsReading(format)) return FIF_UNKNOWN;
    return format;
}

std::atomic<unsigned long> g_decodes{0};

VbError OutOfMemory() { return VbError(7, "Out of memory"); }

// FreeImage's readers say "DIB allocation failed ..." or "Memory allocation
// failed", and libpng's "Out of memory" or "Insufficient memory", when the
// pixels cannot be held.
bool SaysMemory(std::string message) {
    std::transform(message.begin(), message.end(), message.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return message.find("memory") != std::string::npos;
}

}  // namespace

unsigned long FreeImageLoader::Decodes() { return g_decodes.load(); }

bool FreeImageLoader::IsPicture(const std::string& path) {
    long long width = 0, height = 0;
    return ReadSize(path, width, height) && width > 0 && height > 0;
}

std::shared_ptr<const ImagePixels> FreeImageLoader::ReadPixels(const std::string& path) {
    const FREE_IMAGE_FORMAT format = FormatOf(path);
    if (format == FIF_UNKNOWN) return nullptr;
    ++g_decodes;
    ListenToFreeImage();
    FreeImageMessage().clear();
    FIBITMAP* loaded = Fi().FreeImage_Load(format, path.c_str(), 0);
    if (loaded == nullptr) {
        // A picture that could not be held is no damaged file.
        if (SaysMemory(FreeImageMessage())) throw OutOfMemory();
        return nullptr;
    }
    // Of the types that convert (the others, floating point and the like,
    // do not), a conversion fails only for want of memory for its copy.
    const FREE_IMAGE_TYPE type = Fi().FreeImage_GetImageType(loaded);
    const bool converts = type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16;
    FIBITMAP* bits = Fi().FreeImage_ConvertTo32Bits(loaded);
    Fi().FreeImage_Unload(loaded);
    if (bits == nullptr) {
        if (converts) throw OutOfMemory();
        return nullptr;
    }
    std::shared_ptr<ImagePixels> image;
    try {
        image = std::make_shared<ImagePixels>();
        image->width = static_cast<int>(Fi().FreeImage_GetWidth(bits));
        image->height = static_cast<int>(Fi().FreeImage_GetHeight(bits));
        image->argb.resize(static_cast<size_t>(image->width) * image->height);
    } catch (const std::bad_alloc&) {
        Fi().FreeImage_Unload(bits);
        throw OutOfMemory();
    }
    for (int y = 0; y < image->height; ++y) {
        // FreeImage keeps the bottom row first.
        const BYTE* row = Fi().FreeImage_GetScanLine(bits, image->height - 1 - y);
        for (int x = 0; x < image->width; ++x) {
            const BYTE* p = row + 4 * x;
            const uint32_t a = p[FI_RGBA_ALPHA];
            const uint32_t r = p[FI_RGBA_RED] * a / 255;
            const uint32_t g = p[FI_RGBA_GREEN] * a / 255;
            const uint32_t b = p[FI_RGBA_BLUE] * a / 255;
            image->argb[static_cast<size_t>(y) * image->width + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    Fi().FreeImage_Unload(bits);
    return image;
}

bool FreeImageLoader::ReadSize(const std::string& path, long long& width, long long& height) {
    const FREE_IMAGE_FORMAT format = FormatOf(path);
    if (format == FIF_UNKNOWN) return false;
    // Formats whose reader would decode every pixel to tell its size.
    if (ImageHeader::Size(path, format, width, height)) return true;
    if (!Fi().FreeImage_FIFSupportsNoPixels(format)) return false;
    FIBITMAP* header = Fi().FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
    if (header == nullptr) return false;
    width = Fi().FreeImage_GetWidth(header);
    height = Fi().FreeImage_GetHeight(header);
    Fi().FreeImage_Unload(header);
    return true;
}

std::shared_ptr<os::Picture> FreeImageLoader::Load(const std::string& path) {
    if (unavailable_) throw VbError(429, "ActiveX component can't create object");
    const auto image = ReadPixels(path);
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
