#include "standin/decoding/FreeImageReader.h"
#include "standin/decoding/PictureReader.h"
#include "standin/decoding/WebpReader.h"

namespace quillfen::standin {

const PictureReader* ReaderFor(PictureType type) {
    static const FreeImageReader freeImage;
    switch (type) {
        case PictureType::kPng: return &freeImage;
        case PictureType::kJpeg: return &freeImage;
        case PictureType::kGif: return &freeImage;
        case PictureType::kBmp: return &freeImage;
        case PictureType::kTiff: return &freeImage;
        case PictureType::kIco: return &freeImage;
        case PictureType::kWebp: { static const WebpReader webp; return &webp; }
        case PictureType::kNone: break;
    }
    return nullptr;
}

}  // namespace quillfen::standin
