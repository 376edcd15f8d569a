#pragma once

#include "platform/os/ImageLibrary.h"

namespace quillfen::standin {

class Faults;

// Makes FreeImage image libraries that share the host's fault table.
// "ImageLibrary.Create" armed: the component cannot be created.
class FreeImageLibraries : public os::ImageLibraries {
public:
    explicit FreeImageLibraries(Faults* faults = nullptr) : faults_(faults) {}
    std::unique_ptr<os::ImageLibrary> Create() override;

private:
    Faults* faults_;
};

}  // namespace quillfen::standin
