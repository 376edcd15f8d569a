/*
 * Stands in for an option button that keeps its own caption and chosen state. Choosing it, by code
 * or by a user click, clears the other options that share its parent and raises Click.
 */
#pragma once

#include "platform/ui/OptionButton.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class OptionButton : public ControlBase<ui::OptionButton> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "option button"; }
    bool Focusable() const override { return true; }

    const std::string& Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override { caption_ = c; }
    bool Value() const override { return value_; }
    void SetValue(bool value) override;

    void UserClick();

private:
    std::string caption_;
    bool value_ = false;
};

}  // namespace quillfen::standin
