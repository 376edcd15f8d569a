#pragma once

#include <memory>
#include <string>

namespace quillfen::office {

class CommandBarControl;

// A command bar (tool bar or menu bar).
class CommandBar {
public:
    virtual ~CommandBar() = default;
    virtual std::string Name() = 0;
    virtual bool Visible() = 0;
    // The first control with the built-in id, searching the bar's top level
    // only or, when recursive, the pop-ups too; null when there is none.
    virtual std::shared_ptr<CommandBarControl> FindControl(long id, bool recursive) = 0;
};

}  // namespace quillfen::office
