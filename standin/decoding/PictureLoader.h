#pragma once

#include <memory>
#include <string>

#include "platform/os/ImageLoader.h"

namespace quillfen::standin {

// The add-in's own pictures, read in the process.
class PictureLoader : public os::ImageLoader {
public:
    std::shared_ptr<os::Picture> Load(const std::string& path) override;
    // The loader cannot start (a test of the callers' failure path).
    void SetUnavailable(bool unavailable) { unavailable_ = unavailable; }

private:
    bool unavailable_ = false;
};

}  // namespace quillfen::standin
