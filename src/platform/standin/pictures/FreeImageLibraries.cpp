#include "platform/standin/pictures/FreeImageLibraries.h"

#include "platform/standin/Faults.h"
#include "platform/standin/pictures/FreeImageLibrary.h"

namespace quillfen::standin {

std::unique_ptr<os::ImageLibrary> FreeImageLibraries::Create() {
    if (faults_ != nullptr) faults_->Check("ImageLibrary.Create");
    return std::make_unique<FreeImageLibrary>(faults_);
}

}  // namespace quillfen::standin
