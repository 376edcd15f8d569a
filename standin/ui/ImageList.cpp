/*
 * An image list's pictures, added directly or loaded through the current platform's image loader.
 * Pictures are indexed from 1. The icon size can be set only while the list is empty. Each failure
 * raises a VbError with a number and a message.
 */
#include "standin/ui/ImageList.h"

#include "platform/Platform.h"
#include "platform/os/ImageLoader.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {
// Raised by ItemPicture for an index outside 1 to ImageCount.
constexpr long kIndexOutOfBounds = 35600;
}

void ImageList::SetIconSize(int width, int height) {
    // The host fixes the size once the list holds pictures.
    if (!pictures_.empty() || width <= 0 || height <= 0) throw VbError(380, "Invalid property value");
    width_ = width;
    height_ = height;
}

long ImageList::AddPicture(std::shared_ptr<const os::Picture> picture) {
    if (!picture) throw VbError(vberr::kInvalidPicture, "Invalid picture");
    pictures_.push_back(std::move(picture));
    // The new count is also the new picture's 1-based index: the third picture added returns 3.
    return ImageCount();
}

long ImageList::AddFromFile(const std::string& path) {
    os::ImageLoader* loader = platform::Current().images;
    // The platform may have no image loader.
    if (loader == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    auto picture = loader->Load(path);
    if (!picture) throw VbError(vberr::kFileNotFound, "File not found: " + path);
    return AddPicture(std::move(picture));
}

std::shared_ptr<const os::Picture> ImageList::ItemPicture(long index) const {
    if (index < 1 || index > ImageCount()) throw VbError(kIndexOutOfBounds, "Index out of bounds");
    // Indexes are 1-based, so index 1 reads pictures_[0].
    return pictures_[index - 1];
}

}  // namespace quillfen::standin
