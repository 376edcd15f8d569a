#include "standin/decoding/FreeImageReader.h"
#include "standin/decoding/PictureReader.h"
#include "standin/decoding/TiffReader.h"

namespace quillfen::standin {

const PictureReader* ReaderFor(PictureType type) {
    static const FreeImageReader freeImage;
    static const TiffReader tiff;
    switch (type) {
        case PictureType::kPng: return &freeImage;
        case PictureType::kJpeg: return &freeImage;
        case PictureType::kGif: return &freeImage;
        case PictureType::kBmp: return &freeImage;
        case PictureType::kTiff: return &tiff;
        case PictureType::kIco: return &freeImage;
        case PictureType::kWebp: return &freeImage;
        case PictureType::kNone: break;
    }
    return nullptr;
}

}  // namespace quillfen::standin
