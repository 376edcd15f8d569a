#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "standin/decoding/TiffReader.h"

namespace quillfen::standin {

// What FreeImage's reader, which reads no TIFF file any more (TiffReader
// does), still names until it goes.

// What a TIFF's first directory tells that decides how it is read.
struct TiffSampleLayout {
    unsigned photometric = kNoPhotometric;  // as TiffPhotometric reads it
    unsigned bits = 0;
    unsigned perPixel = 0;  // 0: SamplesPerPixel left out
    unsigned format = 0;    // SampleFormat; 0 when left out
    bool tiled = false;
    bool planes = false;    // each sample in a plane of its own
};

// The kinds FreeImage's reader got wrong, read apart (see TiffReader.cpp).
bool ReadsTiffSamples(const TiffSampleLayout& kind);
// Whether FreeImage's reader could be given a TIFF of the kind at all.
bool FreeImageHoldsTiffSamples(const TiffSampleLayout& kind);

enum class TiffRead { kNotOurs, kDecoded, kUndecoded, kNoMemory };
// The TIFF file at `path`, declared width by height, read with TiffReader,
// each row as premultiplied ARGB from the top to `row`.
TiffRead ReadTiffPixels(const std::string& path, long long width, long long height,
                        const std::function<bool(const uint32_t* row)>& row);

}  // namespace quillfen::standin
