#include "standin/decoding/TiffPixels.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

// A pixel of an alpha sample as the canvas keeps it: colour already laid
// over black (associated alpha) kept, clamped to its alpha; straight colour
// laid over black.
uint32_t WithAlpha(bool premultiplied, unsigned a, unsigned r, unsigned g, unsigned b) {
    if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
    if (!premultiplied) return Premultiplied(a, r, g, b);
    return a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
}

// The readers of a TIFF's samples: the decoder of samples; libtiff's colour
// reader; and of the odd kinds, the row readers of grey or a palette at
// one alpha each, of inks in strips, of strips and of tiles.
enum class TiffPath { kNotRead, kSamples, kLibtiffColour, kAlphaTable, kInks, kStripRows, kTileRows };

// ==========================================================================
// The decoder of a TIFF's samples: each pixel from its own samples, a band
// of strips or tiles at a time, strips or tiles, samples interleaved or in
// planes. It reads every kind of grey, palette, colour and CMYK a file
// holds in whole numbers:
// - grey of 1, 4, 8 or 16 bits, signed 16-bit grey, and deep grey (whole
//   numbers of 32 bits, floating point of 32 or 64, the latter only where
//   the Photometric says black is zero); with extra samples, 8-bit grey,
//   16-bit grey with more than one extra sample (or signed, with one),
//   deep grey, and grey of 1 or 4 bits of the sample counts whose bytes a
//   pixel fills;
// - palette of 1, 4 or 8 bits, and 8-bit palette with extra samples;
// - colour and CMYK of 8 or 16 bits, with extra samples or without, and of
//   signed 8-bit samples.
// The samples are read as the other kinds' are: 16 or 32 bits by their
// high byte, signed ones from their least value (black), floating point
// from 0 to 1, CMYK converted by its formula, red = (max - C) * (max - K)
// / max and so on; grey of fewer bits by its range. The first extra sample
// is the alpha, where it is one.
// ==========================================================================

enum class SampleColour { kGrey, kPalette, kRgb, kCmyk };

struct SampleLayout {
    SampleColour kind = SampleColour::kGrey;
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
struct SampleBand {
    unsigned planes = 1;
    std::vector<std::vector<uint8_t>> units;  // [plane * across + unit across]
};

// The samples of the pixels of one row of a strip or tile, as they are
// stored (libtiff has put them in the machine's byte order): the row in
// each plane the pixels need. Of samples of `kBits` bits (0: the
// layout's), so that the common depths' rows compile to their own loops.
template <unsigned kBits>
struct Sampler {
    const SampleLayout& l;
    const uint8_t* rows[5];

