#pragma once

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/Font.h"

namespace quillfen::ui {

// Key codes the dialogs handle.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyF1 = 112;
// Shift state bits of a key event.
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 4;

// The window's border, as the host numbers its styles.
constexpr int kBorderNone = 0;
constexpr int kBorderFixedSingle = 1;
constexpr int kBorderSizable = 2;
constexpr int kBorderFixedDialog = 3;
constexpr int kBorderFixedToolWindow = 4;
constexpr int kBorderSizableToolWindow = 5;
// Where the window first appears.
constexpr int kStartManual = 0;
constexpr int kStartCenterOwner = 1;
constexpr int kStartCenterScreen = 2;
constexpr int kStartWindowsDefault = 3;

// A dialog window. Its controls are made through the control factory and
// belong to it. A modal show goes through the dialog host.
class Form {
public:
    virtual ~Form() = default;

    virtual const std::string& Name() const = 0;
    virtual long hWnd() const = 0;

    virtual const std::string& Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual long BackColor() const = 0;
    virtual void SetBackColor(long colour) = 0;
    virtual const Font& GetFont() const = 0;
    virtual void SetFont(const Font& font) = 0;

    // Outer size in twips, whatever the scale.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void SetWidth(double twips) = 0;
    virtual void SetHeight(double twips) = 0;

    // The coordinate scale of the controls placed directly on the form.
    virtual int ScaleMode() const = 0;
    virtual void SetScaleMode(int mode) = 0;
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;

    // The window's frame. The host takes these only before the window is
    // first shown.
    virtual int BorderStyle() const = 0;
    virtual void SetBorderStyle(int style) = 0;
    // The control box: the system menu and the close box.
    virtual bool ControlBox() const = 0;
    virtual void SetControlBox(bool on) = 0;
    virtual bool MinButton() const = 0;
    virtual void SetMinButton(bool on) = 0;
    virtual bool MaxButton() const = 0;
    virtual void SetMaxButton(bool on) = 0;
    virtual bool ShowInTaskbar() const = 0;
    virtual void SetShowInTaskbar(bool on) = 0;
    virtual int StartUpPosition() const = 0;
    virtual void SetStartUpPosition(int position) = 0;

    // Whether the form sees key presses before its controls (F1 anywhere).
    virtual bool KeyPreview() const = 0;
    virtual void SetKeyPreview(bool on) = 0;

    virtual bool Visible() const = 0;
    virtual bool Loaded() const = 0;
    // Hides the form; a modal show returns once the current handler is done.
    virtual void Hide() = 0;
    // Hides and unloads the form (raises Unload); its controls keep their values.
    virtual void Unload() = 0;
    // Redraws the form now (raises Paint).
    virtual void Refresh() = 0;

    virtual int MousePointer() const = 0;
    virtual void SetMousePointer(int pointer) = 0;

    // The control that has the focus, or none.
    virtual Control* ActiveControl() const = 0;

    Event<> Paint;
    Event<> Unloading;
    // The pointer over the window itself (not over a control): button,
    // shift state and its place in the window's scale.
    Event<int, int, double, double> MouseMove;
    // Key code (set it to 0 to swallow the key) and shift state.
    Event<int&, int> KeyDown;
};

}  // namespace quillfen::ui
