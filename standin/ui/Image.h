/*
 * A windowless image control that cannot take focus and keeps a shared, read-only picture and a
 * stretch flag. UserClick calls UserReach before raising Click.
 */
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class Image : public ControlBase<ui::Image> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "image"; }
    bool Focusable() const override { return false; }
    MouseLayer Layer() const override { return MouseLayer::kWindowless; }

    std::shared_ptr<const os::Picture> Picture() const override { return picture_; }
    void SetPicture(std::shared_ptr<const os::Picture> p) override { picture_ = std::move(p); }
    bool Stretch() const override { return stretch_; }
    void SetStretch(bool on) override { stretch_ = on; }

    // UserReach runs first, so if it throws, Click is never raised.
    void UserClick() {
        UserReach();
        Click.Raise();
    }

private:
    std::shared_ptr<const os::Picture> picture_;
    bool stretch_ = false;
};

}  // namespace quillfen::standin
