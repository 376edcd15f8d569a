#pragma once

#include <memory>
#include <string>

namespace quillfen::office {

class CommandBarControl;
class CommandBarControls;

// Where a bar sits: docked at an edge of the host's window, floating, or a
// popup (shortcut menus only).
enum MsoBarPosition : long {
    msoBarLeft = 0,
    msoBarTop = 1,
    msoBarRight = 2,
    msoBarBottom = 3,
    msoBarFloating = 4,
    msoBarPopup = 5,
};

// A command bar (tool bar or menu bar).
class CommandBar {
public:
    virtual ~CommandBar() = default;
    virtual std::string Name() = 0;
    virtual bool Visible() = 0;
    virtual void SetVisible(bool visible) = 0;
    // Position, size and docking row are whole numbers in the bar's own
    // units; setting one the host does not accept raises.
    virtual long Position() = 0;
    virtual void SetPosition(long position) = 0;
    virtual long Left() = 0;
    virtual void SetLeft(long left) = 0;
    virtual long Top() = 0;
    virtual void SetTop(long top) = 0;
    virtual long Width() = 0;
    virtual void SetWidth(long width) = 0;
    virtual long Height() = 0;
    virtual void SetHeight(long height) = 0;
    virtual long RowIndex() = 0;
    virtual void SetRowIndex(long row) = 0;
    virtual CommandBarControls& Controls() = 0;
    // Removes the bar; the host's own bars refuse.
    virtual void Delete() = 0;
    // The first control with the built-in id, searching the bar's top level
    // only or, when recursive, the pop-ups too; null when there is none.
    virtual std::shared_ptr<CommandBarControl> FindControl(long id, bool recursive) = 0;
    // The first top-level control carrying the tag; null when there is none.
    virtual std::shared_ptr<CommandBarControl> FindControlByTag(const std::string& tag) = 0;
};

}  // namespace quillfen::office
