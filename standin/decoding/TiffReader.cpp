#include "standin/decoding/TiffReader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "standin/decoding/JpegLibrary.h"
#include "standin/decoding/ReaderTools.h"
#include "standin/decoding/TiffPixels.h"
#include "standin/decoding/TiffFile.h"
#include "standin/decoding/TiffUnits.h"

namespace quillfen::standin {

namespace {

// --- The header ---

// The fields of the first directory the size and the data depend on.
enum TiffField {
    kWidth, kLength, kBitsPerSample, kCompression, kPhotometric, kStripOffsets, kSamplesPerPixel, kRowsPerStrip,
    kStripByteCounts, kPlanar, kColourMap, kTileWidth, kTileLength, kTileOffsets, kTileByteCounts, kExtraSamples,
    kSampleFormat, kSubsampling, kMatteing, kDataType, kTiffFields
};
constexpr uint16_t kTiffTags[kTiffFields] = {256, 257, 258, 259, 262, 273, 277, 278, 279, 284, 320,
                                             322, 323, 324, 325, 338, 339, 530, 32995, 32996};

// The tags that describe a picture's pixels and how they are kept, which
// libtiff's decoders and its RGBA interface read: the size and layout of
// the samples and of the strips or tiles, their coding (and a coding's own
// tags: fax options, the predictor, JPEG's tables and old-style JPEG's, LERC's
// parameters), the colour map, how YCbCr or CIE L*a*b* samples turn into
// colour, the orientation, and the old names of the extra samples, the
// sample format and the depth. libtiff is shown these alone.
constexpr uint16_t kKeptTags[] = {
    256, 257, 258, 259, 262, 266, 273, 274, 277, 278, 279, 284, 292, 293, 317, 318, 320, 322, 323, 324, 325,
    332, 334, 338, 339, 347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 32995, 32996,
    32997, 32998, 50674};

// libtiff reads no directory of more entries than this.
constexpr unsigned kMostEntries = 4096;

struct TiffEntry {
    bool present = false;
    unsigned index = 0;  // its place in the directory
    unsigned type = 0;
    uint64_t count = 0;
    uint8_t value[4] = {};  // the values, or where they are
};

class Tiff {
public:
    Tiff(FileWindow& f, bool little, const Limits& limits) : f_(f), little_(little), limits_(limits) {}

    // The picture's size, and whether its data holds it.
    void Read(PictureHeader& header) {
        uint8_t h[8];
        if (!f_.Read(0, h, sizeof h)) return;
        const uint64_t at = U32(h + 4);
        uint8_t n[2];
        if (!f_.Read(at, n, 2)) return;
        const unsigned entries = U16(n);
        // libtiff's copy: the kept entries, in their order, repeats too.
        const bool shown = entries <= kMostEntries;
        if (shown) directory_.assign(2, 0);
        for (unsigned i = 0; i < entries; ++i) {
            const uint8_t* e = f_.At(at + 2 + 12ull * i, 12);
            if (e == nullptr) return;
            if (shown && std::binary_search(std::begin(kKeptTags), std::end(kKeptTags), U16(e)))
                directory_.insert(directory_.end(), e, e + 12);
            const uint16_t* tag = std::find(kTiffTags, kTiffTags + kTiffFields, U16(e));
            // The decoder ignores a tag's repeats: the first one counts.
            if (tag == kTiffTags + kTiffFields || fields_[tag - kTiffTags].present) continue;
            TiffEntry& field = fields_[tag - kTiffTags];
            field.present = true;
            field.index = i;
            field.type = U16(e + 2);
            field.count = U32(e + 4);
            std::memcpy(field.value, e + 8, 4);
        }
        if (shown) {
            const size_t kept = (directory_.size() - 2) / 12;
            directory_[little_ ? 0 : 1] = static_cast<uint8_t>(kept);
            directory_[little_ ? 1 : 0] = static_cast<uint8_t>(kept >> 8);
            directory_.resize(directory_.size() + 4, 0);  // no next directory
        }
        uint64_t width = 0, length = 0;
        if (!One(kWidth, width) || !One(kLength, length) || width > INT32_MAX || length > INT32_MAX ||
            !header.Declare(static_cast<long long>(width), static_cast<long long>(length)))
            return;
        header.cut = !Whole(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height));
    }

