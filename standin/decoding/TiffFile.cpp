#include "standin/decoding/TiffFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string_view>

#include "standin/decoding/DecoderDamage.h"

namespace quillfen::standin {

const TiffFunctions* TiffFunctions::Get() {
    static const char* const names[] = {QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<TiffFunctions>(
        QF_TIFF_SONAME, names, [](TiffFunctions* table, auto next) { QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded.ok ? &loaded.functions : nullptr;
}

TiffFile::TiffFile(const PictureFile& file, const std::vector<uint8_t>& directory, bool little, uint64_t mostAlloc,
                   uint64_t mostRead)
    : file_(file), directory_(directory), functions_(TiffFunctions::Get()) {
    const uint64_t size = file_.Size();
    end_ = size;
    mostRead_ = mostRead;
    if (functions_ == nullptr || size == 0) return;
    if (!directory_.empty()) {
        // At the next even offset past the file's end. A directory's offset
        // is of 32 bits: a file that reaches past the last one that holds
        // it is read as ending there (no offset of its reaches further).
        directoryAt_ = std::min<uint64_t>(size + size % 2, (UINT32_MAX - directory_.size()) & ~uint64_t{1});
        end_ = std::min(size, directoryAt_);
        for (size_t i = 0; i < 4; ++i)
            firstOffset_[little ? i : 3 - i] = static_cast<uint8_t>(directoryAt_ >> (8 * i));
    }
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(functions_->TIFFOpenOptionsAlloc(),
                                                                                functions_->TIFFOpenOptionsFree);
    if (!options) return;
    functions_->TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::min<uint64_t>(mostAlloc, INT64_MAX)));
    functions_->TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &OnError, this);
    functions_->TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &OnWarning, this);
    // No mapping; strips of an uncompressed picture kept in one are read as
    // libtiff chops them, a few rows at a time. The directory is read as the
    // file is opened, and never again.
    opening_ = true;
    tiff_ = functions_->TIFFClientOpenExt("", "rm", this, &Read, &Write, &Seek, &Close, &SizeOf, &Map, &Unmap, options.get());
    opening_ = false;
}

TiffFile::~TiffFile() {
    if (tiff_ != nullptr) functions_->TIFFClose(tiff_);
}

tmsize_t TiffFile::Read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* f = static_cast<TiffFile*>(handle);
    if (n <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t size = f->end_;
    size_t got = 0;
    if (f->at_ < size) {
        // The file's bytes, none past its end.
        got = f->file_.Read(f->at_, out, static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), size - f->at_)));
        // The header's offset of the first directory: the one made of it.
        if (f->directoryAt_ != 0)
            for (uint64_t i = std::max<uint64_t>(f->at_, 4); i < std::min<uint64_t>(f->at_ + got, 8); ++i)
                out[i - f->at_] = f->firstOffset_[i - 4];
    } else if (f->opening_ && f->directoryAt_ != 0 && f->at_ >= f->directoryAt_) {
        // Only the three reads libtiff makes of a directory, its count, its
        // entries and the next one's offset, are given its bytes: a value
        // of the file's that points past its end reads nothing.
        const uint64_t from = f->at_ - f->directoryAt_, entries = f->directory_.size() - 6;
        const auto size = static_cast<uint64_t>(n);
        if ((from == 0 && size == 2) || (from == 2 && size == entries) || (from == 2 + entries && size == 4)) {
            got = static_cast<size_t>(size);
            std::copy_n(f->directory_.data() + from, got, out);
        }
    }
    if (f->read_ + got > f->mostRead_) {
        f->damaged_ = true;
        return 0;
    }
    f->read_ += got;
    f->at_ += got;
    return static_cast<tmsize_t>(got);
}

toff_t TiffFile::Seek(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<TiffFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? f->at_ : whence == SEEK_END ? f->end_ : 0;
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
