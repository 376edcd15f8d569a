/*
 * A line control that takes no focus and no mouse input. Its end points are stored in twips. Each
 * getter and setter converts through the container's current Scale, so the same stored point reads
 * in whatever unit is in force. Most setters call Fault with the property's name before changing
 * anything.
 */
#pragma once

#include "platform/ui/Line.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

// A line: its end points are kept in twips and answered in the container's scale.
class Line : public ControlBase<ui::Line> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "line"; }
    bool Focusable() const override { return false; }
    // A line takes no mouse input at all, unlike windowless controls such as labels.
    MouseLayer Layer() const override { return MouseLayer::kNone; }

    double X1() const override { return FromTwips(x1_, Scale()); }
    double Y1() const override { return FromTwips(y1_, Scale()); }
    double X2() const override { return FromTwips(x2_, Scale()); }
    double Y2() const override { return FromTwips(y2_, Scale()); }
    // Fault runs before the assignment, so if it throws the coordinate is left unchanged.
    void SetX1(double v) override {
        Fault("X1");
        // The value is converted with the scale in force now, and a later change of scale does not
        // move the point.
        x1_ = ToTwips(v, Scale());
    }
    void SetY1(double v) override {
        Fault("Y1");
        y1_ = ToTwips(v, Scale());
    }
    void SetX2(double v) override {
        Fault("X2");
        x2_ = ToTwips(v, Scale());
    }
    void SetY2(double v) override {
        Fault("Y2");
        y2_ = ToTwips(v, Scale());
    }
    long BorderColor() const override { return borderColor_; }
    void SetBorderColor(long c) override {
        Fault("BorderColor");
        borderColor_ = c;
    }
    int BorderWidth() const override { return borderWidth_; }
    void SetBorderWidth(int w) override { borderWidth_ = w; }
    int BorderStyle() const override { return borderStyle_; }
    void SetBorderStyle(int s) override { borderStyle_ = s; }

private:
    // All four end points are 0 twips until set, so a new line is a single point at the origin.
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    long borderColor_ = static_cast<long>(0x80000008);
    int borderWidth_ = 1;
    int borderStyle_ = 1;
};

}  // namespace quillfen::standin
