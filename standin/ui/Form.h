#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "standin/ui/Container.h"
#include "standin/ui/Widget.h"

namespace quillfen::standin {

class Faults;

// A stand-in dialog window: it owns its controls, keeps the focus, and takes
// the keys a user presses.
class Form : public ui::Form, public Container {
public:
    // hwnd: the form's window in the host's window tree (0: a handle of its
    // own); closeWindow is told when the form goes.
    explicit Form(std::string name, long hwnd = 0, std::function<void(long)> closeWindow = {});
    ~Form() override;

    const std::string& Name() const override { return name_; }
    long hWnd() const override { return hwnd_; }
    const std::string& Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override { caption_ = c; }
    long BackColor() const override { return backColor_; }
    void SetBackColor(long c) override { backColor_ = c; }
    const ui::Font& GetFont() const override { return font_; }
    void SetFont(const ui::Font& f) override { font_ = f; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    void SetWidth(double twips) override { width_ = twips; }
    void SetHeight(double twips) override { height_ = twips; }
    int ScaleMode() const override { return scaleMode_; }
    void SetScaleMode(int mode) override;
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    int BorderStyle() const override { return borderStyle_; }
    void SetBorderStyle(int style) override;
    bool ControlBox() const override { return controlBox_; }
    void SetControlBox(bool on) override { SetFrame(controlBox_, on); }
    bool MinButton() const override { return minButton_; }
    void SetMinButton(bool on) override { SetFrame(minButton_, on); }
    bool MaxButton() const override { return maxButton_; }
    void SetMaxButton(bool on) override { SetFrame(maxButton_, on); }
    bool ShowInTaskbar() const override { return showInTaskbar_; }
    void SetShowInTaskbar(bool on) override { SetFrame(showInTaskbar_, on); }
    int StartUpPosition() const override { return startUpPosition_; }
    void SetStartUpPosition(int position) override;
    bool KeyPreview() const override { return keyPreview_; }
    void SetKeyPreview(bool on) override { keyPreview_ = on; }
    bool Visible() const override { return visible_; }
    bool Loaded() const override { return loaded_; }
    void Hide() override { visible_ = false; }
    void Unload() override;
    void Refresh() override { Paint.Raise(); }
    int MousePointer() const override { return mousePointer_; }
    void SetMousePointer(int p) override { mousePointer_ = p; }
    ui::Control* ActiveControl() const override;

    int ContainerScaleMode() const override { return scaleMode_; }
    bool ContainerShown() const override { return visible_; }
    bool ContainerEnabled() const override { return true; }

    // Failures a test injects into members of the form and its controls,
    // named "frmX.ScaleMode" or "cmdOK.Caption" style ("control(i).Member"
    // for an array item).
    void SetFaults(Faults* faults) { faults_ = faults; }
    bool HasFaults() const { return faults_ != nullptr; }
    void CheckFault(const std::string& member) const;

    // The window's frame in words, as a modal show records it: "border",
    // "controlBox", "minButton", "maxButton", "taskbar", "position".
    std::map<std::string, std::string> FrameDetails() const;

    // The window that owns this one (0: none yet).
    long OwnerHwnd() const { return ownerHwnd_; }
    void SetOwnerHwnd(long hwnd) { ownerHwnd_ = hwnd; }

    // Controls, in the order they were made (which is the tab order).
    template <class T>
    T& Adopt(std::unique_ptr<T> control) {
        T& ref = *control;
        stack_.push_back(control.get());
        widgets_.push_back(std::move(control));
        return ref;
    }
    // The control of that name (and index, for an array); null when there is none.
    Widget* Find(const std::string& name, int index = -1) const;
    std::vector<Widget*> Widgets() const;
    Widget* Focused() const { return focused_; }

    // The z-order: among controls of one container and one mouse layer, one
    // made later, or brought to the front since, stands in front.
    void BringToFront(Widget* control);
    // The control the pointer is over at (x, y), in the window's twips: the
    // front-most one there that is shown and enabled, looked for down into
    // the picture boxes that hold controls; null for the window itself. A
    // disabled control lets the pointer through to what lies behind it, as
    // the host passes its mouse on to the container.
    Widget* ControlAt(double x, double y) const;
    // Whether `a` stands in front of `b` where the two overlap; a control
    // stands in front of the boxes that hold it.
    bool InFront(const Widget& a, const Widget& b) const;
    // Where the inner area of a container (the window or a picture box)
    // starts, in the window's twips.
    TwipsRect InnerArea(const Container* container) const;
    // The control the left button went down on, until it comes up (null: none,
    // or the window).
    Widget* Pressed() const { return pressed_; }
    void SetPressed(Widget* control) { pressed_ = control; }

    // Moves the focus: LostFocus of the old control, then GotFocus of the new.
    void MoveFocus(Widget* to);
    // The modal host shows the form: visible, and the first control that can
    // take the focus gets it when none has it yet.
    void ShowForUser();

    // A key pressed by the user: the form's preview first, then Enter to the
    // focused or the default button, Esc to the cancel button, Tab to the
    // next control, Ctrl+Enter a new line in a multi-line text box.
    void UserPressKey(int keyCode, int shift = 0);

private:
    Widget* NextFocusable(Widget* after) const;
    // Whether a stands over b, two controls of one container.
    bool Above(const Widget* a, const Widget* b) const;
    // The frame is fixed once the window has been shown.
    void CheckFrameSettable() const;
    template <class T>
    void SetFrame(T& field, T value) {
        CheckFrameSettable();
        field = value;
    }

    std::string name_;
    long hwnd_;
    std::string caption_;
    long backColor_ = static_cast<long>(0x8000000F);
    ui::Font font_{"MS Sans Serif", 8.25};
    double width_ = 4800, height_ = 3600;
    int scaleMode_ = ui::kScaleTwips;
    // A new form as the host makes it: sizable, with every box, in the
    // taskbar, where Windows puts it.
    int borderStyle_ = ui::kBorderSizable;
    bool controlBox_ = true;
    bool minButton_ = true;
    bool maxButton_ = true;
    bool showInTaskbar_ = true;
    int startUpPosition_ = ui::kStartWindowsDefault;
    bool shownOnce_ = false;
    bool keyPreview_ = false;
    bool visible_ = false;
    bool loaded_ = true;
    int mousePointer_ = 0;
    long ownerHwnd_ = 0;
    std::vector<std::unique_ptr<Widget>> widgets_;
    // Back to front.
    std::vector<Widget*> stack_;
    Widget* focused_ = nullptr;
    Widget* pressed_ = nullptr;
    std::function<void(long)> closeWindow_;
    Faults* faults_ = nullptr;
};

}  // namespace quillfen::standin
