#pragma once

#include <tiffio.h>

#include <cstdint>

#include "standin/SharedLibrary.h"

namespace quillfen::standin {

// The libtiff calls the pictures code makes itself, looked up through
// FreeImage's library, which depends on libtiff: the very decoder its
// reader calls, so that what it reports reaches the same handlers.
// FreeImage defines a TIFFFdOpen of its own, over its I/O; it is not used.
#define QF_TIFF_FUNCTIONS(X)                                                                         \
    X(TIFFSetErrorHandler) X(TIFFSetWarningHandler) X(TIFFClientOpen) X(TIFFClose) X(TIFFGetField)    \
    X(TIFFIsTiled) X(TIFFScanlineSize) X(TIFFTileRowSize) X(TIFFComputeStrip) X(TIFFComputeTile)      \
    X(TIFFReadEncodedStrip) X(TIFFReadEncodedTile) X(TIFFNumberOfStrips) X(TIFFNumberOfTiles)         \
    X(TIFFReadRawStrip) X(TIFFReadRawTile)

struct TiffFunctions {
    QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's table, looked up on the first call (any thread); null
    // when FreeImage's library or one of them cannot be had.
    static const TiffFunctions* Get();
};

// A TIFF file's first directory opened with libtiff over a descriptor the
// caller keeps open, read by offset (its file offset is left as it is),
// never mapped nor written. It is opened without a name, as FreeImage
// opens it: some of libtiff's decoders report damage under the file's
// name, which the damage listener takes as such only when it is empty.
class TiffFile {
public:
    // Handle() is null when libtiff cannot be had or refuses the file.
    explicit TiffFile(int fd);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* Handle() const { return tiff_; }
    // Only once Handle() is set.
    const TiffFunctions& Functions() const { return *functions_; }

private:
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t n);
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence);
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return static_cast<TiffFile*>(handle)->size_; }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    int fd_;
    uint64_t at_ = 0, size_ = 0;
    const TiffFunctions* functions_ = nullptr;
    TIFF* tiff_ = nullptr;
};

}  // namespace quillfen::standin
