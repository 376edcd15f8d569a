/*
 * Gives every control its common properties on top of the platform interface and Widget. The form,
 * parent, name, index and font are fixed at construction. Geometry is stored in twips and
 * converted through the parent's scale mode on each read and write, so changing the container's
 * scale changes the answers without touching the stored values. The setters for geometry and
 * visibility first run the injected-failure check, so a failure leaves the old value in place.
 * Colours, Enabled, font and tooltip are stored directly.
 */
#pragma once

#include <string>

#include "platform/ui/Control.h"
#include "standin/ui/Container.h"
#include "standin/ui/Widget.h"

namespace quillfen::standin {

// 100 pixels are 1500 twips.
constexpr double kTwipsPerPixel = 15.0;

// Converts between twips and a container's scale.
double ToTwips(double value, int scaleMode);
// Only the pixel mode converts. Every other scale mode is returned unchanged as twips.
double FromTwips(double twips, int scaleMode);

// Throws the host's error for a control that cannot take the focus now.
void FocusOn(Widget& widget);
// Raises a failure a test injected into the member of the control.
void CheckFault(Widget& widget, const char* member);

// The common state of every stand-in control: geometry is kept in twips and
// answered in the container's current scale, as the host does.
template <class Interface>
class ControlBase : public Interface, public Widget {
public:
    // parent must be non-null, because every geometry read and write asks it for the scale mode.
    ControlBase(Form& form, Container* parent, std::string name, int index, const ui::Font& font)
        : form_(form), parent_(parent), name_(std::move(name)), index_(index), font_(font) {}

    ui::Control& AsControl() override { return *this; }
    const std::string& WidgetName() const override { return name_; }
    int WidgetIndex() const override { return index_; }
    Form& OwnerForm() const override { return form_; }
    Container* Parent() const override { return parent_; }

    const std::string& Name() const override { return name_; }
    int Index() const override { return index_; }
    bool Visible() const override { return visible_; }
    void SetVisible(bool v) override {
        Fault("Visible");
        visible_ = v;
    }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool v) override { enabled_ = v; }

    // The default width of 1215 twips reads as 81 in pixel scale.
    double Left() const override { return FromTwips(left_, Scale()); }
    double Top() const override { return FromTwips(top_, Scale()); }
    double Width() const override { return FromTwips(width_, Scale()); }
    double Height() const override { return FromTwips(height_, Scale()); }
    // In pixel scale, setting 10 stores 150 twips.
    void SetLeft(double v) override {
        Fault("Left");
        left_ = ToTwips(v, Scale());
    }
    void SetTop(double v) override {
        Fault("Top");
        top_ = ToTwips(v, Scale());
    }
    void SetWidth(double v) override {
        Fault("Width");
        width_ = ToTwips(v, Scale());
    }
    void SetHeight(double v) override {
        Fault("Height");
        height_ = ToTwips(v, Scale());
    }

    long BackColor() const override { return backColor_; }
    void SetBackColor(long c) override { backColor_ = c; }
    long ForeColor() const override { return foreColor_; }
    void SetForeColor(long c) override { foreColor_ = c; }
    const ui::Font& GetFont() const override { return font_; }
    void SetFont(const ui::Font& f) override { font_ = f; }
    const std::string& ToolTipText() const override { return toolTip_; }
    void SetToolTipText(const std::string& t) override { toolTip_ = t; }

    void SetFocus() override { FocusOn(*this); }

    // Geometry in twips, whatever the scale.
    TwipsRect Bounds() const override { return {left_, top_, width_, height_}; }
    double WidthTwips() const { return width_; }
    double HeightTwips() const { return height_; }

protected:
    int Scale() const { return parent_->ContainerScaleMode(); }
    void Fault(const char* member) { CheckFault(*this, member); }

    Form& form_;
    Container* parent_;
    std::string name_;
    int index_;
    bool visible_ = true;
    bool enabled_ = true;
    // These defaults are 81 by 25 pixels.
    double left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
    long backColor_ = static_cast<long>(0x8000000F);
    long foreColor_ = static_cast<long>(0x80000012);
    ui::Font font_;
    std::string toolTip_;
};

}  // namespace quillfen::standin
