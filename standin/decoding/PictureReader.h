#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

// Where a reader writes a picture: width by height pixels of premultiplied
// ARGB (0xAARRGGBB, the colour laid over black: cairo's ARGB32), rows from
// the top, in memory the caller owns and has zeroed (transparent black), so
// a reader writes only the pixels its file gives.
struct PixelCanvas {
    uint32_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;

    uint32_t* Row(uint32_t y) const { return pixels + static_cast<size_t>(y) * width; }
};

// What a read gives; a decoding child's exit status.
enum class ReadOutcome : int {
    kRead = 0,        // every pixel of the file's picture written
    kDamaged = 1,     // no picture: its data ends before its pixels do, or its
                      // decoder reports data it could not read or fails on it
    kNoMemory = 2,    // the decoder's own memory ran out
    kKindNotRead = 3, // a picture, but of a kind of samples that is not read
    kRunsOn = 4,      // a file that goes on outside its picture's data for
                      // more than a file holds there (a JPEG's bytes between
                      // its segments, or after its image without its end)
    kTooManyScans = 5,// a JPEG coded in more scans than a picture needs
};

// A format's reader: measures a picture file's header (Measure), then
// decodes a file whose header it measured (sized, not cut, not too large)
// into a canvas of the header's size; an animated picture's first frame
// where the header places it on the canvas. Only the pixels are read: no
// metadata the file carries (Exif, IPTC, XMP, text, colour profiles,
// thumbnails) is parsed. Readers hold no state: one serves every file, in
// the process or in a decoding child, and what the decode needs of the
// header's walk it finds in the header's layout, not walked again.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    // The header of a file of the reader's type (`header.type` set): the
    // size it declares (PictureHeader::Declare), whether its data can hold
    // it (`cut`), where an animation's first frame lies, and the layout its
    // decode goes by; no size where the file is none the reader takes.
    // Bounded by `limits`, and reads no pixel.
    virtual void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const = 0;
    virtual ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                             const Limits& limits) const = 0;
    // Loads what the reader needs (its library), once in the process, before
    // a decode forks, so that no child loads it again; false when it cannot
    // be had, and then the reader reads nothing.
    virtual bool Prepare() const { return true; }
};

// The reader of a type; null for kNone.
const PictureReader* ReaderFor(PictureType type);

}  // namespace quillfen::standin
