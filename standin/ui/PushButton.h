/*
 * Stands in for a command button. Caption, picture, colours and flags are held as plain fields.
 * Default and Cancel are roles for the whole form: their setters clear the flag on every other
 * button of the form, so at most one button holds each role. A user click moves the focus to the
 * button first and then raises Click.
 */
#pragma once

#include <memory>

#include "platform/ui/PushButton.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class PushButton : public ControlBase<ui::PushButton> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "button"; }
    bool Focusable() const override { return true; }

    const std::string& Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override { caption_ = c; }
    std::shared_ptr<const os::Picture> Picture() const override { return picture_; }
    void SetPicture(std::shared_ptr<const os::Picture> p) override { picture_ = std::move(p); }
    bool Default() const override { return default_; }
    void SetDefault(bool on) override;
    bool Cancel() const override { return cancel_; }
    void SetCancel(bool on) override;
    long BackColorDown() const override { return backColorDown_; }
    void SetBackColorDown(long c) override { backColorDown_ = c; }
    long TransparentColor() const override { return transparentColor_; }
    void SetTransparentColor(long c) override { transparentColor_ = c; }
    int DepthEvent() const override { return depthEvent_; }
    void SetDepthEvent(int d) override { depthEvent_ = d; }
    bool ShowFocus() const override { return showFocus_; }
    void SetShowFocus(bool on) override { showFocus_ = on; }

    // A click: the button takes the focus (the control left raises
    // LostFocus), then Click.
    void UserClick() {
        UserReachAndFocus();
        Click.Raise();
    }

private:
    std::string caption_;
    std::shared_ptr<const os::Picture> picture_;
    // Only SetDefault changes this flag, and turning it on clears the flag on the form's other
    // buttons.
    bool default_ = false;
    // Set only through SetCancel, which keeps it on at most one button per form.
    bool cancel_ = false;
    long backColorDown_ = 0;
    long transparentColor_ = 0;
    int depthEvent_ = 0;
    bool showFocus_ = false;
};

}  // namespace quillfen::standin
