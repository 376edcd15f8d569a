#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "standin/SharedLibrary.h"
#include "standin/decoding/PictureFile.h"

namespace quillfen::standin {

// The libtiff calls the pictures code makes, looked up in the library by its
// soname the first time a TIFF is read.
#define QF_TIFF_FUNCTIONS(X)                                                                                          \
    X(TIFFClientOpenExt) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree) X(TIFFOpenOptionsSetMaxSingleMemAlloc)       \
    X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFClose) X(TIFFGetField)         \
    X(TIFFGetFieldDefaulted) X(TIFFIsTiled) X(TIFFScanlineSize) X(TIFFTileRowSize) X(TIFFVStripSize) X(TIFFVTileSize) X(TIFFTileSize)  \
    X(TIFFComputeStrip) X(TIFFComputeTile) X(TIFFReadEncodedStrip) X(TIFFReadEncodedTile) X(TIFFReadRawStrip)        \
    X(TIFFReadRawTile) X(TIFFGetStrileByteCount) X(TIFFRGBAImageOK) X(TIFFRGBAImageBegin) X(TIFFRGBAImageEnd)

struct TiffFunctions {
    QF_TIFF_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's table, looked up on the first call (any thread); null
    // when the library or one of them cannot be had.
    static const TiffFunctions* Get();
};

// A TIFF file's first directory opened with libtiff, read by offset through
// a PictureFile (never mapped nor written). libtiff is shown the file as it
// is, and in place of its first directory the one the header's walk made of
// it (`directory`, TiffLayout's: the tags that describe the pixels and how
// they are kept, no next directory), placed past the file's end, where it
// moves no byte of the file: the header's offset of the first directory
// reads as pointing there. The rest (Exif and GPS directories, IPTC, XMP,
// colour profiles, Photoshop's resources, thumbnails' sub-directories, tags
// of no known kind) libtiff never sees, so never reads, and no directory
// after it; and a value or a strip anywhere in the file, the directory's
// own bytes too, reads as the file holds it. Each of its allocations is
// bounded by `mostAlloc`, and all it reads by `mostRead` (a reader
// may read the data twice over): past that the file reads as ending, and
// is damaged. libtiff reads an uncompressed tile whole for the rows a band
// wants of it: tiles far taller than the picture, sharing their data, are
// then refused, not read over and over. What libtiff reports of this file
// is heard by this object alone, as it reads: whether a strip's or a
// tile's data could not be read whole (its pixels then partly made up), or
// memory could not be had.
// It is opened without a name: some of libtiff's decoders report damage
// under the file's name, which is then empty.
class TiffFile {
public:
    // Handle() is null when libtiff cannot be had or refuses the file. An
    // empty `directory` leaves the file's own (one libtiff refuses).
    TiffFile(const PictureFile& file, const std::vector<uint8_t>& directory, bool little, uint64_t mostAlloc,
             uint64_t mostRead);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* Handle() const { return tiff_; }
    // Only once Handle() is set.
    const TiffFunctions& Functions() const { return *functions_; }
    // The file's size, as libtiff is shown it.
    uint64_t Size() const { return end_; }
    // Whether libtiff reported a strip or a tile it could not read whole,
    // or read more than it may.
    bool Damaged() const { return damaged_; }
    // Whether it reported memory it could not have.
    bool OutOfMemory() const { return outOfMemory_; }

private:
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t n);
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence);
    static int Close(thandle_t) { return 0; }
    // The file's own size: libtiff bounds the values it reads by it, and
    // estimates missing byte counts from it; the directory past it is
    // read only while the file is opened.
    static toff_t SizeOf(thandle_t handle) { return static_cast<TiffFile*>(handle)->end_; }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}
    static int OnError(TIFF*, void* self, const char* module, const char* format, va_list args);
    static int OnWarning(TIFF*, void* self, const char* module, const char* format, va_list args);
    void Hear(bool error, const char* module, const char* format, va_list args);

    PictureFile file_;
    uint64_t at_ = 0;
    uint64_t read_ = 0, mostRead_ = 0;  // read in all, and the most it may
    uint64_t end_ = 0;  // the file's size, or the directory's offset where it reaches past it
    const std::vector<uint8_t>& directory_;
    uint64_t directoryAt_ = 0;  // past the file's end; 0: the file's own
    uint8_t firstOffset_[4] = {};  // the header's bytes 4..7 as read
    bool opening_ = false;
    const TiffFunctions* functions_ = nullptr;
    TIFF* tiff_ = nullptr;
    bool damaged_ = false;
    bool outOfMemory_ = false;
};

}  // namespace quillfen::standin
