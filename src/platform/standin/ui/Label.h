/*
 * A label control that keeps its caption, AutoSize, WordWrap and BackStyle as plain fields, with
 * setters that have no other effect. It cannot take focus, and UserClick acts out a user's click
 * on it.
 */
#pragma once

#include "platform/standin/ui/ControlBase.h"
#include "platform/ui/Label.h"

namespace quillfen::standin {

class Label : public ControlBase<ui::Label> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "label"; }
    bool Focusable() const override { return false; }

    const std::string& Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override { caption_ = c; }
    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool on) override { autoSize_ = on; }
    bool WordWrap() const override { return wordWrap_; }
    void SetWordWrap(bool on) override { wordWrap_ = on; }
    int BackStyle() const override { return backStyle_; }
    void SetBackStyle(int s) override { backStyle_ = s; }

    // UserReach runs before any Click handler does.
    void UserClick() {
        UserReach();
        Click.Raise();
    }

private:
    std::string caption_;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    // A new label has BackStyle 1 and both flags off.
    int backStyle_ = 1;
};

}  // namespace quillfen::standin