    // What the directory read tells of the samples; the tags' defaults
    // where it tells nothing usable. A Photometric the decoder cannot read
    // is none.
    TiffSamples Samples() {
        TiffSamples samples;
        bool ok = true;
        samples.perPixel = static_cast<unsigned>(std::min<uint64_t>(OneOr(kSamplesPerPixel, 1, ok), UINT32_MAX));
        samples.perPixelTold = fields_[kSamplesPerPixel].present;
        uint64_t photometric = 0;
        samples.photometricTold = One(kPhotometric, photometric);
        // The decoder drops ExtraSamples that count more samples than there are.
        uint64_t extras = fields_[kExtraSamples].present ? fields_[kExtraSamples].count : 0;
        if (extras > samples.perPixel) extras = 0;
        samples.photometric = TiffPhotometric(samples.photometricTold,
                                              static_cast<unsigned>(std::min<uint64_t>(photometric, UINT32_MAX)),
                                              samples.perPixel, static_cast<unsigned>(extras));
        samples.planes = OneOr(kPlanar, 1, ok) == 2;
        samples.tiled = fields_[kTileWidth].present || fields_[kTileLength].present;
        samples.compression = static_cast<unsigned>(std::min<uint64_t>(OneOr(kCompression, 1, ok), UINT32_MAX));
        uint64_t v = 1;
        if (fields_[kBitsPerSample].present && Values(fields_[kBitsPerSample], 0, 1, &v))
            samples.bits = static_cast<unsigned>(std::min<uint64_t>(v, UINT32_MAX));
        if (fields_[kSampleFormat].present && Values(fields_[kSampleFormat], 0, 1, &v))
            samples.format = static_cast<unsigned>(std::min<uint64_t>(v, UINT32_MAX));
        // The first extra sample is the one decoders take for alpha; one of
        // unspecified data is none.
        if (fields_[kExtraSamples].present && Values(fields_[kExtraSamples], 0, 1, &v) && (v == 1 || v == 2))
            samples.alpha = static_cast<unsigned>(v);
        samples.units = units_;
        samples.unitBytes = unitBytes_;
        KeptValues(samples);
        return samples;
    }

    // The values libtiff keeps of the directory, as it reads them.
    void KeptValues(TiffSamples& samples) {
        uint64_t v = 0;
        samples.bitsTold = fields_[kBitsPerSample].present;
        samples.formatTold = fields_[kSampleFormat].present;
        // The older name of the sample format, read after it.
        if (fields_[kDataType].present && Values(fields_[kDataType], 0, 1, &v) && v <= 3) {
            static const unsigned kFormats[] = {4, 2, 1, 3};
            samples.format = kFormats[v];
            samples.formatTold = true;
        }
        if (One(kRowsPerStrip, v) && v != 0) {
            samples.rowsPerStrip = static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
            samples.rowsTold = true;
        }
        if (One(kTileWidth, v)) samples.tileWidth = static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
        if (One(kTileLength, v)) samples.tileRows = static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
        // ExtraSamples libtiff drops: more than the samples, or of a kind it
        // does not know; Matteing, after it, is one of premultiplied alpha.
        // libtiff counts samples in 16 bits: a count past that is no
        // picture's, and is not taken into memory.
        const TiffEntry& extras = fields_[kExtraSamples];
        if (extras.present && extras.count >= 1 && extras.count <= std::min<uint64_t>(samples.perPixel, UINT16_MAX)) {
            std::vector<uint64_t> kinds(static_cast<size_t>(extras.count));
            if (Values(extras, 0, kinds.size(), kinds.data()) &&
                std::all_of(kinds.begin(), kinds.end(), [](uint64_t k) { return k <= 2; }))
                samples.extraKept = static_cast<unsigned>(kinds[0]);
        }
        if (One(kMatteing, v)) samples.extraKept = v != 0 ? 1 : 0;
        samples.photometricGivenTold = samples.photometricTold;
        uint64_t given = 0;
        if (One(kPhotometric, given)) samples.photometricGiven = static_cast<unsigned>(std::min<uint64_t>(given, UINT32_MAX));
        if (samples.compression == 6 && (!samples.photometricTold || samples.photometricGiven == 2)) {
            samples.photometricGiven = 6;  // old-style JPEG's samples are YCbCr
            samples.photometricGivenTold = true;
        }
        // A palette's colour map, of 1 << bits values each of red, green and
        // blue; without one, libtiff reads 8 bits or more as grey (or RGB).
        if (samples.photometricGivenTold && samples.photometricGiven == 3) {
            const TiffEntry& map = fields_[kColourMap];
            const bool counted = samples.bitsTold && samples.bits <= 24 && map.present && map.count == 3ull << samples.bits;
            std::vector<uint64_t> values;
            bool read = counted && (samples.bits > 8 || [&] {
                values.resize(static_cast<size_t>(map.count));
                return Values(map, 0, values.size(), values.data()) &&
                       std::all_of(values.begin(), values.end(), [](uint64_t c) { return c <= 0xFFFF; });
            }());
            if (read && samples.bits > 8) read = map.type == 3 && map.count * 2 <= f_.Size() && U32(map.value) <= f_.Size() - map.count * 2;
            if (read) {
                samples.colourMap.assign(values.begin(), values.end());
            } else if (samples.bits >= 8) {
                samples.photometricGiven = samples.perPixel == 3 ? 2 : 1;
            }
        }
    }

