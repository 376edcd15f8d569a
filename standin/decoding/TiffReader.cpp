#include "standin/decoding/TiffReader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/JpegLibrary.h"
#include "standin/decoding/TiffBitmaps.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffUnits.h"

namespace quillfen::standin {

namespace {

// The most libtiff may allocate at once for a picture, by its layout as
// its header measured it: a strip's or tile's raw data (within the file),
// a coding's working copy of one decoded (twice its bytes at most), its
// tables of strips, and a few megabytes of colour maps and tables; where
// the data was not measured (old-style JPEG), 16 bytes a pixel.
uint64_t MostAllocation(const PictureHeader& header, uint64_t fileSize) {
    auto times = [](uint64_t a, uint64_t b) {
        uint64_t p = 0;
        return __builtin_mul_overflow(a, b, &p) ? UINT64_MAX : p;
    };
    const PictureHeader::TiffSamples& t = header.tiff;
    const uint64_t pixels = times(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height));
    const uint64_t decoded = t.unitBytes == 0 ? times(16, pixels) : times(2, t.unitBytes);
    const uint64_t most = std::max({fileSize, decoded, times(16, t.units)});
    return most > UINT64_MAX - (8ull << 20) ? UINT64_MAX : most + (8ull << 20);
}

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
            red = InkColour(Unsigned(l, sample(x, r, 0)), black, most) >> shift;
            green = InkColour(Unsigned(l, sample(x, r, 1)), black, most) >> shift;
            blue = InkColour(Unsigned(l, sample(x, r, 2)), black, most) >> shift;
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

// What a TIFF's first directory tells that decides how it is read.
struct TiffSampleLayout {
    unsigned photometric = kNoPhotometric;  // as TiffPhotometric reads it
    unsigned bits = 0;
    unsigned perPixel = 0;  // 0: SamplesPerPixel left out
    unsigned format = 0;    // SampleFormat; 0 when left out
    bool tiled = false;
    bool planes = false;    // each sample in a plane of its own
};

// The kinds the reader the add-in used before got wrong, read here sample
// by sample (DescribeOwn); the others are laid as that reader laid them
// (TiffBitmaps).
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

// Whether the kinds laid as the earlier reader laid them include this one:
// not interleaved tiles of the sample shapes it held in a narrower bitmap
// than the file's pixels, and wrote past.
bool BitmapsTakeTiffSamples(const TiffSampleLayout& k) {
    if (!k.tiled || k.planes) return true;
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // Two signed 8-bit samples it held in 16 bits.
    return !((k.bits == 8 && samples == 2 && k.format != SAMPLEFORMAT_INT) || (k.bits == 16 && samples > 4) ||
             (k.bits == 32 && samples == 2));
}

// What the directory tells of the samples, where they are of a kind read
// here (false: they are not).
bool DescribeOwn(const TiffDirectory& d, const PictureHeader::TiffSamples& header, const TiffFunctions& t, TIFF* tif,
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

// The kinds read here, a band of strips or tiles at a time, each pixel from
// its samples.
ReadOutcome ReadOwn(const TiffFile& file, const TiffDirectory& d, OwnLayout& l, const PixelCanvas& target) {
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
    TiffUnits units(file, d);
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

// The kind of samples as the header tells it, and, of tiles and of the
// kinds read here, as libtiff reads the directory (which may differ from the
// header's reading of a strange one); a kind FreeImage's reader of tiles
// wrote past its bitmap for, read here or refused.
ReadOutcome ReadTiff(const PictureFile& picture, const PictureHeader& header, const PixelCanvas& canvas) {
    const TiffFile file(picture, MostAllocation(header, picture.Size()));
    if (file.Handle() == nullptr) return file.OutOfMemory() ? ReadOutcome::kNoMemory : ReadOutcome::kDamaged;
    const TiffDirectory d = ReadTiffDirectory(file.Functions(), file.Handle());
    if (d.width != canvas.width || d.height != canvas.height) return ReadOutcome::kDamaged;
    const PictureHeader::TiffSamples& h = header.tiff;
    const TiffSampleLayout kind{h.photometric, h.bits, h.perPixelTold ? h.perPixel : 0, h.format, h.tiled, h.planes};
    const bool own = ReadsTiffSamples(kind);
    if (!own && !BitmapsTakeTiffSamples(kind)) return ReadOutcome::kKindNotRead;
    if (own || h.tiled) {
        OwnLayout l;
        if (DescribeOwn(d, h, file.Functions(), file.Handle(), l)) return ReadOwn(file, d, l, canvas);
        const unsigned photometric = d.photometricTold ? TiffPhotometric(true, d.photometric, d.samples, d.extras) : h.photometric;
        const TiffSampleLayout read{photometric, d.bitsTold ? d.bits : 0u, d.samplesTold ? d.samples : 0u,
                                    d.formatTold ? d.format : 0u, d.tiled, d.planar == PLANARCONFIG_SEPARATE};
        if (photometric == kNoPhotometric) return ReadOutcome::kDamaged;
        if (!BitmapsTakeTiffSamples(read)) return ReadOutcome::kKindNotRead;
    }
    // A picture of one sample in planes is the same as one interleaved,
    // which FreeImage's reader read, and in planes read only of 8 bits.
    TiffDirectory asRead = d;
    if (asRead.samples <= 1) asRead.planar = PLANARCONFIG_CONTIG;
    return ReadTiffBitmaps(file, asRead, h, canvas);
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

}  // namespace quillfen::standin
