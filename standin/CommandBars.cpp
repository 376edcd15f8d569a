#include "standin/CommandBars.h"

#include <algorithm>
#include <map>

#include "platform/os/Clipboard.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/Application.h"
#include "standin/Host.h"

namespace quillfen::standin {

namespace {

// Built-in control ids given meaning below: Open is disabled in edit mode, the two Snap buttons
// toggle application options, and Undo lists the application's undo steps.
constexpr long kOpen = 23;
constexpr long kSnapToGrid = 549;
constexpr long kSnapToShape = 1402;
constexpr long kUndo = 128;
constexpr long kMethodFailed = -2147467259;

// The kind of control (button, pop-up, split drop-down) and the caption a built-in of a given id
// is made with.
struct BuiltInControl {
    long type;
    const char* caption;
};

// The host's built-in controls by id, as far as anyone places them.
const std::map<long, BuiltInControl>& Catalogue() {
    using office::msoControlButton;
    using office::msoControlPopup;
    // Built-in ids the code can create; MakeBuiltIn refuses any id not here.
    static const std::map<long, BuiltInControl> catalogue = {
        {3, {msoControlButton, "&Save"}}, {18, {msoControlButton, "&New..."}}, {19, {msoControlButton, "&Copy"}},
        {21, {msoControlButton, "Cu&t"}}, {22, {msoControlButton, "&Paste"}}, {kOpen, {msoControlButton, "&Open..."}},
        {106, {msoControlButton, "&Close"}}, {kUndo, {office::msoControlSplitDropdown, "&Undo"}},
        {139, {msoControlButton, "Te&xt Box"}}, {164, {msoControlButton, "&Group"}},
        {165, {msoControlButton, "&Ungroup"}}, {166, {msoControlButton, "Bring to Fron&t"}},
        {167, {msoControlButton, "Send to Bac&k"}}, {170, {msoControlButton, "Bring &Forward"}},
        {171, {msoControlButton, "Send &Backward"}}, {182, {msoControlButton, "Select &Objects"}},
        {198, {msoControlButton, "Rotate &Right"}}, {199, {msoControlButton, "Rotate &Left"}},
        {338, {msoControlButton, "Reg&roup"}}, {kSnapToGrid, {msoControlButton, "To &Grid"}},
        {1033, {msoControlButton, "Rer&oute Connectors"}}, {1111, {msoControlButton, "A&utoShapes"}},
        {kSnapToShape, {msoControlButton, "To &Shape"}}, {1576, {msoControlButton, "Hyperl&ink..."}},
        {2520, {msoControlButton, "&New"}}, {3990, {msoControlButton, "Select &Multiple Objects"}},
        {30002, {msoControlPopup, "&File"}}, {30003, {msoControlPopup, "&Edit"}},
        {30080, {msoControlPopup, "&Nudge"}}, {30098, {msoControlPopup, "&Snap"}},
        {30099, {msoControlPopup, "D&raw"}},
        // AutoShapes: flowchart symbols, connectors, callouts, block arrows.
        {1042, {msoControlButton, "Straight Connector"}}, {1043, {msoControlButton, "Elbow Connector"}},
        {1044, {msoControlButton, "Curved Connector"}}, {1142, {msoControlButton, "Right Arrow"}},
        {1143, {msoControlButton, "Left Arrow"}}, {1144, {msoControlButton, "Up Arrow"}},
        {1145, {msoControlButton, "Down Arrow"}}, {1172, {msoControlButton, "Rectangular Callout"}},
        {1173, {msoControlButton, "Rounded Rectangular Callout"}}, {1174, {msoControlButton, "Oval Callout"}},
        {1175, {msoControlButton, "Cloud Callout"}}, {1176, {msoControlButton, "Line Callout 2"}},
        {1177, {msoControlButton, "Line Callout 3"}}, {1178, {msoControlButton, "Line Callout 4"}},
        {1219, {msoControlButton, "Line Callout 1"}}, {1220, {msoControlButton, "Line Callout 1 (Accent Bar)"}},
        {1221, {msoControlButton, "Line Callout 2 (Accent Bar)"}},
        {1222, {msoControlButton, "Line Callout 3 (Accent Bar)"}},
        {1223, {msoControlButton, "Line Callout 4 (Accent Bar)"}},
        {2640, {msoControlButton, "Straight Arrow Connector"}},
        {2641, {msoControlButton, "Straight Double-Arrow Connector"}},
        {2642, {msoControlButton, "Elbow Arrow Connector"}}, {2643, {msoControlButton, "Elbow Double-Arrow Connector"}},
        {2644, {msoControlButton, "Curved Arrow Connector"}},
        {2645, {msoControlButton, "Curved Double-Arrow Connector"}},
    };
    // Built once on first use: a copy of the catalogue with the flowchart symbols added, so later
    // calls return the same map.
    static const std::map<long, BuiltInControl> withSymbols = [] {
        std::map<long, BuiltInControl> all = catalogue;
        // The flowchart symbols 1190 to 1218 (1212 is not used).
        static const char* const symbols[] = {"Flowchart: Process",
                                              "Flowchart: Alternate Process",
                                              "Flowchart: Decision",
                                              "Flowchart: Data",
                                              "Flowchart: Predefined Process",
                                              "Flowchart: Internal Storage",
                                              "Flowchart: Document",
                                              "Flowchart: Multidocument",
                                              "Flowchart: Terminator",
                                              "Flowchart: Preparation",
                                              "Flowchart: Manual Input",
                                              "Flowchart: Manual Operation",
                                              "Flowchart: Connector",
                                              "Flowchart: Off-page Connector",
                                              "Flowchart: Card",
                                              "Flowchart: Punched Tape",
                                              "Flowchart: Summing Junction",
                                              "Flowchart: Or",
                                              "Flowchart: Collate",
                                              "Flowchart: Sort",
                                              "Flowchart: Extract",
                                              "Flowchart: Merge",
                                              nullptr,
                                              "Flowchart: Stored Data",
                                              "Flowchart: Sequential Access Storage",
                                              "Flowchart: Magnetic Disk",
                                              "Flowchart: Direct Access Storage",
                                              "Flowchart: Display",
                                              "Flowchart: Delay"};
        // The id advances for the null entry too, so each name lands on its own id: the 23rd entry
        // (index 22) is 1190 + 22 = 1212, which is left out, and the last is 1218.
        long id = 1190;
        for (const char* s : symbols) {
            if (s != nullptr) all[id] = {office::msoControlButton, s};
            ++id;
        }
        return all;
    }();
    return withSymbols;
}

// Treats msoBarLeft through msoBarBottom as the docked edges; any other value, floating included,
// is not docked.
bool IsDockedEdge(long position) { return position >= office::msoBarLeft && position <= office::msoBarBottom; }

// Builds the host's "Method 'X' of object 'Y' failed" error.
[[noreturn]] void MethodFailed(const char* member, const char* object) {
    throw VbError(kMethodFailed, std::string("Method '") + member + "' of object '" + object + "' failed");
}

}  // namespace

// ---- ControlList

std::shared_ptr<office::CommandBarControl> CommandBars::ControlList::Item(long index) {
    // Indexes are 1-based: with three controls, 1 to 3 are valid and 0 or 4 fail.
    if (index < 1 || index > Count()) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return items[static_cast<size_t>(index - 1)];
}

void CommandBars::ControlList::Append(const std::shared_ptr<Control>& control) {
    // The weak back-link is what Delete, Children and UserClick follow to find the list and bar
    // holding the control.
    control->parentList_ = shared_from_this();
    items.push_back(control);
}

// Custom controls are made blank and keep the parameter; built-ins come from the catalogue, so an
// unknown or withdrawn id fails in MakeBuiltIn. The fault key carries the parameter for custom
// controls and the id for built-ins.
std::shared_ptr<office::CommandBarControl> CommandBars::ControlList::Add(long type, long id,
                                                                         const std::string& parameter,
                                                                         bool temporary) {
    Faults& faults = bars_.app_.GetHost().Faults();
    std::shared_ptr<Control> control;
    if (id == office::kCustomControlId) {
        faults.Check("CommandBarControls.Add " + parameter);
        // A custom control can only be a button or a pop-up.
        if (type != office::msoControlButton && type != office::msoControlPopup)
            throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
        control = std::make_shared<Control>(bars_, type, id, "");
        control->parameter_ = parameter;
    } else {
        faults.Check("CommandBarControls.Add " + std::to_string(id));
        control = bars_.MakeBuiltIn(id);
        // A built-in pop-up stays a pop-up whatever type is asked for.
        if (control->type_ != office::msoControlPopup && type == office::msoControlPopup)
            throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    }
    // The control is appended to this list only after every check has passed, so a failed Add
    // leaves the list unchanged.
    control->temporary_ = temporary;
    Append(control);
    return control;
}

// ---- Control

CommandBars::Control::Control(CommandBars& bars, long type, long id, std::string caption)
    : bars_(bars), type_(type), id_(id), caption_(std::move(caption)) {}

void CommandBars::Control::SetCaption(const std::string& caption) {
    // The fault check runs before the caption changes, so a triggered fault leaves the old
    // caption.
    bars_.app_.GetHost().Faults().Check("CommandBarControl.Caption");
    caption_ = caption;
}

std::string CommandBars::Control::Parameter() {
    bars_.app_.GetHost().Faults().Check("CommandBarControl.Parameter");
    return parameter_;
}

// The edit-mode test is made on each call, so Open re-enables as soon as edit mode ends, with no
// stored state changing.
bool CommandBars::Control::Enabled() {
    // The host disables Open while a cell is being edited.
    if (id_ == kOpen && bars_.app_.EditMode()) return false;
    return enabled_;
}

void CommandBars::Control::Delete() {
    auto list = parentList_.lock();
    // A control already deleted, or never placed, has no list to leave.
    if (!list) MethodFailed("Delete", "CommandBarControl");
    // The shared pointer to this control is what std::erase compares against the list's entries.
    auto self = shared_from_this();
    std::erase(list->items, self);
    // Clearing the link makes a second Delete fail.
    parentList_.reset();
}

CommandBars::ControlList& CommandBars::Control::Children() {
    if (type_ != office::msoControlPopup) throw VbError(vberr::kNotSupported, "Object doesn't support this property or method");
    // The child list is created on first use; it records the bar owning this pop-up's list, or
    // none if the pop-up is detached, and this pop-up as its owner.
    if (!children_) {
        std::shared_ptr<Bar> bar;
        if (auto list = parentList_.lock()) bar = list->OwningBar();
        children_ = std::make_shared<ControlList>(bars_, bar, weak_from_this());
    }
    return *children_;
}

office::CommandBarControls& CommandBars::Control::Controls() { return Children(); }

const std::vector<std::string>& CommandBars::Control::Items() const {
    if (type_ != office::msoControlSplitDropdown)
        throw VbError(vberr::kNotSupported, "Object doesn't support this property or method");
    // Split drop-downs other than Undo list nothing.
    static const std::vector<std::string> none;
    // Undo's items are the application's undo list itself, so they follow RecordUndo and
    // ForgetUndo without copying.
    return id_ == kUndo ? bars_.app_.UndoList() : none;
}

long CommandBars::Control::ListCount() { return static_cast<long>(Items().size()); }

std::string CommandBars::Control::List(long index) {
    const auto& items = Items();
    // 1-based like the other lists: with two undo steps only 1 and 2 are valid.
    if (index < 1 || index > static_cast<long>(items.size()))
        throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    return items[static_cast<size_t>(index - 1)];
}

// Every button-only member calls this first; pop-ups and drop-downs fail as unsupported, whichever
// member was named.
void CommandBars::Control::RequireButton(const char* /*member*/) const {
    if (type_ != office::msoControlButton)
        throw VbError(vberr::kNotSupported, "Object doesn't support this property or method");
}

long CommandBars::Control::Style() {
    RequireButton("Style");
    return style_;
}

void CommandBars::Control::SetStyle(long style) {
    RequireButton("Style");
    if (style < office::msoButtonAutomatic || style > office::msoButtonIconAndCaption)
        throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    style_ = style;
}

long CommandBars::Control::FaceId() {
    RequireButton("FaceId");
    // An explicitly set face id wins; otherwise a built-in shows its own id as its face and a
    // custom control shows 0.
    return faceId_ != 0 ? faceId_ : (BuiltIn() ? id_ : 0);
}

void CommandBars::Control::SetFaceId(long faceId) {
    RequireButton("FaceId");
    faceId_ = faceId;
    // A new face id replaces any pasted or assigned picture and mask.
    face_.reset();
    mask_.reset();
}

void CommandBars::Control::PasteFace() {
    RequireButton("PasteFace");
    // Needs the host's clipboard service; without one the paste fails.
    os::Clipboard* board = bars_.app_.GetHost().Services().clipboard;
    if (board == nullptr) MethodFailed("PasteFace", "_CommandBarButton");
    const unsigned faceFormat = board->RegisterFormat("Toolbar Button Face");
    const unsigned maskFormat = board->RegisterFormat("Toolbar Button Mask");
    if (!board->Open()) MethodFailed("PasteFace", "_CommandBarButton");
    std::optional<std::vector<uint8_t>> face, mask;
    // The face and mask are taken only when both formats are on the clipboard; otherwise both stay
    // empty and the paste fails once the clipboard is closed.
    if (board->HasFormat(faceFormat) && board->HasFormat(maskFormat)) {
        face = board->GetData(faceFormat);
        mask = board->GetData(maskFormat);
    }
    // The clipboard is closed before any failure below is thrown.
    board->Close();
    std::shared_ptr<os::Picture> picture = face ? os::Picture::FromDib(*face) : nullptr;
    if (!picture || !mask) MethodFailed("PasteFace", "_CommandBarButton");
    face_ = picture;
    // The mask block is a one-bit bitmap; kept as a picture of its bits.
    const int w = picture->Width(), h = picture->Height();
    // Mask rows are padded to whole 32-bit words: a 16-pixel-wide face gives (16 + 31) / 32 * 4 =
    // 4 bytes a row.
    const size_t stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    constexpr size_t kBits = 48;  // header and two-colour table
    // The block must hold the 48-byte header and colour table plus h full rows.
    if (mask->size() < kBits + stride * h) MethodFailed("PasteFace", "_CommandBarButton");
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored bottom-up, so picture row y reads stored row h - 1 - y, and pixel x
            // sits in byte x / 8 of that row.
            uint8_t byte = (*mask)[kBits + stride * (h - 1 - y) + x / 8];
            // The highest bit of each byte is the leftmost pixel; a set bit becomes white and a
            // clear one black.
            bits[static_cast<size_t>(y) * w + x] = ((byte >> (7 - x % 8)) & 1) ? 0x00FFFFFF : 0;
        }
    mask_ = os::Picture::Bitmap(w, h, std::move(bits), "clipboard mask", 1);
    // Clearing the face id lets the pasted picture stand in place of a numbered face.
    faceId_ = 0;
}

