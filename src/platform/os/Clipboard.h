#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillfen::os {

class Picture;

// Standard clipboard formats by number.
constexpr unsigned kClipText = 1;
constexpr unsigned kClipBitmap = 2;
constexpr unsigned kClipMetafilePicture = 3;
constexpr unsigned kClipDib = 8;
constexpr unsigned kClipUnicodeText = 13;
constexpr unsigned kClipEnhancedMetafile = 14;

// The system clipboard: data blocks under numbered formats, standard ones and
// formats registered by name.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Opening fails while another program holds the clipboard.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Empties the clipboard; it must be open.
    virtual bool Empty() = 0;
    // The number of a private format; the same name always gets the same number.
    virtual unsigned RegisterFormat(const std::string& name) = 0;
    // Puts a block under a format; the clipboard must be open. False when refused.
    virtual bool SetData(unsigned format, std::vector<uint8_t> data) = 0;
    virtual bool HasFormat(unsigned format) const = 0;
    // The formats held, in the order they were put.
    virtual std::vector<unsigned> Formats() const = 0;
    virtual std::optional<std::vector<uint8_t>> GetData(unsigned format) = 0;

    // Whole operations that open and close the clipboard themselves.
    // A picture replaces the contents and is held as a device-independent bitmap.
    virtual void SetPicture(const Picture& picture) = 0;
    // The held bitmap as a picture; null when the clipboard holds none.
    virtual std::shared_ptr<Picture> GetPicture() = 0;
    // The data of a picture format (bitmap 2, DIB 8, metafile 3, enhanced
    // metafile 14) as a picture; null when the clipboard holds none of it.
    virtual std::shared_ptr<Picture> GetPictureOf(unsigned format) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
};

}  // namespace quillfen::os
