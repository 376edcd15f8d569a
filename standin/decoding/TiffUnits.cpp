#include "standin/decoding/TiffUnits.h"

#include <algorithm>
#include <span>

#include "standin/decoding/JpegLibrary.h"

namespace quillfen::standin {

bool DirectoryOf(const TiffSamples& s, uint32_t width, uint32_t height, const TiffFile& file, TiffDirectory& d) {
    d.width = width, d.height = height;
    d.photometricTold = s.photometricGivenTold;
    d.photometric = static_cast<uint16_t>(s.photometricGiven);
    d.compression = static_cast<uint16_t>(s.compression);
    d.bitsTold = s.bitsTold;
    d.bits = static_cast<uint16_t>(s.bits);
    d.samplesTold = s.perPixelTold;
    d.samples = static_cast<uint16_t>(s.perPixel);
    // Old-style JPEG's samples are of 8 bits, and three of YCbCr, where
    // the directory does not say.
    if (s.compression == COMPRESSION_OJPEG) {
        if (!d.bitsTold) d.bitsTold = true, d.bits = 8;
        if (!d.samplesTold && d.photometric == PHOTOMETRIC_YCBCR) d.samplesTold = true, d.samples = 3;
    }
    d.formatTold = s.formatTold;
    d.format = static_cast<uint16_t>(s.formatTold ? s.format : SAMPLEFORMAT_UINT);
    d.planar = s.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG;
    d.firstExtra = static_cast<uint16_t>(s.extraKept);
    d.tiled = s.tiled;
    if (d.tiled) d.tileWidth = s.tileWidth, d.tileRows = s.tileRows;
    d.rowsTold = s.rowsTold;
    d.rowsPerStrip = s.rowsPerStrip;
    const TiffFunctions& t = file.Functions();
    TIFF* tif = file.Handle();
    // libtiff cuts a lone uncompressed strip of interleaved samples into
    // strips of a few rows, which it reads apart: its rows per strip are
    // then its own, asked of it.
    uint32_t rows = 0;
    if (!d.tiled && !s.planes && s.compression == COMPRESSION_NONE && s.units == 1 &&
        t.TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rows))
        d.rowsTold = true, d.rowsPerStrip = rows;
    // libtiff decodes the strips by its own reading of the directory it is
    // shown, which is the one read here: where it reads a size or a layout
    // otherwise (a value of a type it takes otherwise), its strips are not
    // the picture's.
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG;
    t.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    t.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    return w == width && h == height && bits == d.bits && samples == d.samples && planar == d.planar &&
           (t.TIFFIsTiled(tif) != 0) == d.tiled;
}

tmsize_t TiffUnits::Strip(uint32_t row, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes) {
    const uint32_t strip = t_.TIFFComputeStrip(tif_, row, plane);
    if (d_.compression != COMPRESSION_JPEG) return Checked(t_.TIFFReadEncodedStrip(tif_, strip, out, size));
    const uint32_t first = d_.rowsPerStrip == 0 ? 0 : row / d_.rowsPerStrip * d_.rowsPerStrip;
    const tmsize_t whole = t_.TIFFVStripSize(tif_, std::min(d_.rowsPerStrip, d_.height - std::min(first, d_.height)));
    return Jpeg(strip, first, plane, out, size < 0 || size > whole ? whole : size, rowBytes);
}

tmsize_t TiffUnits::Tile(uint32_t x, uint32_t y, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes) {
    const uint32_t tile = t_.TIFFComputeTile(tif_, x, y, 0, plane);
    if (d_.compression != COMPRESSION_JPEG) return Checked(t_.TIFFReadEncodedTile(tif_, tile, out, size));
    const tmsize_t whole = t_.TIFFTileSize(tif_);
    return Jpeg(tile, 0, plane, out, size < 0 || size > whole ? whole : size, rowBytes);
}

tmsize_t TiffUnits::Jpeg(uint32_t unit, uint32_t firstRow, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes) {
    if (!jpeg_) {
        const JpegFunctions* functions = JpegFunctions::Get();
        if (functions == nullptr) return -1;
        // Set up as libtiff's codec sets itself up, once the RGBA interface
        // has asked it for RGB of YCbCr.
        TiffJpeg::Layout l;
        l.samples = d_.samples;
        l.bits = d_.bits;
        l.separate = d_.planar == PLANARCONFIG_SEPARATE;
        l.tiled = d_.tiled;
        l.ycbcr = d_.photometricTold && d_.photometric == PHOTOMETRIC_YCBCR;
        int mode = JPEGCOLORMODE_RAW;
        t_.TIFFGetField(tif_, TIFFTAG_JPEGCOLORMODE, &mode);
        l.toRgb = mode == JPEGCOLORMODE_RGB;
        if (l.ycbcr) {
            uint16_t h = 2, v = 2;
            t_.TIFFGetFieldDefaulted(tif_, TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
            l.hSampling = h, l.vSampling = v;
        }
        l.width = d_.width, l.height = d_.height;
        l.unitWidth = d_.tiled ? d_.tileWidth : d_.width;
        l.unitRows = d_.tiled ? d_.tileRows : d_.rowsPerStrip;
        uint32_t length = 0;
        const uint8_t* tables = nullptr;
        if (!t_.TIFFGetField(tif_, TIFFTAG_JPEGTABLES, &length, &tables) || tables == nullptr) length = 0;
        jpeg_ = std::make_unique<TiffJpeg>(*functions, l, std::span<const uint8_t>(tables, length));
    }
    // The unit's raw data, within the file.
    const uint64_t count = t_.TIFFGetStrileByteCount(tif_, unit);
    if (count == 0 || count > file_.Size() || rowBytes <= 0) return -1;
    raw_.resize(static_cast<size_t>(count));
    const auto n = static_cast<tmsize_t>(count);
    const tmsize_t got = d_.tiled ? t_.TIFFReadRawTile(tif_, unit, raw_.data(), n) : t_.TIFFReadRawStrip(tif_, unit, raw_.data(), n);
    if (Checked(got) < 0) return -1;
    const auto rows = static_cast<uint32_t>(size / rowBytes);
    switch (jpeg_->Decode(std::span<const uint8_t>(raw_.data(), static_cast<size_t>(got)), firstRow, plane, out,
                          static_cast<size_t>(rowBytes), rows)) {
        case TiffJpeg::Outcome::kRead: return static_cast<tmsize_t>(rows) * rowBytes;
        case TiffJpeg::Outcome::kNoMemory: noMemory_ = true; return -1;
        case TiffJpeg::Outcome::kDamaged: return -1;
    }
    return -1;
}

}  // namespace quillfen::standin
