#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::ui {

// A picture without a window of its own: it shows a picture and takes clicks.
class Image : public Control {
public:
    virtual std::shared_ptr<const os::Picture> Picture() const = 0;
    virtual void SetPicture(std::shared_ptr<const os::Picture> picture) = 0;
    virtual bool Stretch() const = 0;
    virtual void SetStretch(bool on) = 0;

    Event<> Click;
};

}  // namespace quillfen::ui
