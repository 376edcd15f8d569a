#pragma once

#include <memory>
#include <string>

namespace quillfen::office {

// A control of a command bar: a button or a pop-up holding more controls.
class CommandBarControl {
public:
    virtual ~CommandBarControl() = default;
    virtual long Id() = 0;  // built-in id; 1 for custom controls
    virtual std::string Caption() = 0;
    virtual bool Enabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // A button's state: 0 up, -1 down.
    virtual long State() = 0;
    virtual void SetState(long state) = 0;
    // Runs the control's command, as a click does.
    virtual void Execute() = 0;
};

}  // namespace quillfen::office
