/*
 * Reads a picture file with FreeImage into a top-down bitmap of packed pixels. The format comes
 * from the file's content, or from its name when the content says nothing. A file that is missing,
 * not regular or not readable gives nullptr rather than an error; only an unavailable loader
 * raises.
 */
#include "platform/standin/pictures/FreeImageLoader.h"

#include <FreeImage.h>

#include <filesystem>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

std::shared_ptr<os::Picture> FreeImageLoader::Load(const std::string& path) {
    if (unavailable_) throw VbError(429, "ActiveX component can't create object");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
    FIBITMAP* loaded = FreeImage_Load(format, path.c_str(), 0);
    if (loaded == nullptr) return nullptr;
    // Every input depth becomes 32 bits per pixel, so each row below is read as four bytes per
    // pixel.
    FIBITMAP* bits = FreeImage_ConvertTo32Bits(loaded);
    FreeImage_Unload(loaded);
    if (bits == nullptr) return nullptr;
    const int width = static_cast<int>(FreeImage_GetWidth(bits));
    const int height = static_cast<int>(FreeImage_GetHeight(bits));
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first.
        const BYTE* row = FreeImage_GetScanLine(bits, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = row + 4 * x;
            const unsigned a = p[FI_RGBA_ALPHA];
            // Each channel is multiplied by alpha, which lays the pixel over black: white at alpha
            // 128 becomes 255 * 128 / 255 = 128 in every channel, truncated by integer division.
            const unsigned r = p[FI_RGBA_RED] * a / 255;
            const unsigned g = p[FI_RGBA_GREEN] * a / 255;
            const unsigned b = p[FI_RGBA_BLUE] * a / 255;
            // Red goes in the low byte, then green, then blue, so opaque red packs to 0x0000FF and
            // the half-transparent white to 0x808080.
            pixels[static_cast<size_t>(y) * width + x] = r | (g << 8) | (b << 16);
        }
    }
    FreeImage_Unload(bits);
    return os::Picture::Bitmap(width, height, std::move(pixels), path);
}

}  // namespace quillfen::standin
