#include "standin/decoding/TiffFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

const TiffFunctions* TiffFunctions::Get() {
    static const char* const names[] = {QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<TiffFunctions>(
        QF_TIFF_SONAME, names, [](TiffFunctions* table, auto next) { QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded.ok ? &loaded.functions : nullptr;
}

TiffFile::TiffFile(int fd) : fd_(fd), functions_(TiffFunctions::Get()) {
    struct stat st {};
    if (functions_ == nullptr || fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    size_ = static_cast<uint64_t>(st.st_size);
    tiff_ = functions_->TIFFClientOpen("", "rm", this, &Read, &Write, &Seek, &Close, &Size, &Map, &Unmap);
}

TiffFile::~TiffFile() {
    if (tiff_ != nullptr) functions_->TIFFClose(tiff_);
}

tmsize_t TiffFile::Read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* f = static_cast<TiffFile*>(handle);
    if (n <= 0) return 0;
    const size_t got = ReadAt(f->fd_, f->at_, buffer, static_cast<size_t>(n));
    f->at_ += got;
    return static_cast<tmsize_t>(got);
}

toff_t TiffFile::Seek(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<TiffFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? f->at_ : whence == SEEK_END ? f->size_ : 0;
    if (base + offset < base) return static_cast<toff_t>(-1);
    f->at_ = base + offset;
    return f->at_;
}

}  // namespace quillfen::standin
