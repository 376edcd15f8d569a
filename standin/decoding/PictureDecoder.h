#pragma once

#include <memory>
#include <string>

#include "standin/decoding/Contained.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/Limits.h"
#include "standin/decoding/PictureFile.h"
#include "standin/decoding/PictureMemory.h"
#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// An image file's pixels with their transparency, rows from the top, each
// 0xAARRGGBB with the colour premultiplied by its alpha (cairo's ARGB32).
struct ImagePixels {
    int width = 0;
    int height = 0;
    PixelBlock argb;
};

// Reads picture files into pixels, each by its format's reader
// (ReaderFor). Transparent pixels are laid over black, as the system does
// when it turns an image with alpha into a bitmap.
//
// A file goes to a reader only when its content is of a type the host
// inserts (PNG, JPEG, GIF, BMP, TIFF, ICO, WebP) and its header declares a
// size that its data can hold and that is not too large (TooLarge); the
// decode is refused when the data ends before the declared pixels do, or
// when the decoder reports pixels it made up for data it could not read. A
// picture from outside (the user's) is decoded in a child process under
// the process's limits (Limits::Child), which writes it straight into
// memory shared with the process: a decoder that crashes, aborts, loops or swells on a damaged
// file ends the child, and the file is no picture. The add-in's own
// pictures (PictureLoader: its install folder's faces, styles and symbols,
// a hundred and more to a dialog) are decoded in the process, as a child
// costs several milliseconds each in page faults of the two processes.
class PictureDecoder {
public:
    // The host's words when it takes a file for no picture.
    static constexpr const char* kNoPicture = "Unable to get the AddPicture property of the Shapes class";

    // The file's pixels as read; null when the file is missing, is no
    // picture, is damaged, is too large, or its decoder fails on it. Raises
    // 7 "Out of memory" when the picture is one but its pixels cannot be
    // held, 1004 naming the kind when its samples are of a kind not read,
    // and 1004 "The picture took more than N s of processor time to
    // decode." when its decode apart used up the N seconds it had.
    enum class Decoding { kApart, kInProcess };
    static std::shared_ptr<const ImagePixels> ReadPixels(const std::string& path, Decoding decoding = Decoding::kApart);
    // The same of a file open to read whose header was read (ImageHeader):
    // the decode reads the very file the header was read from. An animated
    // picture's first frame is laid on its canvas where the header places
    // it, the rest transparent.
    static std::shared_ptr<const ImagePixels> ReadPixels(const PictureFile& file, const PictureHeader& header,
                                                         Decoding decoding = Decoding::kApart);
    // The header of a file; none for a path that is no file (a folder, a
    // pipe, a device), which is never opened.
    static PictureHeader ReadHeader(const std::string& path);
    // Why a file cannot be read, in the system's words ("Permission
    // denied"); empty when it can.
    static std::string Unreadable(const std::string& path);
    // Whether the file is a picture, told from its type and header alone:
    // a type the host takes, a declared size, and data that can hold it.
    // Nothing is decoded, so it costs the same for a picture too large to
    // hold.
    static bool IsPicture(const std::string& path);
    // How many files ReadPixels has set out to decode in this process (for
    // the callers' tests: what must not be decoded is not).
    static unsigned long Decodes();
    // The picture's size in pixels as the file's header declares it, without
    // decoding (whether its data holds it or not); false when the file is no
    // picture or the header tells no size.
    static bool ReadSize(const std::string& path, long long& width, long long& height);
    // Too large to insert, by the process's limits (Limits::TooLarge).
    static bool TooLarge(long long width, long long height);
    // What a picture whose samples are of a kind not read is told.
    static std::string KindNotRead(const PictureHeader& header);

    // A decode in place of the format's reader (for the tests of a
    // decoder's fault); null: the reader's.
    using Decoder = ReadOutcome (*)(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas);
    static void SetDecoder(Decoder decoder);
};

}  // namespace quillfen::standin
