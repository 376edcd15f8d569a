#include "standin/decoding/TiffPixels.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "standin/decoding/DecoderDamage.h"
#include "standin/decoding/TiffFile.h"

namespace quillfen::standin {

namespace {

// How a pixel is made of its samples.
enum class Kind { kGrey, kPalette, kRgb, kCmyk };

struct Layout {
    Kind kind = Kind::kGrey;
    uint32_t width = 0, height = 0;
    unsigned bytes = 1;      // a sample's: 1, 2, 4 or 8
    unsigned perPixel = 1;   // samples
    bool separate = false;   // each sample in a plane of its own
    bool tiled = false;
    uint32_t unitWidth = 0;  // a strip's or tile's pixels across, and rows
    uint32_t unitRows = 0;
    uint64_t rowBytes = 0;   // of a strip's or tile's row, in one plane
    unsigned colours = 1;    // samples before the alpha sample, when there is one
    bool alpha = false;
    bool premultiplied = false;
    bool fromWhite = false;
    bool isSigned = false;
    bool isFloat = false;
    bool jpegWarned = false;  // libjpeg warned of something harmless
    uint8_t palette[3][256] = {};
};

// A band of strips or tiles: the rows y0.. of every one across the
// picture, in each plane the pixels need (the first ones: the colour
// samples, then the alpha), or the one plane of interleaved samples.
struct Band {
    unsigned planes = 1;
    std::vector<std::vector<uint8_t>> units;  // [plane * across + unit across]
};

// The sample `s` of the pixel at `x` of row `r` of the band, as it is
// stored (libtiff has put it in the machine's byte order).
struct Sampler {
    const Layout& l;
    const Band& band;
    uint32_t across;

