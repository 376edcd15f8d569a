#include "standin/pictures/FreeImageLibrary.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Faults.h"
#include "standin/FileSystem.h"
#include "standin/pictures/EmfWriter.h"
#include "standin/pictures/FreeImageFunctions.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PictureMemory.h"
#include "standin/pictures/PictureFileWriter.h"
#include "standin/pictures/PngEncoder.h"

namespace quillfen::standin {

namespace {

// Handles are unique in the process, so a handle of another library object
// (or a freed one) is refused rather than taken for a different image.
std::atomic<long> g_nextHandle{1};

// Our own text, with FreeImage's reason when it gave one.
std::string WithReason(std::string text) {
    if (!FreeImageMessage().empty()) text += ": " + FreeImageMessage();
    return text;
}

struct SaveType {
    long format;
    const char* name;
};
constexpr SaveType kSaveTypes[] = {
    {os::kImageFormatBmp, "BMP"},   {os::kImageFormatJpeg, "JPEG"}, {os::kImageFormatPng, "PNG"},
    {os::kImageFormatTiff, "TIFF"}, {os::kImageFormatGif, "GIF"},   {os::kImageFormatEmf, "EMF"},
};

constexpr unsigned kMaxSide16 = 65535;
// The encoded PNG goes to its file in pieces of this size.
constexpr size_t kPngBuffer = size_t{1} << 16;

const char* SaveTypeName(long format) {
    for (const SaveType& t : kSaveTypes)
        if (t.format == format) return t.name;
    return nullptr;
}

// Owns a FreeImage bitmap until released.
struct Unloader {
    void operator()(FIBITMAP* b) const {
        if (b != nullptr) Fi().FreeImage_Unload(b);
    }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, Unloader>;

// Little-endian fields of bitmap headers.
uint32_t Read16(std::span<const uint8_t> b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Read32(std::span<const uint8_t> b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A bitmap over a DIB block when that block is laid out as FreeImage keeps
// 24-bit images (40-byte header, rows bottom first, padded to 4 bytes,
// blue-green-red); null otherwise. The block must outlive the bitmap.
FIBITMAP* ShareBlock(const std::vector<uint8_t>& dib) {
    if (dib.size() < 40 || Read32(dib, 0) != 40 || dib[14] != 24 || dib[15] != 0) return nullptr;
    const auto width = static_cast<int32_t>(Read32(dib, 4));
    const auto height = static_cast<int32_t>(Read32(dib, 8));
    if (width <= 0 || height <= 0 || width > INT_MAX / 3) return nullptr;
    const size_t pitch = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if ((dib.size() - 40) / pitch < static_cast<size_t>(height)) return nullptr;
    if (FI_RGBA_BLUE != 0 || pitch > INT_MAX) return nullptr;
    auto* bits = const_cast<BYTE*>(dib.data() + 40);
    return Fi().FreeImage_ConvertFromRawBitsEx(FALSE, bits, FIT_BITMAP, width, height, static_cast<int>(pitch), 24,
                                          FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
}

// The same over the picture's own block, when it is of the picture's size.
FIBITMAP* ShareDib(const os::Picture& picture) {
    const auto& dib = picture.Dib();
    if (!dib || dib->size() < 40 || static_cast<int32_t>(Read32(*dib, 4)) != picture.Width() ||
        static_cast<int32_t>(Read32(*dib, 8)) != picture.Height())
        return nullptr;
    return ShareBlock(*dib);
}

// A bitmap whose pixels are the block's: the header goes first, then the
// pixels it points at.
std::shared_ptr<FIBITMAP> Holding(FIBITMAP* header, std::shared_ptr<const std::vector<uint8_t>> bits) {
    return std::shared_ptr<FIBITMAP>(header, [bits = std::move(bits)](FIBITMAP* b) mutable {
        Fi().FreeImage_Unload(b);
        bits.reset();
    });
}

// A BMP file laid out as the export writes its own: 24 bits, uncompressed,
// rows bottom first, the pixels whole. That is how FreeImage keeps a 24-bit
// image, so its rows can be read (or compared) as they stand.
struct PlainBmp {
    uint8_t info[40];  // the information header, as a DIB block begins
    uint32_t width = 0, height = 0;
    uint64_t offset = 0;  // of the pixels
    size_t pitch = 0;
    uint32_t DotsX() const { return Read32(info, 24); }
    uint32_t DotsY() const { return Read32(info, 28); }
    size_t Bytes() const { return pitch * height; }
};

std::optional<PlainBmp> ReadPlainBmpHeader(std::ifstream& in, const std::string& path) {
    uint8_t h[54];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    PlainBmp bmp;
    bmp.offset = Read32(h, 10);
    bmp.width = Read32(h, 18);
    bmp.height = Read32(h, 22);
    if (h[0] != 'B' || h[1] != 'M' || Read32(h, 14) != 40 || Read16(h, 26) != 1 || Read16(h, 28) != 24 ||
        Read32(h, 30) != 0)
        return std::nullopt;
    if (bmp.width == 0 || bmp.height == 0 || bmp.width > INT_MAX / 3 || bmp.height > INT_MAX || bmp.offset < sizeof h)
        return std::nullopt;
    bmp.pitch = (static_cast<size_t>(bmp.width) * 3 + 3) & ~size_t{3};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size < bmp.offset || (size - bmp.offset) / bmp.pitch < bmp.height) return std::nullopt;
    std::copy(h + 14, h + 54, bmp.info);
    return bmp;
}

// Whether the file's pixels are exactly the bitmap's (the file is read whole
// either way).
bool SamePixels(const std::string& path, const PlainBmp& bmp, FIBITMAP* bitmap) {
    if (Fi().FreeImage_GetImageType(bitmap) != FIT_BITMAP || Fi().FreeImage_GetBPP(bitmap) != 24 ||
        Fi().FreeImage_GetWidth(bitmap) != bmp.width || Fi().FreeImage_GetHeight(bitmap) != bmp.height ||
        Fi().FreeImage_GetPitch(bitmap) != bmp.pitch || Fi().FreeImage_GetDotsPerMeterX(bitmap) != bmp.DotsX() ||
        Fi().FreeImage_GetDotsPerMeterY(bitmap) != bmp.DotsY() || !Fi().FreeImage_HasPixels(bitmap))
        return false;
    const uint8_t* bits = Fi().FreeImage_GetBits(bitmap);
    return ReadPieces(path, bmp.offset, bmp.Bytes(), [&bits](std::span<const uint8_t> piece) {
        const bool same = std::memcmp(piece.data(), bits, piece.size()) == 0;
        bits += piece.size();
        return same;
    });
}

// The file read into a DIB block: the information header, then the rows as
// they stand in the file.
std::shared_ptr<std::vector<uint8_t>> ReadPlainBmp(const std::string& path, const PlainBmp& bmp) {
    auto block = MakeLargeBlock(40 + bmp.Bytes());
    std::copy(bmp.info, bmp.info + 40, block->begin());
    uint8_t* to = block->data() + 40;
    const bool read = ReadPieces(path, bmp.offset, bmp.Bytes(), [&to](std::span<const uint8_t> piece) {
        to = std::copy(piece.begin(), piece.end(), to);
        return true;
    });
    return read ? block : nullptr;
}

// The file header and information header of a BMP file holding a 24-bit
// bitmap, uncompressed, rows bottom first.
std::vector<uint8_t> BmpHeaders(FIBITMAP* bitmap) {
    constexpr uint32_t kFileHeader = 14, kInfoHeader = 40;
    const uint32_t pixels = Fi().FreeImage_GetPitch(bitmap) * Fi().FreeImage_GetHeight(bitmap);
    std::vector<uint8_t> h(kFileHeader + kInfoHeader, 0);
    const auto put = [&h](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    h[0] = 'B';
    h[1] = 'M';
    put(2, kFileHeader + kInfoHeader + pixels, 4);
    put(10, kFileHeader + kInfoHeader, 4);
    put(14, kInfoHeader, 4);
    put(18, Fi().FreeImage_GetWidth(bitmap), 4);
    put(22, Fi().FreeImage_GetHeight(bitmap), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    put(38, Fi().FreeImage_GetDotsPerMeterX(bitmap), 4);
    put(42, Fi().FreeImage_GetDotsPerMeterY(bitmap), 4);
    return h;
}

// Sums `by` rows of `bytes` bytes each, byte by byte, into `columns`, then
// each run of `bx` pixels of them into one pixel of `out`, rounded. The
// bytes are added column-wise first, so the adding runs over whole rows.
template <typename Sum>
void AverageBlockRow(FIBITMAP* bitmap, unsigned h, unsigned firstRow, unsigned by, unsigned bx, unsigned rw,
                     std::vector<Sum>& columns, BYTE* out) {
    std::fill(columns.begin(), columns.end(), Sum{0});
    const size_t bytes = columns.size();
    for (unsigned k = 0; k < by; ++k) {
        const BYTE* row = Fi().FreeImage_GetScanLine(bitmap, static_cast<int>(h - 1 - (firstRow + k)));
        Sum* c = columns.data();
        for (size_t i = 0; i < bytes; ++i) c[i] += row[i];
    }
    const uint64_t area = static_cast<uint64_t>(bx) * by;
    for (unsigned rx = 0; rx < rw; ++rx) {
        uint64_t sum[3] = {0, 0, 0};
        const Sum* c = columns.data() + 3 * static_cast<size_t>(rx) * bx;
        for (unsigned i = 0; i < bx; ++i, c += 3) {
            sum[0] += c[0];
            sum[1] += c[1];
            sum[2] += c[2];
        }
        for (int k = 0; k < 3; ++k) out[3 * static_cast<size_t>(rx) + k] = static_cast<BYTE>((sum[k] + area / 2) / area);
    }
}

// The 24-bit bitmap averaged over blocks of whole pixels, as small as keeps
// it at least twice the target size in each direction; null when no block
// of more than one pixel fits (or for other depths).
FIBITMAP* Reduce(FIBITMAP* bitmap, long width, long height) {
    if (Fi().FreeImage_GetImageType(bitmap) != FIT_BITMAP || Fi().FreeImage_GetBPP(bitmap) != 24) return nullptr;
    const unsigned w = Fi().FreeImage_GetWidth(bitmap), h = Fi().FreeImage_GetHeight(bitmap);
    const unsigned bx = std::max(1u, static_cast<unsigned>(w / (2 * static_cast<unsigned long>(width))));
    const unsigned by = std::max(1u, static_cast<unsigned>(h / (2 * static_cast<unsigned long>(height))));
    if (bx == 1 && by == 1) return nullptr;
    const unsigned rw = w / bx, rh = h / by;
    FIBITMAP* out = Fi().FreeImage_Allocate(static_cast<int>(rw), static_cast<int>(rh), 24, 0, 0, 0);
    if (out == nullptr) return nullptr;
    // Rows counted from the top, so the blocks line up with the top-left
    // corner; a remainder at the right and bottom is left out. A column of
    // a block fits 32 bits while its bytes can add up to no more.
    const size_t bytes = 3 * static_cast<size_t>(rw) * bx;
    const bool narrow = by <= UINT32_MAX / 255;
    std::vector<uint32_t> columns32(narrow ? bytes : 0);
    std::vector<uint64_t> columns64(narrow ? 0 : bytes);
    for (unsigned ry = 0; ry < rh; ++ry) {
        BYTE* row = Fi().FreeImage_GetScanLine(out, static_cast<int>(rh - 1 - ry));
        if (narrow) AverageBlockRow(bitmap, h, ry * by, by, bx, rw, columns32, row);
        else AverageBlockRow(bitmap, h, ry * by, by, bx, rw, columns64, row);
    }
    return out;
}

// A bitmap of a picture's pixels: 24 bits where every pixel is opaque, 32
// with straight alpha otherwise; null when it cannot be held.
FIBITMAP* BitmapOf(const ImagePixels& pixels) {
    const bool opaque = std::all_of(pixels.argb.begin(), pixels.argb.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
    FIBITMAP* bitmap = Fi().FreeImage_Allocate(pixels.width, pixels.height, opaque ? 24 : 32, 0, 0, 0);
    if (bitmap == nullptr) return nullptr;
    const unsigned step = opaque ? 3 : 4;
    for (int y = 0; y < pixels.height; ++y) {
        BYTE* row = Fi().FreeImage_GetScanLine(bitmap, pixels.height - 1 - y);
        const uint32_t* in = pixels.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width);
        for (int x = 0; x < pixels.width; ++x, row += step) {
            const uint32_t p = in[x], a = p >> 24;
            // Colours laid over black, taken off it again.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            row[FI_RGBA_RED] = static_cast<BYTE>(straight(p >> 16 & 0xFF));
            row[FI_RGBA_GREEN] = static_cast<BYTE>(straight(p >> 8 & 0xFF));
            row[FI_RGBA_BLUE] = static_cast<BYTE>(straight(p & 0xFF));
            if (!opaque) row[FI_RGBA_ALPHA] = static_cast<BYTE>(a);
        }
    }
    return bitmap;
}

}  // namespace

FreeImageLibrary::FreeImageLibrary(Faults* faults) {
    if (faults != nullptr) faults_ = [faults](const std::string& member) { faults->Check(member); };
}

FreeImageLibrary::~FreeImageLibrary() = default;

void FreeImageLibrary::Begin(std::string_view operation) {
    ListenToFreeImage();
    if (faults_) faults_("ImageLibrary." + std::string(operation));
    error_.clear();
    FreeImageMessage().clear();
}

FIBITMAP* FreeImageLibrary::Find(long handle) {
    auto it = images_.find(handle);
    if (it != images_.end()) return it->second.get();
    error_ = handle == 0 ? "No image was given (handle 0)" : "The image handle " + std::to_string(handle) + " is not valid";
    return nullptr;
}

long FreeImageLibrary::Add(FIBITMAP* bitmap) { return Add(std::shared_ptr<FIBITMAP>(bitmap, Unloader())); }

long FreeImageLibrary::Add(std::shared_ptr<FIBITMAP> bitmap) {
    const long handle = g_nextHandle.fetch_add(1);
    images_[handle] = std::move(bitmap);
    return handle;
}

bool FreeImageLibrary::Fail(std::string text) {
    error_ = std::move(text);
    return false;
}

bool FreeImageLibrary::CreateFromPicture(const os::Picture& picture, long& handle, long /*flags*/) {
    Begin("CreateFromPicture");
    const os::PictureType type = picture.Type();
    if (type == os::PictureType::kNone) return Fail("The picture is empty");
    if (type != os::PictureType::kBitmap && type != os::PictureType::kMetafile &&
        type != os::PictureType::kEnhancedMetafile)
        return Fail("Only a bitmap or a metafile picture can be made into an image");
    const int width = picture.Width();
    const int height = picture.Height();
    if (width < 1 || height < 1) return Fail("The picture is empty");
    // A 24-bit capture is used where it lies, the clipboard's block shared
    // (no operation writes to an image): the export holds one copy of it.
    if (const FIBITMAP* shared = ShareDib(picture)) {
        handle = Add(Holding(const_cast<FIBITMAP*>(shared), picture.Dib()));
        return true;
    }
    // Screen captures are opaque: 24 bits, no alpha to trouble JPEG or GIF.
    FIBITMAP* bitmap = Fi().FreeImage_Allocate(width, height, 24, 0, 0, 0);
    if (bitmap == nullptr)
        return Fail(WithReason("There is not enough memory for an image of " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels"));
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first.
        BYTE* row = Fi().FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = picture.Pixel(x, y);  // &H00BBGGRR&
            BYTE* p = row + 3 * x;
            p[FI_RGBA_RED] = static_cast<BYTE>(colour & 0xFF);
            p[FI_RGBA_GREEN] = static_cast<BYTE>((colour >> 8) & 0xFF);
            p[FI_RGBA_BLUE] = static_cast<BYTE>((colour >> 16) & 0xFF);
        }
    }
    handle = Add(bitmap);
    return true;
}

long FreeImageLibrary::Width(long handle) {
    Begin("Width");
    FIBITMAP* bitmap = Find(handle);
    return bitmap != nullptr ? static_cast<long>(Fi().FreeImage_GetWidth(bitmap)) : 0;
}

long FreeImageLibrary::Height(long handle) {
    Begin("Height");
    FIBITMAP* bitmap = Find(handle);
    return bitmap != nullptr ? static_cast<long>(Fi().FreeImage_GetHeight(bitmap)) : 0;
}

bool FreeImageLibrary::Clone(long handle, long& out) {
    Begin("Clone");
    if (Find(handle) == nullptr) return false;
    out = Add(images_[handle]);
    return true;
}

bool FreeImageLibrary::Rescale(long& handle, long width, long height, long filter) {
    Begin("Rescale");
    FIBITMAP* bitmap = Find(handle);
    if (bitmap == nullptr) return false;
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX)
        return Fail("The image cannot be rescaled to " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels");
    if (filter < FILTER_BOX || filter > FILTER_LANCZOS3)
        return Fail("Unknown rescale filter " + std::to_string(filter));
    // A large reduction (a preview of a long flowchart) first averages whole
    // blocks of pixels, so the filter runs on a picture at most twice the size
    // asked for instead of on every pixel of the original.
    BitmapPtr reduced(Reduce(bitmap, width, height));
    FIBITMAP* scaled = Fi().FreeImage_Rescale(reduced ? reduced.get() : bitmap, static_cast<int>(width),
                                         static_cast<int>(height), static_cast<FREE_IMAGE_FILTER>(filter));
    if (scaled == nullptr)
        return Fail(WithReason("The image could not be rescaled to " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels"));
    images_[handle] = std::shared_ptr<FIBITMAP>(scaled, Unloader());
    return true;
}

bool FreeImageLibrary::ToPicture(long handle, std::shared_ptr<os::Picture>& picture) {
    Begin("ToPicture");
    FIBITMAP* bitmap = Find(handle);
    if (bitmap == nullptr) return false;
    BitmapPtr rgb(Fi().FreeImage_ConvertTo24Bits(bitmap));
    if (!rgb) return Fail(WithReason("The image could not be made into a picture"));
    const int width = static_cast<int>(Fi().FreeImage_GetWidth(rgb.get()));
    const int height = static_cast<int>(Fi().FreeImage_GetHeight(rgb.get()));
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = Fi().FreeImage_GetScanLine(rgb.get(), height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = row + 3 * x;
            pixels[static_cast<size_t>(y) * width + x] =
                p[FI_RGBA_RED] | (p[FI_RGBA_GREEN] << 8) | (static_cast<uint32_t>(p[FI_RGBA_BLUE]) << 16);
        }
    }
    picture = os::Picture::Bitmap(width, height, std::move(pixels), "ImageLibrary", 32);
    return true;
}

bool FreeImageLibrary::PrepareForSave(long handle, long /*flags*/) {
    Begin("PrepareForSave");
    auto it = images_.find(handle);
    if (it == images_.end() || !Fi().FreeImage_HasPixels(it->second.get())) return Fail("There is no image to save");
    return true;
}

bool FreeImageLibrary::CopyForSave(long handle, long& out) {
    Begin("CopyForSave");
    if (Find(handle) == nullptr) return false;
    out = Add(images_[handle]);
    return true;
}

bool FreeImageLibrary::SaveEmf(FIBITMAP* bitmap, const std::string& path) {
    // A 24-bit bitmap is written as it is held: no second copy of a picture
    // of tens of megabytes.
    BitmapPtr converted;
    if (Fi().FreeImage_GetImageType(bitmap) != FIT_BITMAP || Fi().FreeImage_GetBPP(bitmap) != 24) {
        converted.reset(Fi().FreeImage_ConvertTo24Bits(bitmap));
        if (!converted) return Fail(WithReason("The image could not be written to " + path));
        bitmap = converted.get();
    }
    const int width = static_cast<int>(Fi().FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(Fi().FreeImage_GetHeight(bitmap));
    // FreeImage's rows are a DIB's: bottom first, blue-green-red on this
    // byte order, each padded to four bytes.
    const size_t pitch = Fi().FreeImage_GetPitch(bitmap);
    if (pitch != EmfWriter::RowBytes(width)) return Fail("The image could not be written to " + path);
    std::string error;
    if (!EmfWriter::Write(path, width, height,
                          std::span<const uint8_t>(Fi().FreeImage_GetBits(bitmap), pitch * static_cast<size_t>(height)),
                          error))
        return Fail(error);
    return Written(path);
}

bool FreeImageLibrary::Save(long handle, const std::string& path, long format, long flags, bool convert) {
    Begin("Save");
    FIBITMAP* bitmap = Find(handle);
    if (bitmap == nullptr) return false;
    if (!Fi().FreeImage_HasPixels(bitmap)) return Fail("There is no image to save");
    const char* typeName = SaveTypeName(format);
    if (typeName == nullptr) return Fail("Unknown image format");
    if (path.empty()) return Fail("The image could not be written: no file name was given");
    if (format == os::kImageFormatEmf) return SaveEmf(bitmap, path);
    // GIF and JPEG keep each side in 16 bits.
    const unsigned width = Fi().FreeImage_GetWidth(bitmap), height = Fi().FreeImage_GetHeight(bitmap);
    if ((format == os::kImageFormatGif || format == os::kImageFormatJpeg) && (width > kMaxSide16 || height > kMaxSide16))
        return Fail(std::string("A ") + typeName + " picture can be at most 65,535 pixels wide and high; this one is " +
                    std::to_string(width) + " x " + std::to_string(height) + " pixels. Save it as PNG, BMP or TIFF instead");

    const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
    const unsigned bpp = Fi().FreeImage_GetBPP(bitmap);
    // GIF holds a palette of 8 bits at most; the other formats are written
    // from 24 bits, as the captures are.
    const bool gif = format == os::kImageFormatGif;
    const bool fits = Fi().FreeImage_GetImageType(bitmap) == FIT_BITMAP && (gif ? bpp <= 8 : bpp == 24);
    BitmapPtr converted;
    FIBITMAP* toWrite = bitmap;
    if (!fits && convert) {
        BitmapPtr rgb(Fi().FreeImage_ConvertTo24Bits(bitmap));
        if (rgb && gif) rgb.reset(Fi().FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
        if (!rgb) return Fail(WithReason("The image could not be converted to " + std::string(typeName)));
        converted = std::move(rgb);
        toWrite = converted.get();
    } else if (!fits && !Fi().FreeImage_FIFSupportsExportBPP(fif, static_cast<int>(bpp))) {
        return Fail("An image of " + std::to_string(bpp) + " bits per pixel cannot be written as " + typeName +
                    " without conversion");
    }

    if (format == os::kImageFormatBmp && flags == 0 && Fi().FreeImage_GetBPP(toWrite) == 24 &&
        Fi().FreeImage_GetImageType(toWrite) == FIT_BITMAP) {
        // A 24-bit bitmap's rows are already a BMP file's pixel array: written
        // behind the file's headers from where they lie.
        const std::vector<uint8_t> headers = BmpHeaders(toWrite);
        const size_t bits = static_cast<size_t>(Fi().FreeImage_GetPitch(toWrite)) * Fi().FreeImage_GetHeight(toWrite);
        std::string error;
        const bool written = PictureFileWriter::Write(
            path, {std::span<const uint8_t>(headers), std::span<const uint8_t>(Fi().FreeImage_GetBits(toWrite), bits)}, error);
        converted.reset();
        if (!written) return Fail(error);
        return Written(path);
    }
    if (format == os::kImageFormatPng && flags == 0 && Fi().FreeImage_GetBPP(toWrite) == 24) {
        // The usual PNG of a capture: encoded in one pass by our own encoder,
        // straight into the file that replaces the old one once it is whole
        // (the encoded file is not held in memory beside the picture).
        const int w = static_cast<int>(Fi().FreeImage_GetWidth(toWrite)), h = static_cast<int>(Fi().FreeImage_GetHeight(toWrite));
        const auto cannotWrite = [&](const VbError& e) {
            return Fail("The image could not be written to " + path + ": " + e.Description());
        };
        try {
            ReplacingFile file(path);
            std::vector<uint8_t> buffer;
            buffer.reserve(kPngBuffer);
            std::optional<VbError> refused;
            const auto flush = [&] {
                try {
                    file.Write(buffer);
                } catch (const VbError& e) {
                    refused = e;
                    return false;
                }
                buffer.clear();
                return true;
            };
            std::string reason;
            const bool encoded = PngEncoder::Encode(
                w, h, Fi().FreeImage_GetDotsPerMeterX(toWrite),
                [toWrite, h](int y) -> const uint8_t* { return Fi().FreeImage_GetScanLine(toWrite, h - 1 - y); },
                [&](std::span<const uint8_t> bytes) {
                    if (buffer.size() + bytes.size() > kPngBuffer && !flush()) return false;
                    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
                    return true;
                },
                reason);
            converted.reset();
            if (refused) return cannotWrite(*refused);
            if (!encoded) return Fail("The image could not be written to " + path + " as PNG: " + reason);
            if (!flush()) return cannotWrite(*refused);
            file.Commit();
        } catch (const VbError& e) {
            return cannotWrite(e);
        }
        return Written(path);
    }

    // Encoded in memory first, so the file is written whole or not at all;
    // written straight from FreeImage's buffer.
    FIMEMORY* memory = Fi().FreeImage_OpenMemory(nullptr, 0);
    if (memory == nullptr) return Fail(WithReason("The image could not be written to " + path));
    BYTE* data = nullptr;
    DWORD size = 0;
    const bool encoded = Fi().FreeImage_SaveToMemory(fif, toWrite, memory, static_cast<int>(flags)) &&
                         Fi().FreeImage_AcquireMemory(memory, &data, &size) && size > 0;
    converted.reset();
    std::string error;
    const bool written = encoded && PictureFileWriter::Write(path, data, size, error);
    Fi().FreeImage_CloseMemory(memory);
    if (!encoded) return Fail(WithReason("The image could not be written to " + path + " as " + typeName));
    if (!written) return Fail(error);
    return Written(path);
}

bool FreeImageLibrary::Written(const std::string& path) {
    if (written_) written_(path);
    return true;
}

bool FreeImageLibrary::Load(const std::string& path, long& handle, long, long) {
    Begin("Load");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail("The picture file " + path + " does not exist");
    // The export's own temporary bitmap is read straight into one block the
    // image keeps, rather than into a bitmap FreeImage clears first; when it
    // holds exactly the pixels of an image held already (the one it was
    // written from), the image read shares that image's memory.
    std::shared_ptr<FIBITMAP> image;
    std::ifstream in(path, std::ios::binary);
    if (const auto bmp = ReadPlainBmpHeader(in, path)) {
        // The handle's own image first: the export reloads into the copy it wrote.
        std::vector<std::shared_ptr<FIBITMAP>> held;
        if (auto it = images_.find(handle); it != images_.end()) held.push_back(it->second);
        for (const auto& [h, bitmap] : images_)
            if (h != handle) held.push_back(bitmap);
        for (const auto& candidate : held) {
            if (SamePixels(path, *bmp, candidate.get())) {
                image = candidate;
                break;
            }
        }
        if (!image) {
            std::shared_ptr<std::vector<uint8_t>> block;
            try {
                block = ReadPlainBmp(path, *bmp);
            } catch (const std::bad_alloc&) {
                return Fail("There is not enough memory to read the picture file " + path);
            }
            FIBITMAP* header = block ? ShareBlock(*block) : nullptr;
            if (header == nullptr) return Fail("The picture file " + path + " could not be read");
            Fi().FreeImage_SetDotsPerMeterX(header, bmp->DotsX());
            Fi().FreeImage_SetDotsPerMeterY(header, bmp->DotsY());
            image = Holding(header, std::move(block));
        }
    }
    if (!image) {
        // Any other picture file is read as an inserted picture is, by its
        // format's own reader in a decoding child, its type told by its
        // content (the export reloads a ".tmp" file): FreeImage is given
        // only the pixels read.
        std::shared_ptr<const ImagePixels> pixels;
        try {
            pixels = PictureDecoder::ReadPixels(path);
        } catch (const VbError& e) {
            return Fail("The picture file " + path + " could not be read: " + e.Description());
        }
        if (!pixels) {
            if (!PictureDecoder::ReadHeader(path).Sized())
                return Fail("The file " + path + " is not a picture file that can be read");
            return Fail("The picture file " + path + " could not be read");
        }
        FIBITMAP* bitmap = BitmapOf(*pixels);
        if (bitmap == nullptr) return Fail("There is not enough memory to read the picture file " + path);
        // A bitmap file's resolution is kept, as the export's own is.
        uint8_t h[46];
        in.clear();
        if (in.seekg(0) && in.read(reinterpret_cast<char*>(h), sizeof h) && h[0] == 'B' && h[1] == 'M' && Read32(h, 14) >= 40) {
            Fi().FreeImage_SetDotsPerMeterX(bitmap, Read32(h, 38));
            Fi().FreeImage_SetDotsPerMeterY(bitmap, Read32(h, 42));
        }
        image = std::shared_ptr<FIBITMAP>(bitmap, Unloader());
    }
    // The image the handle held is replaced (and released); a failed load
    // above leaves it as it was.
    auto it = images_.find(handle);
    if (it != images_.end()) {
        it->second = std::move(image);
    } else {
        handle = Add(std::move(image));
    }
    return true;
}

void FreeImageLibrary::Free(long& handle) {
    Begin("Free");
    images_.erase(handle);
    handle = 0;
}

size_t FreeImageLibrary::HeldPixelBytes() const {
    std::set<const void*> seen;
    size_t bytes = 0;
    for (const auto& [handle, bitmap] : images_) {
        const BYTE* bits = Fi().FreeImage_GetBits(bitmap.get());
        if (bits != nullptr && seen.insert(bits).second)
            bytes += static_cast<size_t>(Fi().FreeImage_GetPitch(bitmap.get())) * Fi().FreeImage_GetHeight(bitmap.get());
    }
    return bytes;
}

std::string FreeImageLibrary::LastErrorText() {
    if (faults_) faults_("ImageLibrary.LastErrorText");
    return error_;
}

}  // namespace quillfen::standin
