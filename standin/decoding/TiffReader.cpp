#include "standin/decoding/TiffReader.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/JpegLibrary.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffJpeg.h"
#include "standin/decoding/TiffPixels.h"

namespace quillfen::standin {

namespace {

// --- The file ---

// The first directory's values as libtiff reads them; `told` where the
// directory gives the tag (a reader asking for one it lacks keeps its own
// default).
struct Directory {
    uint32_t width = 0, height = 0;
    bool photometricTold = false, bitsTold = false, samplesTold = false, formatTold = false, rowsTold = false;
    uint16_t photometric = 0;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t rowsPerStrip = UINT32_MAX;
    uint16_t extras = 0;
    const uint16_t* extraTypes = nullptr;
    bool tiled = false;
    uint32_t tileWidth = 0, tileRows = 0;
};

Directory ReadDirectory(const TiffFunctions& t, TIFF* tif) {
    Directory d;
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

// The most a band of strips or tiles may take past 16 bytes a pixel of its
// rows: strips or tiles far wider or taller than the picture are refused,
// not held.
constexpr uint64_t kMostBandExtra = 64ull << 20;

bool BandFits(uint64_t bytes, uint32_t width, uint32_t rows) { return bytes <= kMostBandExtra + 16ull * width * rows; }

// The most libtiff may allocate at once for a picture: its raw strips and
// tiles are within the file, its decoded ones within the band's bound (a
// coding's working copy of one, twice its size at most), its tables of
// strips and colour maps a few megabytes.
uint64_t MostAllocation(const PictureHeader& header, uint64_t fileSize) {
    const uint64_t pixels = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
    const uint64_t band = kMostBandExtra + 16 * pixels;
    return std::max(fileSize, 2 * band) + (32ull << 20);
}

// Reads strips and tiles, decoded: JPEG ones with TiffJpeg, the others with
// libtiff's own decoders.
class Units {
public:
    Units(const TiffFile& file, const Directory& d) : file_(file), t_(file.Functions()), tif_(file.Handle()), d_(d) {}

    // The strip of the picture's row `row` in plane `plane`, `size` bytes
    // of it decoded (of rows of `rowBytes`) as libtiff's TIFFReadEncodedStrip
    // decodes them: -1 for the whole strip as its byte count holds it; of
    // an uncompressed one, a size of the strip's or more reads its rows
    // from where it starts, whatever its byte count. The bytes read, or -1
    // when it is damaged or memory ran out (Failure()).
    tmsize_t Strip(uint32_t row, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes) {
        const uint32_t strip = t_.TIFFComputeStrip(tif_, row, plane);
        if (d_.compression != COMPRESSION_JPEG) return Checked(t_.TIFFReadEncodedStrip(tif_, strip, out, size));
        const uint32_t first = d_.rowsPerStrip == 0 ? 0 : row / d_.rowsPerStrip * d_.rowsPerStrip;
        const tmsize_t whole = t_.TIFFVStripSize(tif_, std::min(d_.rowsPerStrip, d_.height - std::min(first, d_.height)));
        return Jpeg(strip, first, plane, out, size < 0 || size > whole ? whole : size, rowBytes);
    }
    // The tile at x, y in plane `plane`, as TIFFReadEncodedTile decodes it.
    tmsize_t Tile(uint32_t x, uint32_t y, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes) {
        const uint32_t tile = t_.TIFFComputeTile(tif_, x, y, 0, plane);
        if (d_.compression != COMPRESSION_JPEG) return Checked(t_.TIFFReadEncodedTile(tif_, tile, out, size));
        const tmsize_t whole = t_.TIFFTileSize(tif_);
        return Jpeg(tile, 0, plane, out, size < 0 || size > whole ? whole : size, rowBytes);
    }
    ReadOutcome Failure() const { return file_.OutOfMemory() || noMemory_ ? ReadOutcome::kNoMemory : ReadOutcome::kDamaged; }

private:
    tmsize_t Checked(tmsize_t got) const { return file_.Damaged() || file_.OutOfMemory() ? -1 : got; }

    tmsize_t Jpeg(uint32_t unit, uint32_t firstRow, uint16_t plane, uint8_t* out, tmsize_t size, tmsize_t rowBytes) {
        if (!jpeg_) {
            const JpegFunctions* functions = JpegFunctions::Get();
            if (functions == nullptr) return -1;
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
        const uint64_t count = t_.TIFFGetStrileByteCount(tif_, unit);
        if (count == 0 || count > file_.Size()) return -1;
        raw_.resize(static_cast<size_t>(count));
        const auto n = static_cast<tmsize_t>(count);
        const tmsize_t got = d_.tiled ? t_.TIFFReadRawTile(tif_, unit, raw_.data(), n) : t_.TIFFReadRawStrip(tif_, unit, raw_.data(), n);
        if (Checked(got) < 0 || rowBytes <= 0) return -1;
        const auto rows = static_cast<uint32_t>(size / rowBytes);
        switch (jpeg_->Decode(std::span<const uint8_t>(raw_.data(), static_cast<size_t>(got)), firstRow, plane, out,
                              static_cast<size_t>(rowBytes), rows)) {
            case TiffJpeg::Outcome::kRead: return static_cast<tmsize_t>(rows) * rowBytes;
            case TiffJpeg::Outcome::kNoMemory: noMemory_ = true; return -1;
            case TiffJpeg::Outcome::kDamaged: return -1;
        }
        return -1;
    }

    const TiffFile& file_;
    const TiffFunctions& t_;
    TIFF* tif_;
    const Directory& d_;
    std::unique_ptr<TiffJpeg> jpeg_;
    std::vector<uint8_t> raw_;
    bool noMemory_ = false;
};

// How the corrected samples are read, from what the header tells: a picture
// without an alpha sample is opaque; premultiplied alpha is not multiplied
// again; deep grey running from white is turned; two 16-bit samples of grey
// and alpha, handed over as four bytes of colour, are read as the two
// samples they are; grey of 8 bits or fewer in a file that gives no
// Photometric, read from white, is turned.
struct Samples {
    bool opaque = false;
    bool premultiplied = false;
    bool fromWhite = false;
    bool greyAlpha16 = false;
    bool turned = false;
};

Samples SamplesOf(const PictureHeader::TiffSamples& tiff) {
    Samples samples;
    samples.opaque = tiff.alpha == 0;
    samples.premultiplied = tiff.alpha == 1;
    samples.fromWhite = tiff.photometric == PHOTOMETRIC_MINISWHITE;
    samples.greyAlpha16 = tiff.photometric <= PHOTOMETRIC_MINISBLACK && tiff.bits == 16 && tiff.perPixel == 2;
    samples.turned = !tiff.photometricTold && tiff.photometric == PHOTOMETRIC_MINISBLACK && tiff.bits <= 8;
    return samples;
}

// What a read reaching the canvas sees of it.
struct Target {
    const PixelCanvas& canvas;
    uint32_t* Row(uint32_t y) const { return canvas.Row(y); }
};

// ==========================================================================
// The kinds FreeImage's reader got wrong, read here:
// - 8-bit grey (from black or from white) or palette with more than one
//   sample, or without SamplesPerPixel: FreeImage kept a single alpha for
//   each grey or index (the last one its rows gave it) and could not read
//   them in tiles; and 8-bit signed grey, which it read as unsigned;
// - 16-bit grey with more than one extra sample, which FreeImage took for
//   colour, or signed with one, which it read as unsigned; and deep grey
//   (32 or 64 bits) with extra samples, which it refused or, in tiles,
//   wrote past its bitmap;
// - CMYK of 8 or 16 bits in tiles, whose inks FreeImage handed back as
//   colours, and with an alpha sample (strips too), which it refused;
// - colour of 8 or 16 bits with more than one extra sample in tiles, which
//   FreeImage refused or wrote past its bitmap;
// - tiles with their samples in planes, which it refused: grey of 8 or 16
//   bits (and of one sample of 32 bits, or floating point of 32 or 64),
//   palette, colour of 8 or 16 bits, CMYK;
// - grey of 1 or 4 bits with extra samples, whose bytes FreeImage took for
//   grey or colour samples of 8 or 16 bits;
// - colour and CMYK of signed 8-bit samples, which FreeImage read as
//   unsigned.
// Strips or tiles, samples interleaved or in planes. The samples are read
// as FreeImage read those of the kinds it read right: 16 or 32 bits by
// their high byte, signed ones from their least value (black), floating
// point from 0 to 1, CMYK converted by its formula, red = (max - C) *
// (max - K) / max and so on; grey of fewer bits by its range.
// ==========================================================================

enum class OwnKind { kGrey, kPalette, kRgb, kCmyk };

struct OwnLayout {
    OwnKind kind = OwnKind::kGrey;
    uint32_t width = 0, height = 0;
    unsigned bits = 8;        // a sample's: below 8 (grey), 8, 16, 32 or 64
    unsigned perPixel = 1;    // samples
    bool separate = false;    // each sample in a plane of its own
    bool tiled = false;
    uint32_t unitWidth = 0;   // a strip's or tile's pixels across, and rows
    uint32_t unitRows = 0;
    uint64_t rowBytes = 0;    // of a strip's or tile's row, in one plane
    unsigned colours = 1;     // samples before the alpha sample, when there is one
    bool alpha = false;
    bool premultiplied = false;
    bool fromWhite = false;
    bool isSigned = false;
    bool isFloat = false;
    uint8_t palette[3][256] = {};
};

// A band of strips or tiles: the rows y0.. of every one across the
// picture, in each plane the pixels need (the first ones: the colour
// samples, then the alpha), or the one plane of interleaved samples.
struct OwnBand {
    unsigned planes = 1;
    std::vector<std::vector<uint8_t>> units;  // [plane * across + unit across]
};

// The sample `s` of the pixel at `x` of row `r` of the band, as it is
// stored (libtiff has put it in the machine's byte order).
struct Sampler {
    const OwnLayout& l;
    const OwnBand& band;
    uint32_t across;

    uint64_t operator()(uint32_t x, uint32_t r, unsigned s) const {
        const uint32_t unit = x / l.unitWidth, in = x % l.unitWidth;
        size_t plane = 0;
        uint64_t index = in;  // of the sample in its row
        if (l.separate) plane = s;
        else index = index * l.perPixel + s;
        const uint8_t* row = band.units[plane * across + unit].data() + static_cast<size_t>(r) * l.rowBytes;
        if (l.bits < 8) {
            const uint64_t bit = index * l.bits;
            const unsigned shift = 8 - l.bits - static_cast<unsigned>(bit % 8);
            return row[bit / 8] >> shift & ((1u << l.bits) - 1);
        }
        const uint8_t* p = row + index * (l.bits / 8);
        if (l.bits == 8) return p[0];
        if (l.bits == 16) return Load<uint16_t>(p);
        if (l.bits == 32) return Load<uint32_t>(p);
        return Load<uint64_t>(p);
    }
    template <typename T>
    static T Load(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

// A grey sample of 32 or 64 bits in 8, as deep grey is read: whole numbers
// by their high byte (signed ones from their least value), floating point
// from 0 to 1, beyond it clamped and NaN black.
unsigned DeepGrey(const OwnLayout& l, uint64_t v) {
    if (l.isFloat) {
        double real = 0;
        if (l.bits == 32) {
            float f;
            const auto bits = static_cast<uint32_t>(v);
            std::memcpy(&f, &bits, sizeof f);
            real = f;
        } else {
            std::memcpy(&real, &v, sizeof real);
        }
        if (!(real > 0)) return 0;
        if (real >= 1) return 255;
        return static_cast<unsigned>(real * 255 + 0.5);
    }
    if (l.isSigned) v ^= 0x80000000u;
    return static_cast<unsigned>(v >> 24 & 0xFF);
}

// CMYK to RGB as FreeImage converted a strip's: in the samples' own range,
// rounded down.
unsigned Ink(uint64_t ink, uint64_t black, unsigned most) {
    return static_cast<unsigned>((most - ink) * (most - black) / most);
}

// A sample of 16 bits or fewer from its least value: signed ones moved up
// by half their range.
uint64_t Unsigned(const OwnLayout& l, uint64_t v) { return l.isSigned ? v ^ (1u << (l.bits - 1)) : v; }

// A sample of fewer than 8 bits in 8, by its range.
unsigned Widened(uint64_t v, unsigned bits) { return static_cast<unsigned>(v * 255 / ((1u << bits) - 1)); }

uint32_t OwnPixel(const OwnLayout& l, const Sampler& sample, uint32_t x, uint32_t r) {
    unsigned red = 0, green = 0, blue = 0;
    switch (l.kind) {
        case OwnKind::kGrey: {
            unsigned v = 0;
            if (l.bits < 8) v = Widened(Unsigned(l, sample(x, r, 0)), l.bits);
            else if (l.bits > 16) v = DeepGrey(l, sample(x, r, 0));
            else v = static_cast<unsigned>(Unsigned(l, sample(x, r, 0)) >> (l.bits - 8));
            if (l.fromWhite) v = 255 - v;
            red = green = blue = v;
            break;
        }
        case OwnKind::kRgb: {
            const unsigned shift = l.bits - 8;
            red = static_cast<unsigned>(Unsigned(l, sample(x, r, 0)) >> shift);
            green = static_cast<unsigned>(Unsigned(l, sample(x, r, 1)) >> shift);
            blue = static_cast<unsigned>(Unsigned(l, sample(x, r, 2)) >> shift);
            break;
        }
        case OwnKind::kPalette: {
            const auto i = static_cast<size_t>(sample(x, r, 0));
            red = l.palette[0][i], green = l.palette[1][i], blue = l.palette[2][i];
            break;
        }
        case OwnKind::kCmyk: {
            const unsigned most = l.bits == 8 ? 0xFF : 0xFFFF, shift = l.bits - 8;
            const uint64_t black = Unsigned(l, sample(x, r, 3));
            red = Ink(Unsigned(l, sample(x, r, 0)), black, most) >> shift;
            green = Ink(Unsigned(l, sample(x, r, 1)), black, most) >> shift;
            blue = Ink(Unsigned(l, sample(x, r, 2)), black, most) >> shift;
            break;
        }
    }
    // Alpha by its high byte, or, floating point, from 0 to 1; of fewer
    // bits, by its range.
    unsigned a = 255;
    if (l.alpha) {
        const uint64_t v = sample(x, r, l.colours);
        a = l.isFloat ? DeepGrey(l, v) : l.bits < 8 ? Widened(v, l.bits) : static_cast<unsigned>(v >> (l.bits - 8) & 0xFF);
    }
    auto over = [&](unsigned c) { return l.premultiplied ? std::min(c, a) : c * a / 255; };
    return static_cast<uint32_t>(a << 24 | over(red) << 16 | over(green) << 8 | over(blue));
}

// The colour map in 8 bits, as FreeImage read it: 16-bit values scaled
// down, unless none is above 255 (a writer's 8-bit values), taken as they
// are.
bool OwnPalette(const TiffFunctions& t, TIFF* tif, OwnLayout& l) {
    uint16_t* map[3] = {};
    if (!t.TIFFGetField(tif, TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) || !map[0] || !map[1] || !map[2]) return false;
    bool wide = false;
    for (int c = 0; c < 3; ++c) wide = wide || std::any_of(map[c], map[c] + 256, [](uint16_t v) { return v >= 256; });
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) l.palette[c][i] = static_cast<uint8_t>(wide ? map[c][i] * 255L / 65535 : map[c][i]);
    return true;
}

}  // namespace

bool ReadsTiffSamples(const TiffSampleLayout& k) {
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // FreeImage's reader takes a missing SamplesPerPixel for many samples.
    const bool many = k.perPixel != 1;
    const bool planeTiles = k.tiled && k.planes;
    const bool whole = k.format == 0 || k.format == SAMPLEFORMAT_UINT;
    const bool integer = whole || k.format == SAMPLEFORMAT_INT;
    const bool real = k.format == SAMPLEFORMAT_IEEEFP;
    const bool deepBits = (k.bits == 32 && (integer || real)) || (k.bits == 64 && real);
    // Signed colour and inks of 8 bits, which FreeImage read as unsigned
    // (in planes in tiles it refused them).
    const bool signedEight = k.bits == 8 && k.format == SAMPLEFORMAT_INT && !planeTiles;
    switch (k.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: {
            const bool eight = k.bits == 8 && (many || k.format == SAMPLEFORMAT_INT);
            // Deep grey of one sample, whole numbers of 32 bits or floating
            // point of 32 or 64, in plane tiles; with extra samples,
            // anywhere, as 16-bit grey with more than one, or signed.
            const bool deep = deepBits && (samples > 1 || planeTiles);
            const bool sixteen =
                k.bits == 16 && integer && (samples > 2 || planeTiles || (samples > 1 && k.format == SAMPLEFORMAT_INT));
            // Fewer bits with extra samples, of the counts FreeImage took
            // for bytes of grey or colour, interleaved.
            const bool narrow = !k.planes && integer && ((k.bits == 4 && (samples == 2 || samples == 4)) || (k.bits == 1 && samples == 4));
            return eight || deep || sixteen || narrow || (planeTiles && k.bits == 8 && integer);
        }
        case PHOTOMETRIC_PALETTE: return k.bits == 8 && (many || planeTiles);
        case PHOTOMETRIC_RGB:
            return ((k.bits == 8 || k.bits == 16) && whole && samples >= 3 && (planeTiles || samples > 4)) ||
                   (signedEight && (samples == 3 || samples == 4));
        case PHOTOMETRIC_SEPARATED:
            return ((k.bits == 8 || k.bits == 16) && whole && samples >= 4 && (k.tiled || samples > 4)) ||
                   (signedEight && samples == 4);
        default: return false;
    }
}

bool FreeImageHoldsTiffSamples(const TiffSampleLayout& k) {
    if (!k.tiled || k.planes) return true;
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // Two signed 8-bit samples it held in 16 bits.
    return !((k.bits == 8 && samples == 2 && k.format != SAMPLEFORMAT_INT) || (k.bits == 16 && samples > 4) ||
             (k.bits == 32 && samples == 2));
}

namespace {

// What the directory tells of the samples, where they are of a kind read
// here (false: they are not).
bool DescribeOwn(const Directory& d, const PictureHeader::TiffSamples& header, const TiffFunctions& t, TIFF* tif,
                 OwnLayout& l) {
    const unsigned perPixel = d.samplesTold ? d.samples : 0;
    l.perPixel = perPixel == 0 ? 1 : perPixel;
    // Without a Photometric, the colour samples are those the file's own
    // ExtraSamples leaves, as the header counts them: libtiff takes all but
    // one for extra samples.
    const unsigned photometric = d.photometricTold ? TiffPhotometric(true, d.photometric, l.perPixel, d.extras) : header.photometric;
    const unsigned bits = d.bitsTold ? d.bits : 0;
    const TiffSampleLayout kind{photometric, bits, perPixel, d.formatTold ? d.format : 0u, d.tiled,
                                d.planar == PLANARCONFIG_SEPARATE};
    if (photometric == kNoPhotometric || !ReadsTiffSamples(kind)) return false;
    l.tiled = kind.tiled;
    l.separate = kind.planes;
    l.bits = bits;
    l.isSigned = kind.format == SAMPLEFORMAT_INT;
    l.isFloat = kind.format == SAMPLEFORMAT_IEEEFP && bits > 8;
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            l.kind = OwnKind::kGrey;
            l.fromWhite = photometric == PHOTOMETRIC_MINISWHITE;
            l.colours = 1;
            break;
        case PHOTOMETRIC_PALETTE: l.kind = OwnKind::kPalette, l.colours = 1; break;
        case PHOTOMETRIC_RGB: l.kind = OwnKind::kRgb, l.colours = 3; break;
        default: l.kind = OwnKind::kCmyk, l.colours = 4; break;
    }
    // The first extra sample is the alpha, when it is one.
    if (l.perPixel > l.colours && d.extras > 0 &&
        (d.extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || d.extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = true;
        l.premultiplied = d.extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return l.kind != OwnKind::kPalette || OwnPalette(t, tif, l);
}

ReadOutcome ReadOwn(const TiffFile& file, const Directory& d, OwnLayout& l, const Target& target) {
    const TiffFunctions& t = file.Functions();
    TIFF* tif = file.Handle();
    l.width = d.width;
    l.height = d.height;
    if (l.tiled) {
        l.unitWidth = d.tileWidth;
        l.unitRows = d.tileRows;
        l.rowBytes = static_cast<uint64_t>(t.TIFFTileRowSize(tif));
    } else {
        l.unitWidth = l.width;
        l.unitRows = std::min(d.rowsPerStrip, l.height);
        l.rowBytes = static_cast<uint64_t>(t.TIFFScanlineSize(tif));
    }
    if (l.unitWidth == 0 || l.unitRows == 0 || l.rowBytes == 0) return ReadOutcome::kDamaged;
    // Each row of a strip or tile holds its pixels' samples.
    const uint64_t samples = l.separate ? 1 : l.perPixel;
    if (l.rowBytes * 8 / l.bits / samples < l.unitWidth) return ReadOutcome::kDamaged;

    OwnBand band;
    if (l.separate) band.planes = l.alpha ? l.colours + 1 : l.colours;
    const uint32_t across = (l.width - 1) / l.unitWidth + 1;
    band.units.resize(static_cast<size_t>(band.planes) * across);
    const Sampler sample{l, band, across};
    Units units(file, d);
    for (uint32_t y0 = 0; y0 < l.height; y0 += l.unitRows) {
        const uint32_t rows = std::min(l.unitRows, l.height - y0);
        const uint64_t unitBytes = l.rowBytes * rows;
        if (unitBytes / rows != l.rowBytes || !BandFits(unitBytes * band.units.size(), l.width, rows)) return ReadOutcome::kDamaged;
        for (unsigned p = 0; p < band.planes; ++p)
            for (uint32_t u = 0; u < across; ++u) {
                std::vector<uint8_t>& unit = band.units[p * across + u];
                unit.resize(static_cast<size_t>(unitBytes));
                const auto size = static_cast<tmsize_t>(unitBytes);
                const auto plane = static_cast<uint16_t>(p);
                const tmsize_t got = l.tiled ? units.Tile(u * l.unitWidth, y0, plane, unit.data(), size, static_cast<tmsize_t>(l.rowBytes))
                                             : units.Strip(y0, plane, unit.data(), size, static_cast<tmsize_t>(l.rowBytes));
                if (got != size) return units.Failure();
            }
        for (uint32_t r = 0; r < rows; ++r) {
            uint32_t* out = target.Row(y0 + r);
            for (uint32_t x = 0; x < l.width; ++x) out[x] = OwnPixel(l, sample, x, r);
        }
    }
    return ReadOutcome::kRead;
}

// ==========================================================================
// The other kinds, as FreeImage's reader read them: into a bitmap of its
// own types (a palette of 1, 4 or 8 bits, 16 bits of 5-6-5 colour, 24 or 32
// bits of colour, 16-bit colour, grey of 16, 32 or 64 bits, complex
// numbers), then turned into 32 bits, then corrected (Samples). Here each
// band's rows are made as its bitmap's would be, then turned into the
// canvas's: the pixels are the same, and none of its bitmaps is held.
// ==========================================================================

enum class DibType { kBitmap, kUint16, kInt16, kUint32, kInt32, kFloat, kDouble, kComplex, kRgb16, kRgba16, kRgbf, kRgbaf };

// A 24- or 32-bit pixel's bytes, in the machine's order.
constexpr int kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;

// A bitmap of FreeImage's: its type, bits a pixel, row lengths, palette
// (bytes blue, green, red) and transparency table.
struct Dib {
    DibType type = DibType::kBitmap;
    unsigned bpp = 0;
    size_t line = 0, pitch = 0;
    uint8_t palette[256][3] = {};
    bool transparent = false;
    uint8_t table[256] = {};

    bool HasPalette() const { return type == DibType::kBitmap && bpp <= 8; }
    unsigned Colours() const { return HasPalette() ? 1u << bpp : 0; }
};

// How FreeImage's reader loaded a kind.
enum class Method { kRgba, kTransparency, kCmyk, kStrips, kTiles, kLogLuv, kHalfFloat };

// The bits a pixel FreeImage took: one of its allowed depths, and of a
// sample's bits of the Photometric.
bool FreeImageDepth(uint16_t photometric, uint16_t bits, uint16_t samples) {
    switch (static_cast<uint16_t>(bits * samples)) {
        case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: case 96: case 128: break;
        default: return false;
    }
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    switch (bits) {
        case 1:
        case 4: return grey || photometric == PHOTOMETRIC_PALETTE;
        case 8: return true;
        case 16: return photometric != PHOTOMETRIC_PALETTE;
        case 32: return grey || photometric == PHOTOMETRIC_LOGLUV || (photometric == PHOTOMETRIC_RGB && samples == 3) || samples == 4;
        case 64:
        case 128: return photometric == PHOTOMETRIC_MINISBLACK;
        default: return false;
    }
}

DibType FreeImageType(const Directory& d, uint16_t bits, uint16_t samples) {
    const auto bpp = static_cast<uint16_t>(bits * samples);
    if (!d.formatTold) {
        if (samples == 1) return bpp == 16 ? DibType::kUint16 : bpp == 32 ? DibType::kUint32 : DibType::kBitmap;
        if (samples == 3) return bpp == 48 ? DibType::kRgb16 : DibType::kBitmap;
        if (samples >= 4 && bits == 16) return DibType::kRgba16;
        return DibType::kBitmap;
    }
    switch (d.format) {
        case SAMPLEFORMAT_UINT:
            switch (bpp) {
                case 16: return samples == 2 ? DibType::kBitmap : DibType::kUint16;
                case 32: return samples == 4 ? DibType::kBitmap : DibType::kUint32;
                case 48: return samples == 3 ? DibType::kRgb16 : DibType::kBitmap;
                case 64: return samples == 4 ? DibType::kRgba16 : DibType::kBitmap;
                default: return DibType::kBitmap;
            }
        case SAMPLEFORMAT_INT:
            switch (bpp) {
                case 16: return samples == 3 ? DibType::kBitmap : DibType::kInt16;
                case 32: return DibType::kInt32;
                default: return DibType::kBitmap;
            }
        case SAMPLEFORMAT_IEEEFP:
            switch (bpp) {
                case 32: return DibType::kFloat;
                case 48: return samples == 3 && bits == 16 ? DibType::kRgbf : DibType::kBitmap;
                case 64: return samples == 2 ? DibType::kFloat : DibType::kDouble;
                case 96: return DibType::kRgbf;
                default: return bpp >= 128 ? DibType::kRgbaf : DibType::kBitmap;
            }
        case SAMPLEFORMAT_COMPLEXIEEEFP: return bpp == 128 ? DibType::kComplex : DibType::kBitmap;
        default: return DibType::kBitmap;
    }
}

Method FreeImageMethod(const Directory& d, DibType type) {
    // FreeImage asked for these again, taking a tag left out for 65535.
    const uint16_t photometric = d.photometricTold ? d.photometric : 0xFFFF;
    const uint16_t samples = d.samplesTold ? d.samples : 0xFFFF, bits = d.bitsTold ? d.bits : 0xFFFF;
    Method method = Method::kStrips;
    switch (photometric) {
        case PHOTOMETRIC_RGB:
            if (type == DibType::kRgbf && samples == 3 && bits == 16) method = Method::kHalfFloat;
            break;
        case PHOTOMETRIC_YCBCR:
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
        case PHOTOMETRIC_ITULAB: method = Method::kRgba; break;
        case PHOTOMETRIC_LOGLUV: method = Method::kLogLuv; break;
        case PHOTOMETRIC_SEPARATED:
            if (!d.tiled) method = Method::kCmyk;
            break;
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_PALETTE:
            if (samples > 1 && bits == 8) method = Method::kTransparency;
            break;
        default: break;
    }
    return method == Method::kStrips && d.tiled ? Method::kTiles : method;
}

// The bitmap FreeImage made for a kind; none where it made none.
std::optional<Dib> FreeImageBitmap(DibType type, uint32_t width, unsigned bits, unsigned samples) {
    Dib dib;
    dib.type = type;
    const unsigned bpp = bits * samples;
    switch (type) {
        case DibType::kBitmap:
            if (bpp == 16) {
                // 8 bits and 8 of alpha, held as 8 (16: 5-6-5 colour)
                dib.bpp = samples == 2 && bits == 8 ? 8 : 16;
            } else if (bpp <= 32) {
                dib.bpp = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32 ? bpp : 8;
            } else {
                return std::nullopt;
            }
            break;
        case DibType::kUint16: case DibType::kInt16: dib.bpp = 16; break;
        case DibType::kUint32: case DibType::kInt32: case DibType::kFloat: dib.bpp = 32; break;
        case DibType::kDouble: dib.bpp = 64; break;
        case DibType::kComplex: dib.bpp = 128; break;
        case DibType::kRgb16: dib.bpp = 48; break;
        case DibType::kRgba16: dib.bpp = 64; break;
        case DibType::kRgbf: dib.bpp = 96; break;
        case DibType::kRgbaf: dib.bpp = 128; break;
    }
    dib.line = (static_cast<size_t>(width) * dib.bpp + 7) / 8;
    dib.pitch = (dib.line + 3) & ~size_t{3};
    // Of 8 bits, a grey palette until one is set.
    if (dib.type == DibType::kBitmap && dib.bpp == 8)
        for (unsigned i = 0; i < 256; ++i) dib.palette[i][0] = dib.palette[i][1] = dib.palette[i][2] = static_cast<uint8_t>(i);
    return dib;
}

// The palette FreeImage's reader set; false where it wrote one its bitmap
// lacks (and failed).
bool FreeImagePalette(const TiffFunctions& t, TIFF* tif, uint16_t photometric, uint16_t bits, Dib& dib) {
    auto grey = [&](unsigned i, uint8_t v) { dib.palette[i][0] = dib.palette[i][1] = dib.palette[i][2] = v; };
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: {
            const bool white = photometric == PHOTOMETRIC_MINISWHITE;
            if (bits == 1) {
                if (!dib.HasPalette()) return false;
                grey(0, white ? 255 : 0);
                grey(1, white ? 0 : 255);
            } else if (bits == 4 || bits == 8) {
                const unsigned n = dib.Colours();
                for (unsigned i = 0; i < n; ++i) {
                    const auto v = static_cast<uint8_t>(i * (255 / (n - 1)));
                    grey(i, white ? static_cast<uint8_t>(255 - v) : v);
                }
            }
            return true;
        }
        case PHOTOMETRIC_PALETTE: {
            uint16_t* map[3] = {};
            if (!dib.HasPalette() || !t.TIFFGetField(tif, TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) || !map[0] ||
                !map[1] || !map[2])
                return false;
            const unsigned n = std::min(1u << bits, 256u);
            bool wide = false;
            for (unsigned i = 0; i < n; ++i) wide = wide || map[0][i] >= 256 || map[1][i] >= 256 || map[2][i] >= 256;
            for (unsigned i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c)
                    dib.palette[i][2 - c] = static_cast<uint8_t>(wide ? map[c][i] * 255L / 65535 : map[c][i]);
            return true;
        }
        default: return true;
    }
}

// Whether FreeImage turned a bitmap of the type into 32 bits.
bool Converts(const Dib& dib) {
    switch (dib.type) {
        case DibType::kBitmap:
        case DibType::kRgb16:
        case DibType::kRgba16:
        case DibType::kUint16:
        case DibType::kInt16:
        case DibType::kUint32:
        case DibType::kInt32:
        case DibType::kFloat:
        case DibType::kDouble:
        case DibType::kComplex: return true;
        default: return false;
    }
}

template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A deep grey sample in 8 bits by its type's whole range, as FreeImage
// reads 16-bit colour (the high byte), so that grey and colour agree;
// floating point from 0 to 1, beyond it clamped and NaN black.
uint8_t Grey8(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t Grey8(int16_t v) { return static_cast<uint8_t>((static_cast<uint16_t>(v) ^ 0x8000u) >> 8); }
uint8_t Grey8(uint32_t v) { return static_cast<uint8_t>(v >> 24); }
uint8_t Grey8(int32_t v) { return static_cast<uint8_t>((static_cast<uint32_t>(v) ^ 0x80000000u) >> 24); }
uint8_t Grey8(double v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return static_cast<uint8_t>(v * 255 + 0.5);
}

template <typename T>
uint8_t DeepSample(const uint8_t* row, uint32_t x) {
    return Grey8(Load<T>(row + sizeof(T) * x));
}

// The complex numbers' magnitudes, scaled from the least to the most of
// the picture's to 0 to 255, as FreeImage turned them into 8 bits.
struct Magnitudes {
    double least = 255, most = 0;

    static double Of(const uint8_t* row, uint32_t x) {
        const double re = Load<double>(row + 16 * x), im = Load<double>(row + 16 * x + 8);
        return std::sqrt(re * re + im * im);
    }
    void Take(const uint8_t* row, uint32_t width) {
        // FreeImage's pairwise search, comparisons that skip NaN included.
        double rowMost = Of(row, 0), rowLeast = rowMost;
        for (uint32_t i = width % 2; i < width; i += 2) {
            double a = Of(row, i), b = i + 1 < width ? Of(row, i + 1) : a;
            if (a > b) std::swap(a, b);
            if (a < rowLeast) rowLeast = a;
            if (b > rowMost) rowMost = b;
        }
        if (rowMost > most) most = rowMost;
        if (rowLeast < least) least = rowLeast;
    }
    uint8_t Scaled(double v) const {
        const double lo = most == least ? 0 : least, hi = most == least ? 255 : most;
        return static_cast<uint8_t>(static_cast<int>(255 / (hi - lo) * (v - lo) + 0.5));
    }
};

// A row of a bitmap in FreeImage's 32 bits (blue, green, red, alpha),
// corrected, into the canvas's premultiplied ARGB.
class Finisher {
public:
    Finisher(const Dib& dib, const Samples& samples, uint32_t width) : dib_(dib), samples_(samples), width_(width) {}

    void Row(const uint8_t* in, uint32_t* out, const Magnitudes* magnitudes = nullptr) const {
        for (uint32_t x = 0; x < width_; ++x) {
            uint8_t p[4];
            Pixel(in, x, p, magnitudes);
            out[x] = Argb(p);
        }
    }

private:
    static void Put(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        p[kRed] = r, p[kGreen] = g, p[kBlue] = b, p[kAlpha] = a;
    }
    void Grey(uint8_t* p, uint8_t v) const { Put(p, v, v, v, 255); }
    void DeepGreyPixel(uint8_t* p, uint8_t v) const { Grey(p, samples_.fromWhite ? static_cast<uint8_t>(255 - v) : v); }

    void Indexed(uint8_t* p, unsigned i) const {
        Put(p, dib_.palette[i][2], dib_.palette[i][1], dib_.palette[i][0], dib_.transparent ? dib_.table[i] : 255);
    }

    void Pixel(const uint8_t* in, uint32_t x, uint8_t* p, const Magnitudes* magnitudes) const {
        switch (dib_.type) {
            case DibType::kBitmap:
                switch (dib_.bpp) {
                    case 1: Indexed(p, in[x / 8] >> (7 - x % 8) & 1); return;
                    case 4: Indexed(p, x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F); return;
                    case 8: Indexed(p, in[x]); return;
                    case 16: {
                        const uint16_t v = Load<uint16_t>(in + 2 * x);
                        Put(p, static_cast<uint8_t>((v >> 11 & 0x1F) * 0xFF / 0x1F), static_cast<uint8_t>((v >> 5 & 0x3F) * 0xFF / 0x3F),
                            static_cast<uint8_t>((v & 0x1F) * 0xFF / 0x1F), 255);
                        return;
                    }
                    case 24: Put(p, in[3 * x + kRed], in[3 * x + kGreen], in[3 * x + kBlue], 255); return;
                    default: {
                        const uint8_t* q = in + 4 * x;
                        if (samples_.greyAlpha16) {
                            // 16-bit grey and alpha, held as four bytes of colour.
                            const uint8_t raw[4] = {q[kRed], q[kGreen], q[kBlue], q[kAlpha]};
                            uint16_t grey = Load<uint16_t>(raw);
                            if (samples_.fromWhite) grey = static_cast<uint16_t>(~grey);
                            const uint8_t g = Grey8(grey);
                            Put(p, g, g, g, Grey8(Load<uint16_t>(raw + 2)));
                            return;
                        }
                        std::memcpy(p, q, 4);
                        return;
                    }
                }
            case DibType::kRgb16:
                Put(p, in[6 * x + 1], in[6 * x + 3], in[6 * x + 5], 255);
                return;
            case DibType::kRgba16:
                Put(p, in[8 * x + 1], in[8 * x + 3], in[8 * x + 5], in[8 * x + 7]);
                return;
            case DibType::kUint16: DeepGreyPixel(p, DeepSample<uint16_t>(in, x)); return;
            case DibType::kInt16: DeepGreyPixel(p, DeepSample<int16_t>(in, x)); return;
            case DibType::kUint32: DeepGreyPixel(p, DeepSample<uint32_t>(in, x)); return;
            case DibType::kInt32: DeepGreyPixel(p, DeepSample<int32_t>(in, x)); return;
            case DibType::kFloat: DeepGreyPixel(p, Grey8(static_cast<double>(Load<float>(in + 4 * x)))); return;
            case DibType::kDouble: DeepGreyPixel(p, Grey8(Load<double>(in + 8 * x))); return;
            case DibType::kComplex: Grey(p, magnitudes->Scaled(Magnitudes::Of(in, x))); return;
            default: Put(p, 0, 0, 0, 0); return;
        }
    }

    uint32_t Argb(const uint8_t* p) const {
        const uint32_t a = samples_.opaque ? 255 : p[kAlpha];
        auto over = [&](uint8_t c) -> uint32_t {
            if (samples_.turned) c = static_cast<uint8_t>(255 - c);
            return samples_.premultiplied ? std::min<uint32_t>(c, a) : c * a / 255;
        };
        return a << 24 | over(p[kRed]) << 16 | over(p[kGreen]) << 8 | over(p[kBlue]);
    }

    const Dib& dib_;
    const Samples& samples_;
    uint32_t width_;
};

// FreeImage's SwapRedBlue32 (its bitmaps are blue first, TIFF's red).
void SwapRedBlue(const Dib& dib, uint8_t* row) {
    if (dib.type != DibType::kBitmap || (dib.bpp != 24 && dib.bpp != 32)) return;
    const size_t step = dib.bpp / 8;
    for (size_t at = 0; at < dib.line; at += step) std::swap(row[at], row[at + 2]);
}

// FreeImage's AssignPixel: the first `bytes` of a pixel, for the sizes it
// knew.
void AssignPixel(uint8_t* to, const uint8_t* from, unsigned bytes) {
    switch (bytes) {
        case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: std::memcpy(to, from, bytes); break;
        default: break;
    }
}

// The rows of a band, as they are made, and the canvas they go to.
class Rows {
public:
    Rows(const Dib& dib, const Samples& samples, const Target& target, uint32_t width, uint32_t height)
        : dib_(dib), finisher_(dib, samples, width), target_(target), height_(height) {}

    // A band of `rows` rows of the bitmap, zeroed.
    uint8_t* Band(uint32_t rows) {
        band_.assign(dib_.pitch * rows, 0);
        return band_.data();
    }
    uint8_t* Row(uint32_t r) { return band_.data() + dib_.pitch * r; }
    // Hands the band's rows over as the picture's rows from y0 (downwards,
    // or upwards from the bottom when `upsideDown`).
    void Finish(uint32_t y0, uint32_t rows, bool upsideDown = false, const Magnitudes* magnitudes = nullptr) {
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t y = upsideDown ? height_ - 1 - (y0 + r) : y0 + r;
            finisher_.Row(Row(r), target_.Row(y), magnitudes);
        }
    }

private:
    const Dib& dib_;
    Finisher finisher_;
    const Target& target_;
    uint32_t height_;
    std::vector<uint8_t> band_;
};

// Everything a FreeImage path needs.
struct FreeImageRead {
    const TiffFile& file;
    const Directory& d;
    const Samples& samples;
    const Target& target;
    uint16_t photometric;  // as FreeImage's reader took it (a missing one from white)
    uint16_t bits, perPixel;
    DibType type;

    const TiffFunctions& T() const { return file.Functions(); }
    TIFF* Tif() const { return file.Handle(); }
    uint32_t RowsPerStrip() const { return d.rowsTold ? d.rowsPerStrip : UINT32_MAX; }
};

// The strips as FreeImage's generic reader laid them in its bitmap: the
// first four samples of a pixel (its bytes as they come), the rest left;
// in planes, each sample's bytes in its place.
ReadOutcome ReadStrips(const FreeImageRead& f, bool complex) {
    const unsigned chCount = std::min<unsigned>(f.perPixel, 4);
    std::optional<Dib> made = FreeImageBitmap(f.type, f.d.width, f.bits, chCount);
    if (!made || !Converts(*made) || !FreeImagePalette(f.T(), f.Tif(), f.photometric, f.bits, *made)) return ReadOutcome::kKindNotRead;
    const Dib& dib = *made;
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const unsigned Bpp = dib.bpp / 8, srcBpp = (f.bits * f.perPixel) / 8u;
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    const unsigned Bpc = f.bits / 8u;
    // Where FreeImage's loops would not end.
    if ((!separate && srcLine != dib.line && Bpp == 0) || (separate && (Bpc == 0 || Bpp == 0))) return ReadOutcome::kKindNotRead;
    const uint32_t rps = f.RowsPerStrip();
    Rows rows(dib, f.samples, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> strip;
    Units units(f.file, f.d);
    Magnitudes magnitudes;
    // Complex numbers are scaled by the picture's least and most: a pass
    // to find them, then one to write.
    for (int pass = complex ? 0 : 1; pass < 2; ++pass)
        for (uint32_t y = 0; y < f.d.height; y += rps) {
            const uint32_t n = y + rps > f.d.height ? f.d.height - y : rps;
            const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
            if (!BandFits(bytes + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
            strip.resize(static_cast<size_t>(bytes));
            rows.Band(n);
            for (unsigned s = 0; s < (separate ? f.perPixel : 1u); ++s) {
                if (units.Strip(y, static_cast<uint16_t>(s), strip.data(), static_cast<tmsize_t>(bytes), static_cast<tmsize_t>(srcLine)) < 0)
                    return units.Failure();
                if (separate && s >= chCount) break;
                for (uint32_t l = 0; l < n; ++l) {
                    const uint8_t* src = strip.data() + l * srcLine;
                    uint8_t* dst = rows.Row(l);
                    if (separate) {
                        for (size_t from = 0, to = s * Bpc; from < srcLine; from += Bpc, to += Bpp) {
                            if (to + Bpc > dib.pitch) return ReadOutcome::kKindNotRead;  // past its row
                            AssignPixel(dst + to, src + from, Bpc);
                        }
                    } else if (srcLine == dib.line) {
                        std::memcpy(dst, src, srcLine);
                    } else {
                        for (size_t to = 0, from = 0; to < dib.line && from + Bpp <= srcLine; to += Bpp, from += srcBpp) {
                            if (to + Bpp > dib.pitch) return ReadOutcome::kKindNotRead;
                            AssignPixel(dst + to, src + from, Bpp);
                        }
                    }
                }
            }
            for (uint32_t l = 0; l < n; ++l) {
                SwapRedBlue(dib, rows.Row(l));
                if (pass == 0) magnitudes.Take(rows.Row(l), f.d.width);
            }
            if (pass == 1) rows.Finish(y, n, false, complex ? &magnitudes : nullptr);
            if (y + rps < y) break;
        }
    return ReadOutcome::kRead;
}

// The tiles as FreeImage's reader of tiles laid them in its bitmap: each
// tile's rows copied whole into their place (samples interleaved only).
ReadOutcome ReadTiles(const FreeImageRead& f, bool complex) {
    if (f.d.planar == PLANARCONFIG_SEPARATE) return ReadOutcome::kKindNotRead;
    std::optional<Dib> made = FreeImageBitmap(f.type, f.d.width, f.bits, f.perPixel);
    if (!made || !Converts(*made) || !FreeImagePalette(f.T(), f.Tif(), f.photometric, f.bits, *made)) return ReadOutcome::kKindNotRead;
    const Dib& dib = *made;
    const uint32_t tw = f.d.tileWidth, th = f.d.tileRows;
    if (tw == 0 || th == 0) return ReadOutcome::kDamaged;
    const auto tileSize = static_cast<uint64_t>(f.T().TIFFTileSize(f.Tif()));
    const auto tileRowSize = static_cast<uint64_t>(f.T().TIFFTileRowSize(f.Tif()));
    const auto imageRowSize = static_cast<uint64_t>(f.T().TIFFScanlineSize(f.Tif()));
    Rows rows(dib, f.samples, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> tile;
    Units units(f.file, f.d);
    Magnitudes magnitudes;
    for (int pass = complex ? 0 : 1; pass < 2; ++pass)
        for (uint32_t y = 0; y < f.d.height; y += th) {
            const uint32_t n = y + th > f.d.height ? f.d.height - y : th;
            if (!BandFits(tileSize + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
            tile.resize(static_cast<size_t>(tileSize));
            rows.Band(n);
            uint64_t rowSize = 0;
            for (uint32_t x = 0; x < f.d.width; x += tw, rowSize += tileRowSize) {
                std::fill(tile.begin(), tile.end(), 0);
                if (units.Tile(x, y, 0, tile.data(), -1, static_cast<tmsize_t>(tileRowSize)) < 0)
                    return units.Failure();
                const uint64_t srcLine = x + tw > f.d.width ? imageRowSize - rowSize : tileRowSize;
                const uint64_t copied = std::min<uint64_t>(dib.pitch, srcLine);
                if (rowSize + copied > dib.pitch) return ReadOutcome::kKindNotRead;  // past its row
                for (uint32_t k = 0; k < n; ++k) std::memcpy(rows.Row(k) + rowSize, tile.data() + k * tileRowSize, copied);
                if (x + tw < x) break;
            }
            for (uint32_t k = 0; k < n; ++k) {
                SwapRedBlue(dib, rows.Row(k));
                if (pass == 0) magnitudes.Take(rows.Row(k), f.d.width);
            }
            if (pass == 1) rows.Finish(y, n, false, complex ? &magnitudes : nullptr);
            if (y + th < y) break;
        }
    return ReadOutcome::kRead;
}

// CMYK in strips as FreeImage's reader of CMYK read it: its first four
// samples laid as the generic reader lays them, an alpha sample apart, then
// turned into colour by its formula in the samples' range, and the fourth
// channel (black) left out.
ReadOutcome ReadCmyk(const FreeImageRead& f) {
    const bool cmyka = f.perPixel > 4;
    const unsigned chCount = std::min<unsigned>(f.perPixel, 4);
    std::optional<Dib> made = FreeImageBitmap(f.type, f.d.width, f.bits, chCount);
    if (!made || !Converts(*made)) return ReadOutcome::kKindNotRead;
    const Dib& dib = *made;
    // The alpha apart, of 8 or 16 bits, set in the bitmap's fourth channel
    // where it is one of the same size.
    const unsigned alphaBpp = cmyka && (f.bits == 8 || f.bits == 16) ? f.bits / 8u : 0;
    const bool alphaKept = (alphaBpp == 2 && dib.type == DibType::kRgba16) ||
                           (alphaBpp == 1 && dib.type == DibType::kBitmap && dib.bpp == 32);
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const unsigned dibBpp = dib.bpp / 8, Bpc = chCount == 0 ? 0 : dibBpp / chCount, srcBpp = (f.bits * f.perPixel) / 8u;
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    if (dibBpp == 0 || (separate && Bpc == 0)) return ReadOutcome::kKindNotRead;
    // Of 16-bit samples, or of bitmaps of 3 or 4 bytes a pixel: a channel's
    // size and a pixel's channels in it.
    const bool words = dib.type == DibType::kRgb16 || dib.type == DibType::kRgba16;
    const bool converted = words || (dib.type == DibType::kBitmap && dibBpp > 2);
    const size_t channel = words ? 2 : 1;
    const size_t channels = dib.line / f.d.width / channel;
    const uint32_t rps = f.RowsPerStrip();
    Rows rows(dib, f.samples, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> strip, alpha;
    Units units(f.file, f.d);
    for (uint32_t y = 0; y < f.d.height; y += rps) {
        const uint32_t n = y + rps > f.d.height ? f.d.height - y : rps;
        const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
        if (!BandFits(bytes + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
        strip.resize(static_cast<size_t>(bytes));
        alpha.assign(static_cast<size_t>(alphaBpp) * f.d.width * n, 0);
        rows.Band(n);
        for (unsigned s = 0; s < (separate ? f.perPixel : 1u); ++s) {
            if (units.Strip(y, static_cast<uint16_t>(s), strip.data(), static_cast<tmsize_t>(bytes), static_cast<tmsize_t>(srcLine)) < 0)
                return units.Failure();
            const bool toAlpha = separate && s >= chCount;
            if (toAlpha && !(alphaBpp != 0 && s == chCount)) break;
            for (uint32_t l = 0; l < n; ++l) {
                const uint8_t* src = strip.data() + l * srcLine;
                uint8_t* dst = rows.Row(l);
                uint8_t* al = alpha.data() + static_cast<size_t>(l) * alphaBpp * f.d.width;
                if (separate) {
                    uint8_t* base = toAlpha ? al : dst + s * Bpc;
                    const size_t step = toAlpha ? alphaBpp : dibBpp, limit = toAlpha ? alphaBpp * f.d.width : dib.pitch;
                    for (size_t from = 0, to = 0; from < srcLine; from += Bpc, to += step) {
                        if (to + Bpc > limit) return ReadOutcome::kKindNotRead;
                        AssignPixel(base + to, src + from, Bpc);
                    }
                } else if (srcLine == dib.line) {
                    std::memcpy(dst, src, srcLine);
                } else {
                    for (size_t to = 0, from = 0, a = 0; to < dib.line && from + srcBpp <= srcLine; to += dibBpp, from += srcBpp) {
                        if (alphaBpp != 0) {
                            std::memcpy(dst + to, src + from, dibBpp);
                            std::memcpy(al + a, src + from + dibBpp, alphaBpp);
                            a += alphaBpp;
                        } else {
                            AssignPixel(dst + to, src + from, dibBpp);
                        }
                    }
                }
            }
        }
        for (uint32_t l = 0; l < n; ++l) {
            uint8_t* row = rows.Row(l);
            if (converted) {
                for (size_t x = 0; x < f.d.width; ++x) {
                    uint8_t* p = row + x * channels * channel;
                    if (words) {
                        uint16_t c[4];
                        for (size_t i = 0; i < 4 && i < channels; ++i) c[i] = Load<uint16_t>(p + 2 * i);
                        const unsigned k = channels > 3 ? c[3] : 0;
                        const uint16_t rgb[3] = {static_cast<uint16_t>(Ink(c[0], k, 0xFFFF)), static_cast<uint16_t>(Ink(c[1], k, 0xFFFF)),
                                                 static_cast<uint16_t>(Ink(c[2], k, 0xFFFF))};
                        std::memcpy(p, rgb, sizeof rgb);
                        if (channels > 3) {
                            const uint16_t most = alphaKept ? Load<uint16_t>(alpha.data() + (static_cast<size_t>(l) * f.d.width + x) * 2) : 0xFFFF;
                            std::memcpy(p + 6, &most, 2);
                        }
                    } else {
                        const unsigned k = channels > 3 ? p[3] : 0;
                        const uint8_t r = static_cast<uint8_t>(Ink(p[0], k, 0xFF)), g = static_cast<uint8_t>(Ink(p[1], k, 0xFF)),
                                      b = static_cast<uint8_t>(Ink(p[2], k, 0xFF));
                        p[kRed] = r, p[kGreen] = g, p[kBlue] = b;
                        if (channels > 3) p[kAlpha] = alphaKept ? alpha[static_cast<size_t>(l) * f.d.width + x] : 255;
                    }
                }
            }
            // Without its alpha kept, the fourth channel is left out.
            if (!alphaKept && dib.type == DibType::kRgba16)
                for (size_t x = 0; x < f.d.width; ++x) row[8 * x + 6] = row[8 * x + 7] = 0xFF;
        }
        rows.Finish(y, n);
        if (y + rps < y) break;
    }
    return ReadOutcome::kRead;
}

// 8-bit grey or palette of more samples, as FreeImage's reader of them read
// it: each pixel's first sample its grey or index, and each grey's or
// index's alpha the last second sample its rows gave it. Two passes: the
// alphas, then the pixels.
ReadOutcome ReadTransparency(const FreeImageRead& f) {
    std::optional<Dib> made = FreeImageBitmap(f.type, f.d.width, f.bits, std::min<unsigned>(2, f.perPixel));
    if (!made || !Converts(*made) || !made->HasPalette() || !FreeImagePalette(f.T(), f.Tif(), f.photometric, f.bits, *made))
        return ReadOutcome::kKindNotRead;
    Dib& dib = *made;
    if (f.d.tiled) return ReadOutcome::kDamaged;  // strips asked of tiles
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    const uint32_t rps = f.RowsPerStrip();
    std::fill(std::begin(dib.table), std::end(dib.table), 0xFF);
    dib.transparent = true;
    std::vector<uint8_t> grey, alpha;
    Rows rows(dib, f.samples, f.target, f.d.width, f.d.height);
    Units units(f.file, f.d);
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t y = 0; y < f.d.height; y += rps) {
            const uint32_t n = y + rps > f.d.height ? f.d.height - y : rps;
            const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
            if (!BandFits(2 * bytes + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
            grey.resize(static_cast<size_t>(bytes));
            const auto size = static_cast<tmsize_t>(bytes), line = static_cast<tmsize_t>(srcLine);
            if (units.Strip(y, 0, grey.data(), size, line) < 0) return units.Failure();
            if (separate) {
                alpha.resize(static_cast<size_t>(bytes));
                if (units.Strip(y, 1, alpha.data(), size, line) < 0) return units.Failure();
            }
            rows.Band(n);
            for (uint32_t l = 0; l < n; ++l) {
                const uint8_t* g = grey.data() + l * srcLine;
                const uint8_t* a = separate ? alpha.data() + l * srcLine : nullptr;
                const size_t count = separate ? srcLine : srcLine / f.perPixel;
                uint8_t* p = rows.Row(l);
                for (size_t x = 0; x < count && x < dib.pitch; ++x) {
                    const uint8_t index = separate ? g[x] : g[x * f.perPixel];
                    const size_t next = x * f.perPixel + 1;
                    if (pass == 0) dib.table[index] = separate ? a[x] : next < bytes - l * srcLine ? g[next] : 0;
                    p[x] = index;
                }
            }
            if (pass == 1) rows.Finish(y, n);
            if (y + rps < y) break;
        }
    return ReadOutcome::kRead;
}

// Which way libtiff's RGBA interface laid the picture, asked for it from
// the bottom left (as FreeImage asked): the rows from the top or the
// bottom, mirrored or not. A transposed orientation is read as the flip it
// includes.
struct Orientation {
    bool upsideDown = false;
    bool mirrored = false;
};

Orientation FromBottomLeft(uint16_t orientation) {
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
        case ORIENTATION_RIGHTTOP: return {false, true};
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_RIGHTBOT: return {true, true};
        case ORIENTATION_BOTLEFT:
        case ORIENTATION_LEFTBOT: return {true, false};
        default: return {false, false};
    }
}

// YCbCr and CIE L*a*b* samples, as FreeImage's reader read them: through
// libtiff's RGBA interface, which turns them into colour, the picture as it
// gave it (of four samples with the alpha it made) laid in FreeImage's
// bitmap. The interface's own routines turn the samples of each band of
// strips or tiles, read here.
ReadOutcome ReadRgba(const FreeImageRead& f) {
    const TiffFunctions& t = f.T();
    TIFF* tif = f.Tif();
    char message[1024] = "";
    TIFFRGBAImage img{};
    if (!t.TIFFRGBAImageOK(tif, message) || !t.TIFFRGBAImageBegin(&img, tif, 1, message)) return ReadOutcome::kKindNotRead;
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&img, t.TIFFRGBAImageEnd);
    const unsigned perPixel = std::min<unsigned>(f.perPixel, 4);
    std::optional<Dib> made = FreeImageBitmap(f.type, f.d.width, f.bits, perPixel);
    if (!made || !Converts(*made) || img.put.any == nullptr) return ReadOutcome::kKindNotRead;
    const Dib& dib = *made;
    const size_t step = perPixel == 4 ? 4 : 3;
    if (dib.line < step * f.d.width) return ReadOutcome::kKindNotRead;  // past its rows
    const Orientation o = FromBottomLeft(img.orientation);
    const uint32_t w = f.d.width, h = f.d.height;
    const bool contig = img.isContig != 0;
    const unsigned colours = img.photometric == PHOTOMETRIC_MINISWHITE || img.photometric == PHOTOMETRIC_MINISBLACK ||
                                     img.photometric == PHOTOMETRIC_PALETTE
                                 ? 1
                                 : 3;
    const unsigned planes = contig ? 1 : (img.alpha != 0 ? 4 : 3);
    Rows rows(dib, f.samples, f.target, w, h);
    std::vector<uint32_t> raster;
    std::vector<std::vector<uint8_t>> units(planes);
    Units reader(f.file, f.d);
    // Reads plane p of the unit at x, y into its buffer as the interface
    // reads it: a tile whole as its byte count holds it, and so the first
    // strip (whose buffer it then allocates), the others by their rows.
    auto read = [&](unsigned p, uint32_t x, uint32_t y, tmsize_t size, tmsize_t rowBytes) -> tmsize_t {
        if (!contig && colours == 1 && (p == 1 || p == 2)) return size;  // the grey's own plane
        const auto plane = static_cast<uint16_t>(p == 3 ? colours : p);
        if (f.d.tiled) return reader.Tile(x, y, plane, units[p].data(), -1, rowBytes);
        return reader.Strip(y, plane, units[p].data(), y == 0 && p == 0 ? -1 : size, rowBytes);
    };
    auto pointers = [&](size_t at) {
        uint8_t* p0 = units[0].data() + at;
        uint8_t* p1 = colours == 1 || contig ? p0 : units[1].data() + at;
        uint8_t* p2 = colours == 1 || contig ? p0 : units[2].data() + at;
        uint8_t* pa = planes == 4 ? units[3].data() + at : nullptr;
        return std::array<uint8_t*, 4>{p0, p1, p2, pa};
    };
    uint32_t unitRows = 0, unitWidth = w;
    tmsize_t unitSize = 0, rowBytes = 0;
    if (f.d.tiled) {
        unitWidth = f.d.tileWidth, unitRows = f.d.tileRows;
        unitSize = t.TIFFTileSize(tif), rowBytes = t.TIFFTileRowSize(tif);
    } else {
        uint32_t rps = 0;
        t.TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
        unitRows = std::min(rps, h);
        rowBytes = t.TIFFScanlineSize(tif);
        unitSize = t.TIFFVStripSize(tif, unitRows);
    }
    if (unitWidth == 0 || unitRows == 0 || unitSize <= 0 || rowBytes <= 0) return ReadOutcome::kDamaged;
    uint16_t hSub = 2, vSub = 2;
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &hSub, &vSub);
    if (vSub == 0) return ReadOutcome::kDamaged;
    auto RoundedRows = [vSub](uint32_t n) { return n % vSub == 0 ? n : n + vSub - n % vSub; };
    for (auto& unit : units) unit.resize(static_cast<size_t>(unitSize));
    for (uint32_t y = 0; y < h; y += unitRows) {
        const uint32_t n = std::min(unitRows, h - y);
        if (!BandFits(static_cast<uint64_t>(unitSize) * planes + 4ull * w * n + dib.pitch * n, w, n)) return ReadOutcome::kDamaged;
        raster.assign(static_cast<size_t>(w) * n, 0);
        for (uint32_t x = 0; x < w; x += unitWidth) {
            // Of a strip, its rows, the last as many more as make whole blocks
            // of subsampled YCbCr; of a tile, all.
            const tmsize_t size = f.d.tiled ? unitSize : static_cast<tmsize_t>(RoundedRows(n)) * rowBytes;
            for (unsigned p = 0; p < planes; ++p)
                if (read(p, x, y, size, rowBytes) < 0) return reader.Failure();
            // The rightmost tile is clipped.
            const uint32_t across = std::min(unitWidth, w - x);
            const int32_t fromSkew = static_cast<int32_t>(unitWidth - across);
            const int32_t toSkew = static_cast<int32_t>(w - across);
            const std::array<uint8_t*, 4> p = pointers(0);
            if (contig) img.put.contig(&img, raster.data() + x, x, 0, across, n, fromSkew, toSkew, p[0]);
            else img.put.separate(&img, raster.data() + x, x, 0, across, n, fromSkew, toSkew, p[0], p[1], p[2], p[3]);
        }
        rows.Band(n);
        for (uint32_t r = 0; r < n; ++r) {
            const uint32_t* in = raster.data() + static_cast<size_t>(r) * w;
            uint8_t* out = rows.Row(r);
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t v = in[o.mirrored ? w - 1 - x : x];
                uint8_t* q = out + step * x;
                q[kBlue] = static_cast<uint8_t>(TIFFGetB(v));
                q[kGreen] = static_cast<uint8_t>(TIFFGetG(v));
                q[kRed] = static_cast<uint8_t>(TIFFGetR(v));
                if (step == 4) q[kAlpha] = static_cast<uint8_t>(TIFFGetA(v));
            }
        }
        rows.Finish(y, n, o.upsideDown);
    }
    return ReadOutcome::kRead;
}

ReadOutcome ReadAsFreeImage(const TiffFile& file, const Directory& d, const Samples& samples, const Target& target) {
    FreeImageRead f{file, d, samples, target, 0, 0, 0, DibType::kBitmap};
    f.photometric = d.photometricTold ? d.photometric : PHOTOMETRIC_MINISWHITE;
    f.bits = d.bitsTold ? d.bits : 1;
    f.perPixel = d.samplesTold ? d.samples : 1;
    // LogLuv it read into floating-point colour, which it did not turn
    // into 32 bits.
    if (f.photometric == PHOTOMETRIC_LOGLUV || !FreeImageDepth(f.photometric, f.bits, f.perPixel)) return ReadOutcome::kKindNotRead;
    f.type = FreeImageType(d, f.bits, f.perPixel);
    const bool complex = f.type == DibType::kComplex;
    switch (FreeImageMethod(d, f.type)) {
        case Method::kRgba: return ReadRgba(f);
        case Method::kTransparency: return ReadTransparency(f);
        case Method::kCmyk: return ReadCmyk(f);
        case Method::kStrips: return ReadStrips(f, complex);
        case Method::kTiles: return ReadTiles(f, complex);
        case Method::kLogLuv:
        case Method::kHalfFloat: break;
    }
    return ReadOutcome::kKindNotRead;
}

ReadOutcome ReadTiff(const PictureFile& picture, const PictureHeader& header, const PixelCanvas& canvas) {
    const TiffFile file(picture, MostAllocation(header, picture.Size()));
    if (file.Handle() == nullptr) return ReadOutcome::kDamaged;
    const Directory d = ReadDirectory(file.Functions(), file.Handle());
    if (d.width != canvas.width || d.height != canvas.height) return ReadOutcome::kDamaged;
    const Target target{canvas};
    const PictureHeader::TiffSamples& h = header.tiff;
    const TiffSampleLayout kind{h.photometric, h.bits, h.perPixelTold ? h.perPixel : 0, h.format, h.tiled, h.planes};
    const bool own = ReadsTiffSamples(kind);
    if (!own && !FreeImageHoldsTiffSamples(kind)) return ReadOutcome::kKindNotRead;
    if (own || h.tiled) {
        OwnLayout l;
        if (DescribeOwn(d, h, file.Functions(), file.Handle(), l)) return ReadOwn(file, d, l, target);
        const unsigned photometric = d.photometricTold ? TiffPhotometric(true, d.photometric, d.samples, d.extras) : h.photometric;
        const TiffSampleLayout read{photometric, d.bitsTold ? d.bits : 0u, d.samplesTold ? d.samples : 0u,
                                    d.formatTold ? d.format : 0u, d.tiled, d.planar == PLANARCONFIG_SEPARATE};
        if (photometric == kNoPhotometric) return ReadOutcome::kDamaged;
        if (!FreeImageHoldsTiffSamples(read)) return ReadOutcome::kKindNotRead;
    }
    // A picture of one sample in planes is the same as one interleaved,
    // which FreeImage's reader read, and in planes read only of 8 bits.
    Directory asRead = d;
    if (asRead.samples <= 1) asRead.planar = PLANARCONFIG_CONTIG;
    return ReadAsFreeImage(file, asRead, SamplesOf(h), target);
}

}  // namespace

unsigned TiffPhotometric(bool told, unsigned value, unsigned perPixel, unsigned extras) {
    if (told) {
        switch (value) {
            case PHOTOMETRIC_MINISWHITE: case PHOTOMETRIC_MINISBLACK: case PHOTOMETRIC_RGB: case PHOTOMETRIC_PALETTE:
            case PHOTOMETRIC_MASK: case PHOTOMETRIC_SEPARATED: case PHOTOMETRIC_YCBCR: case PHOTOMETRIC_CIELAB:
            case PHOTOMETRIC_ICCLAB: case PHOTOMETRIC_ITULAB: case PHOTOMETRIC_CFA: case PHOTOMETRIC_LOGL:
            case PHOTOMETRIC_LOGLUV: case 34892:  // linear raw
                return value;
            default: return kNoPhotometric;
        }
    }
    const unsigned colours = perPixel > extras ? perPixel - extras : 0;
    return colours == 1 ? PHOTOMETRIC_MINISBLACK : colours == 3 ? PHOTOMETRIC_RGB : kNoPhotometric;
}

bool TiffReader::Prepare() const {
    // libjpeg too (libtiff's dependency), for JPEG strips and tiles.
    JpegFunctions::Get();
    return TiffFunctions::Get() != nullptr;
}

ReadOutcome TiffReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas) const {
    if (header.type != PictureType::kTiff || TiffFunctions::Get() == nullptr) return ReadOutcome::kDamaged;
    try {
        return ReadTiff(file, header, canvas);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kNoMemory;
    }
}

TiffRead ReadTiffPixels(const std::string& path, long long width, long long height,
                        const std::function<bool(const uint32_t*)>& row) {
    const OpenPicture open(path);
    const PictureFile file = open.File();
    const PictureHeader header = ImageHeader::Read(file);
    if (header.width != width || header.height != height || width <= 0 || height <= 0) return TiffRead::kUndecoded;
    try {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        const PixelCanvas canvas{pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        switch (TiffReader().Read(file, header, canvas)) {
            case ReadOutcome::kRead: break;
            case ReadOutcome::kNoMemory: return TiffRead::kNoMemory;
            default: return TiffRead::kUndecoded;
        }
        for (uint32_t y = 0; y < canvas.height; ++y)
            if (!row(canvas.Row(y))) return TiffRead::kUndecoded;
        return TiffRead::kDecoded;
    } catch (const std::bad_alloc&) {
        return TiffRead::kNoMemory;
    }
}

}  // namespace quillfen::standin