    uint64_t operator()(uint32_t x, uint32_t r, unsigned s) const {
        const uint32_t unit = x / l.unitWidth, in = x % l.unitWidth;
        size_t plane = 0, at = static_cast<size_t>(r) * l.rowBytes;
        if (l.separate) {
            plane = s;
            at += static_cast<size_t>(in) * l.bytes;
        } else {
            at += (static_cast<size_t>(in) * l.perPixel + s) * l.bytes;
        }
        const uint8_t* p = band.units[plane * across + unit].data() + at;
        if (l.bytes == 1) return p[0];
        if (l.bytes == 2) return Load<uint16_t>(p);
        if (l.bytes == 4) return Load<uint32_t>(p);
        return Load<uint64_t>(p);
    }
    template <typename T>
    static T Load(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

// A grey sample of 32 or 64 bits in 8, as the FreeImage path reads deep
// grey: whole numbers by their high byte (signed ones from their least
// value), floating point from 0 to 1, beyond it clamped and NaN black.
unsigned DeepGrey(const Layout& l, uint64_t v) {
    if (l.isFloat) {
        double real = 0;
        if (l.bytes == 4) {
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

// CMYK to RGB as FreeImage converts a strip's: in the samples' own range,
// rounded down.
unsigned Ink(uint64_t ink, uint64_t black, unsigned most) {
    return static_cast<unsigned>((most - ink) * (most - black) / most);
}

uint32_t Pixel(const Layout& l, const Sampler& sample, uint32_t x, uint32_t r) {
    unsigned red = 0, green = 0, blue = 0;
    switch (l.kind) {
        case Kind::kGrey: {
            unsigned v = 0;
            if (l.bytes > 2) {
                v = DeepGrey(l, sample(x, r, 0));
            } else {
                v = static_cast<unsigned>(sample(x, r, 0));
                if (l.isSigned) v ^= l.bytes == 1 ? 0x80 : 0x8000;
                v >>= 8 * (l.bytes - 1);
            }
            if (l.fromWhite) v = 255 - v;
            red = green = blue = v;
            break;
        }
        case Kind::kRgb: {
            const unsigned shift = l.bytes == 1 ? 0 : 8;
            red = static_cast<unsigned>(sample(x, r, 0) >> shift);
            green = static_cast<unsigned>(sample(x, r, 1) >> shift);
            blue = static_cast<unsigned>(sample(x, r, 2) >> shift);
            break;
        }
        case Kind::kPalette: {
            const auto i = static_cast<size_t>(sample(x, r, 0));
            red = l.palette[0][i], green = l.palette[1][i], blue = l.palette[2][i];
            break;
        }
        case Kind::kCmyk: {
            const unsigned most = l.bytes == 1 ? 0xFF : 0xFFFF, shift = l.bytes == 1 ? 0 : 8;
            const uint64_t black = sample(x, r, 3);
            red = Ink(sample(x, r, 0), black, most) >> shift;
            green = Ink(sample(x, r, 1), black, most) >> shift;
            blue = Ink(sample(x, r, 2), black, most) >> shift;
            break;
        }
    }
    // Alpha by its high byte, or, floating point, from 0 to 1.
    unsigned a = 255;
    if (l.alpha) {
        const uint64_t v = sample(x, r, l.colours);
        a = l.isFloat ? DeepGrey(l, v) : static_cast<unsigned>(v >> (8 * l.bytes - 8) & 0xFF);
    }
    auto over = [&](unsigned c) { return l.premultiplied ? std::min(c, a) : c * a / 255; };
    return static_cast<uint32_t>(a << 24 | over(red) << 16 | over(green) << 8 | over(blue));
}

// What the file is: the directory's values as FreeImage's reader asks
// libtiff for them (a tag the file lacks is none), the Photometric as the
// header takes it, and what it reads of the samples where it reads them
// right. Not ours: for FreeImage's reader; refused: no Photometric, or a
// kind FreeImage's reader must not be given.
TiffRead Describe(const TiffFunctions& t, TIFF* tif, Layout& l) {
    uint16_t told = 0, bits = 0, perPixel = 0, planar = PLANARCONFIG_CONTIG, format = 0, extras = 0;
    uint16_t* types = nullptr;
    const bool photometricTold = t.TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &told) != 0;
    t.TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    if (!t.TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &perPixel)) perPixel = 0;
    t.TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
    t.TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &format);
    if (!t.TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &types) || types == nullptr) extras = 0;
    l.perPixel = perPixel == 0 ? 1 : perPixel;
    const unsigned photometric = TiffPhotometric(photometricTold, told, l.perPixel, extras);
    if (photometric == kNoPhotometric) return TiffRead::kUndecoded;
    const TiffSampleLayout kind{photometric, bits, perPixel, format, t.TIFFIsTiled(tif) != 0, planar == PLANARCONFIG_SEPARATE};
    if (!ReadsTiffSamples(kind)) return FreeImageHoldsTiffSamples(kind) ? TiffRead::kNotOurs : TiffRead::kUndecoded;
    l.tiled = kind.tiled;
    l.separate = kind.planes;
    l.bytes = bits == 64 ? 8 : bits == 32 ? 4 : bits == 16 ? 2 : 1;
    l.isSigned = format == SAMPLEFORMAT_INT;
    l.isFloat = format == SAMPLEFORMAT_IEEEFP && bits > 8;
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            l.kind = Kind::kGrey;
            l.fromWhite = photometric == PHOTOMETRIC_MINISWHITE;
            l.colours = 1;
            break;
        case PHOTOMETRIC_PALETTE: l.kind = Kind::kPalette, l.colours = 1; break;
        case PHOTOMETRIC_RGB: l.kind = Kind::kRgb, l.colours = 3; break;
        default: l.kind = Kind::kCmyk, l.colours = 4; break;
    }
    // The first extra sample is the alpha, when it is one.
    if (l.perPixel > l.colours && extras > 0 && (types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = true;
        l.premultiplied = types[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return TiffRead::kDecoded;
}

// The colour map in 8 bits, as FreeImage reads it: 16-bit values scaled
// down, unless none is above 255 (a writer's 8-bit values), taken as they
// are.
bool ReadPalette(const TiffFunctions& t, TIFF* tif, Layout& l) {
    uint16_t* map[3] = {};
    if (!t.TIFFGetField(tif, TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) || !map[0] || !map[1] || !map[2]) return false;
    bool wide = false;
    for (int c = 0; c < 3; ++c) wide = wide || std::any_of(map[c], map[c] + 256, [](uint16_t v) { return v >= 256; });
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            l.palette[c][i] = static_cast<uint8_t>(wide ? map[c][i] * 255L / 65535 : map[c][i]);
    return true;
}

// The most a band may take past 16 bytes a pixel of its rows: strips or
// tiles far wider or taller than the picture are refused, not held.
constexpr uint64_t kMostBandExtra = 64ull << 20;

TiffRead Decode(const TiffFunctions& t, TIFF* tif, Layout& l, const std::function<bool(const uint32_t*)>& row) {
    if (l.tiled) {
        if (!t.TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.unitWidth) || !t.TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.unitRows))
            return TiffRead::kUndecoded;
        l.rowBytes = static_cast<uint64_t>(t.TIFFTileRowSize(tif));
    } else {
        uint32_t rows = UINT32_MAX;
        t.TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rows);
        l.unitWidth = l.width;
        l.unitRows = std::min(rows, l.height);
        l.rowBytes = static_cast<uint64_t>(t.TIFFScanlineSize(tif));
    }
    if (l.unitWidth == 0 || l.unitRows == 0 || l.rowBytes == 0) return TiffRead::kUndecoded;
    // Each row of a strip or tile holds its pixels' samples.
    const uint64_t samples = l.separate ? 1 : l.perPixel;
    if (l.rowBytes / l.bytes / samples < l.unitWidth) return TiffRead::kUndecoded;