    unsigned Bits() const { return kBits != 0 ? kBits : l.bits; }
    // Sample `s` of the row's pixel `in`.
    uint64_t operator()(uint32_t in, unsigned s) const {
        const unsigned bits = Bits();
        const uint8_t* row = rows[l.separate ? s : 0];
        const uint64_t index = l.separate ? in : uint64_t{in} * l.perPixel + s;  // of the sample in its row
        if (bits < 8) {
            const uint64_t bit = index * bits;
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            return row[bit / 8] >> shift & ((1u << bits) - 1);
        }
        const uint8_t* p = row + index * (bits / 8);
        if (bits == 8) return p[0];
        if (bits == 16) return Load<uint16_t>(p);
        if (bits == 32) return Load<uint32_t>(p);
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
unsigned DeepGrey(const SampleLayout& l, uint64_t v) {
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
uint64_t Unsigned(const SampleLayout& l, unsigned bits, uint64_t v) { return l.isSigned ? v ^ (1u << (bits - 1)) : v; }

// A sample of fewer than 8 bits in 8, by its range.
unsigned Widened(uint64_t v, unsigned bits) { return static_cast<unsigned>(v * 255 / ((1u << bits) - 1)); }

template <typename Samples>
uint32_t PixelOfSamples(const SampleLayout& l, const Samples& sample, uint32_t x) {
    const unsigned bits = sample.Bits();
    unsigned red = 0, green = 0, blue = 0;
    switch (l.kind) {
        case SampleColour::kGrey: {
            unsigned v = 0;
            if (bits < 8) v = Widened(Unsigned(l, bits, sample(x, 0)), bits);
            else if (bits > 16) v = DeepGrey(l, sample(x, 0));
            else v = static_cast<unsigned>(Unsigned(l, bits, sample(x, 0)) >> (bits - 8));
            if (l.fromWhite) v = 255 - v;
            red = green = blue = v;
            break;
        }
        case SampleColour::kRgb: {
            const unsigned shift = bits - 8;
            red = static_cast<unsigned>(Unsigned(l, bits, sample(x, 0)) >> shift);
            green = static_cast<unsigned>(Unsigned(l, bits, sample(x, 1)) >> shift);
            blue = static_cast<unsigned>(Unsigned(l, bits, sample(x, 2)) >> shift);
            break;
        }
        case SampleColour::kPalette: {
            const auto i = static_cast<size_t>(sample(x, 0));
            red = l.palette[0][i], green = l.palette[1][i], blue = l.palette[2][i];
            break;
        }
        case SampleColour::kCmyk: {
            const unsigned most = bits == 8 ? 0xFF : 0xFFFF, shift = bits - 8;
            const uint64_t black = Unsigned(l, bits, sample(x, 3));
            red = InkColour(Unsigned(l, bits, sample(x, 0)), black, most) >> shift;
            green = InkColour(Unsigned(l, bits, sample(x, 1)), black, most) >> shift;
            blue = InkColour(Unsigned(l, bits, sample(x, 2)), black, most) >> shift;
            break;
        }
    }
    // Alpha by its high byte, or, floating point, from 0 to 1; of fewer
    // bits, by its range.
    unsigned a = 255;
    if (l.alpha) {
        const uint64_t v = sample(x, l.colours);
        a = l.isFloat ? DeepGrey(l, v) : bits < 8 ? Widened(v, bits) : static_cast<unsigned>(v >> (bits - 8) & 0xFF);
    }
    return WithAlpha(l.premultiplied, a, red, green, blue);
}

// The colour map in 8 bits, of 1 << bits colours: 16-bit values scaled
// down, unless none is above 255 (a writer's 8-bit values), taken as they
// are.
bool PaletteOf(const std::vector<uint16_t>& map, unsigned bits, SampleLayout& l) {
    const size_t n = size_t{1} << bits;
    if (map.size() != 3 * n) return false;
    const bool wide = std::any_of(map.begin(), map.end(), [](uint16_t v) { return v >= 256; });
    for (size_t c = 0; c < 3; ++c)
        for (size_t i = 0; i < n; ++i) l.palette[c][i] = static_cast<uint8_t>(wide ? map[c * n + i] * 255L / 65535 : map[c * n + i]);
    return true;
}

// What a TIFF's first directory tells that decides how it is read.
struct SampleShape {
    unsigned photometric = kNoPhotometric;  // as TiffPhotometric reads it
    unsigned bits = 0;
    unsigned perPixel = 0;  // 0: SamplesPerPixel left out
    unsigned format = 0;    // SampleFormat; 0 when left out
    bool tiled = false;
    bool planes = false;    // each sample in a plane of its own
    bool photometricTold = false;
};

// The shape as the header's walk reads the directory.
SampleShape ShapeOf(const TiffSamples& h) {
    return {h.photometric, h.bits, h.perPixelTold ? h.perPixel : 0, h.format, h.tiled, h.planes, h.photometricTold};
}

// The shape as libtiff keeps the directory (a palette without the colour
// map it reads is grey or RGB; old-style JPEG has its defaults). Without a
// Photometric, the colour samples are those the file's own ExtraSamples
// leaves, as the header counts them: libtiff takes all but one for extra
// samples.
SampleShape ShapeOf(const TiffDirectory& d, const TiffSamples& h) {
    const unsigned perPixel = d.samplesTold ? d.samples : 0;
    const unsigned photometric = d.photometricTold ? TiffPhotometric(true, d.photometric, perPixel == 0 ? 1 : perPixel, 0) : h.photometric;
    return {photometric, d.bitsTold ? d.bits : 0u, perPixel, d.formatTold ? d.format : 0u, d.tiled,
            d.planar == PLANARCONFIG_SEPARATE, d.photometricTold};
}

// The kinds read here sample by sample (DescribeSamples); the others are laid
// in their row format (ReadStrips and the others below).
bool ReadBySampleTakes(const SampleShape& k) {
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // A missing SamplesPerPixel is taken for many samples.
    const bool many = k.perPixel != 1;
    const bool planeTiles = k.tiled && k.planes;
    const bool whole = k.format == 0 || k.format == SAMPLEFORMAT_UINT;
    const bool integer = whole || k.format == SAMPLEFORMAT_INT;
    const bool real = k.format == SAMPLEFORMAT_IEEEFP;
    const bool deepBits = (k.bits == 32 && (integer || real)) || (k.bits == 64 && real);
    // Signed colour and inks of 8 bits (in planes in tiles, not read).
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
            // Fewer bits with extra samples, of the counts whose bytes the
            // rows would take for grey or colour, interleaved.
            const bool narrow = !k.planes && integer && ((k.bits == 4 && (samples == 2 || samples == 4)) || (k.bits == 1 && samples == 4));
            // One sample: whole numbers of 1 to 16 bits, signed ones of 16,
            // and deep grey (of 64 bits only where the Photometric says
            // black is zero).
            const bool one = samples == 1 && ((whole && (k.bits == 1 || k.bits == 4 || k.bits == 8 || k.bits == 16)) ||
                                              (k.bits == 16 && integer) ||
                                              (deepBits && (k.bits == 32 || (k.photometricTold && k.photometric == PHOTOMETRIC_MINISBLACK))));
            return one || eight || deep || sixteen || narrow || (planeTiles && k.bits == 8 && integer);
        }
        case PHOTOMETRIC_PALETTE: return (k.bits == 8 && (many || planeTiles)) || (samples == 1 && whole && (k.bits == 1 || k.bits == 4 || k.bits == 8));
        case PHOTOMETRIC_RGB:
            return ((k.bits == 8 || k.bits == 16) && whole && samples >= 3) ||
                   (signedEight && (samples == 3 || samples == 4));
        case PHOTOMETRIC_SEPARATED:
            return ((k.bits == 8 || k.bits == 16) && whole && samples >= 4) || (signedEight && samples == 4);
        default: return false;
    }
}

// Whether a kind's rows hold its pixels: interleaved tiles of these shapes
// would be laid in rows narrower than the tiles' pixels, and are read by
// sample or refused.
bool RowsHoldTheSamples(const SampleShape& k) {
    if (!k.tiled || k.planes) return true;
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // Two 8-bit samples held in 8 bits; two signed ones are held in 16.
    return !((k.bits == 8 && samples == 2 && k.format != SAMPLEFORMAT_INT) || (k.bits == 16 && samples > 4) ||
             (k.bits == 32 && samples == 2));
}

// What the directory tells of the samples, where they are of a kind read
// here (false: they are not).
bool DescribeSamples(const TiffDirectory& d, const TiffSamples& header, SampleLayout& l) {
    const SampleShape kind = ShapeOf(d, header);
    if (!ReadBySampleTakes(kind)) return false;
    const unsigned photometric = kind.photometric, bits = kind.bits;
    l.perPixel = kind.perPixel == 0 ? 1 : kind.perPixel;
    l.tiled = kind.tiled;
    l.separate = kind.planes;
    l.bits = bits;
    l.isSigned = kind.format == SAMPLEFORMAT_INT;
    l.isFloat = kind.format == SAMPLEFORMAT_IEEEFP && bits > 8;
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            l.kind = SampleColour::kGrey;
            l.fromWhite = photometric == PHOTOMETRIC_MINISWHITE;
            l.colours = 1;
            break;
        case PHOTOMETRIC_PALETTE: l.kind = SampleColour::kPalette, l.colours = 1; break;
        case PHOTOMETRIC_RGB: l.kind = SampleColour::kRgb, l.colours = 3; break;
        default: l.kind = SampleColour::kCmyk, l.colours = 4; break;
    }
    // The first extra sample is the alpha, when it is one.
    if (l.perPixel > l.colours && (d.firstExtra == EXTRASAMPLE_ASSOCALPHA || d.firstExtra == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = true;
        l.premultiplied = d.firstExtra == EXTRASAMPLE_ASSOCALPHA;
    }
    return l.kind != SampleColour::kPalette || PaletteOf(header.colourMap, bits, l);
}

// The kinds read here, a band of strips or tiles at a time, each pixel from
// its samples.
ReadOutcome ReadBySample(const TiffFile& file, const TiffDirectory& d, SampleLayout& l, const PixelCanvas& target,
                    const Limits& limits) {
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

    SampleBand band;
    if (l.separate) band.planes = l.alpha ? l.colours + 1 : l.colours;
    const uint32_t across = (l.width - 1) / l.unitWidth + 1;
    band.units.resize(static_cast<size_t>(band.planes) * across);
    TiffUnits units(file, d);
    // The rows decoded of each unit: a band's, but of tiles whose rows
    // cannot be decoded alone, the whole tile's.
    auto decoded = [&](uint32_t rows) { return l.tiled && !units.DecodesPart() ? l.unitRows : rows; };
    auto bandBytes = [&](uint32_t rows) { return SaturatingMul(SaturatingMul(l.rowBytes, decoded(rows)), band.units.size()); };
    return EachBand(l.width, l.height, l.unitRows, limits, bandBytes, [&](uint32_t y0, uint32_t rows) {
        const uint64_t unitBytes = l.rowBytes * decoded(rows);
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
            for (uint32_t u = 0, x0 = 0; u < across; ++u, x0 += l.unitWidth) {
                const uint32_t n = std::min(l.unitWidth, l.width - x0);
                auto pixels = [&](auto sample) {
                    for (unsigned p = 0; p < band.planes; ++p)
                        sample.rows[p] = band.units[p * across + u].data() + static_cast<size_t>(r) * l.rowBytes;
                    for (uint32_t in = 0; in < n; ++in) out[x0 + in] = PixelOfSamples(l, sample, in);
                };
                if (l.bits == 8) pixels(Sampler<8>{l, {}});
                else if (l.bits == 16) pixels(Sampler<16>{l, {}});
                else pixels(Sampler<0>{l, {}});
            }
        }
        return ReadOutcome::kRead;
    });
}

// ==========================================================================
// The kinds outside the decoder's, laid in a row format, then made ARGB:
// YCbCr and CIE L*a*b* through libtiff's RGBA interface, and the odd kinds
// whose pixels files have always given by their bytes: samples of a format
// not read as numbers (floating point of 16 bits or fewer, undefined data,
// complex numbers) taken as whole numbers; sample counts no colour of the
// Photometric has (colour or CMYK of one, two or three samples); 16-bit
// grey with one extra sample; grey of 1 or 4 bits with more samples than a
// pixel's byte holds; Photometrics with no colour rule of their own (a
// transparency mask, a colour filter array, LogL, linear raw) read as grey
// or colour by their depth.
// ==========================================================================

// The corrections made to the rows as their kind lays them, from what the
// header tells: a picture without an alpha sample is opaque; premultiplied
// alpha is not multiplied again; deep grey running from white is turned;
// two 16-bit samples of grey and alpha, handed over as four bytes of
// colour, are read as the two samples they are; grey of 8 bits or fewer in
// a file that gives no Photometric, read from white, is turned.
struct Corrections {
    bool opaque = false;
    bool premultiplied = false;
    bool fromWhite = false;
    bool greyAlpha16 = false;
    bool turned = false;
};

Corrections CorrectionsOf(const TiffSamples& tiff) {
    Corrections samples;
    samples.opaque = tiff.alpha == 0;
    samples.premultiplied = tiff.alpha == 1;
    samples.fromWhite = tiff.photometric == PHOTOMETRIC_MINISWHITE;
    samples.greyAlpha16 = tiff.photometric <= PHOTOMETRIC_MINISBLACK && tiff.bits == 16 && tiff.perPixel == 2;
    samples.turned = !tiff.photometricTold && tiff.photometric == PHOTOMETRIC_MINISBLACK && tiff.bits <= 8;
    return samples;
}

enum class RowType { kBitmap, kUint16, kInt16, kUint32, kInt32, kFloat, kDouble, kComplex, kRgb16, kRgba16 };

// A 24- or 32-bit pixel's bytes, in the machine's order.
constexpr int kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;

// The row format a kind's pixels are laid in before they become ARGB: its
// type, bits a pixel, row lengths, palette (bytes blue, green, red) and
// transparency table. The pixels a file has always given are those of
// these rows: each of a pixel's first samples' bytes taken as the format's
// own (a depth it does not have read as one it has).
struct RowFormat {
    RowType type = RowType::kBitmap;
    unsigned pixelBits = 0;
    size_t line = 0, pitch = 0;
    uint8_t palette[256][3] = {};
    bool transparent = false;
    uint8_t table[256] = {};
    // Of 24 or 32 bits: a TIFF's samples as they come, red first (the
    // rows made of YCbCr, L*a*b* or inks are blue first).
    bool redFirst = false;

