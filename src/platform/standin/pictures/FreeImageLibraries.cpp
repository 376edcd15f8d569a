/*
 * Creates one FreeImage library per call, first running the check for "ImageLibrary.Create" when
 * one is set, and hands the new library that same check and the written-file listener.
 */
#include "platform/standin/pictures/FreeImageLibraries.h"

#include "platform/standin/Faults.h"
#include "platform/standin/pictures/FreeImageLibrary.h"

namespace quillfen::standin {

FreeImageLibraries::FreeImageLibraries(Faults* faults) {
    if (faults != nullptr) faults_ = [faults](const std::string& member) { faults->Check(member); };
}

std::unique_ptr<os::ImageLibrary> FreeImageLibraries::Create() {
    if (faults_) faults_("ImageLibrary.Create");
    auto library = std::make_unique<FreeImageLibrary>(faults_);
    library->OnWritten(written_);
    return library;
}

}  // namespace quillfen::standin