void CommandBars::Control::SetPicture(std::shared_ptr<const os::Picture> picture) {
    RequireButton("Picture");
    // The member came with version 10.
    if (bars_.app_.MajorVersion() < 10)
        throw VbError(vberr::kNotSupported, "Object doesn't support this property or method");
    if (!picture) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    face_ = std::move(picture);
}

void CommandBars::Control::SetMask(std::shared_ptr<const os::Picture> mask) {
    RequireButton("Mask");
    if (bars_.app_.MajorVersion() < 10)
        throw VbError(vberr::kNotSupported, "Object doesn't support this property or method");
    if (!mask) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    mask_ = std::move(mask);
}

long CommandBars::Control::State() {
    // The Snap buttons hold no state of their own; they report the application's options, -1 for
    // on and 0 for off.
    if (id_ == kSnapToGrid) return bars_.app_.SnapToGrid() ? -1 : 0;
    if (id_ == kSnapToShape) return bars_.app_.SnapToShape() ? -1 : 0;
    return state_;
}

void CommandBars::Control::SetState(long state) {
    // The Snap buttons' state can only change through Execute, which flips the application option.
    if (id_ == kSnapToGrid || id_ == kSnapToShape) MethodFailed("State", "_CommandBarButton");
    state_ = state;
}

void CommandBars::Control::Execute() {
    // A disabled control fails, so Open cannot run while a cell is being edited.
    if (!Enabled()) MethodFailed("Execute", "_CommandBarButton");
    // A custom control only raises its Click event and does nothing further.
    if (!BuiltIn()) {
        bool cancel = false;
        click_.Raise(*this, cancel);
        return;
    }
    // Built-ins count their runs and write a journal entry naming their id before any effect.
    ++executed;
    bars_.app_.GetHost().Journal().Add({"commandbar", "", "built-in " + std::to_string(id_), {}});
    if (id_ == kSnapToGrid) bars_.app_.SetSnapToGrid(!bars_.app_.SnapToGrid());
    if (id_ == kSnapToShape) bars_.app_.SetSnapToShape(!bars_.app_.SnapToShape());
}

