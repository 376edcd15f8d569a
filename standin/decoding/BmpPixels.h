#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "standin/decoding/BmpReader.h"

namespace quillfen::standin {

// What FreeImage's reader calls in its branch for BMP files, which none
// reaches any more: ReaderFor gives BmpReader for every BMP. Kept until that
// branch goes, and reading every BMP as BmpReader does, so that no BMP
// reaches FreeImage through it either.
inline bool ReadsBmp(const PictureHeader::BmpLayout&) { return true; }

enum class BmpRead { kDecoded, kUndecoded, kNoMemory };

inline BmpRead ReadBmpPixels(const std::string& path, long long width, long long height,
                             const std::function<bool(const uint32_t* row)>& row) {
    const OpenPicture open(path);
    const PictureFile file = open.File();
    const PictureHeader header = ImageHeader::Read(file);
    if (header.type != PictureType::kBmp || header.cut || header.width != width || header.height != height)
        return BmpRead::kUndecoded;
    try {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        const PixelCanvas canvas{pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        switch (BmpReader().Read(file, header, canvas)) {
            case ReadOutcome::kRead: break;
            case ReadOutcome::kNoMemory: return BmpRead::kNoMemory;
            default: return BmpRead::kUndecoded;
        }
        for (uint32_t y = 0; y < canvas.height; ++y)
            if (!row(canvas.Row(y))) return BmpRead::kUndecoded;
        return BmpRead::kDecoded;
    } catch (const std::bad_alloc&) {
        return BmpRead::kNoMemory;
    }
}

}  // namespace quillfen::standin
