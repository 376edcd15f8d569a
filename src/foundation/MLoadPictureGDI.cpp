#include "foundation/MLoadPictureGDI.h"

#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/ImageLoader.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"

namespace quillfen::MLoadPictureGDI {

std::shared_ptr<os::Picture> LoadPictureGDI(const std::string& FileName) {
    return Trap({"MLoadPictureGDI", "LoadPictureGDI", kEntryPoint}, std::shared_ptr<os::Picture>(), [&] {
        os::ImageLoader* loader = platform::Current().images;
        if (loader == nullptr) throw VbError(429, "ActiveX component can't create object");
        // A file that is missing or no image gives no picture and no message.
        return loader->Load(FileName);
    });
}

}  // namespace quillfen::MLoadPictureGDI