    bool HasPalette() const { return type == RowType::kBitmap && pixelBits <= 8; }
    unsigned Colours() const { return HasPalette() ? 1u << pixelBits : 0; }
};

// The bits a pixel, held in 16 bits. Multiplied in
// unsigned, as two 16-bit values promoted to int can overflow it.
uint16_t PixelBits(uint16_t bits, uint16_t samples) { return static_cast<uint16_t>(unsigned{bits} * samples); }

// Whether a kind's pixels are of a depth read here: one of the row
// formats' depths, and a sample's bits read of its Photometric.
bool DepthRead(uint16_t photometric, uint16_t bits, uint16_t samples) {
    switch (PixelBits(bits, samples)) {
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

// None for floating-point colour, which is not read.
std::optional<RowType> RowTypeOf(const TiffDirectory& d, uint16_t bits, uint16_t samples) {
    const uint16_t pixelBits = PixelBits(bits, samples);
    if (!d.formatTold) {
        if (samples == 1) return pixelBits == 16 ? RowType::kUint16 : pixelBits == 32 ? RowType::kUint32 : RowType::kBitmap;
        if (samples == 3) return pixelBits == 48 ? RowType::kRgb16 : RowType::kBitmap;
        if (samples >= 4 && bits == 16) return RowType::kRgba16;
        return RowType::kBitmap;
    }
    switch (d.format) {
        case SAMPLEFORMAT_UINT:
            switch (pixelBits) {
                case 16: return samples == 2 ? RowType::kBitmap : RowType::kUint16;
                case 32: return samples == 4 ? RowType::kBitmap : RowType::kUint32;
                case 48: return samples == 3 ? RowType::kRgb16 : RowType::kBitmap;
                case 64: return samples == 4 ? RowType::kRgba16 : RowType::kBitmap;
                default: return RowType::kBitmap;
            }
        case SAMPLEFORMAT_INT:
            switch (pixelBits) {
                case 16: return samples == 3 ? RowType::kBitmap : RowType::kInt16;
                case 32: return RowType::kInt32;
                default: return RowType::kBitmap;
            }
        case SAMPLEFORMAT_IEEEFP:
            switch (pixelBits) {
                case 32: return RowType::kFloat;
                case 48: return samples == 3 && bits == 16 ? std::nullopt : std::optional(RowType::kBitmap);
                case 64: return samples == 2 ? RowType::kFloat : RowType::kDouble;
                case 96: return std::nullopt;
                default: return pixelBits >= 128 ? std::nullopt : std::optional(RowType::kBitmap);
            }
        case SAMPLEFORMAT_COMPLEXIEEEFP: return pixelBits == 128 ? RowType::kComplex : RowType::kBitmap;
        default: return RowType::kBitmap;
    }
}

// The row reader of an odd kind.
TiffPath RowReaderOf(const TiffDirectory& d) {
    // A tag left out is taken for 65535.
    const uint16_t photometric = d.photometricTold ? d.photometric : 0xFFFF;
    const uint16_t samples = d.samplesTold ? d.samples : 0xFFFF, bits = d.bitsTold ? d.bits : 0xFFFF;
    switch (photometric) {
        case PHOTOMETRIC_YCBCR:
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
        case PHOTOMETRIC_ITULAB: return TiffPath::kLibtiffColour;
        case PHOTOMETRIC_SEPARATED:
            if (!d.tiled) return TiffPath::kInks;
            break;
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_PALETTE:
            if (samples > 1 && bits == 8) return TiffPath::kAlphaTable;
            break;
        default: break;
    }
    return d.tiled ? TiffPath::kTileRows : TiffPath::kStripRows;
}

// The row format of a kind; none for a kind not read.
std::optional<RowFormat> RowFormatOf(RowType type, uint32_t width, unsigned bits, unsigned samples) {
    RowFormat held;
    held.type = type;
    const unsigned pixelBits = bits * samples;
    switch (type) {
        case RowType::kBitmap:
            if (pixelBits == 16) {
                // 8 bits and 8 of alpha, held as 8 (16: 5-6-5 colour)
                held.pixelBits = samples == 2 && bits == 8 ? 8 : 16;
            } else if (pixelBits <= 32) {
                held.pixelBits = pixelBits == 1 || pixelBits == 4 || pixelBits == 8 || pixelBits == 24 || pixelBits == 32 ? pixelBits : 8;
            } else {
                return std::nullopt;
            }
            break;
        case RowType::kUint16: case RowType::kInt16: held.pixelBits = 16; break;
        case RowType::kUint32: case RowType::kInt32: case RowType::kFloat: held.pixelBits = 32; break;
        case RowType::kDouble: held.pixelBits = 64; break;
        case RowType::kComplex: held.pixelBits = 128; break;
        case RowType::kRgb16: held.pixelBits = 48; break;
        case RowType::kRgba16: held.pixelBits = 64; break;
    }
    held.line = (static_cast<size_t>(width) * held.pixelBits + 7) / 8;
    held.pitch = (held.line + 3) & ~size_t{3};
    // Of 8 bits, a grey palette until one is set.
    if (held.type == RowType::kBitmap && held.pixelBits == 8)
        for (unsigned i = 0; i < 256; ++i) held.palette[i][0] = held.palette[i][1] = held.palette[i][2] = static_cast<uint8_t>(i);
    return held;
}

// The palette of a kind's rows; false where it has one its rows cannot hold
// lacks (and failed).
bool SetPalette(const std::vector<uint16_t>& map, uint16_t photometric, uint16_t bits, RowFormat& held) {
    auto grey = [&](unsigned i, uint8_t v) { held.palette[i][0] = held.palette[i][1] = held.palette[i][2] = v; };
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: {
            const bool white = photometric == PHOTOMETRIC_MINISWHITE;
            if (bits == 1) {
                if (!held.HasPalette()) return false;
                grey(0, white ? 255 : 0);
                grey(1, white ? 0 : 255);
            } else if (bits == 4 || bits == 8) {
                const unsigned n = held.Colours();
                for (unsigned i = 0; i < n; ++i) {
                    const auto v = static_cast<uint8_t>(i * (255 / (n - 1)));
                    grey(i, white ? static_cast<uint8_t>(255 - v) : v);
                }
            }
            return true;
        }
        case PHOTOMETRIC_PALETTE: {
            const unsigned n = bits < 8 ? 1u << bits : 256u;
            if (!held.HasPalette() || map.size() != 3 * size_t{n}) return false;
            const bool wide = std::any_of(map.begin(), map.end(), [](uint16_t v) { return v >= 256; });
            for (unsigned i = 0; i < n; ++i)
                for (unsigned c = 0; c < 3; ++c)
                    held.palette[i][2 - c] = static_cast<uint8_t>(wide ? map[c * n + i] * 255L / 65535 : map[c * n + i]);
            return true;
        }
        default: return true;
    }
}

template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A deep grey sample in 8 bits by its type's whole range, as 16-bit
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
// the picture's to 0 to 255.
struct Magnitudes {
    double least = 255, most = 0;

    static double Of(const uint8_t* row, uint32_t x) {
        const double re = Load<double>(row + 16 * x), im = Load<double>(row + 16 * x + 8);
        return std::sqrt(re * re + im * im);
    }
    void Take(const uint8_t* row, uint32_t width) {
        // A pairwise search, whose comparisons skip NaN: a picture's least
        // and most are those it has always been scaled by.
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
        const double scaled = 255 / (hi - lo) * (v - lo) + 0.5;
        // What is no number (a magnitude that is none, or of an infinite
        // range) shows black.
        return scaled >= 0 && scaled < 256 ? static_cast<uint8_t>(scaled) : 0;
    }
};

// A row of a kind's format, made 32 bits (blue, green, red, alpha),
// corrected, into the canvas's premultiplied ARGB.
class Finisher {
public:
    Finisher(const RowFormat& held, const Corrections& corrections, uint32_t width) : held_(held), fix_(corrections), width_(width) {
        red_ = held.redFirst ? 0 : kRed;
        blue_ = held.redFirst ? 2 : kBlue;
        // Of a palette, each index's pixel once.
        if (held.type == RowType::kBitmap && held.pixelBits <= 8)
            for (unsigned i = 0; i < 256; ++i) {
                uint8_t p[4];
                Indexed(p, i);
                indexed_[i] = Argb(p);
            }
    }

    void Row(const uint8_t* in, uint32_t* out, const Magnitudes* magnitudes = nullptr) const {
        const bool plain = fix_.opaque && !fix_.turned;
        if (held_.type == RowType::kBitmap) {
            switch (held_.pixelBits) {
                case 1:
                    for (uint32_t x = 0; x < width_; ++x) out[x] = indexed_[in[x / 8] >> (7 - x % 8) & 1];
                    return;
                case 4:
                    for (uint32_t x = 0; x < width_; ++x) out[x] = indexed_[x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F];
                    return;
                case 8:
                    for (uint32_t x = 0; x < width_; ++x) out[x] = indexed_[in[x]];
                    return;
                case 24:
                case 32:
                    if (!plain || fix_.greyAlpha16) break;
                    // Opaque: the colour as it is.
                    for (uint32_t x = 0; x < width_; ++x, in += held_.pixelBits / 8)
                        out[x] = 0xFF000000u | uint32_t{in[red_]} << 16 | uint32_t{in[kGreen]} << 8 | in[blue_];
                    return;
                default: break;
            }
        }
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
    void DeepGreyPixel(uint8_t* p, uint8_t v) const { Grey(p, fix_.fromWhite ? static_cast<uint8_t>(255 - v) : v); }

    void Indexed(uint8_t* p, unsigned i) const {
        Put(p, held_.palette[i][2], held_.palette[i][1], held_.palette[i][0], held_.transparent ? held_.table[i] : 255);
    }

    void Pixel(const uint8_t* in, uint32_t x, uint8_t* p, const Magnitudes* magnitudes) const {
        switch (held_.type) {
            case RowType::kBitmap:
                switch (held_.pixelBits) {
                    case 16: {
                        const uint16_t v = Load<uint16_t>(in + 2 * x);
                        Put(p, static_cast<uint8_t>((v >> 11 & 0x1F) * 0xFF / 0x1F), static_cast<uint8_t>((v >> 5 & 0x3F) * 0xFF / 0x3F),
                            static_cast<uint8_t>((v & 0x1F) * 0xFF / 0x1F), 255);
                        return;
                    }
                    case 24: Put(p, in[3 * x + red_], in[3 * x + kGreen], in[3 * x + blue_], 255); return;
                    default: {
                        const uint8_t* q = in + 4 * x;
                        if (fix_.greyAlpha16) {
                            // 16-bit grey and alpha, held as four bytes of colour.
                            const uint8_t raw[4] = {q[red_], q[kGreen], q[blue_], q[kAlpha]};
                            uint16_t grey = Load<uint16_t>(raw);
                            if (fix_.fromWhite) grey = static_cast<uint16_t>(~grey);
                            const uint8_t g = Grey8(grey);
                            Put(p, g, g, g, Grey8(Load<uint16_t>(raw + 2)));
                            return;
                        }
                        Put(p, q[red_], q[kGreen], q[blue_], q[kAlpha]);
                        return;
                    }
                }
            case RowType::kRgb16:
                Put(p, in[6 * x + 1], in[6 * x + 3], in[6 * x + 5], 255);
                return;
            case RowType::kRgba16:
                Put(p, in[8 * x + 1], in[8 * x + 3], in[8 * x + 5], in[8 * x + 7]);
                return;
            case RowType::kUint16: DeepGreyPixel(p, DeepSample<uint16_t>(in, x)); return;
            case RowType::kInt16: DeepGreyPixel(p, DeepSample<int16_t>(in, x)); return;
            case RowType::kUint32: DeepGreyPixel(p, DeepSample<uint32_t>(in, x)); return;
            case RowType::kInt32: DeepGreyPixel(p, DeepSample<int32_t>(in, x)); return;
            case RowType::kFloat: DeepGreyPixel(p, Grey8(static_cast<double>(Load<float>(in + 4 * x)))); return;
            case RowType::kDouble: DeepGreyPixel(p, Grey8(Load<double>(in + 8 * x))); return;
            case RowType::kComplex: Grey(p, magnitudes->Scaled(Magnitudes::Of(in, x))); return;
            default: Put(p, 0, 0, 0, 0); return;
        }
    }

    uint32_t Argb(const uint8_t* p) const {
        const uint32_t a = fix_.opaque ? 255 : p[kAlpha];
        auto colour = [&](uint8_t c) -> unsigned { return fix_.turned ? 255u - c : c; };
        return WithAlpha(fix_.premultiplied, a, colour(p[kRed]), colour(p[kGreen]), colour(p[kBlue]));
    }

    const RowFormat& held_;
    const Corrections& fix_;
    uint32_t width_;
    int red_ = kRed, blue_ = kBlue;
    uint32_t indexed_[256] = {};
};

// The first `bytes` of a pixel, of a row format's sizes; false for another
// (a kind not read).
bool CopyBytes(uint8_t* to, const uint8_t* from, unsigned bytes) {
    switch (bytes) {
        case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: std::memcpy(to, from, bytes); return true;
        default: return false;
    }
}

// The rows of a band, as they are made, and the canvas they go to.
class Rows {
public:
    Rows(const RowFormat& held, const Corrections& corrections, const PixelCanvas& target, uint32_t width, uint32_t height)
        : held_(held), finisher_(held, corrections, width), target_(target), height_(height) {}

    // A band of `rows` rows of the bitmap, zeroed.
    uint8_t* Band(uint32_t rows) {
        band_.assign(held_.pitch * rows, 0);
        return band_.data();
    }
    uint8_t* Row(uint32_t r) { return band_.data() + held_.pitch * r; }
    // Hands the band's rows over as the picture's rows from y0 (downwards,
    // or upwards from the bottom when `upsideDown`).
    void Finish(uint32_t y0, uint32_t rows, bool upsideDown = false, const Magnitudes* magnitudes = nullptr) {
        for (uint32_t r = 0; r < rows; ++r) FinishRow(upsideDown ? height_ - 1 - (y0 + r) : y0 + r, Row(r), magnitudes);
    }
    // Hands a row of the bitmap held elsewhere over as the picture's row y.
    void FinishRow(uint32_t y, const uint8_t* row, const Magnitudes* magnitudes = nullptr) {
        finisher_.Row(row, target_.Row(y), magnitudes);
    }

private:
    const RowFormat& held_;
    Finisher finisher_;
    const PixelCanvas& target_;
    uint32_t height_;
    std::vector<uint8_t> band_;
};

// Everything a kind's loop needs.
struct KindRead {
    const TiffFile& file;
    const TiffSamples& header;
    const TiffDirectory& d;
    const Corrections& corrections;
    const PixelCanvas& target;
    const Limits& limits;
    uint16_t photometric;  // a missing one taken as from white (the header's corrections turn it)
    uint16_t bits, perPixel;
    RowType type;

    const TiffFunctions& T() const { return file.Functions(); }
    TIFF* Tif() const { return file.Handle(); }
    uint32_t RowsPerStrip() const { return d.rowsTold ? d.rowsPerStrip : UINT32_MAX; }
};

// The strips laid in their kind's rows: the
// first four samples of a pixel (its bytes as they come), the rest left;
// in planes, each sample's bytes in its place.
ReadOutcome ReadStrips(const KindRead& f, bool complex) {
    const unsigned samplesHeld = std::min<unsigned>(f.perPixel, 4);
    std::optional<RowFormat> made = RowFormatOf(f.type, f.d.width, f.bits, samplesHeld);
    if (!made || !SetPalette(f.header.colourMap, f.photometric, f.bits, *made)) return ReadOutcome::kKindNotRead;
    made->redFirst = true;
    const RowFormat& held = *made;
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const unsigned rowPixelBytes = held.pixelBits / 8, filePixelBytes = unsigned{f.bits} * f.perPixel / 8u;
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    const unsigned sampleBytes = f.bits / 8u;
    // Where a pixel's bytes would be none.
    if ((!separate && srcLine != held.line && rowPixelBytes == 0) || (separate && (sampleBytes == 0 || rowPixelBytes == 0))) return ReadOutcome::kKindNotRead;
    const uint32_t rps = f.RowsPerStrip();
    // Rows of samples of the bitmap's own length are its rows as they are:
    // read from the strip, not copied.
    const bool asIs = !separate && srcLine == held.line;
    Rows rows(held, f.corrections, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> strip;
    TiffUnits units(f.file, f.d);
    Magnitudes magnitudes;
    // Complex numbers are scaled by the picture's least and most: a pass
    // to find them, then one to write.
    auto bandBytes = [&](uint32_t n) { return SaturatingMul(n, srcLine) + (asIs ? 0 : SaturatingMul(held.pitch, n)); };
    for (int pass = complex ? 0 : 1; pass < 2; ++pass) {
        const ReadOutcome read = EachBand(f.d.width, f.d.height, rps, f.limits, bandBytes, [&](uint32_t y, uint32_t n) {
            const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
            strip.resize(static_cast<size_t>(bytes));
            if (!asIs) rows.Band(n);
            for (unsigned s = 0; s < (separate ? f.perPixel : 1u); ++s) {
                if (units.Strip(y, static_cast<uint16_t>(s), strip.data(), static_cast<tmsize_t>(bytes), static_cast<tmsize_t>(srcLine)) < 0)
                    return units.Failure();
                if (asIs || (separate && s >= samplesHeld)) break;
                for (uint32_t l = 0; l < n; ++l) {
                    const uint8_t* src = strip.data() + l * srcLine;
                    uint8_t* dst = rows.Row(l);
                    if (separate) {
                        for (size_t from = 0, to = s * sampleBytes; from + sampleBytes <= srcLine; from += sampleBytes, to += rowPixelBytes) {
                            // Past its row, or of a size it did not know.
                            if (to + sampleBytes > held.pitch || !CopyBytes(dst + to, src + from, sampleBytes)) return ReadOutcome::kKindNotRead;
                        }
                    } else {
                        for (size_t to = 0, from = 0; to < held.line && from + rowPixelBytes <= srcLine; to += rowPixelBytes, from += filePixelBytes)
                            if (!CopyBytes(dst + to, src + from, rowPixelBytes)) return ReadOutcome::kKindNotRead;
                    }
                }
            }
            for (uint32_t l = 0; l < n; ++l) {
                const uint8_t* row = asIs ? strip.data() + l * srcLine : rows.Row(l);
                if (pass == 0) magnitudes.Take(row, f.d.width);
                else rows.FinishRow(y + l, row, complex ? &magnitudes : nullptr);
            }
            return ReadOutcome::kRead;
        });
        if (read != ReadOutcome::kRead) return read;
    }
    return ReadOutcome::kRead;
}

// The tiles laid in their kind's rows: each
// tile's rows copied whole into their place (samples interleaved only).
ReadOutcome ReadTiles(const KindRead& f, bool complex) {
    if (f.d.planar == PLANARCONFIG_SEPARATE) return ReadOutcome::kKindNotRead;
    std::optional<RowFormat> made = RowFormatOf(f.type, f.d.width, f.bits, f.perPixel);
    if (!made || !SetPalette(f.header.colourMap, f.photometric, f.bits, *made)) return ReadOutcome::kKindNotRead;
    made->redFirst = true;
    const RowFormat& held = *made;
    const uint32_t tw = f.d.tileWidth, th = f.d.tileRows;
    if (tw == 0 || th == 0) return ReadOutcome::kDamaged;
    const auto tileSize = static_cast<uint64_t>(f.T().TIFFTileSize(f.Tif()));
    const auto tileRowSize = static_cast<uint64_t>(f.T().TIFFTileRowSize(f.Tif()));
    const auto imageRowSize = static_cast<uint64_t>(f.T().TIFFScanlineSize(f.Tif()));
    Rows rows(held, f.corrections, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> tile;
    TiffUnits units(f.file, f.d);
    Magnitudes magnitudes;
    auto bandBytes = [&](uint32_t n) { return tileSize + SaturatingMul(held.pitch, n); };
    for (int pass = complex ? 0 : 1; pass < 2; ++pass) {
        const ReadOutcome read = EachBand(f.d.width, f.d.height, th, f.limits, bandBytes, [&](uint32_t y, uint32_t n) {
            // A band of fewer rows than a tile's (the last) is decoded no
            // further than its rows: a tile far taller than the picture,
            // across a wide one, would be decoded whole over and over.
            const bool part = n < th && units.DecodesPart();
            const uint64_t read = part ? tileRowSize * n : tileSize;
            tile.resize(static_cast<size_t>(read));
            rows.Band(n);
            uint64_t rowSize = 0;
            for (uint32_t x = 0; x < f.d.width; x += tw, rowSize += tileRowSize) {
                std::fill(tile.begin(), tile.end(), 0);
                if (units.Tile(x, y, 0, tile.data(), part ? static_cast<tmsize_t>(read) : -1, static_cast<tmsize_t>(tileRowSize)) < 0)
                    return units.Failure();
                const uint64_t srcLine = x + tw > f.d.width ? imageRowSize - rowSize : tileRowSize;
                const uint64_t copied = std::min<uint64_t>(held.pitch, srcLine);
                // Past its row, or past the tile's.
                if (rowSize + copied > held.pitch || copied > tileRowSize) return ReadOutcome::kKindNotRead;
                for (uint32_t k = 0; k < n; ++k) std::memcpy(rows.Row(k) + rowSize, tile.data() + k * tileRowSize, copied);
                if (x + tw < x) break;
            }
            if (pass == 0)
                for (uint32_t k = 0; k < n; ++k) magnitudes.Take(rows.Row(k), f.d.width);
            if (pass == 1) rows.Finish(y, n, false, complex ? &magnitudes : nullptr);
            return ReadOutcome::kRead;
        });
        if (read != ReadOutcome::kRead) return read;
    }
    return ReadOutcome::kRead;
}

// Odd inks in strips (fewer than four samples, or of a format not read as
// numbers): the first four samples laid as ReadStrips lays them, an alpha
// sample apart, then turned into colour by its formula in the samples'
// range, and the fourth channel (black) left out.
ReadOutcome ReadCmyk(const KindRead& f) {
    const bool cmyka = f.perPixel > 4;
    const unsigned samplesHeld = std::min<unsigned>(f.perPixel, 4);
    std::optional<RowFormat> made = RowFormatOf(f.type, f.d.width, f.bits, samplesHeld);
    // Complex numbers in inks: refused.
    if (!made || made->type == RowType::kComplex) return ReadOutcome::kKindNotRead;
    const RowFormat& held = *made;
    // The alpha apart, of 8 or 16 bits, set in the bitmap's fourth channel
    // where it is one of the same size.
    const unsigned alphaBytes = cmyka && (f.bits == 8 || f.bits == 16) ? f.bits / 8u : 0;
    const bool alphaKept = (alphaBytes == 2 && held.type == RowType::kRgba16) ||
                           (alphaBytes == 1 && held.type == RowType::kBitmap && held.pixelBits == 32);
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const unsigned pixelBytes = held.pixelBits / 8, sampleBytes = samplesHeld == 0 ? 0 : pixelBytes / samplesHeld, filePixelBytes = unsigned{f.bits} * f.perPixel / 8u;
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    // In planes, each ink's sample is read into its channel: a bitmap whose
    // channels are wider than the samples (8-bit inks marked as floating
    // point, held as one 64-bit number) is not read.
    if (pixelBytes == 0 || (separate && (sampleBytes == 0 || sampleBytes != f.bits / 8u))) return ReadOutcome::kKindNotRead;
    // Of 16-bit samples, or of bitmaps of 3 or 4 bytes a pixel: a channel's
    // size and a pixel's channels in it.
    const bool words = held.type == RowType::kRgb16 || held.type == RowType::kRgba16;
    const bool converted = words || (held.type == RowType::kBitmap && pixelBytes > 2);
    const size_t channel = words ? 2 : 1;
    const size_t channels = held.line / f.d.width / channel;
    const uint32_t rps = f.RowsPerStrip();
    Rows rows(held, f.corrections, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> strip, alpha;
    TiffUnits units(f.file, f.d);
    auto bandBytes = [&](uint32_t n) { return SaturatingMul(n, srcLine) + SaturatingMul(held.pitch, n); };
    return EachBand(f.d.width, f.d.height, rps, f.limits, bandBytes, [&](uint32_t y, uint32_t n) {
        const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
        strip.resize(static_cast<size_t>(bytes));
        alpha.assign(static_cast<size_t>(alphaBytes) * f.d.width * n, 0);
        rows.Band(n);
        for (unsigned s = 0; s < (separate ? f.perPixel : 1u); ++s) {
            if (units.Strip(y, static_cast<uint16_t>(s), strip.data(), static_cast<tmsize_t>(bytes), static_cast<tmsize_t>(srcLine)) < 0)
                return units.Failure();
            const bool toAlpha = separate && s >= samplesHeld;
            if (toAlpha && !(alphaBytes != 0 && s == samplesHeld)) break;
            for (uint32_t l = 0; l < n; ++l) {
                const uint8_t* src = strip.data() + l * srcLine;
                uint8_t* dst = rows.Row(l);
                uint8_t* al = alpha.data() + static_cast<size_t>(l) * alphaBytes * f.d.width;
                if (separate) {
                    // Each sample at its place in its pixel, or in the alpha's
                    // row: the bound checks the place itself.
                    uint8_t* base = toAlpha ? al : dst;
                    const size_t step = toAlpha ? alphaBytes : pixelBytes, limit = toAlpha ? alphaBytes * f.d.width : held.pitch;
                    for (size_t from = 0, to = toAlpha ? 0 : s * sampleBytes; from + sampleBytes <= srcLine; from += sampleBytes, to += step)
                        if (to + sampleBytes > limit || !CopyBytes(base + to, src + from, sampleBytes)) return ReadOutcome::kKindNotRead;
                } else if (srcLine == held.line) {
                    std::memcpy(dst, src, srcLine);
                } else {
                    for (size_t to = 0, from = 0, a = 0; to < held.line && from + filePixelBytes <= srcLine; to += pixelBytes, from += filePixelBytes) {
                        if (alphaBytes != 0) {
                            std::memcpy(dst + to, src + from, pixelBytes);
                            std::memcpy(al + a, src + from + pixelBytes, alphaBytes);
                            a += alphaBytes;
                        } else if (!CopyBytes(dst + to, src + from, pixelBytes)) {
                            return ReadOutcome::kKindNotRead;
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
                        uint16_t c[4] = {};
                        for (size_t i = 0; i < 4 && i < channels; ++i) c[i] = Load<uint16_t>(p + 2 * i);
                        const unsigned k = channels > 3 ? c[3] : 0;
                        const uint16_t rgb[3] = {static_cast<uint16_t>(InkColour(c[0], k, 0xFFFF)), static_cast<uint16_t>(InkColour(c[1], k, 0xFFFF)),
                                                 static_cast<uint16_t>(InkColour(c[2], k, 0xFFFF))};
                        std::memcpy(p, rgb, sizeof rgb);
                        if (channels > 3) {
                            const uint16_t most = alphaKept ? Load<uint16_t>(alpha.data() + (static_cast<size_t>(l) * f.d.width + x) * 2) : 0xFFFF;
                            std::memcpy(p + 6, &most, 2);
                        }
                    } else {
                        const unsigned k = channels > 3 ? p[3] : 0;
                        const uint8_t r = static_cast<uint8_t>(InkColour(p[0], k, 0xFF)), g = static_cast<uint8_t>(InkColour(p[1], k, 0xFF)),
                                      b = static_cast<uint8_t>(InkColour(p[2], k, 0xFF));
                        p[kRed] = r, p[kGreen] = g, p[kBlue] = b;
                        if (channels > 3) p[kAlpha] = alphaKept ? alpha[static_cast<size_t>(l) * f.d.width + x] : 255;
                    }
                }
            }
            // Without its alpha kept, the fourth channel is left out.
            if (!alphaKept && held.type == RowType::kRgba16)
                for (size_t x = 0; x < f.d.width; ++x) row[8 * x + 6] = row[8 * x + 7] = 0xFF;
        }
        rows.Finish(y, n);
        return ReadOutcome::kRead;
    });
}

// 8-bit grey or palette of more samples where libtiff reads the directory
// so and the header otherwise (old-style JPEG's defaults): each pixel's
// first sample its grey or index, and each grey's or index's alpha the
// last second sample its rows gave it (a picture whose greys come at many
// alphas shows each at one). Two passes: the alphas, then the pixels.
ReadOutcome ReadTransparency(const KindRead& f) {
    std::optional<RowFormat> made = RowFormatOf(f.type, f.d.width, f.bits, std::min<unsigned>(2, f.perPixel));
    if (!made || !made->HasPalette() || !SetPalette(f.header.colourMap, f.photometric, f.bits, *made))
        return ReadOutcome::kKindNotRead;
    RowFormat& held = *made;
    if (f.d.tiled) return ReadOutcome::kDamaged;  // strips asked of tiles
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    const uint32_t rps = f.RowsPerStrip();
    std::fill(std::begin(held.table), std::end(held.table), 0xFF);
    held.transparent = true;
    std::vector<uint8_t> grey, alpha;
    TiffUnits units(f.file, f.d);
    std::optional<Rows> rows;
    // The grey's strip and, in planes, the alpha's.
    auto bandBytes = [&](uint32_t n) { return SaturatingMul(2, SaturatingMul(n, srcLine)) + SaturatingMul(held.pitch, n); };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) rows.emplace(held, f.corrections, f.target, f.d.width, f.d.height);
        const ReadOutcome read = EachBand(f.d.width, f.d.height, rps, f.limits, bandBytes, [&](uint32_t y, uint32_t n) {
            const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
            grey.resize(static_cast<size_t>(bytes));
            const auto size = static_cast<tmsize_t>(bytes), line = static_cast<tmsize_t>(srcLine);
            if (units.Strip(y, 0, grey.data(), size, line) < 0) return units.Failure();
            if (separate) {
                alpha.resize(static_cast<size_t>(bytes));
                if (units.Strip(y, 1, alpha.data(), size, line) < 0) return units.Failure();
            }
            if (pass == 1) rows->Band(n);
            for (uint32_t l = 0; l < n; ++l) {
                const size_t at = l * srcLine;
                const size_t count = std::min(separate ? srcLine : srcLine / f.perPixel, held.pitch);
                for (size_t x = 0; x < count; ++x) {
                    // Interleaved: the next byte, past the row's last pixel
                    // the next row's first.
                    const size_t g = separate ? at + x : at + x * f.perPixel;
                    if (pass == 0) held.table[grey[g]] = separate ? alpha[g] : g + 1 < bytes ? grey[g + 1] : 0;
                    else rows->Row(l)[x] = grey[g];
                }
            }
            if (pass == 1) rows->Finish(y, n);
            return ReadOutcome::kRead;
        });
        if (read != ReadOutcome::kRead) return read;
    }
    return ReadOutcome::kRead;
}

// Which way libtiff's RGBA interface laid the picture, asked for it from
// the bottom left: the rows from the top or the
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

// YCbCr and CIE L*a*b* samples: through
// libtiff's RGBA interface, which turns them into colour, the picture as it
// gave it (of four samples with the alpha it made) laid in their kind's
// rows. The interface's own routines turn the samples of each band of
// strips or tiles, read here.
ReadOutcome ReadRgba(const KindRead& f) {
    const TiffFunctions& t = f.T();
    TIFF* tif = f.Tif();
    char message[1024] = "";
    TIFFRGBAImage img{};
    if (!t.TIFFRGBAImageOK(tif, message) || !t.TIFFRGBAImageBegin(&img, tif, 1, message)) return ReadOutcome::kKindNotRead;
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&img, t.TIFFRGBAImageEnd);
    const unsigned perPixel = std::min<unsigned>(f.perPixel, 4);
    std::optional<RowFormat> made = RowFormatOf(f.type, f.d.width, f.bits, perPixel);
    if (!made || made->type == RowType::kComplex || img.put.any == nullptr) return ReadOutcome::kKindNotRead;
    const RowFormat& held = *made;
    const size_t step = perPixel == 4 ? 4 : 3;
    if (held.line < step * f.d.width) return ReadOutcome::kKindNotRead;  // past its rows
    const Orientation o = FromBottomLeft(img.orientation);
    const uint32_t w = f.d.width, h = f.d.height;
    const bool contig = img.isContig != 0;
    const unsigned colours = img.photometric == PHOTOMETRIC_MINISWHITE || img.photometric == PHOTOMETRIC_MINISBLACK ||
                                     img.photometric == PHOTOMETRIC_PALETTE
                                 ? 1
                                 : 3;
    const unsigned planes = contig ? 1 : (img.alpha != 0 ? 4 : 3);
    Rows rows(held, f.corrections, f.target, w, h);
    std::vector<uint32_t> raster;
    std::vector<std::vector<uint8_t>> units(planes);
    TiffUnits reader(f.file, f.d);
    // Reads plane p of the unit at x, y into its buffer as the interface
    // reads it: a tile whole as its byte count holds it (of a band of fewer
    // rows, its rows), and so the first
    // strip (whose buffer it then allocates), the others by their rows.
    tmsize_t tileSize = 0;
    auto read = [&](unsigned p, uint32_t x, uint32_t y, tmsize_t size, tmsize_t rowBytes) -> tmsize_t {
        if (!contig && colours == 1 && (p == 1 || p == 2)) return size;  // the grey's own plane
        const auto plane = static_cast<uint16_t>(p == 3 ? colours : p);
        if (f.d.tiled) return reader.Tile(x, y, plane, units[p].data(), size < tileSize ? size : -1, rowBytes);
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
    if (f.d.tiled) tileSize = unitSize;
    uint16_t hSub = 2, vSub = 2;
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &hSub, &vSub);
    if (vSub == 0) return ReadOutcome::kDamaged;
    auto RoundedRows = [vSub](uint32_t n) { return n % vSub == 0 ? n : n + vSub - n % vSub; };
    // Tiles of more rows than a band's are decoded no further than the
    // band's rows (in whole blocks of subsampled YCbCr): a tile far taller
    // than the picture, across a wide one, is not decoded whole over and
    // over.
    auto bandSize = [&](uint32_t n) {
        if (!f.d.tiled) return static_cast<tmsize_t>(RoundedRows(n)) * rowBytes;
        return n < unitRows && reader.DecodesPart() ? std::min(t.TIFFVTileSize(tif, RoundedRows(n)), unitSize) : unitSize;
    };
    // A band holds a unit's bytes, of however many rows, but only the
    // picture's rows of pixels: a tile far taller than the picture is
    // allowed no more memory than the rows it gives.
    auto bandBytes = [&](uint32_t n) { return SaturatingMul(static_cast<uint64_t>(unitSize), planes) + (4ull * w + held.pitch) * n; };
    return EachBand(w, h, unitRows, f.limits, bandBytes, [&](uint32_t y, uint32_t n) {
        if (units[0].empty())
            for (auto& unit : units) unit.resize(static_cast<size_t>(f.d.tiled && h < unitRows ? bandSize(h) : unitSize));
        raster.assign(static_cast<size_t>(w) * n, 0);
        for (uint32_t x = 0; x < w; x += unitWidth) {
            // Of a strip, its rows, the last as many more as make whole blocks
            // of subsampled YCbCr; of a tile, all but past the picture's.
            const tmsize_t size = bandSize(n);
            if (size <= 0) return ReadOutcome::kDamaged;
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
        return ReadOutcome::kRead;
    });
}

// The reader a TIFF's samples take, and what it needs.
struct TiffChoice {
    TiffPath reader = TiffPath::kNotRead;
    SampleLayout samples;  // of kSamples
    // Of the row readers: the directory as they read it, and the kind's
    // Photometric, depth, samples and row type.
    TiffDirectory asRead;
    uint16_t photometric = 0, bits = 0, perPixel = 0;
    RowType type = RowType::kBitmap;
};

// The one choice of a reader. The kind as the header's walk read the
// directory decides first; of tiles and of the kinds the decoder reads, the
// kind as libtiff keeps it (a palette without the colour map it reads is
// grey or RGB; old-style JPEG has its defaults) decides again. The odd
// kinds take the row reader of their Photometric and layout, where their
// depth has a row format.
void ChooseReader(const TiffDirectory& d, const TiffSamples& h, TiffChoice& c) {
    const SampleShape kind = ShapeOf(h);
    const bool bySample = ReadBySampleTakes(kind);
    if (!bySample && !RowsHoldTheSamples(kind)) return;
    if (bySample || h.tiled) {
        if (DescribeSamples(d, h, c.samples)) {
            c.reader = TiffPath::kSamples;
            return;
        }
        if (!RowsHoldTheSamples(ShapeOf(d, h))) return;
    }
    // A picture of one sample in planes is the same as one interleaved.
    c.asRead = d;
    if (c.asRead.samples <= 1) c.asRead.planar = PLANARCONFIG_CONTIG;
    // A missing Photometric taken as from white (the header's corrections
    // turn it back).
    c.photometric = d.photometricTold ? d.photometric : PHOTOMETRIC_MINISWHITE;
    c.bits = d.bitsTold ? d.bits : 1;
    c.perPixel = d.samplesTold ? d.samples : 1;
    // LogLuv is colour of floating point, which has no 32-bit row.
    if (c.photometric == PHOTOMETRIC_LOGLUV || !DepthRead(c.photometric, c.bits, c.perPixel)) return;
    const std::optional<RowType> type = RowTypeOf(c.asRead, c.bits, c.perPixel);
    if (!type) return;
    c.type = *type;
    c.reader = RowReaderOf(c.asRead);
}

}  // namespace

ReadOutcome ReadTiffPixels(const TiffFile& file, const TiffDirectory& d, const TiffSamples& h, const PixelCanvas& target,
                           const Limits& limits) {
    TiffChoice c;
    ChooseReader(d, h, c);
    if (c.reader == TiffPath::kSamples) return ReadBySample(file, d, c.samples, target, limits);
    const Corrections corrections = CorrectionsOf(h);
    const KindRead f{file, h, c.asRead, corrections, target, limits, c.photometric, c.bits, c.perPixel, c.type};
    switch (c.reader) {
        case TiffPath::kLibtiffColour: return ReadRgba(f);
        case TiffPath::kAlphaTable: return ReadTransparency(f);
        case TiffPath::kInks: return ReadCmyk(f);
        case TiffPath::kStripRows: return ReadStrips(f, c.type == RowType::kComplex);
        case TiffPath::kTileRows: return ReadTiles(f, c.type == RowType::kComplex);
        default: return ReadOutcome::kKindNotRead;
    }
}

}  // namespace quillfen::standin
