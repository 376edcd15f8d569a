#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "standin/decoding/Limits.h"
#include "standin/decoding/PictureReader.h"
#include "standin/decoding/ReaderTools.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffJpeg.h"
#include "standin/decoding/TiffReader.h"

namespace quillfen::standin {

// What the readers of a TIFF's samples share: the first directory's values,
// its strips and tiles decoded.

// The first directory's values as libtiff keeps them; `told` where the
// directory gives the tag (a reader asking for one it lacks keeps its own
// default).
struct TiffDirectory {
    uint32_t width = 0, height = 0;
    bool photometricTold = false, bitsTold = false, samplesTold = false, formatTold = false, rowsTold = false;
    uint16_t photometric = 0;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t rowsPerStrip = UINT32_MAX;
    uint16_t firstExtra = 0;  // the first extra sample's kind (EXTRASAMPLE_...), 0 without one
    bool tiled = false;
    uint32_t tileWidth = 0, tileRows = 0;
};

// The first directory's values, as the header's walk read them (`s`) and
// libtiff reads the same directory; false where libtiff reads the
// picture's size or its samples' layout otherwise.
bool DirectoryOf(const TiffSamples& s, uint32_t width, uint32_t height, const TiffFile& file, TiffDirectory& d);

// A colour of CMYK as inks have always been read, in the samples' own range
// (`most`), rounded down: red = (most - C) * (most - K) / most, and so on.
inline unsigned InkColour(uint64_t ink, uint64_t black, unsigned most) {
    return static_cast<unsigned>((most - ink) * (most - black) / most);
}

// The bands of strips or tiles across a picture of `height` rows, from the
// top, `unitRows` rows each but the last: `body(y, rows)` reads each, once
// what the largest band holds (`bytes(rows)`: its units' bytes and the rows
// it makes, never fewer for more rows) fits the limits, or the picture is
// refused (kDamaged). The one loop every kind of samples reads its bands by.
template <typename Bytes, typename Body>
ReadOutcome EachBand(uint32_t width, uint32_t height, uint32_t unitRows, const Limits& limits, Bytes&& bytes, Body&& body) {
    if (unitRows == 0) return ReadOutcome::kDamaged;
    const uint32_t most = std::min(unitRows, height);
    if (!limits.BandFits(bytes(most), width, most)) return ReadOutcome::kDamaged;
    for (uint32_t y = 0; y < height; y += unitRows) {
        const ReadOutcome read = body(y, std::min(unitRows, height - y));
        if (read != ReadOutcome::kRead) return read;
        if (unitRows >= height - y) break;  // the last: y + unitRows may wrap
    }
    return ReadOutcome::kRead;
}

// Reads a file's strips and tiles, decoded: JPEG ones with TiffJpeg (one
// decompressor for them all), the others with libtiff's own decoders.
class TiffUnits {
public:
    TiffUnits(const TiffFile& file, const TiffDirectory& d) : file_(file), t_(file.Functions()), tif_(file.Handle()), d_(d) {}

    // The strip of the picture's row `row` in plane `plane`, `size` bytes
    // of it decoded (of rows of `rowBytes`) as libtiff's TIFFReadEncodedStrip
    // decodes them: -1 for the whole strip as its byte count holds it; of
    // an uncompressed one, a size of the strip's or more reads its rows
    // from where it starts, whatever its byte count. The bytes read, or -1
    // when it is damaged or memory ran out (Failure()).
    tmsize_t Strip(uint32_t row, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes);
    // The tile at x, y in plane `plane`, as TIFFReadEncodedTile decodes it.
    tmsize_t Tile(uint32_t x, uint32_t y, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes);
    // Whether a strip's or tile's first rows can be decoded alone: not of
    // PackBits, whose runs may cross from a row into the next (libtiff
    // reports the run cut at the rows asked for as damage).
    bool DecodesPart() const { return d_.compression != COMPRESSION_PACKBITS; }
    // Why the last read failed.
    ReadOutcome Failure() const { return file_.OutOfMemory() || noMemory_ ? ReadOutcome::kNoMemory : ReadOutcome::kDamaged; }

private:
    tmsize_t Checked(tmsize_t got) const { return file_.Damaged() || file_.OutOfMemory() ? -1 : got; }
    tmsize_t Jpeg(uint32_t unit, uint32_t firstRow, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes);

    const TiffFile& file_;
    const TiffFunctions& t_;
    TIFF* tif_;
    const TiffDirectory& d_;
    std::unique_ptr<TiffJpeg> jpeg_;
    std::vector<uint8_t> raw_;
    bool noMemory_ = false;
};

}  // namespace quillfen::standin
