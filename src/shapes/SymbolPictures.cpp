/*
 * Names the per-AutoShape-type symbol pictures and loads them from the install folder into an
 * image list in type order, so index type - 1 holds that type's picture. The list is cleared
 * first, and the first picture that fails to load raises a VbError.
 */
#include "shapes/SymbolPictures.h"

#include <cstdio>
#include <memory>

#include "foundation/MLoadPictureGDI.h"
#include "platform/Platform.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/ImageList.h"
#include "runtime/VbError.h"

namespace quillfen::SymbolPictures {

std::string FileName(int autoShapeType, int size) {
    char name[32];
    // Size 32 and type 5 give "Symbol32_005.png".
    std::snprintf(name, sizeof name, "Symbol%d_%03d.png", size, autoShapeType);
    return name;
}

void LoadInto(ui::ImageList& list, int size) {
    os::FileSystem* files = platform::Current().files;
    if (files == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    // Clearing first means a second load does not append after an earlier one.
    list.Clear();
    list.SetIconSize(size, size);
    const std::string folder = files->InstallFolder() + "/" + kFolder + "/";
    for (int type = 1; type <= kCount; ++type) {
        const std::string path = folder + FileName(type, size);
        std::shared_ptr<const os::Picture> picture = MLoadPictureGDI::LoadPictureGDI(path);
        if (!picture) throw VbError(53, "File not found: " + path);
        list.AddPicture(picture);
    }
}

}  // namespace quillfen::SymbolPictures
