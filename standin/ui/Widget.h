#pragma once

#include <string>

namespace quillfen::ui {
class Control;
}

namespace quillfen::standin {

class Container;
class Form;

// A control's rectangle in twips of its container.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
    // The right and bottom edges belong to what lies beyond, as on the host.
    bool Contains(double x, double y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

// How a control stands for the pointer. The host draws windowless controls
// (labels, images) on their container's surface, under every control with a
// window of its own in that container, whatever their order; lines and image
// lists take no mouse at all.
enum class MouseLayer { kNone, kWindowless, kWindowed };

// The stand-in side of every control: what its form and the user driver need.
class Widget {
public:
    virtual ~Widget() = default;

    virtual ui::Control& AsControl() = 0;
    virtual const std::string& WidgetName() const = 0;
    virtual int WidgetIndex() const = 0;
    virtual const char* Kind() const = 0;
    virtual Form& OwnerForm() const = 0;
    virtual Container* Parent() const = 0;
    // Whether the control kind can ever hold the focus.
    virtual bool Focusable() const = 0;
    virtual TwipsRect Bounds() const { return {}; }
    virtual MouseLayer Layer() const { return MouseLayer::kWindowed; }

    // Shown and enabled together with its containers and form: a user can reach it.
    bool Reachable();
    // A readable name for messages: "cmdOK" or "optX(1)".
    std::string Label();

    // For user actions: fails the script unless a user can reach the control,
    // then, for a control that takes the focus, moves the focus to it as a
    // click does.
    void UserReach();
    void UserReachAndFocus();
};

}  // namespace quillfen::standin
