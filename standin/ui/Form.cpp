#include "standin/ui/Form.h"

#include <algorithm>
#include <atomic>

#include "runtime/VbError.h"
#include "standin/Faults.h"
#include "standin/ui/ControlBase.h"
#include "standin/ui/PushButton.h"
#include "standin/ui/TextBox.h"
#include "standin/ui/Widget.h"

namespace quillfen::standin {

namespace {
// Forms made without a host handle take values from here, stepping by 4 per form; the counter is
// atomic, so concurrent constructions get distinct handles.
std::atomic<long> g_nextFormHwnd{0x30000};
constexpr int kKeyTab = 9;
constexpr long kSetNotSupportedAtRuntime = 382;

// FrameDetails indexes these by borderStyle_ directly, so they follow the order of the ui border
// constants; the range check in SetBorderStyle keeps the index within them.
const char* const kBorderNames[] = {"none", "fixed single", "sizable", "fixed dialog", "fixed tool window",
                                    "sizable tool window"};
const char* const kPositionNames[] = {"manual", "centre owner", "centre screen", "windows default"};

const char* YesNo(bool on) { return on ? "True" : "False"; }
}  // namespace

// With hwnd 0, the first two such forms get 0x30000 and 0x30004; the caption starts as the name.
Form::Form(std::string name, long hwnd, std::function<void(long)> closeWindow)
    : name_(std::move(name)),
      hwnd_(hwnd != 0 ? hwnd : g_nextFormHwnd.fetch_add(4)),
      caption_(name_),
      closeWindow_(std::move(closeWindow)) {}

Form::~Form() {
    // The host is told only when a callback was given.
    if (closeWindow_) closeWindow_(hwnd_);
}

void Form::CheckFault(const std::string& member) const {
    // Without injected faults this does nothing; Check may throw the failure set for that member
    // name.
    if (faults_ != nullptr) faults_->Check(member);
}

void Form::SetScaleMode(int mode) {
    CheckFault(name_ + ".ScaleMode");
    if (mode != ui::kScaleTwips && mode != ui::kScalePixels) throw VbError(380, "Invalid property value");
    scaleMode_ = mode;
}

void Form::CheckFrameSettable() const {
    // shownOnce_ is never cleared, so hiding or unloading the form does not reopen its frame to
    // changes.
    if (shownOnce_) throw VbError(kSetNotSupportedAtRuntime, "Set not supported at runtime");
}

void Form::SetBorderStyle(int style) {
    CheckFrameSettable();
    if (style < ui::kBorderNone || style > ui::kBorderSizableToolWindow) throw VbError(380, "Invalid property value");
    borderStyle_ = style;
}

void Form::SetStartUpPosition(int position) {
    CheckFrameSettable();
    if (position < ui::kStartManual || position > ui::kStartWindowsDefault) throw VbError(380, "Invalid property value");
    startUpPosition_ = position;
}

std::map<std::string, std::string> Form::FrameDetails() const {
    return {{"border", kBorderNames[borderStyle_]},
            {"controlBox", YesNo(controlBox_)},
            {"minButton", YesNo(minButton_)},
            {"maxButton", YesNo(maxButton_)},
            {"taskbar", YesNo(showInTaskbar_)},
            {"position", kPositionNames[startUpPosition_]}};
}

// The client area is taken as the outer size: the stand-in draws no frame.
double Form::ScaleWidth() const { return FromTwips(width_, scaleMode_); }
double Form::ScaleHeight() const { return FromTwips(height_, scaleMode_); }

void Form::Unload() {
    // An unloaded form does not raise Unloading again; ShowForUser loads it anew.
    if (!loaded_) return;
    Unloading.Raise();
    visible_ = false;
    loaded_ = false;
}

ui::Control* Form::ActiveControl() const { return focused_ == nullptr ? nullptr : &focused_->AsControl(); }

Widget* Form::Find(const std::string& name, int index) const {
    // The default index -1 matches controls outside an array; the first match in creation order is
    // returned.
    for (const auto& w : widgets_)
        if (w->WidgetName() == name && w->WidgetIndex() == index) return w.get();
    return nullptr;
}

std::vector<Widget*> Form::Widgets() const {
    std::vector<Widget*> out;
    out.reserve(widgets_.size());
    for (const auto& w : widgets_) out.push_back(w.get());
    return out;
}

void Form::BringToFront(Widget* control) {
    const auto it = std::find(stack_.begin(), stack_.end(), control);
    // Controls missing from stack_ are ignored; the end of the vector is the front.
    if (it == stack_.end()) return;
    stack_.erase(it);
    stack_.push_back(control);
}

bool Form::Above(const Widget* a, const Widget* b) const {
    // A higher mouse layer wins whatever the stack order; within one layer, the later position in
    // stack_ stands in front.
    if (a->Layer() != b->Layer()) return a->Layer() > b->Layer();
    return std::find(stack_.begin(), stack_.end(), a) > std::find(stack_.begin(), stack_.end(), b);
}

namespace {

// A control and the picture boxes that hold it, outermost first.
std::vector<const Widget*> Chain(const Widget& control) {
    std::vector<const Widget*> chain;
    // Climbs parents until one is not a Widget, so the chain holds only controls.
    for (const Widget* w = &control; w != nullptr; w = dynamic_cast<const Widget*>(w->Parent())) chain.push_back(w);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

TwipsRect Form::InnerArea(const Container* container) const {
    const auto* box = dynamic_cast<const Widget*>(container);
    if (box == nullptr) return {0, 0, width_, height_};
    // Offsets add up through nesting: a box at left 100 inside a box at left 90 starts at 190 in
    // window twips.
    const TwipsRect outer = InnerArea(box->Parent());
    const TwipsRect r = box->Bounds();
    return {outer.left + r.left, outer.top + r.top, r.width, r.height};
}

Widget* Form::ControlAt(double x, double y) const {
    Widget* hit = nullptr;
    const Container* in = this;
    double left = 0, top = 0;
    // Each pass picks the front-most hit among the direct children of `in`, testing the point
    // relative to that container, then descends into the hit if it is a container; the deepest hit
    // is returned.
    for (;;) {
        Widget* front = nullptr;
        for (Widget* w : stack_) {
            if (w->Parent() != in || w->Layer() == MouseLayer::kNone) continue;
            const ui::Control& c = w->AsControl();
            // Hidden or disabled controls are skipped, so the point falls to whatever lies behind
            // them.
            if (!c.Visible() || !c.Enabled() || !w->Bounds().Contains(x - left, y - top)) continue;
            // A control replaces the current pick unless the pick is above it, so among equals the
            // later one in the stack wins.
            if (front == nullptr || !Above(front, w)) front = w;
        }
        if (front == nullptr) return hit;
        hit = front;
        const auto* box = dynamic_cast<const Container*>(front);
        if (box == nullptr) return hit;
        in = box;
        left += front->Bounds().left;
        top += front->Bounds().top;
    }
}

bool Form::InFront(const Widget& a, const Widget& b) const {
    const auto ca = Chain(a), cb = Chain(b);
    size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == cb.size()) return i < ca.size();  // b holds a
    if (i == ca.size()) return false;          // a holds b, or is b
    return Above(ca[i], cb[i]);
}

void Form::MoveFocus(Widget* to) {
    if (to == focused_) return;
    Widget* from = focused_;
    // focused_ changes before any event, so handlers already see the new focus.
    focused_ = to;
    if (from != nullptr) from->AsControl().LostFocus.Raise();
    // A LostFocus handler may have moved the focus on; then that move stands.
    if (to != nullptr && focused_ == to) to->AsControl().GotFocus.Raise();
}

Widget* Form::NextFocusable(Widget* after) const {
    const size_t n = widgets_.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (widgets_[i].get() == after) start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        Widget* w = widgets_[(start + k) % n].get();
        if (w->Focusable() && w->Reachable()) return w;
    }
    return nullptr;
}

void Form::ShowForUser() {
    loaded_ = true;
    shownOnce_ = true;
    visible_ = true;
    pressed_ = nullptr;
    // A focus that is still reachable is kept.
    if (focused_ == nullptr || !focused_->Reachable()) MoveFocus(NextFocusable(nullptr));
    Paint.Raise();
}

void Form::UserPressKey(int keyCode, int shift) {
    auto* box = dynamic_cast<TextBox*>(focused_);
    const bool newLine = keyCode == ui::kKeyEnter && (shift & ui::kCtrlMask) && box != nullptr && box->MultiLine();
    if (keyCode == ui::kKeyEnter && !newLine) {
        // Enter presses the focused button, otherwise the default button;
        // the focus stays where it is.
        PushButton* target = dynamic_cast<PushButton*>(focused_);
        if (target == nullptr) {
            // If several buttons report Default, the last one in creation order is used.
            for (const auto& w : widgets_)
                if (auto* b = dynamic_cast<PushButton*>(w.get()); b != nullptr && b->Default()) target = b;
        }
        // Without a reachable target, Enter falls through to the preview and the text box.
        if (target != nullptr && target->Reachable()) {
            target->Click.Raise();
            return;
        }
    }
    if (keyCode == ui::kKeyEscape) {
        for (const auto& w : widgets_) {
            if (auto* b = dynamic_cast<PushButton*>(w.get()); b != nullptr && b->Cancel() && b->Reachable()) {
                b->Click.Raise();
                return;
            }
        }
    }
    int code = keyCode;
    // Handlers receive code by reference; one that sets it to 0 swallows the key.
    if (keyPreview_) {
        KeyDown.Raise(code, shift);
        if (code == 0) return;
    }
    if (code == kKeyTab) {
        MoveFocus(NextFocusable(focused_));
        return;
    }
    if (box != nullptr) {
        box->KeyDown.Raise(code, shift);
        // The line break goes in only if the box's own KeyDown handler left the code nonzero;
        // other keys only raise KeyDown.
        if (code != 0 && newLine) box->UserType("\r\n");
    }
}

}  // namespace quillfen::standin
