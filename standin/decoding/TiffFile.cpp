#include "standin/decoding/TiffFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string_view>

#include "standin/decoding/DecoderDamage.h"

namespace quillfen::standin {

namespace {

// The tags that describe a picture's pixels and how they are kept, which
// libtiff's decoders and its RGBA interface read: the size and layout of
// the samples and of the strips or tiles, their coding (and a coding's own
// tags: fax options, the predictor, JPEG's tables and old-style JPEG's, LERC's
// parameters), the colour map, how YCbCr or CIE L*a*b* samples turn into
// colour, the orientation, and the old names of the extra samples, the
// sample format and the depth.
constexpr uint16_t kKeptTags[] = {
    256, 257, 258, 259, 262, 266, 273, 274, 277, 278, 279, 284, 292, 293, 317, 318, 320, 322, 323, 324, 325,
    332, 334, 338, 339, 347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 32995, 32996,
    32997, 32998, 50674};

bool Kept(uint16_t tag) { return std::binary_search(std::begin(kKeptTags), std::end(kKeptTags), tag); }

// libtiff reads no directory of more entries than this.
constexpr uint64_t kMostEntries = 4096;

uint64_t Unsigned(const uint8_t* p, size_t size, bool little) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v = v << 8 | p[little ? size - 1 - i : i];
    return v;
}

void SetUnsigned(uint8_t* p, size_t size, bool little, uint64_t v) {
    for (size_t i = 0; i < size; ++i) p[little ? i : size - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const TiffFunctions* TiffFunctions::Get() {
    static const char* const names[] = {QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<TiffFunctions>(
        QF_TIFF_SONAME, names, [](TiffFunctions* table, auto next) { QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded.ok ? &loaded.functions : nullptr;
}

TiffFile::TiffFile(const PictureFile& file, uint64_t mostAlloc) : file_(file), functions_(TiffFunctions::Get()) {
    if (functions_ == nullptr || file_.Size() == 0) return;
    FilterDirectory();
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(functions_->TIFFOpenOptionsAlloc(),
                                                                                functions_->TIFFOpenOptionsFree);
    if (!options) return;
    functions_->TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::min<uint64_t>(mostAlloc, INT64_MAX)));
    functions_->TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &OnError, this);
    functions_->TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &OnWarning, this);
    // No mapping; strips of an uncompressed picture kept in one are read as
    // libtiff chops them, a few rows at a time.
    tiff_ = functions_->TIFFClientOpenExt("", "rm", this, &Read, &Write, &Seek, &Close, &SizeOf, &Map, &Unmap, options.get());
}

TiffFile::~TiffFile() {
    if (tiff_ != nullptr) functions_->TIFFClose(tiff_);
}

void TiffFile::FilterDirectory() {
    uint8_t header[16];
    if (file_.Read(0, header, sizeof header) < 8) return;
    const bool little = header[0] == 'I';
    const uint64_t version = Unsigned(header + 2, 2, little);
    if (version != 42 && version != 43) return;
    const bool big = version == 43;
    if (big && file_.Read(0, header, 16) < 16) return;
    const size_t countSize = big ? 8 : 2, entrySize = big ? 20 : 12, offsetSize = big ? 8 : 4;
    const uint64_t at = big ? Unsigned(header + 8, 8, little) : Unsigned(header + 4, 4, little);
    if (at < (big ? 16u : 8u)) return;
    uint8_t countBytes[8];
    if (file_.Read(at, countBytes, countSize) < countSize) return;
    const uint64_t count = Unsigned(countBytes, countSize, little);
    // libtiff refuses such a directory itself, or reads it as it is.
    if (count > kMostEntries) return;
    std::vector<uint8_t> entries(static_cast<size_t>(count) * entrySize);
    if (file_.Read(at + countSize, entries.data(), entries.size()) < entries.size()) return;
    directory_.assign(countSize, 0);
    uint64_t kept = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + i * entrySize;
        if (!Kept(static_cast<uint16_t>(Unsigned(entry, 2, little)))) continue;
        directory_.insert(directory_.end(), entry, entry + entrySize);
        ++kept;
    }
    SetUnsigned(directory_.data(), countSize, little, kept);
    directory_.resize(directory_.size() + offsetSize, 0);  // no next directory
    directoryAt_ = at;
}

tmsize_t TiffFile::Read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* f = static_cast<TiffFile*>(handle);
    if (n <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t got = f->file_.Read(f->at_, out, static_cast<size_t>(n));
    // What falls on the directory is read from the filtered one.
    const uint64_t from = std::max(f->at_, f->directoryAt_);
    const uint64_t to = std::min(f->at_ + got, f->directoryAt_ + f->directory_.size());
    if (!f->directory_.empty() && from < to)
        std::copy_n(f->directory_.data() + (from - f->directoryAt_), to - from, out + (from - f->at_));
    f->at_ += got;
    return static_cast<tmsize_t>(got);
}

toff_t TiffFile::Seek(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<TiffFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? f->at_ : whence == SEEK_END ? f->file_.Size() : 0;
    if (base + offset < base) return static_cast<toff_t>(-1);
    f->at_ = base + offset;
    return f->at_;
}

int TiffFile::OnError(TIFF*, void* self, const char* module, const char* format, va_list args) {
    static_cast<TiffFile*>(self)->Hear(true, module, format, args);
    return 1;  // not passed on to the process's handlers
}

int TiffFile::OnWarning(TIFF*, void* self, const char* module, const char* format, va_list args) {
    static_cast<TiffFile*>(self)->Hear(false, module, format, args);
    return 1;
}

void TiffFile::Hear(bool error, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    const std::string_view name = module != nullptr ? module : "", said = text;
    // Beyond the bound set at opening: sizes no picture of its size needs.
    if (name.starts_with("_TIFF") && said.find("byte limit") != std::string_view::npos) {
        damaged_ = true;
        return;
    }
    if (error && (said.find("memory") != std::string_view::npos || said.find("No space") != std::string_view::npos)) {
        outOfMemory_ = true;
        return;
    }
    // libtiff's JPEG codec is not used (strips and tiles of JPEG are decoded
    // apart, every warning heard): a report of it is taken as damage.
    const TiffReportHarm harm = HearTiffReport(error, name, said);
    if (harm != TiffReportHarm::kNone) damaged_ = true;
}

}  // namespace quillfen::standin
