#include "standin/decoding/TiffBitmaps.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace quillfen::standin {

namespace {

// The corrections made to what FreeImage's reader gave, from what the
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
    // Of 24 or 32 bits: a TIFF's samples as they come, red first (FreeImage's
    // generic readers swapped red and blue into its own order).
    bool redFirst = false;

    bool HasPalette() const { return type == DibType::kBitmap && bpp <= 8; }
    unsigned Colours() const { return HasPalette() ? 1u << bpp : 0; }
};

// How FreeImage's reader loaded a kind.
enum class Method { kRgba, kTransparency, kCmyk, kStrips, kTiles, kLogLuv, kHalfFloat };

// The bits a pixel, as FreeImage held them: in 16 bits. Multiplied in
// unsigned, as two 16-bit values promoted to int can overflow it.
uint16_t PixelBits(uint16_t bits, uint16_t samples) { return static_cast<uint16_t>(unsigned{bits} * samples); }

// The bits a pixel FreeImage took: one of its allowed depths, and of a
// sample's bits of the Photometric.
bool FreeImageDepth(uint16_t photometric, uint16_t bits, uint16_t samples) {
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

DibType FreeImageType(const TiffDirectory& d, uint16_t bits, uint16_t samples) {
    const uint16_t bpp = PixelBits(bits, samples);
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

Method FreeImageMethod(const TiffDirectory& d, DibType type) {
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
            const unsigned n = bits < 8 ? 1u << bits : 256u;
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
        const double scaled = 255 / (hi - lo) * (v - lo) + 0.5;
        // What is no number (a magnitude that is none, or of an infinite
        // range) came out 0, as the processor turned it into a byte.
        return scaled >= 0 && scaled < 256 ? static_cast<uint8_t>(scaled) : 0;
    }
};

// A row of a bitmap in FreeImage's 32 bits (blue, green, red, alpha),
// corrected, into the canvas's premultiplied ARGB.
class Finisher {
public:
    Finisher(const Dib& dib, const Corrections& corrections, uint32_t width) : dib_(dib), fix_(corrections), width_(width) {
        red_ = dib.redFirst ? 0 : kRed;
        blue_ = dib.redFirst ? 2 : kBlue;
        // Of a palette, each index's pixel once.
        if (dib.type == DibType::kBitmap && dib.bpp <= 8)
            for (unsigned i = 0; i < 256; ++i) {
                uint8_t p[4];
                Indexed(p, i);
                indexed_[i] = Argb(p);
            }
    }

    void Row(const uint8_t* in, uint32_t* out, const Magnitudes* magnitudes = nullptr) const {
        const bool plain = fix_.opaque && !fix_.turned;
        if (dib_.type == DibType::kBitmap) {
            switch (dib_.bpp) {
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
                    for (uint32_t x = 0; x < width_; ++x, in += dib_.bpp / 8)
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
        Put(p, dib_.palette[i][2], dib_.palette[i][1], dib_.palette[i][0], dib_.transparent ? dib_.table[i] : 255);
    }

    void Pixel(const uint8_t* in, uint32_t x, uint8_t* p, const Magnitudes* magnitudes) const {
        switch (dib_.type) {
            case DibType::kBitmap:
                switch (dib_.bpp) {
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
        const uint32_t a = fix_.opaque ? 255 : p[kAlpha];
        auto over = [&](uint8_t c) -> uint32_t {
            if (fix_.turned) c = static_cast<uint8_t>(255 - c);
            return fix_.premultiplied ? std::min<uint32_t>(c, a) : c * a / 255;
        };
        return a << 24 | over(p[kRed]) << 16 | over(p[kGreen]) << 8 | over(p[kBlue]);
    }

    const Dib& dib_;
    const Corrections& fix_;
    uint32_t width_;
    int red_ = kRed, blue_ = kBlue;
    uint32_t indexed_[256] = {};
};

// FreeImage's AssignPixel: the first `bytes` of a pixel, for the sizes it
// knew; false for another, on which it stopped the program.
bool AssignPixel(uint8_t* to, const uint8_t* from, unsigned bytes) {
    switch (bytes) {
        case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: std::memcpy(to, from, bytes); return true;
        default: return false;
    }
}

// The rows of a band, as they are made, and the canvas they go to.
class Rows {
public:
    Rows(const Dib& dib, const Corrections& corrections, const PixelCanvas& target, uint32_t width, uint32_t height)
        : dib_(dib), finisher_(dib, corrections, width), target_(target), height_(height) {}

    // A band of `rows` rows of the bitmap, zeroed.
    uint8_t* Band(uint32_t rows) {
        band_.assign(dib_.pitch * rows, 0);
        return band_.data();
    }
    uint8_t* Row(uint32_t r) { return band_.data() + dib_.pitch * r; }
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
    const Dib& dib_;
    Finisher finisher_;
    const PixelCanvas& target_;
    uint32_t height_;
    std::vector<uint8_t> band_;
};

// Everything a FreeImage path needs.
struct FreeImageRead {
    const TiffFile& file;
    const TiffDirectory& d;
    const Corrections& corrections;
    const PixelCanvas& target;
    const Limits& limits;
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
    made->redFirst = true;
    const Dib& dib = *made;
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const unsigned Bpp = dib.bpp / 8, srcBpp = unsigned{f.bits} * f.perPixel / 8u;
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    const unsigned Bpc = f.bits / 8u;
    // Where FreeImage's loops would not end.
    if ((!separate && srcLine != dib.line && Bpp == 0) || (separate && (Bpc == 0 || Bpp == 0))) return ReadOutcome::kKindNotRead;
    const uint32_t rps = f.RowsPerStrip();
    // Rows of samples of the bitmap's own length are its rows as they are:
    // read from the strip, not copied.
    const bool asIs = !separate && srcLine == dib.line;
    Rows rows(dib, f.corrections, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> strip;
    TiffUnits units(f.file, f.d);
    Magnitudes magnitudes;
    // Complex numbers are scaled by the picture's least and most: a pass
    // to find them, then one to write.
    for (int pass = complex ? 0 : 1; pass < 2; ++pass)
        for (uint32_t y = 0; y < f.d.height; y += rps) {
            const uint32_t n = y + rps > f.d.height ? f.d.height - y : rps;
            const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
            if (!f.limits.BandFits(bytes + (asIs ? 0 : dib.pitch * n), f.d.width, n)) return ReadOutcome::kDamaged;
            strip.resize(static_cast<size_t>(bytes));
            if (!asIs) rows.Band(n);
            for (unsigned s = 0; s < (separate ? f.perPixel : 1u); ++s) {
                if (units.Strip(y, static_cast<uint16_t>(s), strip.data(), static_cast<tmsize_t>(bytes), static_cast<tmsize_t>(srcLine)) < 0)
                    return units.Failure();
                if (asIs || (separate && s >= chCount)) break;
                for (uint32_t l = 0; l < n; ++l) {
                    const uint8_t* src = strip.data() + l * srcLine;
                    uint8_t* dst = rows.Row(l);
                    if (separate) {
                        for (size_t from = 0, to = s * Bpc; from + Bpc <= srcLine; from += Bpc, to += Bpp) {
                            // Past its row, or of a size it did not know.
                            if (to + Bpc > dib.pitch || !AssignPixel(dst + to, src + from, Bpc)) return ReadOutcome::kKindNotRead;
                        }
                    } else {
                        for (size_t to = 0, from = 0; to < dib.line && from + Bpp <= srcLine; to += Bpp, from += srcBpp)
                            if (!AssignPixel(dst + to, src + from, Bpp)) return ReadOutcome::kKindNotRead;
                    }
                }
            }
            for (uint32_t l = 0; l < n; ++l) {
                const uint8_t* row = asIs ? strip.data() + l * srcLine : rows.Row(l);
                if (pass == 0) magnitudes.Take(row, f.d.width);
                else rows.FinishRow(y + l, row, complex ? &magnitudes : nullptr);
            }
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
    made->redFirst = true;
    const Dib& dib = *made;
    const uint32_t tw = f.d.tileWidth, th = f.d.tileRows;
    if (tw == 0 || th == 0) return ReadOutcome::kDamaged;
    const auto tileSize = static_cast<uint64_t>(f.T().TIFFTileSize(f.Tif()));
    const auto tileRowSize = static_cast<uint64_t>(f.T().TIFFTileRowSize(f.Tif()));
    const auto imageRowSize = static_cast<uint64_t>(f.T().TIFFScanlineSize(f.Tif()));
    Rows rows(dib, f.corrections, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> tile;
    TiffUnits units(f.file, f.d);
    Magnitudes magnitudes;
    for (int pass = complex ? 0 : 1; pass < 2; ++pass)
        for (uint32_t y = 0; y < f.d.height; y += th) {
            const uint32_t n = y + th > f.d.height ? f.d.height - y : th;
            if (!f.limits.BandFits(tileSize + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
            tile.resize(static_cast<size_t>(tileSize));
            rows.Band(n);
            uint64_t rowSize = 0;
            for (uint32_t x = 0; x < f.d.width; x += tw, rowSize += tileRowSize) {
                std::fill(tile.begin(), tile.end(), 0);
                if (units.Tile(x, y, 0, tile.data(), -1, static_cast<tmsize_t>(tileRowSize)) < 0)
                    return units.Failure();
                const uint64_t srcLine = x + tw > f.d.width ? imageRowSize - rowSize : tileRowSize;
                const uint64_t copied = std::min<uint64_t>(dib.pitch, srcLine);
                // Past its row, or past the tile's.
                if (rowSize + copied > dib.pitch || copied > tileRowSize) return ReadOutcome::kKindNotRead;
                for (uint32_t k = 0; k < n; ++k) std::memcpy(rows.Row(k) + rowSize, tile.data() + k * tileRowSize, copied);
                if (x + tw < x) break;
            }
            if (pass == 0)
                for (uint32_t k = 0; k < n; ++k) magnitudes.Take(rows.Row(k), f.d.width);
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
    // Complex numbers in inks: refused (FreeImage refused those it read).
    if (!made || !Converts(*made) || made->type == DibType::kComplex) return ReadOutcome::kKindNotRead;
    const Dib& dib = *made;
    // The alpha apart, of 8 or 16 bits, set in the bitmap's fourth channel
    // where it is one of the same size.
    const unsigned alphaBpp = cmyka && (f.bits == 8 || f.bits == 16) ? f.bits / 8u : 0;
    const bool alphaKept = (alphaBpp == 2 && dib.type == DibType::kRgba16) ||
                           (alphaBpp == 1 && dib.type == DibType::kBitmap && dib.bpp == 32);
    const auto srcLine = static_cast<size_t>(f.T().TIFFScanlineSize(f.Tif()));
    const unsigned dibBpp = dib.bpp / 8, Bpc = chCount == 0 ? 0 : dibBpp / chCount, srcBpp = unsigned{f.bits} * f.perPixel / 8u;
    const bool separate = f.d.planar == PLANARCONFIG_SEPARATE;
    // In planes, each ink's sample is read into its channel: a bitmap whose
    // channels are wider than the samples (8-bit inks marked as floating
    // point, held as one 64-bit number) is not read.
    if (dibBpp == 0 || (separate && (Bpc == 0 || Bpc != f.bits / 8u))) return ReadOutcome::kKindNotRead;
    // Of 16-bit samples, or of bitmaps of 3 or 4 bytes a pixel: a channel's
    // size and a pixel's channels in it.
    const bool words = dib.type == DibType::kRgb16 || dib.type == DibType::kRgba16;
    const bool converted = words || (dib.type == DibType::kBitmap && dibBpp > 2);
    const size_t channel = words ? 2 : 1;
    const size_t channels = dib.line / f.d.width / channel;
    const uint32_t rps = f.RowsPerStrip();
    Rows rows(dib, f.corrections, f.target, f.d.width, f.d.height);
    std::vector<uint8_t> strip, alpha;
    TiffUnits units(f.file, f.d);
    for (uint32_t y = 0; y < f.d.height; y += rps) {
        const uint32_t n = y + rps > f.d.height ? f.d.height - y : rps;
        const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
        if (!f.limits.BandFits(bytes + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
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
                    for (size_t from = 0, to = 0; from + Bpc <= srcLine; from += Bpc, to += step)
                        if (to + Bpc > limit || !AssignPixel(base + to, src + from, Bpc)) return ReadOutcome::kKindNotRead;
                } else if (srcLine == dib.line) {
                    std::memcpy(dst, src, srcLine);
                } else {
                    for (size_t to = 0, from = 0, a = 0; to < dib.line && from + srcBpp <= srcLine; to += dibBpp, from += srcBpp) {
                        if (alphaBpp != 0) {
                            std::memcpy(dst + to, src + from, dibBpp);
                            std::memcpy(al + a, src + from + dibBpp, alphaBpp);
                            a += alphaBpp;
                        } else if (!AssignPixel(dst + to, src + from, dibBpp)) {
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
                        uint16_t c[4];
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
    std::vector<uint8_t> grey, alpha, indices;
    TiffUnits units(f.file, f.d);
    std::optional<Rows> rows;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) rows.emplace(dib, f.corrections, f.target, f.d.width, f.d.height);
        for (uint32_t y = 0; y < f.d.height; y += rps) {
            const uint32_t n = y + rps > f.d.height ? f.d.height - y : rps;
            const uint64_t bytes = static_cast<uint64_t>(n) * srcLine;
            if (!f.limits.BandFits(2 * bytes + dib.pitch * n, f.d.width, n)) return ReadOutcome::kDamaged;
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
                const size_t count = std::min(separate ? srcLine : srcLine / f.perPixel, dib.pitch);
                for (size_t x = 0; x < count; ++x) {
                    // Interleaved: the next byte, past the row's last pixel
                    // the next row's first.
                    const size_t g = separate ? at + x : at + x * f.perPixel;
                    if (pass == 0) dib.table[grey[g]] = separate ? alpha[g] : g + 1 < bytes ? grey[g + 1] : 0;
                    else rows->Row(l)[x] = grey[g];
                }
            }
            if (pass == 1) rows->Finish(y, n);
            if (y + rps < y) break;
        }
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
    if (!made || !Converts(*made) || made->type == DibType::kComplex || img.put.any == nullptr) return ReadOutcome::kKindNotRead;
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
    Rows rows(dib, f.corrections, f.target, w, h);
    std::vector<uint32_t> raster;
    std::vector<std::vector<uint8_t>> units(planes);
    TiffUnits reader(f.file, f.d);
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
    // A band holds a unit's bytes, of however many rows, but only the
    // picture's rows of pixels: a tile far taller than the picture is
    // allowed no more memory than the rows it gives.
    const uint32_t bandRows = std::min(unitRows, h);
    if (static_cast<uint64_t>(unitSize) > UINT64_MAX / 8 ||
        !f.limits.BandFits(static_cast<uint64_t>(unitSize) * planes + (4ull * w + dib.pitch) * bandRows, w, bandRows))
        return ReadOutcome::kDamaged;
    for (auto& unit : units) unit.resize(static_cast<size_t>(unitSize));
    for (uint32_t y = 0; y < h; y += unitRows) {
        const uint32_t n = std::min(unitRows, h - y);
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

}  // namespace

ReadOutcome ReadTiffBitmaps(const TiffFile& file, const TiffDirectory& d, const TiffSamples& header,
                            const PixelCanvas& target, const Limits& limits) {
    const Corrections corrections = CorrectionsOf(header);
    FreeImageRead f{file, d, corrections, target, limits, 0, 0, 0, DibType::kBitmap};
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

}  // namespace quillfen::standin
