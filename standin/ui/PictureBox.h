#pragma once

#include <memory>
#include <vector>

#include "platform/ui/PictureBox.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

// One drawing operation on a picture box, in twips of the box.
struct DrawOp {
    // kBox and kFilledBox come from DrawLine with box set, and kPicture comes from PaintPicture.
    enum class Kind { kLine, kBox, kFilledBox, kPicture };
    Kind kind;
    double x1, y1, x2, y2;
    long colour;
    // Null in every op except kPicture. The shared pointer keeps the drawn picture alive after a
    // later SetPicture or Cls elsewhere.
    std::shared_ptr<const os::Picture> picture;
};

class PictureBox : public ControlBase<ui::PictureBox>, public Container {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "picture box"; }
    // The dialogs use picture boxes as panels and pictures, never as tab
    // stops: the focus passes on to the controls inside.
    bool Focusable() const override { return false; }

    int ScaleMode() const override { return scaleMode_; }
    void SetScaleMode(int mode) override { scaleMode_ = mode; }
    double ScaleWidth() const override { return FromTwips(width_, scaleMode_); }
    double ScaleHeight() const override { return FromTwips(height_, scaleMode_); }
    std::shared_ptr<const os::Picture> Picture() const override { return picture_; }
    void SetPicture(std::shared_ptr<const os::Picture> picture) override;
    bool AutoSize() const override { return autoSize_; }
    void SetAutoSize(bool on) override;
    bool AutoRedraw() const override { return autoRedraw_; }
    void SetAutoRedraw(bool on) override { autoRedraw_ = on; }
    int BorderStyle() const override { return borderStyle_; }
    void SetBorderStyle(int s) override { borderStyle_ = s; }

    // Clears only the recorded ops. The picture set by SetPicture and the box's size stay.
    void Cls() override { drawn_.clear(); }
    void DrawLine(double x1, double y1, double x2, double y2, long colour, bool box = false,
                  bool filled = false) override;
    void PaintPicture(std::shared_ptr<const os::Picture> picture, double x, double y, double width = -1,
                      double height = -1) override;
    void BringToFront() override;

    int ContainerScaleMode() const override { return scaleMode_; }
    // Recursive up the parent chain, so hiding or disabling any ancestor affects everything
    // inside. parent_ must be non-null for these calls.
    bool ContainerShown() const override { return visible_ && parent_->ContainerShown(); }
    bool ContainerEnabled() const override { return enabled_ && parent_->ContainerEnabled(); }

    // What has been drawn since the last Cls.
    const std::vector<DrawOp>& Drawn() const { return drawn_; }

    void UserClick() {
        UserReachAndFocus();
        Click.Raise();
    }

private:
    void FitPicture();

    // Starts in twips, so ScaleWidth and drawing coordinates are in twips until code picks another
    // mode.
    int scaleMode_ = ui::kScaleTwips;
    std::shared_ptr<const os::Picture> picture_;
    bool autoSize_ = false;
    bool autoRedraw_ = false;
    int borderStyle_ = 1;
    std::vector<DrawOp> drawn_;
};

}  // namespace quillfen::standin
