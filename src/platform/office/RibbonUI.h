#pragma once

#include <string>

namespace quillfen::office {

// The ribbon object the host hands to the add-in's load callback. Through
// it the add-in asks the host to query a control's states again.
class RibbonUI {
public:
    virtual ~RibbonUI() = default;
    // The host asks the control's callbacks again the next time it shows it.
    virtual void InvalidateControl(const std::string& ControlID) = 0;
    // The same for every control of the add-in.
    virtual void Invalidate() = 0;
};

}  // namespace quillfen::office
