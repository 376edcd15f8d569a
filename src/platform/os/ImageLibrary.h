#pragma once

#include <memory>
#include <string>

namespace quillfen::os {

class Picture;

// Format codes, flags and filters of the image library (FreeImage's own).
constexpr long kImageFormatBmp = 0;
constexpr long kImageFormatJpeg = 2;
constexpr long kImageFormatPng = 13;
constexpr long kImageFormatTiff = 18;
constexpr long kImageFormatGif = 25;
// No FreeImage format: an enhanced metafile wrapping the bitmap.
constexpr long kImageFormatEmf = 99;
constexpr long kTiffLzw = 0x4000;
constexpr long kFilterBSpline = 3;

// The image library the picture export works with. Images are handles (0:
// none). Every operation but the sizes, free and the error text answers True
// on success; a failure leaves a text for LastErrorText. An operation may
// also raise, as an outside component can.
class ImageLibrary {
public:
    virtual ~ImageLibrary() = default;

    // A new image from a picture (bitmap or metafile) into handle.
    virtual bool CreateFromPicture(const Picture& picture, long& handle, long flags) = 0;
    virtual long Width(long handle) = 0;
    virtual long Height(long handle) = 0;
    // A new, independent copy into out.
    virtual bool Clone(long handle, long& out) = 0;
    // Replaces the image of handle by the rescaled one.
    virtual bool Rescale(long& handle, long width, long height, long filter) = 0;
    // A picture a picture box can show.
    virtual bool ToPicture(long handle, std::shared_ptr<Picture>& picture) = 0;
    // True when the image can be saved.
    virtual bool PrepareForSave(long handle, long flags) = 0;
    // A new work image for saving into out; the image itself is unchanged.
    virtual bool CopyForSave(long handle, long& out) = 0;
    // Writes the image in the format (a code above) with the format's flags.
    virtual bool Save(long handle, const std::string& path, long format, long flags, bool convert) = 0;
    // Reads a picture file into handle (replacing what it held).
    virtual bool Load(const std::string& path, long& handle, long format, long flags) = 0;
    // Releases the image; handle becomes 0.
    virtual void Free(long& handle) = 0;
    virtual std::string LastErrorText() = 0;
};

// Makes image library objects; raises when the component cannot be created.
class ImageLibraries {
public:
    virtual ~ImageLibraries() = default;
    virtual std::unique_ptr<ImageLibrary> Create() = 0;
};

}  // namespace quillfen::os
