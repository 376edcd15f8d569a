#pragma once

#include <cstdint>
#include <string>

#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

// The picture types the host inserts, told by the file's content alone.
enum class PictureType { kNone, kPng, kJpeg, kGif, kBmp, kTiff, kIco, kWebp };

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
    // Of a TIFF, what its first directory tells of its samples, which its
    // decoder loses or makes up in part: whether they run from white, and
    // whether one is alpha (ExtraSamples 1, premultiplied, or 2, straight;
    // 0 when there is none, and the picture is opaque); and how they are
    // laid out, which decides the decoder. The Photometric is the one the
    // samples are read by (TiffPhotometric): a file of none is no picture.
    struct TiffSamples {
        unsigned photometric = 1;
        bool photometricTold = false;
        unsigned bits = 1;
        unsigned perPixel = 1;
        bool perPixelTold = false;  // SamplesPerPixel given
        unsigned format = 0;        // SampleFormat; 0 when left out
        bool tiled = false;
        bool planes = false;        // each sample in a plane of its own
        unsigned alpha = 0;
        unsigned compression = 1;
        // Its strips or tiles: how many, and the most bytes one decodes to
        // (both 0 where the data was not measured).
        uint64_t units = 0;
        uint64_t unitBytes = 0;
    } tiff;
    // Of a BMP, what its information header tells of how its pixels are
    // kept, which decides the decoder.
    struct BmpLayout {
        unsigned infoSize = 0;  // the information header's bytes; 12: OS/2's core header
        unsigned bits = 0;
        unsigned compression = 0;
        // Bitfields' red, green, blue and alpha, where the header or the
        // masks after a 40-byte one give them.
        uint32_t masks[4] = {};
    } bmp;
    // Of a JPEG, the colour components its frame declares.
    unsigned jpegComponents = 0;
    bool Sized() const { return width > 0 && height > 0; }
};

// Reads the type and the header of a picture file with bounded effort (a
// few reads, or one walk over the file's blocks, ending at the first thing
// the format forbids and reading at most 64 MB whatever the file's length),
// never handing a byte to a decoder: what the decoder is then given is a
// file of a type it was made for, whose size is known before the first
// pixel is decoded.
class ImageHeader {
public:
    static PictureHeader Read(const std::string& path);
    // The same of a file open to read (none of what is no regular file).
    static PictureHeader Read(const PictureFile& file);
};

}  // namespace quillfen::standin
