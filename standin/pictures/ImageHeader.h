#pragma once

#include <string>

namespace quillfen::standin {

// The pixel size a picture file's header declares, for the formats whose
// FreeImage reader cannot tell it without decoding the pixels (GIF, WBMP,
// IFF, MNG, KOALA, XBM, DDS, SGI, J2K, JP2, PICT), or refuses sizes the
// format holds (PNG, whose reader stops at rows of a million pixels): what
// the reader will allocate, read from the header alone, so an image too
// large to hold is refused before any pixel is decoded.
class ImageHeader {
public:
    // True with the size when the format is one of those and the header
    // declares a size; false for other formats or a header that cannot be
    // read (the reader then refuses the file, or its size is checked after
    // decoding). `format` is FreeImage's format code. Where a format names
    // more than one size (a GIF's screen and its first image), the larger
    // in each direction.
    static bool Size(const std::string& path, int format, long long& width, long long& height);
};

}  // namespace quillfen::standin
