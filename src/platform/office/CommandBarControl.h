#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/excel/EventConnection.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::office {

class CommandBarControls;

// How a button shows itself.
enum MsoButtonStyle : long {
    msoButtonAutomatic = 0,
    msoButtonIcon = 1,
    msoButtonCaption = 2,
    msoButtonIconAndCaption = 3,
};

// A control of a command bar: a button, a pop-up holding more controls, or
// a drop-down with a list. The button members (style, face, picture,
// state), the pop-up's Controls and the drop-down's list are reached by name
// on the host, so the wrong kind of control raises 438.
class CommandBarControl {
public:
    // The clicked control and the flag that, set, tells the host the click
    // has been handled.
    using ClickHandler = std::function<void(CommandBarControl& control, bool& CancelDefault)>;

    virtual ~CommandBarControl() = default;
    virtual long Id() = 0;  // built-in id; 1 for custom controls
    virtual long Type() = 0;
    virtual bool BuiltIn() = 0;
    virtual std::string Caption() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string TooltipText() = 0;
    virtual void SetTooltipText(const std::string& text) = 0;
    virtual std::string Tag() = 0;
    virtual void SetTag(const std::string& tag) = 0;
    virtual std::string Parameter() = 0;
    virtual void SetParameter(const std::string& parameter) = 0;
    virtual bool BeginGroup() = 0;
    virtual void SetBeginGroup(bool begin) = 0;
    virtual bool Enabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Visible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Delete() = 0;
    // A pop-up's controls.
    virtual CommandBarControls& Controls() = 0;
    // A drop-down's items (1-based; an index past the last raises 5), such
    // as the Undo button's list of the latest changes, newest first.
    virtual long ListCount() = 0;
    virtual std::string List(long index) = 0;

    // Buttons.
    virtual long Style() = 0;
    virtual void SetStyle(long style) = 0;
    virtual long FaceId() = 0;
    virtual void SetFaceId(long faceId) = 0;
    // Takes the face and its mask from the clipboard's button-face formats.
    virtual void PasteFace() = 0;
    virtual void SetPicture(std::shared_ptr<const os::Picture> picture) = 0;
    virtual void SetMask(std::shared_ptr<const os::Picture> mask) = 0;
    // A button's state: 0 up, -1 down.
    virtual long State() = 0;
    virtual void SetState(long state) = 0;
    // Runs the control's command, as a click does.
    virtual void Execute() = 0;

    // The control as a button event source: the host raises the click for a
    // click on any custom control that carries this control's tag.
    virtual excel::EventConnection ConnectClick(ClickHandler handler) = 0;
};

}  // namespace quillfen::office
