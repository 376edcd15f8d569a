#include "standin/decoding/BmpReader.h"
#include "standin/decoding/FreeImageReader.h"
#include "standin/decoding/IcoReader.h"
#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

const PictureReader* ReaderFor(PictureType type) {
    static const FreeImageReader freeImage;
    static const BmpReader bmp;
    static const IcoReader ico;
    switch (type) {
        case PictureType::kPng: return &freeImage;
        case PictureType::kJpeg: return &freeImage;
        case PictureType::kGif: return &freeImage;
        case PictureType::kBmp: return &bmp;
        case PictureType::kTiff: return &freeImage;
        case PictureType::kIco: return &ico;
        case PictureType::kWebp: return &freeImage;
        case PictureType::kNone: break;
    }
    return nullptr;
}

}  // namespace quillfen::standin
