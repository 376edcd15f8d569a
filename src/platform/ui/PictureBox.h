#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::ui {

// A picture box: a panel that holds other controls, shows a picture and can
// be drawn on.
class PictureBox : public Control {
public:
    virtual int ScaleMode() const = 0;
    virtual void SetScaleMode(int mode) = 0;
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;

    virtual std::shared_ptr<const os::Picture> Picture() const = 0;
    virtual void SetPicture(std::shared_ptr<const os::Picture> picture) = 0;
    // With AutoSize the box takes its picture's size.
    virtual bool AutoSize() const = 0;
    virtual void SetAutoSize(bool on) = 0;
    virtual bool AutoRedraw() const = 0;
    virtual void SetAutoRedraw(bool on) = 0;
    // 0 none, 1 fixed single.
    virtual int BorderStyle() const = 0;
    virtual void SetBorderStyle(int style) = 0;

    // Drawing, in the box's own scale: clear, a line or a rectangle (box),
    // filled or not, and a picture.
    virtual void Cls() = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, long colour, bool box = false,
                          bool filled = false) = 0;
    virtual void PaintPicture(std::shared_ptr<const os::Picture> picture, double x, double y,
                              double width = -1, double height = -1) = 0;
    // Brings the box to the front of its siblings.
    virtual void BringToFront() = 0;

    Event<> Click;
    Event<> Paint;
    // Button (1 left, 2 right, 4 middle; 0 for a move without one), shift
    // state, and the pointer's place in the box's own scale.
    Event<int, int, double, double> MouseDown;
    Event<int, int, double, double> MouseMove;
};

}  // namespace quillfen::ui
