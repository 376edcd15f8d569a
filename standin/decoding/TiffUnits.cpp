#include "standin/decoding/TiffUnits.h"

#include <algorithm>
#include <span>

#include "standin/decoding/JpegLibrary.h"

namespace quillfen::standin {

TiffDirectory ReadTiffDirectory(const TiffFunctions& t, TIFF* tif) {
    TiffDirectory d;
    t.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
    t.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);
    d.photometricTold = t.TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric) != 0;
    t.TIFFGetField(tif, TIFFTAG_COMPRESSION, &d.compression);
    d.bitsTold = t.TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &d.bits) != 0;
    d.samplesTold = t.TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &d.samples) != 0;
    d.formatTold = t.TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &d.format) != 0;
    d.rowsTold = t.TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &d.rowsPerStrip) != 0;
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
    if (!t.TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &d.extras, &d.extraTypes) || d.extraTypes == nullptr) d.extras = 0;
    d.tiled = t.TIFFIsTiled(tif) != 0;
    if (d.tiled && (!t.TIFFGetField(tif, TIFFTAG_TILEWIDTH, &d.tileWidth) || !t.TIFFGetField(tif, TIFFTAG_TILELENGTH, &d.tileRows)))
        d.tileWidth = d.tileRows = 0;
    return d;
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
