/*
 * The host's command bars are a fixed tree of bars and controls built by the constructor, in a
 * fixed order. Most controls only keep their own enabled flag, state and execute count. Three ids
 * are tied to the Application: Open reports disabled in edit mode, and the two snap controls read
 * and flip the application's snap settings instead of their own state. Bars are found by 1-based
 * index or by name through VbRules::TextEquals, and controls by id, searching bar by bar.
 */
#include "platform/standin/CommandBars.h"

#include "platform/standin/Application.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::standin {

namespace {

constexpr long kOpen = 23;
constexpr long kSnapToGrid = 549;
constexpr long kSnapToShape = 1402;

// Checks every control of one level before descending into any child, so a match at a higher level
// wins over a deeper one.
std::shared_ptr<CommandBars::Control> Find(const std::vector<std::shared_ptr<CommandBars::Control>>& controls, long id,
                                           bool recursive) {
    for (const auto& c : controls)
        if (c->Id() == id) return c;
    if (recursive)
        for (const auto& c : controls)
            if (auto found = Find(c->children, id, true)) return found;
    return nullptr;
}

}  // namespace

bool CommandBars::Control::Enabled() {
    // The host disables Open while a cell is being edited.
    if (id_ == kOpen && app_.EditMode()) return false;
    return enabled_;
}

long CommandBars::Control::State() {
    // On is -1 and off is 0, the host's True and False; the value comes from the application each
    // time.
    if (id_ == kSnapToGrid) return app_.SnapToGrid() ? -1 : 0;
    if (id_ == kSnapToShape) return app_.SnapToShape() ? -1 : 0;
    return state_;
}

void CommandBars::Control::SetState(long state) {
    // The snap states can only change through Execute; setting them raises.
    if (id_ == kSnapToGrid || id_ == kSnapToShape)
        throw VbError(-2147467259, "Method 'State' of object '_CommandBarButton' failed");
    state_ = state;
}

void CommandBars::Control::Execute() {
    // A disabled control raises before anything changes, so executed counts only successful runs.
    if (!Enabled()) throw VbError(-2147467259, "Method 'Execute' of object '_CommandBarButton' failed");
    ++executed;
    if (id_ == kSnapToGrid) app_.SetSnapToGrid(!app_.SnapToGrid());
    if (id_ == kSnapToShape) app_.SetSnapToShape(!app_.SnapToShape());
}

std::shared_ptr<office::CommandBarControl> CommandBars::Bar::FindControl(long id, bool recursive) {
    return Find(controls, id, recursive);
}

CommandBars::CommandBars(Application& app) : app_(app) {
    auto control = [&](long id, const char* caption) { return std::make_shared<Control>(app_, id, caption); };

    auto menu = std::make_shared<Bar>("Worksheet Menu Bar");
    auto file = control(30002, "&File");
    // Open appears here and on the Standard bar as two separate objects with the same id.
    // CommandBars::FindControl(23) returns this menu one, and SetEnabled on one does not affect
    // the other.
    file->children = {control(18, "&New..."), control(kOpen, "&Open..."), control(106, "&Close")};
    auto edit = control(30003, "&Edit");
    edit->children = {control(128, "&Undo"), control(21, "Cu&t"), control(19, "&Copy"), control(22, "&Paste")};
    menu->controls = {file, edit};

    auto standard = std::make_shared<Bar>("Standard");
    standard->controls = {control(2520, "&New"), control(kOpen, "&Open"), control(3, "&Save")};

    auto drawing = std::make_shared<Bar>("Drawing");
    // The hidden Drawing bar is still reachable through Item and FindControl.
    drawing->visible = false;
    auto draw = control(30099, "D&raw");
    auto snap = control(30098, "&Snap");
    snap->children = {control(kSnapToGrid, "To &Grid"), control(kSnapToShape, "To &Shape")};
    draw->children = {control(164, "&Group"), control(165, "&Ungroup"), snap};
    drawing->controls = {draw, control(1111, "AutoShapes")};

    bars_ = {menu, standard, drawing};
}

std::shared_ptr<office::CommandBar> CommandBars::Item(long index) {
    // Index 1 is the menu bar and index 3 is Drawing; 0 or 4 raises.
    if (index < 1 || index > Count()) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return bars_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<office::CommandBar> CommandBars::Item(const std::string& name) {
    if (auto bar = BarNamed(name)) return bar;
    // Unlike BarNamed, which answers null, an unknown name raises here.
    throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
}

std::shared_ptr<CommandBars::Bar> CommandBars::BarNamed(const std::string& name) {
    for (auto& b : bars_)
        if (VbRules::TextEquals(b->Name(), name)) return b;
    return nullptr;
}

std::shared_ptr<office::CommandBarControl> CommandBars::FindControl(long id) {
    for (auto& b : bars_)
        if (auto c = b->FindControl(id, true)) return c;
    return nullptr;
}

}  // namespace quillfen::standin
