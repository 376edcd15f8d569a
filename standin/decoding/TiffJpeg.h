#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillfen::standin {

struct JpegFunctions;

// Decodes the JPEG-compressed strips or tiles of a TIFF with libjpeg, from
// their raw data after the file's JPEGTables, with the very settings and
// checks of libtiff's JPEG codec, so that the samples are those libtiff
// gives; but every warning of libjpeg is heard (libtiff's codec passes on
// only the first of a strip), so that damage after a harmless warning is
// heard in the one decode. A strip or tile is damaged when libjpeg fails on
// it or warns of pixels it made up, when libtiff's codec would refuse it or
// warn of it (of a size other than its strip's or tile's, progressive), or
// when its data ends before every component has had a scan, which neither
// reports. The units are decoded in the order libtiff would: one
// decompressor for all, tables a unit defines staying for the next.
class TiffJpeg {
public:
    // What libtiff's codec takes from the directory.
    struct Layout {
        unsigned samples = 1;     // SamplesPerPixel
        unsigned bits = 8;
        bool separate = false;    // each sample in a plane of its own
        bool tiled = false;
        bool ycbcr = false;       // Photometric YCbCr
        bool toRgb = false;       // YCbCr turned into RGB (JPEGCOLORMODE_RGB)
        unsigned hSampling = 1, vSampling = 1;  // YCbCr's; 1 for the others
        uint32_t width = 0, height = 0;         // the picture's
        uint32_t unitWidth = 0, unitRows = 0;   // a tile's, or the picture's width and RowsPerStrip
    };
    enum class Outcome { kRead, kDamaged, kNoMemory };

    TiffJpeg(const JpegFunctions& jpeg, const Layout& layout, std::span<const uint8_t> tables);
    ~TiffJpeg();
    TiffJpeg(const TiffJpeg&) = delete;
    TiffJpeg& operator=(const TiffJpeg&) = delete;

    // Decodes a unit's raw `data` into `rows` rows of `rowBytes` (libtiff's
    // scanline or tile row) at `out`. `firstRow`: the picture's row the
    // strip starts at (0 for a tile); `plane`: its sample's plane.
    Outcome Decode(std::span<const uint8_t> data, uint32_t firstRow, unsigned plane, uint8_t* out, size_t rowBytes,
                   uint32_t rows);

    struct State;  // libjpeg's, kept apart from the frames that set its jumps

private:
    std::unique_ptr<State> state_;
};

}  // namespace quillfen::standin
