#pragma once

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// FreeImage's readers, behind the reader's interface: every type, while the
// format's own readers come.
class FreeImageReader : public PictureReader {
public:
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas) const override;
    bool Prepare() const override;
};

}  // namespace quillfen::standin
