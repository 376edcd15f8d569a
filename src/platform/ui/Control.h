#pragma once

#include <string>

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"

namespace quillfen::ui {

// Coordinate scales of forms and picture boxes.
constexpr int kScaleTwips = 1;
constexpr int kScalePixels = 3;

// What every control of a dialog has. Positions and sizes are in the scale of
// the control's container (the form or a picture box), as on the host.
class Control {
public:
    virtual ~Control() = default;

    virtual const std::string& Name() const = 0;
    // The index within a control array; -1 for a control that is not in one.
    virtual int Index() const = 0;

    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

    virtual double Left() const = 0;
    virtual double Top() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void SetLeft(double v) = 0;
    virtual void SetTop(double v) = 0;
    virtual void SetWidth(double v) = 0;
    virtual void SetHeight(double v) = 0;
    void Move(double left, double top, double width, double height) {
        SetLeft(left);
        SetTop(top);
        SetWidth(width);
        SetHeight(height);
    }

    virtual long BackColor() const = 0;
    virtual void SetBackColor(long colour) = 0;
    virtual long ForeColor() const = 0;
    virtual void SetForeColor(long colour) = 0;
    virtual const Font& GetFont() const = 0;
    virtual void SetFont(const Font& font) = 0;
    virtual const std::string& ToolTipText() const = 0;
    virtual void SetToolTipText(const std::string& text) = 0;

    // Moves the focus here. Raises error 5 when the control cannot take the
    // focus: hidden, disabled, on a hidden form, or of a kind that never does.
    virtual void SetFocus() = 0;

    Event<> GotFocus;
    Event<> LostFocus;
};

}  // namespace quillfen::ui
