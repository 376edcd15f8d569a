#pragma once

#include "platform/ui/Label.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class Label : public ControlBase<ui::Label> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "label"; }
    bool Focusable() const override { return false; }
    MouseLayer Layer() const override { return MouseLayer::kWindowless; }

    const std::string& Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override {
        caption_ = c;
        Fit();
    }
    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool on) override {
        autoSize_ = on;
        Fit();
    }
    bool WordWrap() const override { return wordWrap_; }
    void SetWordWrap(bool on) override {
        wordWrap_ = on;
        Fit();
    }
    void SetFont(const ui::Font& f) override {
        font_ = f;
        Fit();
    }
    int BackStyle() const override { return backStyle_; }
    void SetBackStyle(int s) override { backStyle_ = s; }

    void UserClick() {
        UserReach();
        Click.Raise();
    }

private:
    // With AutoSize the label takes its text's size, in real font metrics:
    // one line per line break, or, with WordWrap, its width kept and its
    // words wrapped. The top-left corner stays.
    void Fit();

    std::string caption_;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    int backStyle_ = 1;
};

}  // namespace quillfen::standin
