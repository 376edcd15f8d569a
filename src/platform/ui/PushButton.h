#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::ui {

// The push button of every dialog. The default button is pressed by Enter,
// the cancel button by Esc. Its look settings are kept as given.
class PushButton : public Control {
public:
    virtual const std::string& Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::shared_ptr<const os::Picture> Picture() const = 0;
    virtual void SetPicture(std::shared_ptr<const os::Picture> picture) = 0;
    virtual bool Default() const = 0;
    virtual void SetDefault(bool on) = 0;
    virtual bool Cancel() const = 0;
    virtual void SetCancel(bool on) = 0;

    virtual long BackColorDown() const = 0;
    virtual void SetBackColorDown(long colour) = 0;
    virtual long TransparentColor() const = 0;
    virtual void SetTransparentColor(long colour) = 0;
    virtual int DepthEvent() const = 0;
    virtual void SetDepthEvent(int depth) = 0;
    virtual bool ShowFocus() const = 0;
    virtual void SetShowFocus(bool on) = 0;

    Event<> Click;
};

}  // namespace quillfen::ui