excel::EventConnection CommandBars::Control::ConnectClick(ClickHandler handler) {
    return click_.Connect(std::move(handler));
}

// ---- Bar

CommandBars::Bar::Bar(CommandBars& bars, std::string name, bool builtIn)
    : bars_(bars), name_(std::move(name)), builtIn_(builtIn) {}

CommandBars::ControlList& CommandBars::Bar::List() {
    // Created on first use, owned by this bar, with no owning control, which marks it as a bar's
    // top-level list.
    if (!controls_) controls_ = std::make_shared<ControlList>(bars_, weak_from_this(), std::weak_ptr<Control>());
    return *controls_;
}

void CommandBars::Bar::SetPosition(long position) {
    bars_.app_.GetHost().Faults().Check("CommandBar.Position");
    // Only the docked edges and floating are accepted.
    if (!IsDockedEdge(position) && position != office::msoBarFloating)
        throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    // A move to a different edge takes the row after the last visible bar already there: with
    // visible bars at rows 1 and 2 of the bottom edge, the moved bar gets row 3. Staying at the
    // same edge, or floating, keeps the row.
    if (position != position_ && IsDockedEdge(position)) {
        // Docked at another edge: the bar takes a new last row there.
        long last = 0;
        for (const auto& b : bars_.bars_)
            if (b.get() != this && b->visible && b->position_ == position) last = std::max(last, b->rowIndex_);
        rowIndex_ = last + 1;
    }
    position_ = position;
}

