#pragma once

#include "platform/os/ImageLoader.h"

namespace quillfen::standin {

// Loads picture files through FreeImage. Transparent pixels are laid over
// black, as the system does when it turns an image with alpha into a bitmap.
class FreeImageLoader : public os::ImageLoader {
public:
    std::shared_ptr<os::Picture> Load(const std::string& path) override;

    // The loader cannot start (a test of the callers' failure path).
    void SetUnavailable(bool unavailable) { unavailable_ = unavailable; }

private:
    bool unavailable_ = false;
};

}  // namespace quillfen::standin
