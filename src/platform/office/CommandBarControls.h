#pragma once

#include <memory>
#include <string>

namespace quillfen::office {

class CommandBarControl;

enum MsoControlType : long {
    msoControlButton = 1,
    msoControlSplitDropdown = 6,
    msoControlPopup = 10,
};

// The id of every control the add-in makes itself; any other id names one
// of the host's built-in controls.
constexpr long kCustomControlId = 1;

// The controls of a bar or a popup, in order.
class CommandBarControls {
public:
    virtual ~CommandBarControls() = default;
    virtual long Count() = 0;
    virtual std::shared_ptr<CommandBarControl> Item(long index) = 0;  // 1-based; raises 9
    // Adds a control at the end: a custom one (id 1) with the parameter, or
    // the host's built-in control of the id, which raises when the host has
    // no control of that id. A temporary control goes when the host closes.
    virtual std::shared_ptr<CommandBarControl> Add(long type, long id, const std::string& parameter,
                                                   bool temporary) = 0;
};

}  // namespace quillfen::office