    // The first directory as libtiff is to read it: its kept entries and no
    // next one; none where it has more entries than libtiff reads.
    std::vector<uint8_t> Directory() { return std::move(directory_); }

private:
    uint32_t U16(const uint8_t* b) const { return little_ ? Le16(b) : Be16(b); }
    uint32_t U32(const uint8_t* b) const { return little_ ? Le32(b) : Be32(b); }

    // Bytes of one value of a field type, 0 for a type of no whole numbers.
    static unsigned TypeSize(unsigned type) {
        switch (type) {
            case 1: case 6: return 1;
            case 3: case 8: return 2;
            case 4: case 9: case 13: return 4;
            case 16: case 17: case 18: return 8;
            default: return 0;
        }
    }

    // Values first..first+n of a field of whole numbers, none below zero, as
    // the decoder takes them from the directory or from where it points.
    bool Values(const TiffEntry& e, uint64_t first, size_t n, uint64_t* out) {
        const unsigned size = TypeSize(e.type);
        if (size == 0 || first > e.count || n > e.count - first) return false;
        const uint8_t* p = e.value;
        if (e.count * size > 4) {
            p = f_.At(U32(e.value) + first * size, n * size);
            if (p == nullptr) return false;
        } else {
            p += first * size;
        }
        const bool isSigned = e.type == 6 || e.type == 8 || e.type == 9 || e.type == 17;
        for (size_t i = 0; i < n; ++i, p += size) {
            uint64_t v = 0;
            if (size == 1) v = p[0];
            else if (size == 2) v = U16(p);
            else if (size == 4) v = U32(p);
            else v = little_ ? (uint64_t{U32(p + 4)} << 32) | U32(p) : (uint64_t{U32(p)} << 32) | U32(p + 4);
            const unsigned topBit = size * 8 - 1;
            if (isSigned && ((v >> topBit) & 1)) return false;
            out[i] = v;
        }
        return true;
    }
    bool One(TiffField field, uint64_t& v) {
        return fields_[field].present && fields_[field].count == 1 && Values(fields_[field], 0, 1, &v);
    }
    uint64_t OneOr(TiffField field, uint64_t otherwise, bool& ok) {
        uint64_t v = otherwise;
        if (fields_[field].present) ok = ok && One(field, v);
        return v;
    }

