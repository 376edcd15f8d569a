#pragma once

#include <memory>
#include <string>

namespace quillfen::office {

class CommandBar;
class CommandBarControl;

// The host's command bars.
class CommandBars {
public:
    virtual ~CommandBars() = default;
    virtual long Count() = 0;
    virtual std::shared_ptr<CommandBar> Item(long index) = 0;  // 1-based; raises 9
    virtual std::shared_ptr<CommandBar> Item(const std::string& name) = 0;  // raises 5 for an unknown bar
    // The first control with the built-in id on any bar; null when none.
    virtual std::shared_ptr<CommandBarControl> FindControl(long id) = 0;
    // Adds a bar at the end of the collection; raises 5 when a bar of that
    // name exists. A temporary bar goes when the host closes.
    virtual std::shared_ptr<CommandBar> Add(const std::string& name, long position, bool menuBar, bool temporary) = 0;
};

}  // namespace quillfen::office
