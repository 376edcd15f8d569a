#pragma once

#include <memory>
#include <string>

namespace quillfen::os {

class Picture;

// Loads picture files (PNG, BMP, GIF, JPEG, TIFF ...) into bitmap pictures.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;

    // The file as a bitmap picture of its size; null when the file is missing
    // or cannot be read as an image. Raises when the loader itself fails.
    virtual std::shared_ptr<Picture> Load(const std::string& path) = 0;
};

}  // namespace quillfen::os