    // Whether the strips or tiles hold the declared pixels: uncompressed
    // ones exactly (the decoder reads each one's rows from its offset,
    // whatever its byte count says), compressed ones by the most their coding
    // gives for their bytes, and every one inside the file.
    bool Whole(uint64_t w, uint64_t h) {
        bool ok = true;
        const uint64_t compression = OneOr(kCompression, 1, ok);
        if (compression == 6) return true;  // old-style JPEG finds its data its own ways
        const uint64_t samples = OneOr(kSamplesPerPixel, 1, ok), planar = OneOr(kPlanar, 1, ok);
        const uint64_t photometric = OneOr(kPhotometric, 0, ok);
        uint64_t bits = 1;
        if (fields_[kBitsPerSample].present) ok = ok && Values(fields_[kBitsPerSample], 0, 1, &bits);
        uint64_t sub[2] = {2, 2};
        if (fields_[kSubsampling].present)
            ok = ok && fields_[kSubsampling].count == 2 && Values(fields_[kSubsampling], 0, 2, sub);
        if (!ok) return false;
        const bool separate = planar == 2;
        // Luma and chroma sampled in blocks, as the decoder sizes them.
        const bool subsampled = photometric == 6 && samples == 3 && !separate && compression != 7;
        if (subsampled && ((sub[0] != 1 && sub[0] != 2 && sub[0] != 4) || (sub[1] != 1 && sub[1] != 2 && sub[1] != 4)))
            return false;
        auto bytes = [&](uint64_t width, uint64_t rows) {
            if (subsampled) {
                const uint64_t row = CeilDiv(SaturatingMul(SaturatingMul(CeilDiv(width, sub[0]), sub[0] * sub[1] + 2), bits), 8);
                return SaturatingMul(CeilDiv(rows, sub[1]), row);
            }
            return SaturatingMul(rows, CeilDiv(SaturatingMul(SaturatingMul(width, separate ? 1 : samples), bits), 8));
        };

        const bool tiled = fields_[kTileWidth].present || fields_[kTileLength].present;
        uint64_t unitWidth = w, unitRows = h, perPlane = 1;
        if (tiled) {
            if (!One(kTileWidth, unitWidth) || !One(kTileLength, unitRows) || unitWidth == 0 || unitRows == 0) return false;
            perPlane = SaturatingMul(CeilDiv(w, unitWidth), CeilDiv(h, unitRows));
        } else {
            unitRows = std::min(OneOr(kRowsPerStrip, UINT32_MAX, ok), h);
            if (!ok || unitRows == 0) return false;
            perPlane = CeilDiv(h, unitRows);
        }
        const uint64_t units = SaturatingMul(perPlane, separate ? samples : 1);
        if (units == 0 || units > limits_.tiffUnits) return false;
        units_ = units;
        unitBytes_ = bytes(unitWidth, unitRows);

        // The decoder takes the offsets and byte counts of either name,
        // the later one in the directory.
        auto later = [&](TiffField a, TiffField b) -> const TiffEntry* {
            const bool second = fields_[b].present && (!fields_[a].present || fields_[b].index > fields_[a].index);
            const TiffEntry* e = second ? &fields_[b] : &fields_[a];
            return e->present ? e : nullptr;
        };
        const TiffEntry* offsets = later(kStripOffsets, kTileOffsets);
        const TiffEntry* counts = later(kStripByteCounts, kTileByteCounts);
        // Fewer than the strips are made up by the decoder.
        if (offsets == nullptr || offsets->count < units || (counts != nullptr && counts->count < units)) return false;

        const uint64_t size = f_.Size();
        const uint64_t mostRead = Limits::TiffMostRead(size);
        uint64_t read = 0;
        constexpr size_t kBatch = FileWindow::kDefaultWindow / 8;
        std::vector<uint64_t> at(kBatch), got(kBatch);
        for (uint64_t first = 0; first < units; first += kBatch) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBatch, units - first));
            if (!Values(*offsets, first, n, at.data())) return false;
            if (counts != nullptr && !Values(*counts, first, n, got.data())) return false;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t unit = first + i;
                uint64_t rows = unitRows;
                if (!tiled) rows = std::min(unitRows, h - unit % perPlane * unitRows);
                const uint64_t need = bytes(unitWidth, rows);
                if (at[i] > size) return false;
                if (compression == 1) {
                    if (need > size - at[i]) return false;
                    continue;
                }
                // A missing count, or a lone strip's count of 0, the decoder
                // takes as reaching the end of the file.
                uint64_t data = counts != nullptr ? got[i] : 0;
                if (counts == nullptr || (units == 1 && !tiled && data == 0 && at[i] != 0)) data = size - at[i];
                if (data == 0 || data > size - at[i]) return false;
                if (!Holds(compression, data, need, rows)) return false;
                // The decoder reads each unit's data whole: units that share
                // theirs may not have it read over and over.
                read = read + data < read ? UINT64_MAX : read + data;
                if (read > mostRead) return false;
            }
        }
        return true;
    }

    // Whether `data` bytes of a coding can give `need` bytes of `rows` rows.
    static bool Holds(uint64_t compression, uint64_t data, uint64_t need, uint64_t rows) {
        switch (compression) {
            case 5: return SaturatingMul(data, kMostLzw) >= need;
            case 8: case 32946: return SaturatingMul(data, kMostDeflate) >= need;
            case 32773: return SaturatingMul(data, kMostPackBits) >= need;
            // Fax codings take at least a bit a row (a row like the one
            // above it in one code).
            case 2: case 3: case 4: return SaturatingMul(data, 8) >= rows;
            // JPEG's arithmetic coding, and the others, set no floor.
            default: return true;
        }
    }

    FileWindow& f_;
    bool little_;
    const Limits& limits_;
    TiffEntry fields_[kTiffFields];
    uint64_t units_ = 0, unitBytes_ = 0;
    std::vector<uint8_t> directory_;
};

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

