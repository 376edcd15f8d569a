#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "standin/decoding/Limits.h"
#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

// The picture types the host inserts, told by the file's content alone.
enum class PictureType { kNone, kPng, kJpeg, kGif, kBmp, kTiff, kIco, kWebp };

// What a format's reader measured of a file that its decode goes by (where
// the image lies, how its samples are kept): the reader's own kind, made by
// its header walk and read by its decode, which a decoding child inherits.
struct PictureLayout {
    virtual ~PictureLayout() = default;
    // The kind of samples as a refusal names it ("a JPEG of 2 colour
    // components"); empty where the format tells none.
    virtual std::string Kind() const { return {}; }
};

// What a picture file's header declares.
struct PictureHeader {
    PictureType type = PictureType::kNone;  // kNone: no picture of the types taken
    // The size in pixels, each side 1 to 2^31 - 1; 0 by 0 when the header
    // does not tell it or tells one the format does not hold.
    long long width = 0;
    long long height = 0;
    // The data is shorter than the declared pixels need: a damaged picture.
    bool cut = false;
    // Where an animated picture's first frame lies on the canvas the header
    // declares (width by height), which is larger than the frame; 0 wide
    // when the decoder gives the whole canvas.
    long long frameLeft = 0;
    long long frameTop = 0;
    long long frameWidth = 0;
    long long frameHeight = 0;
    // The reader's own measure of the file; null where it needs none.
    std::shared_ptr<const PictureLayout> layout;

    bool Sized() const { return width > 0 && height > 0; }
    // Sets the size a header declares where each side is one the formats
    // hold; false (and no size) otherwise.
    bool Declare(long long declaredWidth, long long declaredHeight) {
        constexpr long long kMostSide = INT32_MAX;
        if (declaredWidth < 1 || declaredHeight < 1 || declaredWidth > kMostSide || declaredHeight > kMostSide) return false;
        width = declaredWidth;
        height = declaredHeight;
        return true;
    }
    // The layout as the reader's kind, or null.
    template <typename Layout>
    const Layout* LayoutAs() const {
        return dynamic_cast<const Layout*>(layout.get());
    }
};

// Reads the type of a picture file, then its header by its format's reader
// (PictureReader::Measure), with bounded effort (a few reads, or one walk
// over the file's blocks, ending at the first thing the format forbids and
// reading at most `limits.headerBytes` whatever the file's length), never
// handing a byte to a decoder: what the decoder is then given is a file of
// a type it was made for, whose size is known before the first pixel is
// decoded.
class ImageHeader {
public:
    static PictureHeader Read(const std::string& path);
    // The same of a file open to read (none of what is no regular file).
    static PictureHeader Read(const PictureFile& file);
    static PictureHeader Read(const PictureFile& file, const Limits& limits);
    // The type its first bytes tell.
    static PictureType TypeOf(const PictureFile& file);
};

}  // namespace quillfen::standin
