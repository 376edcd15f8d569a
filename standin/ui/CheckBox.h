#pragma once

#include "platform/ui/CheckBox.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class CheckBox : public ControlBase<ui::CheckBox> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "check box"; }
    bool Focusable() const override { return true; }

    const std::string& Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override { caption_ = c; }
    int Value() const override { return value_; }
    void SetValue(int value) override;

    // A click ticks an unticked box and unticks a ticked or grey one.
    void UserClick();

private:
    std::string caption_;
    int value_ = ui::kUnchecked;
};

}  // namespace quillfen::standin