    Band band;
    if (l.separate) band.planes = l.alpha ? l.colours + 1 : l.colours;
    const uint32_t across = (l.width - 1) / l.unitWidth + 1;
    band.units.resize(static_cast<size_t>(band.planes) * across);
    const Sampler sample{l, band, across};
    std::vector<uint32_t> out(l.width);
    const TiffDamageListener damage;
    for (uint32_t y0 = 0; y0 < l.height; y0 += l.unitRows) {
        const uint32_t rows = std::min(l.unitRows, l.height - y0);
        const uint64_t unitBytes = l.rowBytes * rows;
        if (unitBytes / rows != l.rowBytes ||
            unitBytes > (kMostBandExtra + 16ull * l.width * rows) / band.units.size())
            return TiffRead::kUndecoded;
        for (unsigned p = 0; p < band.planes; ++p)
            for (uint32_t u = 0; u < across; ++u) {
                std::vector<uint8_t>& unit = band.units[p * across + u];
                unit.resize(static_cast<size_t>(unitBytes));
                const auto size = static_cast<tmsize_t>(unitBytes);
                const auto plane = static_cast<uint16_t>(p);
                const tmsize_t got =
                    l.tiled ? t.TIFFReadEncodedTile(tif, t.TIFFComputeTile(tif, u * l.unitWidth, y0, 0, plane), unit.data(), size)
                            : t.TIFFReadEncodedStrip(tif, t.TIFFComputeStrip(tif, y0, plane), unit.data(), size);
                if (got != size || damage.Heard()) return TiffRead::kUndecoded;
            }
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t x = 0; x < l.width; ++x) out[x] = Pixel(l, sample, x, r);
            if (!row(out.data())) return TiffRead::kUndecoded;
        }
    }
    l.jpegWarned = damage.JpegWarned();
    return TiffRead::kDecoded;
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

bool ReadsTiffSamples(const TiffSampleLayout& k) {
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // FreeImage's reader takes a missing SamplesPerPixel for many samples.
    const bool many = k.perPixel != 1;
    const bool planeTiles = k.tiled && k.planes;
    const bool whole = k.format == 0 || k.format == SAMPLEFORMAT_UINT;
    const bool integer = whole || k.format == SAMPLEFORMAT_INT;
    const bool real = k.format == SAMPLEFORMAT_IEEEFP;
    const bool deepBits = (k.bits == 32 && (integer || real)) || (k.bits == 64 && real);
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
            return eight || deep || sixteen || (planeTiles && k.bits == 8 && integer);
        }
        case PHOTOMETRIC_PALETTE: return k.bits == 8 && (many || planeTiles);
        case PHOTOMETRIC_RGB: return (k.bits == 8 || k.bits == 16) && whole && samples >= 3 && (planeTiles || samples > 4);
        case PHOTOMETRIC_SEPARATED:
            return (k.bits == 8 || k.bits == 16) && whole && samples >= 4 && (k.tiled || samples > 4);
        default: return false;
    }
}

bool FreeImageHoldsTiffSamples(const TiffSampleLayout& k) {
    if (!k.tiled || k.planes) return true;
    const unsigned samples = k.perPixel == 0 ? 1 : k.perPixel;
    // Two signed 8-bit samples it holds in 16 bits.
    return !((k.bits == 8 && samples == 2 && k.format != SAMPLEFORMAT_INT) || (k.bits == 16 && samples > 4) ||
             (k.bits == 32 && samples == 2));
}

TiffRead ReadTiffPixels(const std::string& path, long long width, long long height,
                        const std::function<bool(const uint32_t*)>& row) {
    if (TiffFunctions::Get() == nullptr) return TiffRead::kNotOurs;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return TiffRead::kUndecoded;
    TiffRead read = TiffRead::kNotOurs;
    try {
        read = [&] {
            const TiffFile file(fd);
            TIFF* tif = file.Handle();
            if (tif == nullptr) return TiffRead::kNotOurs;
            Layout l;
            const TiffRead described = Describe(file.Functions(), tif, l);
            if (described != TiffRead::kDecoded) return described;
            uint32_t w = 0, h = 0;
            if (!file.Functions().TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) ||
                !file.Functions().TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) || w != width || h != height ||
                (l.kind == Kind::kPalette && !ReadPalette(file.Functions(), tif, l)))
                return TiffRead::kUndecoded;
            l.width = w;
            l.height = h;
            const TiffRead decoded = Decode(file.Functions(), tif, l, row);
            // libjpeg passes on a strip's first warning only, and none of a scan left out.
            if (decoded == TiffRead::kDecoded && TiffJpegDataDamaged(fd, l.jpegWarned)) return TiffRead::kUndecoded;
            return decoded;
        }();
    } catch (const std::bad_alloc&) {
        read = TiffRead::kNoMemory;
    }
    ::close(fd);
    return read;
}

}  // namespace quillfen::standin
