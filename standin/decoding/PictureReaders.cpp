/*
 * Maps each picture type to its reader, one constant instance per format that is shared by every
 * call. kNone, or any value the switch does not name, gives null.
 */
#include "standin/decoding/BmpReader.h"
#include "standin/decoding/GifReader.h"
#include "standin/decoding/IcoReader.h"
#include "standin/decoding/JpegReader.h"
#include "standin/decoding/PictureReader.h"
#include "standin/decoding/PngReader.h"
#include "standin/decoding/TiffReader.h"
#include "standin/decoding/WebpReader.h"

namespace quillfen::standin {

const PictureReader* ReaderFor(PictureType type) {
    // Function-local statics are built once, on the first call (thread-safe since C++11), and live
    // until the process ends, so the pointers returned never dangle.
    static const BmpReader bmp;
    static const GifReader gif;
    static const IcoReader ico;
    static const JpegReader jpeg;
    static const PngReader png;
    static const TiffReader tiff;
    static const WebpReader webp;
    switch (type) {
        case PictureType::kPng: return &png;
        case PictureType::kJpeg: return &jpeg;
        case PictureType::kGif: return &gif;
        case PictureType::kBmp: return &bmp;
        case PictureType::kTiff: return &tiff;
        case PictureType::kIco: return &ico;
        case PictureType::kWebp: return &webp;
        case PictureType::kNone: break;
    }
    return nullptr;
}

}  // namespace quillfen::standin
