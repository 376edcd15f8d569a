#pragma once

#include <functional>
#include <string>

#include "platform/os/ImageLibrary.h"
#include "standin/pictures/FreeImageLibrary.h"

namespace quillfen::standin {

// Makes FreeImage image libraries that share the host's fault table.
// "ImageLibrary.Create" armed: the component cannot be created.
class FreeImageLibraries : public os::ImageLibraries {
public:
    explicit FreeImageLibraries(Faults* faults = nullptr);
    // The libraries may outlive the fault table's owner: the check decides.
    explicit FreeImageLibraries(FreeImageLibrary::FaultCheck faults) : faults_(std::move(faults)) {}
    std::unique_ptr<os::ImageLibrary> Create() override;
    // Given to every library made: called with each picture file it writes.
    void OnWritten(std::function<void(const std::string&)> written) { written_ = std::move(written); }

private:
    FreeImageLibrary::FaultCheck faults_;
    std::function<void(const std::string&)> written_;
};

}  // namespace quillfen::standin
