#include "standin/ui/UserDriver.h"

#include <cctype>
#include <stdexcept>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/CheckBox.h"
#include "standin/ui/ComboBox.h"
#include "standin/ui/Form.h"
#include "standin/ui/Grid.h"
#include "standin/ui/Image.h"
#include "standin/ui/Label.h"
#include "standin/ui/Line.h"
#include "standin/ui/ListBox.h"
#include "standin/ui/OptionButton.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/PushButton.h"
#include "standin/ui/TextBox.h"
#include "standin/ui/VScrollBar.h"

namespace quillfen::standin {

namespace {

// The largest item index accepted in an array name such as "opt(5)".
constexpr int kLargestIndex = 32767;

// A count or index written as at most `digits` digits, no sign; -1 otherwise.
long Digits(const std::string& word, size_t digits) {
    // Signs, blanks and overlong words are rejected before stol runs, so stol cannot throw. With
    // digits 5, "00042" gives 42, while "123456" and "-1" give -1.
    if (word.empty() || word.size() > digits || word.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stol(word);
}

// Labels and images answer only while a Click handler is connected. Picture boxes answer while
// Click, MouseDown or MouseMove is. Lines never answer, and every other control always does.
bool Answers(Widget& w) {
    ui::Control* control = nullptr;
    try {
        // Only a VbError counts as having no control; other exceptions propagate to the caller.
        control = &w.AsControl();
    } catch (const VbError&) {
        return false;  // an image list: no control on the form
    }
    ui::Control& c = *control;
    if (auto* l = dynamic_cast<ui::Label*>(&c)) return l->Click.Connected();
    if (auto* i = dynamic_cast<ui::Image*>(&c)) return i->Click.Connected();
    if (auto* p = dynamic_cast<ui::PictureBox*>(&c))
        return p->Click.Connected() || p->MouseDown.Connected() || p->MouseMove.Connected();
    return dynamic_cast<ui::Line*>(&c) == nullptr;
}

}  // namespace

// Lists in form order the widgets that Answers accepts. SilentControls takes the rest, so the two
// lists together name each widget once.
std::vector<std::string> UserDriver::Controls(const Form& form) {
    std::vector<std::string> names;
    for (Widget* w : form.Widgets())
        if (Answers(*w)) names.push_back(w->Label());
    return names;
}

std::vector<std::string> UserDriver::SilentControls(const Form& form) {
    std::vector<std::string> names;
    for (Widget* w : form.Widgets())
        if (!Answers(*w)) names.push_back(w->Label());
    return names;
}

Widget& UserDriver::Find(const std::string& control) const {
    std::string name = control;
    int index = -1;
    const auto open = control.find('(');
    // An index is read only when the name ends in ")", so "opt(2" is looked up whole as a name and
    // the index stays -1.
    if (open != std::string::npos && control.back() == ')') {
        name = control.substr(0, open);
        // The text between the brackets: "opt(12)" gives the name "opt" and index 12, while
        // "opt()", "opt(-1)" or "opt(40000)" fail the script.
        const long n = Digits(control.substr(open + 1, control.size() - open - 2), 5);
        if (n < 0 || n > kLargestIndex)
            throw ScriptFailure(form_.Name() + ": bad control name " + control + " (an index is from 0 to 32767)");
        index = static_cast<int>(n);
    }
    Widget* w = form_.Find(name, index);
    if (w == nullptr) {
        std::string list;
        // The failure lists only the controls that answer steps, separated by ", ".
        for (const auto& c : Controls(form_)) list += (list.empty() ? "" : ", ") + c;
        throw ScriptFailure(form_.Name() + " has no control " + control + "; its controls: " + list);
    }
    return *w;
}

template <class T>
T& UserDriver::As(const std::string& control, const char* what) const {
    Widget& w = Find(control);
    auto* t = dynamic_cast<T*>(&w);
    // The message names the widget's actual Kind next to the kind the step expected.
    if (t == nullptr) throw ScriptFailure(form_.Name() + "." + control + " is a " + w.Kind() + ", not a " + what);
    return *t;
}

namespace {

// A click on a control of a kind that takes one; false for the others.
bool ClickOn(Widget& w) {
    if (auto* b = dynamic_cast<PushButton*>(&w)) return b->UserClick(), true;
    if (auto* c = dynamic_cast<CheckBox*>(&w)) return c->UserClick(), true;
    if (auto* o = dynamic_cast<OptionButton*>(&w)) return o->UserClick(), true;
    if (auto* l = dynamic_cast<Label*>(&w)) return l->UserClick(), true;
    if (auto* i = dynamic_cast<Image*>(&w)) return i->UserClick(), true;
    if (auto* p = dynamic_cast<PictureBox*>(&w)) return p->UserClick(), true;
    return false;
}

}  // namespace

// Text boxes, lists, grids and other kinds fail the script here instead of being ignored.
void UserDriver::Click(const std::string& control) {
    Widget& w = Find(control);
    if (!ClickOn(w)) throw ScriptFailure(form_.Name() + "." + control + " is a " + w.Kind() + " and cannot be clicked");
}

UserDriver::Pointer UserDriver::PointAt(PictureBox* over, double x, double y) const {
    // The point in the window's twips.
    double wx = ToTwips(x, form_.ScaleMode()), wy = ToTwips(y, form_.ScaleMode());
    if (over != nullptr) {
        // With a named box, the point is taken from the box's inner area, so (0,0) is its inner
        // top-left corner.
        const TwipsRect inner = form_.InnerArea(over);
        wx = inner.left + ToTwips(x, over->ScaleMode());
        wy = inner.top + ToTwips(y, over->ScaleMode());
    }
    // A control in front that covers the point takes it. Nothing in front
    // there: the control named, also at a point outside it.
    Widget* at = form_.ControlAt(wx, wy);
    // The named box (or the window, when it is null) keeps the point in the caller's units in
    // three cases: nothing is found there, the box itself is found, or the control found is behind
    // the box.
    if (at == nullptr || at == over || (over != nullptr && !form_.InFront(*at, *over))) return {over, x, y};
    // Another control takes the point. Controls other than picture boxes get (0,0), since only
    // picture boxes use the coordinates.
    Pointer p{at, 0, 0};
    if (auto* box = dynamic_cast<PictureBox*>(at)) {
        const TwipsRect inner = form_.InnerArea(box);
        // The point is converted back into the found box's own scale, measured from its inner
        // area.
        p.x = FromTwips(wx - inner.left, box->ScaleMode());
        p.y = FromTwips(wy - inner.top, box->ScaleMode());
    }
    return p;
}

void UserDriver::MouseMove(const std::string& control, double x, double y) {
    PictureBox* over = nullptr;
    if (control.empty()) {
        if (!form_.Visible()) throw ScriptFailure(form_.Name() + " is not shown");
    } else {
        over = &As<PictureBox>(control, "picture box");
        over->UserReach();
    }
    const Pointer p = PointAt(over, x, y);
    // p.control is null only when no control was named and nothing covers the point, so x and y
    // are still in the form's scale.
    if (p.control == nullptr) return form_.MouseMove.Raise(0, 0, p.x, p.y);
    // Only the window and picture boxes report the pointer's moves.
    if (auto* box = dynamic_cast<PictureBox*>(p.control)) box->MouseMove.Raise(0, 0, p.x, p.y);
}

void UserDriver::MouseDown(const std::string& control, double x, double y) {
    auto& named = As<PictureBox>(control, "picture box");
    named.UserReach();
    const Pointer p = PointAt(&named, x, y);
    // The press is recorded even when nothing is found, replacing any earlier press, and MouseUp
    // compares against it.
    form_.SetPressed(p.control);
    if (p.control == nullptr) return;
    // Button 1 with shift 0: a plain press of the left button.
    if (auto* box = dynamic_cast<PictureBox*>(p.control)) return box->MouseDown.Raise(1, 0, p.x, p.y);
    // A press on a button, box or list takes the focus there; its click comes with the release.
    p.control->UserReachAndFocus();
}

void UserDriver::MouseUp(const std::string& control, double x, double y) {
    auto& named = As<PictureBox>(control, "picture box");
    named.UserReach();
    const Pointer p = PointAt(&named, x, y);
    Widget* pressed = form_.Pressed();
    // The press is cleared before any click, so a second release without a new press clicks
    // nothing.
    form_.SetPressed(nullptr);
    // Released over the control it was pressed on: a click there.
    if (p.control != nullptr && p.control == pressed) ClickOn(*p.control);
}

void UserDriver::Set(const std::string& control, const std::string& text) {
    auto& box = As<TextBox>(control, "text box");
    // Selecting all first makes the typed text replace the whole content, within MaxLength.
    box.UserSelectAll();
    box.UserType(text);
    // Leaving the box: the next control in the tab order takes the focus.
    if (form_.Focused() == &box) form_.UserPressKey(9);
}

void UserDriver::Type(const std::string& control, const std::string& text) {
    // Unlike Set, there is no select-all and no Tab: the text goes in at the current caret and the
    // focus stays in the box.
    As<TextBox>(control, "text box").UserType(text);
}

void UserDriver::Check(const std::string& control) {
    auto& box = As<CheckBox>(control, "check box");
    box.UserReach();
    // A box that is already checked gets no click and raises no events.
    if (box.Value() != ui::kChecked) box.UserClick();
}

void UserDriver::Uncheck(const std::string& control) {
    auto& box = As<CheckBox>(control, "check box");
    box.UserReach();
    if (box.Value() != ui::kUnchecked) box.UserClick();
}

void UserDriver::Check(const std::string& control, const std::string& item) {
    As<ListBox>(control, "list box").UserTick(item, true);
}

void UserDriver::Uncheck(const std::string& control, const std::string& item) {
    As<ListBox>(control, "list box").UserTick(item, false);
}

void UserDriver::Choose(const std::string& control, const std::string& item) {
    As<ComboBox>(control, "combo box").UserChoose(item);
}

void UserDriver::Row(const std::string& grid, long row) { As<Grid>(grid, "grid").UserSelectRow(row); }

void UserDriver::Rows(const std::string& grid, const std::vector<long>& rows) {
    As<Grid>(grid, "grid").UserSelectRows(rows);
}

void UserDriver::Pick(const std::string& grid, const std::string& key, const std::string& text) {
    As<Grid>(grid, "grid").UserPickRow(key, text);
}

long UserDriver::Cell(const std::string& grid, long row, const std::string& key, const std::string& value) {
    return As<Grid>(grid, "grid").UserEditCell(row, key, value, pictureNames_);
}

void UserDriver::Scroll(const std::string& control, int value) {
    As<VScrollBar>(control, "scroll bar").UserScrollTo(value);
}

void UserDriver::Focus(const std::string& control) {
    Widget& w = Find(control);
    // Unlike Click, this fails for kinds that cannot take the focus, such as picture boxes.
    if (!w.Focusable()) throw ScriptFailure(form_.Name() + "." + control + " cannot take the focus");
    w.UserReachAndFocus();
}

void UserDriver::Key(int keyCode, int shift) {
    // The form routes the key; the only check here is that the form is shown.
    if (!form_.Visible()) throw ScriptFailure(form_.Name() + " is not shown");
    form_.UserPressKey(keyCode, shift);
}

// KeyCode fails the script for an unknown name.
void UserDriver::Key(const std::string& name) { Key(KeyCode(name)); }

namespace {

// Splits off the next blank-separated word.
std::string NextWord(const std::string& step, size_t& at) {
    while (at < step.size() && step[at] == ' ') ++at;
    // Only spaces separate words, not tabs. at ends just past the word, so an empty result means
    // the step is used up.
    const size_t start = at;
    while (at < step.size() && step[at] != ' ') ++at;
    return step.substr(start, at - start);
}

// The rest of the step as a text: quoted with escapes, or plain and trimmed.
std::string RestText(const std::string& step, size_t at) {
    while (at < step.size() && step[at] == ' ') ++at;
    // In quoted text a backslash escapes only a quote or another backslash. Any other backslash is
    // kept, so \n stays two characters.
    if (at < step.size() && step[at] == '"') {
        std::string text;
        for (size_t i = at + 1; i < step.size(); ++i) {
            if (step[i] == '\\' && i + 1 < step.size() && (step[i + 1] == '"' || step[i + 1] == '\\')) {
                text += step[++i];
            } else if (step[i] == '"') {
                // Only blanks may follow the closing quote.
                if (step.find_first_not_of(' ', i + 1) != std::string::npos)
                    throw ScriptFailure("text after the closing quote in: " + step);
                return text;
            } else {
                text += step[i];
            }
        }
        throw ScriptFailure("a quote is not closed in: " + step);
    }
    // Unquoted text is the rest of the step with blanks cut from both ends and inner blanks kept:
    // "  Wide margins  " gives "Wide margins".
    size_t end = step.size();
    while (end > at && step[end - 1] == ' ') --end;
    return step.substr(at, end - at);
}

double Coordinate(const std::string& word, const std::string& step) {
    size_t used = 0;
    double value = 0;
    try {
        // stod accepts forms such as "-2.5" and "1e3". used must cover the whole word, so "12px"
        // fails the step, as does an empty or out-of-range word.
        value = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (word.empty() || used != word.size()) throw ScriptFailure("a point X Y is missing in: " + step);
    return value;
}

long Number(const std::string& word, const std::string& step) {
    // At most nine digits always fits in a long, so stol cannot overflow.
    const long n = Digits(word, 9);
    if (n < 0) throw ScriptFailure("a number from 0 to 999999999 is missing in: " + step);
    return n;
}

// A scroll bar's value: a whole number, maybe negative.
int ScrollValue(const std::string& word, const std::string& step) {
    const bool negative = !word.empty() && word[0] == '-';
    const long n = Digits(negative ? word.substr(1) : word, 5);
    // A negative word may reach 32768, so the range is -32768 to 32767. "-0" gives 0, and "+5"
    // fails.
    if (n < 0 || n > 32768 || (!negative && n > 32767))
        throw ScriptFailure("a whole number from -32768 to 32767 is missing in: " + step);
    return static_cast<int>(negative ? -n : n);
}

}  // namespace

void UserDriver::Run(const std::string& step) {
    size_t at = 0;
    const std::string verb = NextWord(step, at);
    // key needs no control: the rest of the step is the key name.
    if (verb == "key") return Key(RestText(step, at));
    const std::string control = NextWord(step, at);
    if (control.empty()) throw ScriptFailure("a control is missing in: " + step);
    // For click and focus, any words after the control are ignored.
    if (verb == "click") return Click(control);
    if (verb == "check" || verb == "uncheck") {
        // With a text: an item of a list box; without: a check box.
        const std::string item = RestText(step, at);
        // hasItem looks for anything left in the step, so a quoted empty text "" still counts as
        // an item.
        const bool hasItem = step.find_first_not_of(' ', at) != std::string::npos;
        if (verb == "check") return hasItem ? Check(control, item) : Check(control);
        return hasItem ? Uncheck(control, item) : Uncheck(control);
    }
    if (verb == "focus") return Focus(control);
    if (verb == "set") return Set(control, RestText(step, at));
    if (verb == "type") return Type(control, RestText(step, at));
    if (verb == "choose") return Choose(control, RestText(step, at));
    // A missing value fails inside ScrollValue, because Digits rejects an empty word.
    if (verb == "scroll") return Scroll(control, ScrollValue(NextWord(step, at), step));
    if (verb == "mousedown" || verb == "mousemove" || verb == "mouseup") {
        const double x = Coordinate(NextWord(step, at), step);
        const double y = Coordinate(NextWord(step, at), step);
        if (verb == "mousedown") return MouseDown(control, x, y);
        if (verb == "mousemove") return MouseMove(control, x, y);
        return MouseUp(control, x, y);
    }
    if (verb == "row") return Row(control, Number(NextWord(step, at), step));
    if (verb == "rows") {
        std::vector<long> rows;
        // Reads numbers up to the end of the step; with none, Rows gets an empty list.
        for (std::string w = NextWord(step, at); !w.empty(); w = NextWord(step, at)) rows.push_back(Number(w, step));
        return Rows(control, rows);
    }
    if (verb == "pick") {
        const std::string key = NextWord(step, at);
        return Pick(control, key, RestText(step, at));
    }
    if (verb == "cell") {
        const long row = Number(NextWord(step, at), step);
        const std::string key = NextWord(step, at);
        // The grid's commit result is dropped here; only the Cell method returns it.
        Cell(control, row, key, RestText(step, at));
        return;
    }
    // Verbs must be written in lower case, unlike key names.
    throw ScriptFailure("unknown dialog step: " + step);
}

int UserDriver::KeyCode(const std::string& name) {
    std::string upper;
    // Names compare without regard to case, so "esc", "Esc" and "ESC" all match.
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "ENTER" || upper == "RETURN") return ui::kKeyEnter;
    if (upper == "ESC" || upper == "ESCAPE") return ui::kKeyEscape;
    // Tab is returned as code 9, the same code Set sends to leave a text box.
    if (upper == "TAB") return 9;
    if (upper.size() >= 2 && upper[0] == 'F') {
        // F must be followed by one or two digits: "F5" gives kKeyF1+4, while "F0", "F13" and
        // "F012" fail.
        const long n = Digits(upper.substr(1), 2);
        if (n >= 1 && n <= 12) return ui::kKeyF1 + static_cast<int>(n) - 1;
    }
    throw ScriptFailure("unknown key " + name);
}

}  // namespace quillfen::standin
