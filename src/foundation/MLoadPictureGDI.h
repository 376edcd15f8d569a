#pragma once

#include <memory>
#include <string>

namespace quillfen::os {
class Picture;
}

// Loads image files of any format the system reads (the ribbon's PNG
// pictures) as picture objects.
namespace quillfen::MLoadPictureGDI {

// The picture of the file, or none when it cannot be loaded. An entry point:
// a failure of the loader itself is reported to the user.
std::shared_ptr<os::Picture> LoadPictureGDI(const std::string& FileName);

}  // namespace quillfen::MLoadPictureGDI
