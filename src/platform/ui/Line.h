#pragma once

#include "platform/ui/Control.h"

namespace quillfen::ui {

// A line drawn on the form or a picture box, in its container's scale.
class Line : public Control {
public:
    virtual double X1() const = 0;
    virtual double Y1() const = 0;
    virtual double X2() const = 0;
    virtual double Y2() const = 0;
    virtual void SetX1(double v) = 0;
    virtual void SetY1(double v) = 0;
    virtual void SetX2(double v) = 0;
    virtual void SetY2(double v) = 0;
    virtual long BorderColor() const = 0;
    virtual void SetBorderColor(long colour) = 0;
    virtual int BorderWidth() const = 0;
    virtual void SetBorderWidth(int width) = 0;
    virtual int BorderStyle() const = 0;
    virtual void SetBorderStyle(int style) = 0;
};

}  // namespace quillfen::ui
