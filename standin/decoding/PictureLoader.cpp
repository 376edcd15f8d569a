/*
 * Decodes a picture file in the process and gives it as a platform bitmap with red and blue
 * swapped and the top byte cleared; raises error 429 while set unavailable, and gives null when
 * the decoder gives nothing.
 */
#include "standin/decoding/PictureLoader.h"

#include <utility>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/decoding/PictureDecoder.h"

namespace quillfen::standin {

std::shared_ptr<os::Picture> PictureLoader::Load(const std::string& path) {
    if (unavailable_) throw VbError(429, "ActiveX component can't create object");
    const auto image = PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess);
    if (!image) return nullptr;
    // Premultiplied colours are the colours laid over black.
    std::vector<uint32_t> pixels(image->argb.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = image->argb[i];
        // For example, 0x80112233 becomes 0x00332211.
        pixels[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
    return os::Picture::Bitmap(image->width, image->height, std::move(pixels), path);
}

}  // namespace quillfen::standin
