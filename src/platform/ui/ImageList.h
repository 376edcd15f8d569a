#pragma once

#include <memory>
#include <string>

namespace quillfen::os {
class Picture;
}

namespace quillfen::ui {

// An indexed list of pictures of one size. Items count from 1; a grid that
// uses the list counts its cell pictures from 0. A missing index raises
// error 35600 ("Index out of bounds").
class ImageList {
public:
    virtual ~ImageList() = default;

    virtual const std::string& Name() const = 0;
    virtual int IconWidth() const = 0;
    virtual int IconHeight() const = 0;
    virtual void SetIconSize(int width, int height) = 0;

    virtual long ImageCount() const = 0;
    // Appends a picture; answers its index.
    virtual long AddPicture(std::shared_ptr<const os::Picture> picture) = 0;
    // Loads a picture file and appends it; raises when the file cannot be loaded.
    virtual long AddFromFile(const std::string& path) = 0;
    virtual void Clear() = 0;
    virtual std::shared_ptr<const os::Picture> ItemPicture(long index) const = 0;
};

}  // namespace quillfen::ui
