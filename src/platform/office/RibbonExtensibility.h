#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quillfen::os {
class Picture;
}

namespace quillfen::office {

class RibbonControl;
class RibbonUI;

// The add-in's side of the ribbon: the description the host asks for, and
// the callbacks the description names. The host reaches a callback by the
// name the description gives, as late binding does; a name the add-in does
// not carry is the host's binding error, not the add-in's.
class RibbonExtensibility {
public:
    struct Callbacks {
        std::map<std::string, std::function<void(RibbonUI&)>> onLoad;
        std::map<std::string, std::function<std::shared_ptr<os::Picture>(const std::string& imageId)>> loadImage;
        std::map<std::string, std::function<void(const RibbonControl&)>> onAction;
        // getEnabled and getVisible.
        std::map<std::string, std::function<bool(const RibbonControl&)>> getBoolean;
        // getLabel.
        std::map<std::string, std::function<std::string(const RibbonControl&)>> getText;
    };

    virtual ~RibbonExtensibility() = default;
    // The ribbon description (customUI XML) for the host's ribbon kind.
    virtual std::string GetCustomUI(const std::string& RibbonID) = 0;
    virtual const Callbacks& RibbonCallbacks() = 0;
};

}  // namespace quillfen::office
