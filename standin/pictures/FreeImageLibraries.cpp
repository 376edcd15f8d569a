/*
 * Creates image libraries that carry an optional fault check and the written-file callback.
 */
#include "standin/pictures/FreeImageLibraries.h"

#include "runtime/VbError.h"
#include "standin/Faults.h"
#include "standin/pictures/FreeImageFunctions.h"
#include "standin/pictures/FreeImageLibrary.h"

namespace quillfen::standin {

FreeImageLibraries::FreeImageLibraries(Faults* faults) {
    if (faults != nullptr) faults_ = [faults](const std::string& member) { faults->Check(member); };
}

std::unique_ptr<os::ImageLibrary> FreeImageLibraries::Create() {
    // The fault check runs before the library is looked up, so an armed fault raises even where
    // FreeImage would load.
    if (faults_) faults_("ImageLibrary.Create");
    if (!FreeImageFunctions::Get())
        throw VbError(429, "ActiveX component can't create object: " + FreeImageFunctions::Failure());
    auto library = std::make_unique<FreeImageLibrary>(faults_);
    library->OnWritten(written_);
    return library;
}

}  // namespace quillfen::standin
