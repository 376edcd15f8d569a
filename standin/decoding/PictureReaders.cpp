#include "standin/decoding/FreeImageReader.h"
#include "standin/decoding/GifReader.h"
#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

const PictureReader* ReaderFor(PictureType type) {
    static const FreeImageReader freeImage;
    switch (type) {
        case PictureType::kPng: return &freeImage;
        case PictureType::kJpeg: return &freeImage;
        case PictureType::kGif: { static const GifReader gif; return &gif; }
        case PictureType::kBmp: return &freeImage;
        case PictureType::kTiff: return &freeImage;
        case PictureType::kIco: return &freeImage;
        case PictureType::kWebp: return &freeImage;
        case PictureType::kNone: break;
    }
    return nullptr;
}

}  // namespace quillfen::standin