void CommandBars::Bar::SetWidth(long width) {
    // Width and Height can only be set while the bar floats.
    if (position_ != office::msoBarFloating) MethodFailed("Width", "CommandBar");
    width_ = width;
}

void CommandBars::Bar::SetHeight(long height) {
    if (position_ != office::msoBarFloating) MethodFailed("Height", "CommandBar");
    height_ = height;
}

void CommandBars::Bar::SetRowIndex(long row) {
    // Rows start at 1; larger rows are clamped to one past the last visible bar at the same edge,
    // so asking for 5 when the others end at row 2 gives 3.
    if (row < 1) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    long last = 0;
    for (const auto& b : bars_.bars_)
        if (b.get() != this && b->visible && b->position_ == position_) last = std::max(last, b->rowIndex_);
    rowIndex_ = std::min(row, last + 1);
}

void CommandBars::Bar::Delete() {
    // Built-in bars cannot be deleted.
    if (builtIn_) MethodFailed("Delete", "CommandBar");
    bars_.Remove(*this);
}

namespace {

std::shared_ptr<CommandBars::Control> Find(const std::vector<std::shared_ptr<CommandBars::Control>>& controls,
                                           const std::function<bool(CommandBars::Control&)>& match, bool recursive) {
    // Every control at one level is tested before any pop-up is searched, so a direct match beats
    // a nested one; pop-ups are then searched depth first in order.
    for (const auto& c : controls)
        if (match(*c)) return c;
    if (recursive)
        for (const auto& c : controls)
            if (c->Type() == office::msoControlPopup)
                if (auto found = Find(c->Children().items, match, true)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<office::CommandBarControl> CommandBars::Bar::FindControl(long id, bool recursive) {
    return Find(List().items, [&](Control& c) { return c.Id() == id; }, recursive);
}

std::shared_ptr<office::CommandBarControl> CommandBars::Bar::FindControlByTag(const std::string& tag) {
    // The tag search covers only the bar's top-level controls.
    return Find(List().items, [&](Control& c) { return c.Tag() == tag; }, false);
}

// ---- CommandBars

CommandBars::CommandBars(Application& app) : app_(app) {
    // The order bars are made in sets their Item indexes: the Worksheet Menu Bar is 1, Standard 2,
    // Drawing 3, Flowchart 4, Connectors 5 and Callouts 6.
    auto bar = [&](const char* name, bool visible) {
        auto b = std::make_shared<Bar>(*this, name, true);
        b->visible = visible;
        bars_.push_back(b);
        return b;
    };
    // Each placement makes a fresh control, so Open in the File menu and Open on Standard are
    // separate objects with their own settings.
    auto put = [&](ControlList& list, long id) {
        auto c = MakeBuiltIn(id);
        list.Append(c);
        return c;
    };

    auto menu = bar("Worksheet Menu Bar", true);
    auto& file = put(menu->List(), 30002)->Children();
    for (long id : {18L, kOpen, 106L}) put(file, id);
    auto& edit = put(menu->List(), 30003)->Children();
    for (long id : {kUndo, 21L, 19L, 22L}) put(edit, id);

    auto standard = bar("Standard", true);
    for (long id : {2520L, kOpen, 3L}) put(standard->List(), id);

    auto drawing = bar("Drawing", false);
    // Drawing is docked at the bottom while no other bar is visible there, so it takes row 1.
    drawing->SetPosition(office::msoBarBottom);
    auto& draw = put(drawing->List(), 30099)->Children();
    put(draw, 164);
    put(draw, 165);
    auto& snap = put(draw, 30098)->Children();
    put(snap, kSnapToGrid);
    put(snap, kSnapToShape);
    put(drawing->List(), 1111);

    // The AutoShapes sub-bars the user can tear off as bars of their own.
    auto flowchart = bar("Flowchart", false);
    // 1212 is skipped because the catalogue has no entry for it and MakeBuiltIn would refuse it.
    for (long id = 1190; id <= 1218; ++id)
        if (id != 1212) put(flowchart->List(), id);
    auto connectors = bar("Connectors", false);
    for (long id : {1042L, 2640L, 2641L, 1043L, 2642L, 2643L, 1044L, 2644L, 2645L}) put(connectors->List(), id);
    auto callouts = bar("Callouts", false);
    for (long id = 1172; id <= 1178; ++id) put(callouts->List(), id);
    for (long id = 1219; id <= 1223; ++id) put(callouts->List(), id);
    // The three torn-off bars are set to float only after they are filled; floating leaves their
    // rows unchanged.
    for (const auto& b : {flowchart, connectors, callouts}) b->SetPosition(office::msoBarFloating);
}

std::shared_ptr<CommandBars::Control> CommandBars::MakeBuiltIn(long id) {
    const auto& catalogue = Catalogue();
    auto it = catalogue.find(id);
    // Ids missing from the catalogue and ids withdrawn by Withdraw fail alike.
    if (it == catalogue.end() || std::find(withdrawn_.begin(), withdrawn_.end(), id) != withdrawn_.end())
        throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    return std::make_shared<Control>(*this, it->second.type, id, it->second.caption);
}

// Withdrawing affects only controls made afterwards; controls already placed keep working.
void CommandBars::Withdraw(long id) { withdrawn_.push_back(id); }

std::shared_ptr<office::CommandBar> CommandBars::Item(long index) {
    // 1-based over the bars in creation order, with added bars after the built-ins.
    if (index < 1 || index > Count()) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return bars_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<office::CommandBar> CommandBars::Item(const std::string& name) {
    if (auto bar = BarNamed(name)) return bar;
    // An unknown name fails as an invalid argument, not as out of range.
    throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
}

std::shared_ptr<CommandBars::Bar> CommandBars::BarNamed(const std::string& name) {
    for (auto& b : bars_)
        if (VbRules::TextEquals(b->Name(), name)) return b;
    return nullptr;
}

std::shared_ptr<office::CommandBarControl> CommandBars::FindControl(long id) {
    // Bars are searched in order and each one recursively, so for Open the copy in the menu bar's
    // File menu is found before the one on Standard.
    for (auto& b : bars_)
        if (auto c = b->FindControl(id, true)) return c;
    return nullptr;
}

std::shared_ptr<office::CommandBar> CommandBars::Add(const std::string& name, long position, bool menuBar,
                                                     bool temporary) {
    app_.GetHost().Faults().Check("CommandBars.Add");
    // Empty or already used names fail, and so does any request for a menu bar.
    if (name.empty() || BarNamed(name) || menuBar) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    auto bar = std::make_shared<Bar>(*this, name, false);
    bar->visible = false;
    bars_.push_back(bar);
    // An invalid position removes the new bar again before the error goes on, leaving the
    // collection as it was.
    try {
        bar->SetPosition(position);
    } catch (const VbError&) {
        bars_.pop_back();
        throw;
    }
    (void)temporary;
    return bar;
}

void CommandBars::Remove(const Bar& bar) {
    // Removes by identity, so only this bar object goes, whatever its name.
    std::erase_if(bars_, [&](const std::shared_ptr<Bar>& b) { return b.get() == &bar; });
}

// Unlike Item, the bar name must match exactly; the word is compared with each custom control's
// lower-cased parameter, so only a lower-case word can match.
std::shared_ptr<CommandBars::Control> CommandBars::FindCommand(const std::string& barName, const std::string& word) {
    for (const auto& bar : bars_)
        if (bar->Name() == barName)
            if (auto c = Find(bar->List().items,
                              [&](Control& c) { return !c.BuiltIn() && VbRules::LCase(c.parameter_) == word; }, true))
                return c;
    return nullptr;
}

// Models a user's click and reports why it could not happen: a missing or detached control, a bar
// no longer in the collection, a hidden bar or control, or a disabled one.
HostSession::Click CommandBars::UserClick(const std::shared_ptr<Control>& control) {
    if (!control) return HostSession::Click::NoSuchControl;
    auto list = control->parentList_.lock();
    if (!list) return HostSession::Click::NoSuchControl;
    auto bar = list->OwningBar();
    if (!bar || !BarNamed(bar->Name())) return HostSession::Click::NoSuchControl;
    if (!bar->visible || !control->Visible()) return HostSession::Click::Hidden;
    if (!control->Enabled()) return HostSession::Click::Disabled;
    // Each enclosing pop-up up to the bar must also be visible and enabled; the walk climbs
    // through each list's owning control and stops at the bar's top-level list, which has none.
    for (auto popup = list->Owner(); popup;) {
        if (!popup->Visible()) return HostSession::Click::Hidden;
        if (!popup->Enabled()) return HostSession::Click::Disabled;
        auto up = popup->parentList_.lock();
        popup = up ? up->Owner() : nullptr;
    }
    // Built-ins run through Execute, which checks Enabled again and applies their effect.
    if (control->BuiltIn()) {
        control->Execute();
        return HostSession::Click::Done;
    }
    // Every button event source bound to a custom control of the same tag
    // hears the click, whichever control of the tag was clicked.
    std::vector<std::shared_ptr<Control>> bound;
    std::function<void(const std::vector<std::shared_ptr<Control>>&)> walk =
        [&](const std::vector<std::shared_ptr<Control>>& items) {
            for (const auto& c : items) {
                // Only custom controls with at least one click handler are collected, across every
                // bar and every pop-up level.
                if (!c->BuiltIn() && c->Tag() == control->Tag() && c->click_.HasHandlers()) bound.push_back(c);
                if (c->Type() == office::msoControlPopup) walk(c->Children().items);
            }
        };
    for (const auto& b : std::vector<std::shared_ptr<Bar>>(bars_)) walk(b->List().items);
    for (const auto& c : bound) {
        bool cancel = false;
        // Each bound control raises its event with the clicked control as the sender, not itself.
        c->click_.Raise(*control, cancel);
    }
    return HostSession::Click::Done;
}

}  // namespace quillfen::standin
