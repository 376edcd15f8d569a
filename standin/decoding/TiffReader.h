#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// Reads a TIFF file's first image with libtiff (looked up by its soname),
// pixels only: libtiff is shown only the tags that describe them (TiffFile),
// and JPEG strips and tiles are decoded apart with libjpeg, every warning
// heard (TiffJpeg). A band of strips or tiles across the picture is held at
// a time, and written into the canvas as it is read.
//
// Each kind of samples gives the pixels it has always given: an alpha
// sample read as each pixel's own, a picture without one opaque,
// premultiplied colour not multiplied again, deep grey by its type's range,
// CMYK by its formula; and odd kinds whose samples' bytes were taken for
// another depth, as they were.
// Kinds of samples not read are refused (kKindNotRead), and so is a strip
// or tile libtiff or libjpeg could not read whole (kDamaged).
// What a TIFF's first directory tells of its samples, which its decoder
// loses or makes up in part: whether they run from white, and whether one
// is alpha (ExtraSamples 1, premultiplied, or 2, straight; 0 when there is
// none, and the picture is opaque); and how they are laid out, which
// decides the decoder. The Photometric is the one the samples are read by
// (TiffPhotometric): a file of none is no picture.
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

    // The directory's values as libtiff keeps them, which its decode goes
    // by (`...Told` where the directory gives them). The Photometric given,
    // which libtiff takes for grey (or RGB, of three samples) where a
    // palette has no colour map it reads, and for YCbCr in old-style JPEG
    // where none or RGB is given.
    unsigned photometricGiven = 0;
    bool photometricGivenTold = false;
    bool bitsTold = false;
    bool formatTold = false;  // SampleFormat, or the older DataType
    uint32_t rowsPerStrip = UINT32_MAX;
    bool rowsTold = false;
    uint32_t tileWidth = 0, tileRows = 0;
    // The first extra sample's kind, where libtiff keeps the ExtraSamples
    // (of no more samples than there are, each of a kind it knows); 0 for
    // none.
    unsigned extraKept = 0;
    // The colour map libtiff reads, of a palette of 8 bits or fewer: the
    // reds, the greens, the blues (1 << bits each); empty without one.
    std::vector<uint16_t> colourMap;
};

struct TiffLayout : PictureLayout {
    TiffSamples samples;
    bool little = true;  // of the little-endian byte order
    // The first directory as libtiff is shown it (TiffFile).
    std::vector<uint8_t> directory;
    // The samples as a refusal names them: how many, of what, making what
    // colour, and how they are laid out.
    std::string Kind() const override;
};

class TiffReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
    bool Prepare() const override;
};

// The Photometric a TIFF's samples are read by: the one its directory gives
// (`told`), or, where it gives none, the one readers commonly take
// (libtiff's own RGBA reader does): grey from black where one sample is a
// colour, RGB where three are, the others being its extra samples
// (`extras`, of `perPixel`, as the file's ExtraSamples counts them).
// kNoPhotometric where the value given is none libtiff knows, or none can
// be taken: such a file is no picture.
constexpr unsigned kNoPhotometric = 0xFFFF;
unsigned TiffPhotometric(bool told, unsigned value, unsigned perPixel, unsigned extras);

}  // namespace quillfen::standin
