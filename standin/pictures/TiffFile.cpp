/*
 * Reads TIFF data through a libtiff-style function table loaded at run time, giving the library
 * client callbacks over an open file descriptor. The constructor checks that the descriptor is a
 * regular file, records its size, and opens a client handle whose handle value is this object.
 * Read and Seek share the position at_, which Read passes to pread, so the descriptor's own offset
 * never moves. The destructor closes the handle only if one was opened.
 */
#include "standin/pictures/TiffFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillfen::standin {

// The static local loads the library once, on the first call; every later call returns the same
// table, or null if loading failed.
const TiffFunctions* TiffFunctions::Get() {
    static const char* const names[] = {QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<TiffFunctions>(
        QF_FREEIMAGE_SONAME, names, [](TiffFunctions* table, auto next) { QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded.ok ? &loaded.functions : nullptr;
}

TiffFile::TiffFile(int fd) : fd_(fd), functions_(TiffFunctions::Get()) {
    struct stat st {};
    // Any failed check returns before TIFFClientOpen, so no handle is made and the destructor has
    // nothing to close.
    if (functions_ == nullptr || fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    size_ = static_cast<uint64_t>(st.st_size);
    tiff_ = functions_->TIFFClientOpen("", "rm", this, &Read, &Write, &Seek, &Close, &Size, &Map, &Unmap);
}

TiffFile::~TiffFile() {
    if (tiff_ != nullptr) functions_->TIFFClose(tiff_);
}

tmsize_t TiffFile::Read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* f = static_cast<TiffFile*>(handle);
    tmsize_t got = 0;
    // pread may return fewer bytes than asked, so this loops. EINTR retries, and end of file or
    // another error stops with the count so far, which can be short.
    while (got < n) {
        const ssize_t r = ::pread(f->fd_, static_cast<char*>(buffer) + got, static_cast<size_t>(n - got),
                                  static_cast<off_t>(f->at_));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
        f->at_ += static_cast<uint64_t>(r);
    }
    return got;
}

toff_t TiffFile::Seek(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<TiffFile*>(handle);
    // SEEK_SET, or any other whence, counts from 0. For example, at_ 100 with SEEK_CUR and offset
    // 20 gives 120.
    const uint64_t base = whence == SEEK_CUR ? f->at_ : whence == SEEK_END ? f->size_ : 0;
    // An unsigned sum that wraps past 2^64 is refused with -1, and at_ is left unchanged.
    if (base + offset < base) return static_cast<toff_t>(-1);
    f->at_ = base + offset;
    return f->at_;
}

}  // namespace quillfen::standin
