/*
 * Tells a picture's type from its first bytes, then has that type's reader measure the header
 * within the given limits. TypeOf matches signatures, and Read chooses the reader for the type it
 * found and calls Measure. When the reader declares no size, the header is cleared back to its
 * type alone.
 */
#include "standin/decoding/ImageHeader.h"

#include <algorithm>
#include <cstring>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

PictureType ImageHeader::TypeOf(const PictureFile& file) {
    uint8_t h[12] = {};
    // At most 12 bytes are read, fewer from a short file, and unread bytes stay zero.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof h, file.Size()));
    if (want == 0 || file.Read(0, h, want) != want) return PictureType::kNone;
    if (std::memcmp(h, "\x89PNG\r\n\x1A\n", 8) == 0) return PictureType::kPng;
    if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return PictureType::kJpeg;
    if (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0) return PictureType::kGif;
    if (h[0] == 'B' && h[1] == 'M') return PictureType::kBmp;
    if (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0) return PictureType::kTiff;
    if (std::memcmp(h, "\0\0\1\0", 4) == 0) return PictureType::kIco;
    if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WEBP", 4) == 0) return PictureType::kWebp;
    return PictureType::kNone;
}

PictureHeader ImageHeader::Read(const std::string& path) {
    const OpenPicture file(path);
    return Read(file.File());
}

PictureHeader ImageHeader::Read(const PictureFile& file) { return Read(file, Limits::Process()); }

PictureHeader ImageHeader::Read(const PictureFile& file, const Limits& limits) {
    PictureHeader header;
    header.type = TypeOf(file);
    const PictureReader* reader = ReaderFor(header.type);
    // With no reader for the type, the header keeps only the type and a 0 by 0 size.
    if (reader == nullptr) return header;
    reader->Measure(file, limits, header);
    // A header that declares no size tells nothing else.
    if (!header.Sized()) {
        const PictureType type = header.type;
        // Clearing also drops the cut flag, the frame placement and the layout.
        header = PictureHeader{};
        header.type = type;
    }
    return header;
}

}  // namespace quillfen::standin