std::string TiffLayout::Kind() const {
    static const char* const kFormats[] = {"unsigned integers", "unsigned integers", "signed integers",
                                           "floating point numbers", "data of no stated kind", "complex integers",
                                           "complex floating point numbers"};
    static const struct {
        unsigned photometric;
        const char* name;
    } kColours[] = {{0, "grey from white"}, {1, "grey"}, {2, "RGB"}, {3, "palette"}, {4, "transparency mask"},
                    {5, "CMYK"}, {6, "YCbCr"}, {8, "CIE L*a*b*"}, {9, "ICC L*a*b*"}, {10, "ITU L*a*b*"},
                    {32803, "colour filter array"}, {32844, "LogL"}, {32845, "LogLuv"}, {34892, "linear raw"}};
    const TiffSamples& t = samples;
    std::string kind = "a TIFF of " + std::to_string(t.perPixel) + (t.perPixel == 1 ? " sample" : " samples") + " of " +
                       std::to_string(t.bits) + "-bit " + (t.format < 7 ? kFormats[t.format] : "numbers of an unknown kind");
    for (const auto& colour : kColours)
        if (colour.photometric == t.photometric) kind += std::string(" (") + colour.name + ")";
    // Some kinds are read interleaved or in strips, not otherwise.
    if (t.tiled) kind += " in tiles";
    if (t.planes && t.perPixel > 1) kind += ", each sample in a plane of its own";
    return kind;
}

void TiffReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint8_t order = 0;
    Tiff tiff(f, f.Byte(0, order) && order == 'I', limits);
    tiff.Read(header);
    auto layout = std::make_shared<TiffLayout>();
    layout->samples = tiff.Samples();
    layout->little = order == 'I';
    layout->directory = tiff.Directory();
    if (layout->samples.photometric == kNoPhotometric) header.width = header.height = 0;  // no picture
    header.layout = std::move(layout);
}

ReadOutcome TiffReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                             const Limits& limits) const {
    const TiffLayout* layout = header.LayoutAs<TiffLayout>();
    if (header.type != PictureType::kTiff || layout == nullptr || TiffFunctions::Get() == nullptr) return ReadOutcome::kDamaged;
    try {
        const TiffSamples& h = layout->samples;
        const TiffFile tiff(file, layout->directory, layout->little,
                            limits.TiffAllocation(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height),
                                                  h.units, h.unitBytes, file.Size()),
                            SaturatingMul(2, Limits::TiffMostRead(file.Size())));
        if (tiff.Handle() == nullptr) return tiff.OutOfMemory() ? ReadOutcome::kNoMemory : ReadOutcome::kDamaged;
        TiffDirectory d;
        if (!DirectoryOf(h, canvas.width, canvas.height, tiff, d)) return ReadOutcome::kDamaged;
        return ReadTiffPixels(tiff, d, h, canvas, limits);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kNoMemory;
    }
}

}  // namespace quillfen::standin
