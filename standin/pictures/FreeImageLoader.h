#pragma once

#include <cstdint>
#include <vector>

#include "platform/os/ImageLoader.h"

namespace quillfen::standin {

// An image file's pixels with their transparency, rows from the top, each
// 0xAARRGGBB with the colour premultiplied by its alpha (cairo's ARGB32).
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// Loads picture files through FreeImage. Transparent pixels are laid over
// black, as the system does when it turns an image with alpha into a bitmap.
class FreeImageLoader : public os::ImageLoader {
public:
    std::shared_ptr<os::Picture> Load(const std::string& path) override;

    // The file's pixels as read; null when the file is missing or is no
    // image FreeImage reads. Raises 7 "Out of memory" when the image is one
    // but its pixels cannot be held.
    static std::shared_ptr<const ImagePixels> ReadPixels(const std::string& path);
    // Whether the file is a picture, told from its type and header alone:
    // a type FreeImage reads whose header declares a size. Nothing is
    // decoded, so it costs the same for a picture too large to hold.
    static bool IsPicture(const std::string& path);
    // How many files ReadPixels has set out to decode in this process (for
    // the callers' tests: what must not be decoded is not).
    static unsigned long Decodes();
    // The image's size in pixels as the file's header gives it, without
    // decoding the pixels (for every format FreeImage reads, through its own
    // header reader or ImageHeader); false when the header cannot tell it.
    static bool ReadSize(const std::string& path, long long& width, long long& height);

    // The loader cannot start (a test of the callers' failure path).
    void SetUnavailable(bool unavailable) { unavailable_ = unavailable; }

private:
    bool unavailable_ = false;
};

}  // namespace quillfen::standin
