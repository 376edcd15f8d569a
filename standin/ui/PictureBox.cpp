#include "standin/ui/PictureBox.h"

#include "platform/os/Picture.h"
#include "standin/ui/Form.h"

namespace quillfen::standin {

void PictureBox::FitPicture() {
    if (!autoSize_ || !picture_) return;
    // SetPicture and SetAutoSize both refit, so the order of the two calls does not matter.
    // Turning AutoSize off later keeps the size it set.
    width_ = picture_->Width() * kTwipsPerPixel;
    height_ = picture_->Height() * kTwipsPerPixel;
}

void PictureBox::SetPicture(std::shared_ptr<const os::Picture> picture) {
    picture_ = std::move(picture);
    FitPicture();
}

void PictureBox::SetAutoSize(bool on) {
    autoSize_ = on;
    FitPicture();
}

void PictureBox::BringToFront() { form_.BringToFront(this); }

void PictureBox::DrawLine(double x1, double y1, double x2, double y2, long colour, bool box, bool filled) {
    // filled matters only when box is set, so box=false records a plain line even if filled is
    // true.
    const DrawOp::Kind kind = !box ? DrawOp::Kind::kLine : filled ? DrawOp::Kind::kFilledBox : DrawOp::Kind::kBox;
    drawn_.push_back({kind, ToTwips(x1, scaleMode_), ToTwips(y1, scaleMode_), ToTwips(x2, scaleMode_),
                      ToTwips(y2, scaleMode_), colour, nullptr});
}

void PictureBox::PaintPicture(std::shared_ptr<const os::Picture> picture, double x, double y, double width,
                              double height) {
    // A negative width or height means the picture's own size: a picture 32 pixels wide gives
    // 32*kTwipsPerPixel twips. With a null picture, the negative value is converted as it stands.
    const double w = width < 0 && picture ? picture->Width() * kTwipsPerPixel : ToTwips(width, scaleMode_);
    const double h = height < 0 && picture ? picture->Height() * kTwipsPerPixel : ToTwips(height, scaleMode_);
    const double x1 = ToTwips(x, scaleMode_), y1 = ToTwips(y, scaleMode_);
    // The op stores two corners, not a size, so x2/y2 are the far corner. colour is 0 for picture
    // ops.
    drawn_.push_back({DrawOp::Kind::kPicture, x1, y1, x1 + w, y1 + h, 0, std::move(picture)});
}

}  // namespace quillfen::standin
