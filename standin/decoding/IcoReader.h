#pragma once

#include <cstdint>

#include "standin/decoding/BmpReader.h"
#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// What an icon's measure found of its first image, for its decode: the
// image's bytes in the file, and the PNG's header as the PNG reader measured
// it (with the PNG's own layout), or the bitmap's layout within the image.
struct IcoLayout : PictureLayout {
    uint64_t at = 0;
    uint64_t bytes = 0;
    bool png = false;
    PictureHeader pngHeader;
    BitmapLayout bitmap;
};

// An icon file's first image, as its directory lists it, read from the
// image's bytes alone (as many as the directory gives it, within the file):
// a PNG, by the PNG reader; or a bitmap, an information header of 40 bytes
// with twice the height (the colours, then the transparency mask), read as
// icons have always been read, the mask unread: a palette of every colour
// the depth has, 16 bits of 5-5-5, 32 bits with the fourth byte as alpha,
// colour of fewer bits opaque.
class IcoReader : public PictureReader {
public:
    IcoReader() = default;
    // With the reader of its PNG images (else the PNG type's).
    explicit IcoReader(const PictureReader& png) : png_(&png) {}

    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
    // The PNG reader's library, for an icon's image may be a PNG.
    bool Prepare() const override;

private:
    const PictureReader& Png() const;

    const PictureReader* png_ = nullptr;
};

}  // namespace quillfen::standin
