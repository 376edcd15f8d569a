#pragma once

#include <string>

namespace quillfen::office {

// The ribbon control a callback is called for.
class RibbonControl {
public:
    virtual ~RibbonControl() = default;
    virtual std::string Id() const = 0;
    virtual std::string Tag() const = 0;
};

}  // namespace quillfen::office
