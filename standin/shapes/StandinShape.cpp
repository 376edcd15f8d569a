#include "standin/shapes/StandinShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_set>

#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "standin/Worksheet.h"
#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/drawing/AutoSizeModel.h"
#include "standin/drawing/Utf8.h"
#include "standin/pictures/PictureCopier.h"
#include "standin/shapes/StandinConnectorFormat.h"
#include "standin/shapes/StandinFillFormat.h"
#include "standin/shapes/StandinGroupShapes.h"
#include "standin/shapes/StandinLineFormat.h"
#include "standin/shapes/StandinShadowFormat.h"
#include "standin/shapes/StandinShapeRange.h"
#include "standin/shapes/StandinShapes.h"
#include "standin/shapes/StandinTextFrame.h"
#include "standin/shapes/StandinTextFrame2.h"

namespace quillfen::standin {

namespace {

// The number the host raises when an object lacks a property or method; TextFrame on a picture
// raises it.
constexpr long kNotSupported = 438;
// How far an elbow connector runs out of a site before it turns back.
constexpr double kElbowStub = 18;

VbError OutOfRange() { return VbError(vberr::kApplicationDefined, "The specified value is out of range."); }
VbError NotSupported() { return VbError(kNotSupported, "Object doesn't support this property or method"); }
// Raised when a member applies only to another kind of shape; `what` completes the sentence, as in
// "a group".
VbError NotFor(const char* what) { return VbError(vberr::kApplicationDefined, std::string("This member can only be accessed for ") + what); }

// Unit step out of a connection site, chosen by the side SideOfAngle puts the angle on; y grows
// downwards, so Top gives (0, -1). After the switch it falls back to rightwards.
GeomPoint Direction(double angle) {
    switch (SideOfAngle(angle)) {
        case ShapeSide::Top: return {0, -1};
        case ShapeSide::Right: return {1, 0};
        case ShapeSide::Bottom: return {0, 1};
        case ShapeSide::Left: return {-1, 0};
    }
    return {1, 0};
}

// True when the angle leaves through the top or bottom side; this decides whether an elbow's legs
// run along y or along x.
bool Vertical(double angle) {
    const ShapeSide s = SideOfAngle(angle);
    return s == ShapeSide::Top || s == ShapeSide::Bottom;
}

// The cell index under a distance from the sheet's edge. A point on a
// boundary belongs to the next cell (top-left corner) or to the previous one
// (bottom-right corner), whichever convention the sheet's own look-up uses.
template <class At, class Start>
long CellAt(double x, At at, Start start, long max, bool boundaryToNext) {
    // The sheet's own look-up is clamped into 1..max first, then at most one step corrects a hit
    // exactly on a boundary.
    long c = std::clamp(at(x), 1L, max);
    if (boundaryToNext) {
        // Top-left case: if at(30) gives row 2 but row 3 starts at 30, an edge at 30 goes to row
        // 3.
        if (c < max && start(c + 1) <= x) ++c;
    } else {
        // Bottom-right case: if at(30) gives row 3 and row 3 starts at 30, an edge at 30 goes back
        // to row 2.
        if (c > 1 && start(c) >= x) --c;
    }
    return c;
}

// Packs a colour with red in the low byte, then green, then blue.
long Rgb(int r, int g, int b) { return r + g * 256L + b * 65536L; }

// A representative look for the host's style presets: the first column is
// dark, the others the six accent colours of the default theme.
const long kPresetColours[7] = {Rgb(0, 0, 0),     Rgb(79, 129, 189), Rgb(192, 80, 77),  Rgb(155, 187, 89),
                                Rgb(128, 100, 162), Rgb(75, 172, 198), Rgb(247, 150, 70)};

// Halves each channel, rounding down: 79, 129, 189 becomes 39, 64, 94.
long Darker(long rgb) { return Rgb(static_cast<int>((rgb & 0xFF) / 2), static_cast<int>(((rgb >> 8) & 0xFF) / 2), static_cast<int>(((rgb >> 16) & 0xFF) / 2)); }
// Moves each channel half way to 255, the step rounded down: 79 becomes 79 + 176 / 2 = 167.
long Lighter(long rgb) {
    auto up = [](long c) { return static_cast<int>(c + (255 - c) / 2); };
    return Rgb(up(rgb & 0xFF), up((rgb >> 8) & 0xFF), up((rgb >> 16) & 0xFF));
}

}  // namespace

// faults_ points at the owner's fault table; a shape that keeps a cached box starts stale, so its
// first read works the box out.
StandinShape::StandinShape(StandinShapes& owner, ShapeKind kind, long autoShapeType, std::string name)
    : owner_(&owner), faults_(&owner.Failures()), cold_(std::make_unique<Cold>(autoShapeType, std::move(name))), kind_(kind) {
    if (KeepsBox()) flags_ |= kStaleBox;
    // Each format object keeps a reference to this shape, so they are made once cold_ exists and
    // go with it.
    cold_->fillFormat_ = std::make_unique<StandinFillFormat>(*this);
    cold_->lineFormat_ = std::make_unique<StandinLineFormat>(*this);
    cold_->shadowFormat_ = std::make_unique<StandinShadowFormat>(*this);
    cold_->textFrame_ = std::make_unique<StandinTextFrame>(*this);
    cold_->textFrame2_ = std::make_unique<StandinTextFrame2>(*this);
    cold_->connectorFormat_ = std::make_unique<StandinConnectorFormat>(*this);
    cold_->groupItems_ = std::make_unique<StandinGroupShapes>(*this);
    // New text frames: the default font of the version; word wrap on from 12.
    const bool v12 = owner.Version() >= 12;
    cold_->text_.font = v12 ? FontSpec{"Calibri", 11} : FontSpec{"Arial", 10};
    cold_->text_.wordWrap = v12 ? -1 : 0;
    // Lines and connectors start with no fill.
    if (IsLineLike()) cold_->fill_.visible = 0;
    if (kind_ == ShapeKind::Picture) {
        // A picture shows no fill or outline until given one, and moves
        // with its cells without sizing with them.
        cold_->fill_.visible = 0;
        cold_->line_.visible = 0;
        cold_->placement_ = 2;
    }
}

StandinShape::~StandinShape() = default;
StandinShape::Cold::Cold(long autoShapeType, std::string name) : autoShapeType_(autoShapeType), name_(std::move(name)) {}
StandinShape::Cold::~Cold() {
    // Members are let go of here one after another, not each by its group's
    // own destructor in turn: groups nest as deep as the user groups again
    // and again, and a chain of destructors that deep runs out of stack.
    // A member held only here hands its own members over before it goes.
    std::vector<std::shared_ptr<StandinShape>> pending = std::move(children_);
    // A moved-from vector is left valid but unspecified, so it is cleared to be sure it is empty.
    children_.clear();
    while (!pending.empty()) {
        std::shared_ptr<StandinShape> member = std::move(pending.back());
        pending.pop_back();
        // A member still held elsewhere keeps its own members; only one held nowhere else has them
        // moved onto the list. When `member` goes at the end of the loop body its children_ is
        // already empty, so its own Cold destructor does no deep work.
        if (member.use_count() == 1) {
            std::vector<std::shared_ptr<StandinShape>>& inner = member->cold_->children_;
            pending.insert(pending.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
            inner.clear();
        }
    }
}

// Raised for any use of a shape that is off.
void StandinShape::Gone() { throw VbError(vberr::kApplicationDefined, "The object has been deleted."); }

// Order: an off shape raises the deleted error before any fault, then faults armed on the member
// name, then those armed on this shape's name.
void StandinShape::Use(std::string_view member) const {
    if (Off()) Gone();
    faults_->Check(member);
    faults_->CheckOn(member, cold_->name_);
}

// The scan variant counts the call on the owner's scan counter, whose check may raise, and looks
// for faults on this shape's name only when any fault is armed.
void StandinShape::Use(Faults::Counter ScanCounters::*counter, std::string_view member) const {
    if (Off()) Gone();
    (owner_->Scan().*counter).Check();
    if (faults_->AnyArmed()) faults_->CheckOn(member, cold_->name_);
}

// Fast path for properties a sheet scan reads often: with no flag set and the fault table open it
// only counts the call and answers from this shape. Any flag, stale or deleted, or a closed fault
// table sends it through Use, answering from Answering().
template <class Answer>
inline auto StandinShape::Scanned(Faults::Counter ScanCounters::*counter, std::string_view member, Answer answer) {
    if (flags_ != 0 || !faults_->Open()) return ScannedSlowly(counter, member, answer);
    (owner_->Scan().*counter).CountOpen();
    return answer(*this);
}

template <class Answer>
auto StandinShape::ScannedSlowly(Faults::Counter ScanCounters::*counter, std::string_view member, Answer answer) {
    Use(counter, member);
    return answer(Answering());
}

// False for a shape with no owner.
bool StandinShape::IsVersion12() const { return owner_ && owner_->Version() >= 12; }

// --- names and kinds ---

std::string StandinShape::Name() {
    Use("Shape.Name.Get");
    return cold_->name_;
}

void StandinShape::SetName(const std::string& name) {
    Use("Shape.Name");
    // An empty name, or one over 255 characters counted as decoded code points rather than UTF-8
    // bytes, is refused.
    if (name.empty() || DecodeUtf8(name).size() > 255) {
        throw VbError(vberr::kApplicationDefined, "Unable to set the Name property of the Shape class");
    }
    // The owner's name index is updated around the change, so look-ups stop finding the old name
    // and find the new one.
    owner_->Unindex(*this);
    cold_->name_ = name;
    owner_->Index(*this);
}

long StandinShape::Type() {
    return Scanned(&ScanCounters::type, "Shape.Type", [](const StandinShape& s) -> long {
        // A reported type set elsewhere overrides the kind; otherwise each kind maps to a host
        // shape type number, a picture's depending on whether it is linked.
        if (s.reportedType_ != 0) return s.reportedType_;
        switch (s.kind_) {
            case ShapeKind::AutoShape: case ShapeKind::Connector: return 1;
            case ShapeKind::TextBox: return 17;
            case ShapeKind::Line: return 9;
            case ShapeKind::Group: return 6;
            case ShapeKind::Picture: return s.cold_->linked_ ? 11 : 13;
        }
        return 1;
    });
}

long StandinShape::AutoShapeType() {
    Use("Shape.AutoShapeType");
    // A text box and a picture are rectangles.
    if (kind_ == ShapeKind::AutoShape) return cold_->autoShapeType_;
    // -2 for lines, connectors and groups.
    return kind_ == ShapeKind::TextBox || kind_ == ShapeKind::Picture ? 1 : -2;
}

void StandinShape::SetAutoShapeType(long type) {
    Use("Shape.AutoShapeType");
    // Only an autoshape may change type, and only to one the geometry table knows; Moved then
    // restales glued lines and groups, since sites move with the outline, and TextChanged refits
    // when AutoSize is on.
    if (kind_ != ShapeKind::AutoShape) throw NotFor("an AutoShape");
    if (!AutoShapeGeometry::Instance().HasType(static_cast<int>(type))) throw OutOfRange();
    cold_->autoShapeType_ = type;
    Moved();
    TextChanged();
}

bool StandinShape::Connector() {
    return Scanned(&ScanCounters::connector, "Shape.Connector",
                   [](const StandinShape& s) { return s.kind_ == ShapeKind::Connector; });
}

// --- geometry ---

GeomRect StandinShape::Box() {
    // Three sources: a group's cached union of members, a line-like shape's cached path bounds, or
    // the stored left, top, width and height, with the right and bottom edges added in double.
    if (kind_ == ShapeKind::Group) return GroupBox().cold_->groupBox_;
    if (IsLineLike()) return CachedPath().box;
    return GeomRect{left_, top_, static_cast<double>(left_) + width_, static_cast<double>(top_) + height_};
}

void StandinShape::WorkOutGroupBox() {
    // Kept, so that a scan of the sheet does not visit every member of
    // every group: each change below says so (Stale). Groups inside whose
    // boxes are stale are worked out first, from a list, not by recursion
    // (groups nest without bound); a group whose box is current has no
    // stale group inside it, so the walk stops there.
    std::vector<StandinShape*> pending{this};
    while (!pending.empty()) {
        StandinShape& g = *pending.back();
        const size_t before = pending.size();
        for (const auto& c : g.cold_->children_)
            if (c->kind_ == ShapeKind::Group && (c->flags_ & kStaleBox)) pending.push_back(c.get());
        // A member group is still stale: those were pushed on top and are worked out first, then
        // this one is revisited.
        if (pending.size() != before) continue;
        pending.pop_back();
        // An empty group gets a zero box at the origin.
        GeomRect r{0, 0, 0, 0};
        if (!g.cold_->children_.empty()) {
            // Starts from an inverted box, so the first member sets every edge.
            r = GeomRect{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
            for (const auto& c : g.cold_->children_) {
                const GeomRect b = c->Box();
                r.left = std::min(r.left, b.left);
                r.top = std::min(r.top, b.top);
                r.right = std::max(r.right, b.right);
                r.bottom = std::max(r.bottom, b.bottom);
            }
        }
        g.cold_->groupBox_ = r;
        // The group's own box fields mirror the union, so Left and Width read a group like any
        // other shape.
        g.left_ = static_cast<float>(r.left);
        g.top_ = static_cast<float>(r.top);
        g.width_ = static_cast<float>(r.Width());
        g.height_ = static_cast<float>(r.Height());
        g.flags_ &= static_cast<std::uint8_t>(~kStaleBox);
    }
}

void StandinShape::WorkOutBox() {
    if (kind_ == ShapeKind::Group) {
        WorkOutGroupBox();
    } else {
        CachedPath();
    }
}

// Only a shape that keeps its box takes the flag itself; its enclosing groups always do.
void StandinShape::Stale() {
    if (KeepsBox()) flags_ |= kStaleBox;
    AncestorsStale();
}

void StandinShape::AncestorsStale() {
    // A group whose box is stale has only stale groups around it (marked
    // with it, and none worked out before the groups inside it), so the
    // walk up stops at the first: moving every leaf of a deep group costs
    // the depth once, not once a leaf.
    for (auto p = cold_->parent_.lock(); p && !(p->flags_ & kStaleBox); p = p->cold_->parent_.lock()) p->flags_ |= kStaleBox;
}

// A line's path inputs changed, so its path and its enclosing groups must be worked out again.
void StandinShape::LineChanged() { Stale(); }

// Writes the box with no range check or AutoSize refit, then tells what depends on it.
void StandinShape::SetBoxRaw(double left, double top, double width, double height) {
    left_ = static_cast<float>(left);
    top_ = static_cast<float>(top);
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    Moved();
}

// A line-like shape's path box is marked stale; an ordinary shape's box is its stored fields and
// needs no flag, but its groups and every line glued to it do.
void StandinShape::Moved() {
    if (IsLineLike()) flags_ |= kStaleBox;
    AncestorsStale();
    for (StandinShape* line : cold_->gluedLines_) line->Stale();
}

// Records each glued line at most once so Moved can restale it; the pointers are not owned.
void StandinShape::GluedBy(StandinShape& line) {
    std::vector<StandinShape*>& lines = cold_->gluedLines_;
    if (std::find(lines.begin(), lines.end(), &line) == lines.end()) lines.push_back(&line);
}

void StandinShape::MoveBy(double dx, double dy) {
    if (kind_ == ShapeKind::Group) {
        // A group moves each leaf in turn, and each leaf restales its own ancestors.
        VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) { return leaf->MoveBy(dx, dy), true; });
    } else if (IsLineLike()) {
        // A glued end stays on its site; a free end moves.
        for (End* e : {&cold_->begin_, &cold_->end_}) {
            // EndPoint first brings a glued end to its site, or frees it if its target is gone, so
            // the site test below is current.
            EndPoint(*e);
            if (e->site == 0) e->point = GeomPoint{static_cast<float>(e->point.x + dx), static_cast<float>(e->point.y + dy)};
        }
        LineChanged();
    } else {
        left_ = static_cast<float>(left_ + dx);
        top_ = static_cast<float>(top_ + dy);
        Moved();
    }
}

// Scales about (ox, oy): a box at left 20, width 10, scaled from 10 by 2, becomes left 10 + 10 * 2
// = 30, width 20.
void StandinShape::ScaleFrom(double ox, double oy, double kx, double ky) {
    if (kind_ == ShapeKind::Group) {
        VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) { return leaf->ScaleFrom(ox, oy, kx, ky), true; });
    } else if (IsLineLike()) {
        for (End* e : {&cold_->begin_, &cold_->end_}) {
            EndPoint(*e);
            if (e->site == 0) {
                e->point = GeomPoint{static_cast<float>(ox + (e->point.x - ox) * kx), static_cast<float>(oy + (e->point.y - oy) * ky)};
            }
        }
        LineChanged();
    } else {
        SetBoxRaw(ox + (left_ - ox) * kx, oy + (top_ - oy) * ky, width_ * kx, height_ * ky);
    }
}

float StandinShape::Left() {
    return Scanned(&ScanCounters::left, "Shape.Left", [](const StandinShape& s) { return s.left_; });
}

void StandinShape::SetLeft(float points) {
    // Moves by the gap between the clamped target and the current box left, so a group or line
    // shifts all its members or free ends alike: a box at 30 set to -5 moves by -30 to 0.
    Use(&ScanCounters::left, "Shape.Left");
    // The sheet has no room left of its edge.
    MoveBy(std::max(points, 0.0f) - Box().left, 0);
}

float StandinShape::Top() {
    return Scanned(&ScanCounters::top, "Shape.Top", [](const StandinShape& s) { return s.top_; });
}

void StandinShape::SetTop(float points) {
    Use(&ScanCounters::top, "Shape.Top");
    // As SetLeft, against the box top.
    MoveBy(0, std::max(points, 0.0f) - Box().top);
}

float StandinShape::Width() {
    return Scanned(&ScanCounters::width, "Shape.Width", [](const StandinShape& s) {
        // A shape that keeps its box reports the stored width; others report left + width - left
        // worked in double and rounded back to float.
        if (s.KeepsBox()) return s.width_;
        return static_cast<float>((static_cast<double>(s.left_) + s.width_) - s.left_);
    });
}

void StandinShape::SetWidth(float points) {
    Use(&ScanCounters::width, "Shape.Width");
    // Negative widths are refused before anything changes.
    if (points < 0) throw OutOfRange();
    // A group or line-like shape is scaled from its box's left edge by new over old width, so a
    // 50-point group set to 100 scales by 2; a zero-width box cannot be scaled and is left as it
    // is.
    if (kind_ == ShapeKind::Group || IsLineLike()) {
        const GeomRect b = Box();
        if (b.Width() > 0) ScaleFrom(b.left, b.top, points / b.Width(), 1);
        return;
    }
    width_ = points;
    Moved();
    // With word wrap on, AutoSize keeps the new width and refits the height.
    if (cold_->text_.autoSize == 1 && IsVersion12() && cold_->text_.wordWrap != 0) Refit();
}

float StandinShape::Height() {
    return Scanned(&ScanCounters::height, "Shape.Height", [](const StandinShape& s) {
        if (s.KeepsBox()) return s.height_;
        return static_cast<float>((static_cast<double>(s.top_) + s.height_) - s.top_);
    });
}

void StandinShape::SetHeight(float points) {
    Use(&ScanCounters::height, "Shape.Height");
    // As SetWidth, but no AutoSize refit follows.
    if (points < 0) throw OutOfRange();
    if (kind_ == ShapeKind::Group || IsLineLike()) {
        const GeomRect b = Box();
        if (b.Height() > 0) ScaleFrom(b.left, b.top, 1, points / b.Height());
        return;
    }
    height_ = points;
    Moved();
}

excel::Range StandinShape::TopLeftCell() {
    Use("Shape.TopLeftCell");
    excel::Worksheet& ws = owner_->sheet_;
    const GeomRect b = Box();
    // The box's top and left edges pick the cell, an edge on a boundary counting towards the next
    // cell; the cell is fetched under a Faults::Quiet guard on the owner's faults.
    const long row = CellAt(b.top, [&](double y) { return ws.RowAt(y); }, [&](long r) { return ws.RowTop(r); }, ws.MaxRows(), true);
    const long col = CellAt(b.left, [&](double x) { return ws.ColumnAt(x); }, [&](long c) { return ws.ColumnLeft(c); }, ws.MaxColumns(), true);
    const Faults::Quiet own(owner_->faults_);
    return ws.Cells(row, col);
}

excel::Range StandinShape::BottomRightCell() {
    Use("Shape.BottomRightCell");
    excel::Worksheet& ws = owner_->sheet_;
    const GeomRect b = Box();
    // Bottom and right edges, an edge on a boundary counting towards the previous cell.
    const long row = CellAt(b.bottom, [&](double y) { return ws.RowAt(y); }, [&](long r) { return ws.RowTop(r); }, ws.MaxRows(), false);
    const long col = CellAt(b.right, [&](double x) { return ws.ColumnAt(x); }, [&](long c) { return ws.ColumnLeft(c); }, ws.MaxColumns(), false);
    const Faults::Quiet own(owner_->faults_);
    return ws.Cells(row, col);
}

long StandinShape::Placement() {
    Use("Shape.Placement");
    return cold_->placement_;
}

void StandinShape::SetPlacement(long placement) {
    Use("Shape.Placement");
    // Only 1 to 3 are accepted; a picture starts at 2.
    if (placement < 1 || placement > 3) throw OutOfRange();
    cold_->placement_ = placement;
}

// --- z-order, deletion, selection ---

size_t StandinShape::IndexInContainer() {
    // Zero-based place among its group's members or in the owner's order; a shape in neither
    // reports 0.
    if (auto p = cold_->parent_.lock()) return IndexAmong(p->cold_->children_);
    const size_t i = owner_->shapes_.IndexOf(*this);
    return i == ShapeOrder::npos ? 0 : i;
}

size_t StandinShape::IndexAmong(const std::vector<std::shared_ptr<StandinShape>>& list) {
    // The place found last time, or near it: a group's members change a few
    // places at a time, so the search widens from there.
    const size_t n = list.size();
    // With an empty list the cached place comes back unchanged.
    if (n == 0) return zIndex_;
    const size_t hint = std::min(zIndex_, n - 1);
    // Searches outwards from the hint, one step either side a round, caching what it finds: with
    // hint 3 in a list of 10 it checks 3, 4, 2, 5, 1 and so on.
    for (size_t d = 0; d < n; ++d) {
        if (hint + d < n && list[hint + d].get() == this) return zIndex_ = hint + d;
        if (d > 0 && d <= hint && list[hint - d].get() == this) return zIndex_ = hint - d;
        // Stops once both directions have run off the list; a shape not in it gets its old cached
        // place back.
        if (hint + d >= n && d >= hint) break;
    }
    return zIndex_;
}

void StandinShape::ZOrder(long command) {
    Use("Shape.ZOrder");
    // Values outside the four commands are refused before anything moves.
    if (command < excel::msoBringToFront || command > excel::msoSendBackward) throw OutOfRange();
    if (auto p = cold_->parent_.lock()) {
        // Among the members of its group.
        auto& list = p->cold_->children_;
        const size_t i = IndexAmong(list);
        const auto it = list.begin() + static_cast<std::ptrdiff_t>(i);
        const auto self = *it;
        switch (command) {
            case excel::msoBringToFront:
                list.erase(it);
                list.push_back(self);
                break;
            case excel::msoSendToBack:
                list.erase(it);
                list.insert(list.begin(), self);
                break;
            case excel::msoBringForward:
                if (i + 1 < list.size()) std::swap(list[i], list[i + 1]);
                break;
            default:
                if (i > 0) std::swap(list[i], list[i - 1]);
                break;
        }
        // Member order decides the first leaf, so cached leaf counts up the chain are reset and
        // the owner told.
        p->MembersChanged();
        return;
    }
    ShapeOrder& order = owner_->shapes_;
    const size_t i = order.IndexOf(*this);
    // A top-level shape missing from the owner's order is left alone.
    if (i == ShapeOrder::npos) return;
    switch (command) {
        case excel::msoBringToFront: {
            auto self = order[i];
            order.Erase(i);
            order.PushBack(std::move(self));
            break;
        }
        case excel::msoSendToBack: {
            auto self = order[i];
            order.Erase(i);
            order.PushFront(std::move(self));
            break;
        }
        case excel::msoBringForward:
            if (i + 1 < order.size()) order.Swap(i, i + 1);
            break;
        default:
            if (i > 0) order.Swap(i, i - 1);
            break;
    }
}

long StandinShape::ZOrderPosition() {
    Use("Shape.ZOrderPosition");
    // One-based, from the zero-based container index.
    return static_cast<long>(IndexInContainer()) + 1;
}

void StandinShape::MarkDeleted() {
    // The sheet keeps a deleted shape for the handles that may still name
    // it, but never draws it again: a picture's pixels are given back now,
    // not when the sheet goes.
    auto mark = [](StandinShape& s) {
        // A shape no longer alive is not unindexed again.
        if (s.Alive()) s.owner_->Unindex(s);
        s.flags_ |= kDeleted;
        s.cold_->picture_.reset();
        // Moved restales ancestors and glued lines, which then recheck their targets when next
        // read.
        s.Moved();
    };
    mark(*this);
    // Every member at any depth is marked too, so their pixels are let go with the group's.
    VisitMembers([&](const std::shared_ptr<StandinShape>& m) { return mark(*m), true; });
}

void StandinShape::Delete() {
    Use("Shape.Delete");
    // Order: glue to this shape is released, it leaves its group, whose box and leaf counts are
    // restaled, or the owner's order, it and all its members leave the selection, and only then is
    // it marked deleted.
    owner_->ReleaseGlueTo(*this);
    // A strong reference taken before the erase keeps this object alive for the rest of the call.
    const auto self = Self();
    if (auto p = cold_->parent_.lock()) {
        auto& list = p->cold_->children_;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
        p->Stale();
        p->MembersChanged();
    } else if (const size_t i = owner_->shapes_.IndexOf(*this); i != ShapeOrder::npos) {
        owner_->shapes_.Erase(i);
    }
    std::unordered_set<const StandinShape*> going{this};
    VisitMembers([&](const std::shared_ptr<StandinShape>& m) { return going.insert(m.get()), true; });
    owner_->Unselect(going);
    MarkDeleted();
}

void StandinShape::Select(bool replace) {
    Use("Shape.Select");
    owner_->Select(Self(), replace);
}

// --- formats ---

excel::FillFormat& StandinShape::Fill() {
    Use("Shape.Fill");
    return *cold_->fillFormat_;
}

excel::LineFormat& StandinShape::Line() {
    Use("Shape.Line");
    return *cold_->lineFormat_;
}

excel::ShadowFormat& StandinShape::Shadow() {
    Use("Shape.Shadow");
    return *cold_->shadowFormat_;
}

excel::TextFrame& StandinShape::TextFrame() {
    Use("Shape.TextFrame");
    // Kinds without a text frame, such as a picture, raise 438.
    if (!HasTextFrame()) throw NotSupported();
    return *cold_->textFrame_;
}

excel::TextFrame2& StandinShape::TextFrame2() {
    Use("Shape.TextFrame2");
    // TextFrame2 also needs version 12 or later.
    if (!IsVersion12() || !HasTextFrame()) throw NotSupported();
    return *cold_->textFrame2_;
}

long StandinShape::ShapeStyle() {
    Use("Shape.ShapeStyle");
    if (!IsVersion12()) throw NotSupported();
    return cold_->shapeStyle_;
}

void StandinShape::SetShapeStyle(long preset) {
    Use("Shape.ShapeStyle");
    if (!IsVersion12()) throw NotSupported();
    // Shape presets are 1 to 42 and line presets 10001 to 10021, each laid out on a grid seven
    // columns wide.
    const bool shapePreset = preset >= 1 && preset <= 42;
    const bool linePreset = preset >= 10001 && preset <= 10021;
    if (!shapePreset && !linePreset) throw OutOfRange();
    // The preset is recorded as set; a later direct fill or line change does
    // not clear it, as on the host.
    cold_->shapeStyle_ = preset;
    ForEachTarget([&](StandinShape& s) {
        if (shapePreset) {
            // Preset 10 is row (10 - 1) / 7 + 1 = 2 and takes its accent from column (10 - 1) % 7
            // = 2.
            const int row = static_cast<int>((preset - 1) / 7) + 1;
            const long accent = kPresetColours[(preset - 1) % 7];
            s.cold_->fill_.visible = -1;
            // From row 4 the fill takes type 3 with a lighter back colour and gradient settings;
            // earlier rows fill with one colour, white in row 1.
            s.cold_->fill_.type = row >= 4 ? 3 : 1;
            s.cold_->fill_.foreColor = row == 1 ? 0xFFFFFF : accent;
            s.cold_->fill_.backColor = row >= 4 ? Lighter(accent) : s.cold_->fill_.foreColor;
            s.cold_->fill_.gradientStyle = row >= 4 ? 1 : 0;
            s.cold_->fill_.gradientVariant = row >= 4 ? 1 : 0;
            s.cold_->line_.visible = -1;
            // Outline: the accent in row 1, white in row 3, a darker accent otherwise; 2 points
            // wide in rows 1 and 2, 3 in row 3, 0.75 from row 4.
            s.cold_->line_.foreColor = row == 3 ? 0xFFFFFF : row == 1 ? accent : Darker(accent);
            s.cold_->line_.weight = row == 3 ? 3.0f : row <= 2 ? 2.0f : 0.75f;
            // From row 3 a shadow shows 2 points below; text is black in rows 1 and 4, white
            // elsewhere.
            s.cold_->shadow_.visible = row >= 3 ? -1 : 0;
            s.cold_->shadow_.foreColor = 0;
            s.cold_->shadow_.offsetX = 0;
            s.cold_->shadow_.offsetY = row >= 3 ? 2.0f : 0.0f;
            s.cold_->text_.color = row == 1 || row == 4 ? 0 : 0xFFFFFF;
        } else {
            // Preset 10008 is row 2, first column: dark, 2 points wide, with a shadow.
            const int row = static_cast<int>((preset - 10001) / 7) + 1;
            s.cold_->line_.visible = -1;
            s.cold_->line_.foreColor = kPresetColours[(preset - 10001) % 7];
            s.cold_->line_.weight = row == 1 ? 0.75f : row == 2 ? 2.0f : 3.0f;
            s.cold_->shadow_.visible = row >= 2 ? -1 : 0;
        }
    });
}

// --- connectors ---

excel::ConnectorFormat& StandinShape::ConnectorFormat() {
    Use("Shape.ConnectorFormat");
    if (kind_ != ShapeKind::Connector) throw NotFor("a connector shape");
    return *cold_->connectorFormat_;
}

const ShapeGeometry& StandinShape::Geometry() {
    const int type = GeometryType();
    GeometryCache& c = cold_->geometry_;
    // Worked out again only when the geometry type or size differ from the cached ones; its points
    // are relative to the shape's top-left, which Sites and Outline add on.
    if (!c.valid || c.type != type || c.width != width_ || c.height != height_) {
        c.geometry = AutoShapeGeometry::Instance().Evaluate(type, width_, height_);
        c.type = type;
        c.width = width_;
        c.height = height_;
        c.valid = true;
    }
    return c.geometry;
}

std::vector<ConnectionSite> StandinShape::Sites() {
    // Shapes without a preset outline have no sites.
    if (!HasPreset()) return {};
    std::vector<ConnectionSite> sites = Geometry().sites;
    for (ConnectionSite& s : sites) {
        s.pos.x += left_;
        s.pos.y += top_;
    }
    return sites;
}

long StandinShape::SiteCount() { return HasPreset() ? static_cast<long>(Geometry().sites.size()) : 0; }

bool StandinShape::SiteAt(long site, ConnectionSite& out) {
    // Sites are numbered from 1; an out-of-range number leaves `out` untouched and returns false.
    if (site < 1 || site > SiteCount()) return false;
    out = Geometry().sites[static_cast<size_t>(site - 1)];
    out.pos.x += left_;
    out.pos.y += top_;
    return true;
}

int StandinShape::GeometryType() const {
    // Text boxes and pictures take type 1, autoshapes their own; other kinds get 0.
    if (kind_ == ShapeKind::TextBox || kind_ == ShapeKind::Picture) return 1;
    return kind_ == ShapeKind::AutoShape ? static_cast<int>(cold_->autoShapeType_) : 0;
}

long StandinShape::ConnectionSiteCount() {
    Use("Shape.ConnectionSiteCount");
    return SiteCount();
}

GeomPoint StandinShape::EndPoint(End& end) {
    // A glued end follows its target's current site, and the point is kept so the end stays put if
    // the target goes. If the target is gone, not alive or lacks that site, the end turns free at
    // its last point and the line is restaled.
    if (end.site > 0) {
        auto target = end.shape.lock();
        ConnectionSite site;
        if (target && target->Alive() && target->SiteAt(end.site, site)) {
            end.point = site.pos;
            return end.point;
        }
        // The shape it was glued to is gone: the end stays where it was.
        end.site = 0;
        end.shape.reset();
        LineChanged();
    }
    return end.point;
}

void StandinShape::FreezeEnd(End& end) {
    // Unglues an end wherever it now sits.
    EndPoint(end);
    end.site = 0;
    end.shape.reset();
    LineChanged();
}

GeomPoint StandinShape::BeginPoint() { return EndPoint(cold_->begin_); }
GeomPoint StandinShape::EndPoint() { return EndPoint(cold_->end_); }

double StandinShape::SiteAngle(End& end, const GeomPoint& towards) {
    const GeomPoint at = EndPoint(end);
    if (end.site > 0) {
        ConnectionSite site;
        // EndPoint above left site above 0 only while the target is there, so the lock holds.
        end.shape.lock()->SiteAt(end.site, site);
        return site.angle;
    }
    // A free end leaves along the longer leg towards the other end.
    const double dx = towards.x - at.x, dy = towards.y - at.y;
    // Ties go horizontal: an end 10 right and 10 down leaves at 0.
    if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0 ? 0 : 180;
    return dy >= 0 ? 90 : 270;
}

std::pair<GeomPoint, GeomPoint> StandinShape::CurveControls() {
    const GeomPoint b = EndPoint(cold_->begin_);
    const GeomPoint e = EndPoint(cold_->end_);
    // Each control sits half the end-to-end distance out from its end along that end's direction:
    // ends 100 apart get controls 50 out.
    const double k = std::hypot(e.x - b.x, e.y - b.y) / 2;
    const GeomPoint db = Direction(SiteAngle(cold_->begin_, e)), de = Direction(SiteAngle(cold_->end_, b));
    return {GeomPoint{b.x + db.x * k, b.y + db.y * k}, GeomPoint{e.x + de.x * k, e.y + de.y * k}};
}

std::vector<GeomPoint> StandinShape::PathPoints() {
    const Path& path = CachedPath().path;
    // Copies only the used points of the fixed-size path array.
    return std::vector<GeomPoint>(path.pts.begin(), path.pts.begin() + static_cast<std::ptrdiff_t>(path.size));
}

StandinShape::EndInputs StandinShape::InputsOf(const End& end) {
    // A snapshot of what an end's path depends on, so CachedPath can tell whether anything
    // changed; for a glued end this takes in the target's type and box, left empty if the target
    // is already gone.
    EndInputs in;
    in.site = end.site;
    in.point = end.point;
    if (end.site == 0) return in;
    if (auto t = end.shape.lock()) {
        in.shape = t;
        in.target = t.get();
        in.type = t->GeometryType();
        in.left = t->left_;
        in.top = t->top_;
        in.width = t->width_;
        in.height = t->height_;
    }
    return in;
}

bool StandinShape::Unchanged(const End& end, const EndInputs& in) {
    if (end.site != in.site) return false;
    // Same site number and, for a free end, the same point.
    if (end.site == 0) return end.point.x == in.point.x && end.point.y == in.point.y;
    // Glued to the same shape, still there (so `target` may be read), in
    // the same place at the same size.
    const bool same = !end.shape.owner_before(in.shape) && !in.shape.owner_before(end.shape);
    if (!same || in.target == nullptr || end.shape.expired()) return false;
    const StandinShape& t = *in.target;
    return t.Alive() && t.GeometryType() == in.type && t.left_ == in.left && t.top_ == in.top && t.width_ == in.width &&
           t.height_ == in.height;
}

const StandinShape::PathCache& StandinShape::CachedPath() {
    PathCache& c = cold_->path_;
    // Nothing that the path depends on has changed since it was worked out
    // (every change of the line or of a shape it is glued to says so).
    if ((flags_ & kStaleBox) == 0) return c;
    // Stale, but with the same connector type and end inputs: the old path stands, and only the
    // box fields and flag are refreshed.
    if (c.valid && c.connectorType == cold_->connectorType_ && Unchanged(cold_->begin_, c.begin) &&
        Unchanged(cold_->end_, c.end)) {
        KeepLineBox();
        return c;
    }
    c.path = PathOf();  // brings glued ends up to date first
    c.begin = InputsOf(cold_->begin_);
    c.end = InputsOf(cold_->end_);
    c.connectorType = cold_->connectorType_;
    GeomRect& r = c.box;
    r = GeomRect{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                 std::numeric_limits<double>::lowest()};
    // The box is the bounds of every path point.
    for (size_t i = 0; i < c.path.size; ++i) {
        const GeomPoint& p = c.path.pts[i];
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    c.valid = true;
    KeepLineBox();
    return c;
}

void StandinShape::KeepLineBox() {
    // Mirrors the path's bounds into the box fields so Left and Width read a line like any shape,
    // and clears the stale flag.
    const GeomRect& b = cold_->path_.box;
    left_ = static_cast<float>(b.left);
    top_ = static_cast<float>(b.top);
    width_ = static_cast<float>(b.Width());
    height_ = static_cast<float>(b.Height());
    flags_ &= static_cast<std::uint8_t>(~kStaleBox);
}

StandinShape::Path StandinShape::PathOf() {
    Path out;
    auto add = [&out](const GeomPoint& p) { out.pts[out.size++] = p; };
    const GeomPoint b = EndPoint(cold_->begin_);
    const GeomPoint e = EndPoint(cold_->end_);
    // A line, or a connector of type 1, runs straight from end to end.
    if (kind_ == ShapeKind::Line || cold_->connectorType_ == 1) {
        add(b);
        add(e);
        return out;
    }
    const double ab = SiteAngle(cold_->begin_, e);
    const double ae = SiteAngle(cold_->end_, b);
    // Type 3 is sampled at kCurveSteps + 1 points of the cubic.
    if (cold_->connectorType_ == 3) {
        // A cubic leaving and entering along the site directions; sampled.
        const auto [c1, c2] = CurveControls();
        for (int i = 0; i <= kCurveSteps; ++i) {
            const double t = i / static_cast<double>(kCurveSteps), u = 1 - t;
            add({u * u * u * b.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                 u * u * u * b.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y});
        }
        return out;
    }
    // Elbow: leave and enter along the site directions; turn half way, or
    // run out past both ends where they point the same way or apart.
    GeomPoint pts[4];
    size_t n = 0;
    pts[n++] = b;
    const GeomPoint db = Direction(ab), de = Direction(ae);
    if (Vertical(ab) && Vertical(ae)) {
        double my = (b.y + e.y) / 2;
        // Two vertical exits turn at half height, unless both point the same way or away from the
        // middle: both leaving downwards from y 10 and y 50 run out to 50 + 18 = 68.
        if (db.y == de.y || (my - b.y) * db.y < 0 || (my - e.y) * de.y < 0) my = db.y > 0 ? std::max(b.y, e.y) + kElbowStub : std::min(b.y, e.y) - kElbowStub;
        pts[n++] = {b.x, my};
        pts[n++] = {e.x, my};
    } else if (!Vertical(ab) && !Vertical(ae)) {
        double mx = (b.x + e.x) / 2;
        if (db.x == de.x || (mx - b.x) * db.x < 0 || (mx - e.x) * de.x < 0) mx = db.x > 0 ? std::max(b.x, e.x) + kElbowStub : std::min(b.x, e.x) - kElbowStub;
        pts[n++] = {mx, b.y};
        pts[n++] = {mx, e.y};
    } else if (Vertical(ab)) {
        pts[n++] = {b.x, e.y};
    } else {
        pts[n++] = {e.x, b.y};
    }
    pts[n++] = e;
    for (size_t i = 0; i < n; ++i) {
        const GeomPoint& p = pts[i];
        // Points within 1e-9 of the one before are dropped, so ends that line up do not repeat a
        // corner.
        if (out.size == 0 || std::fabs(out.pts[out.size - 1].x - p.x) > 1e-9 || std::fabs(out.pts[out.size - 1].y - p.y) > 1e-9) add(p);
    }
    return out;
}

void StandinShape::RerouteConnections() {
    Use("Shape.RerouteConnections");
    if (kind_ != ShapeKind::Connector) throw NotFor("a connector shape");
    EndPoint(cold_->begin_);
    EndPoint(cold_->end_);
    auto bs = cold_->begin_.site > 0 ? cold_->begin_.shape.lock() : nullptr;
    auto es = cold_->end_.site > 0 ? cold_->end_.shape.lock() : nullptr;
    // Nothing to reroute with both ends free; a free end is one fixed candidate.
    if (!bs && !es) return;
    // The closest pair of sites; ties go to the lowest begin site, then the
    // lowest end site.
    const auto bSites = bs ? bs->Sites() : std::vector<ConnectionSite>{{cold_->begin_.point, 0}};
    const auto eSites = es ? es->Sites() : std::vector<ConnectionSite>{{cold_->end_.point, 0}};
    double best = std::numeric_limits<double>::max();
    size_t bi = 0, ei = 0;
    for (size_t i = 0; i < bSites.size(); ++i) {
        for (size_t j = 0; j < eSites.size(); ++j) {
            const double d = std::hypot(bSites[i].pos.x - eSites[j].pos.x, bSites[i].pos.y - eSites[j].pos.y);
            // A pair must be closer by more than 1e-9 to win, so ties keep the earlier pair.
            if (d < best - 1e-9) {
                best = d;
                bi = i;
                ei = j;
            }
        }
    }
    // Only glued ends are given new site numbers, one-based.
    if (bs) cold_->begin_.site = static_cast<long>(bi) + 1;
    if (es) cold_->end_.site = static_cast<long>(ei) + 1;
    LineChanged();
}

// --- groups ---

std::vector<std::shared_ptr<StandinShape>> StandinShape::Leaves() {
    std::vector<std::shared_ptr<StandinShape>> out;
    VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) { return out.push_back(leaf), true; });
    return out;
}

void StandinShape::MembersChanged() {
    // Every group from this one up forgets its leaf count; -1 means not known.
    for (StandinShape* g = this; g; g = g->cold_->parent_.lock().get()) g->cold_->leafCount_ = -1;
    if (owner_) owner_->MembersChanged();
}

void StandinShape::KnowLeaves() {
    if (cold_->leafCount_ >= 0) return;
    // Inner groups first, from a list: each group's count is the sum of its
    // members' and its first leaf its first member's.
    std::vector<StandinShape*> pending{this};
    while (!pending.empty()) {
        StandinShape& g = *pending.back();
        const size_t before = pending.size();
        for (const auto& c : g.cold_->children_)
            if (c->kind_ == ShapeKind::Group && c->cold_->leafCount_ < 0) pending.push_back(c.get());
        if (pending.size() != before) continue;
        pending.pop_back();
        long count = 0;
        StandinShape* first = nullptr;
        for (const auto& c : g.cold_->children_) {
            // A member group gives its known first leaf and count; an empty group gives null and
            // 0, so the next member supplies the first leaf.
            StandinShape* leaf = c->kind_ == ShapeKind::Group ? c->cold_->firstLeaf_ : c.get();
            if (!first) first = leaf;
            count += c->kind_ == ShapeKind::Group ? c->cold_->leafCount_ : 1;
        }
        g.cold_->leafCount_ = count;
        g.cold_->firstLeaf_ = first;
    }
}

long StandinShape::LeafCount() {
    KnowLeaves();
    return cold_->leafCount_;
}

StandinShape* StandinShape::FirstLeaf() {
    KnowLeaves();
    return cold_->firstLeaf_;
}

StandinShape& StandinShape::TopLevelAncestor() {
    StandinShape* top = this;
    StandinShape* hint = cold_->topHint_;
    // Starts from the cached top while it is alive and not dissolved, then climbs any parents it
    // has since gained, so a regrouped shape still ends at the outermost group.
    if (hint && hint->Alive() && !hint->IsDissolved()) top = hint;
    for (StandinShape* p = top->cold_->parent_.lock().get(); p; p = p->cold_->parent_.lock().get()) top = p;
    cold_->topHint_ = top;
    return *top;
}

StandinShape& StandinShape::ReadTarget() {
    // Reads of a group go to its first leaf; an empty group reads itself.
    if (kind_ != ShapeKind::Group) return *this;
    StandinShape* first = FirstLeaf();
    return first ? *first : *this;
}

void StandinShape::ForEachTarget(const std::function<void(StandinShape&)>& change) {
    if (kind_ != ShapeKind::Group) {
        change(*this);
        return;
    }
    // Writes to a group reach every leaf at any depth.
    VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) { return change(*leaf), true; });
}

excel::GroupShapes& StandinShape::GroupItems() {
    Use("Shape.GroupItems");
    if (kind_ != ShapeKind::Group) throw NotFor("a group");
    return *cold_->groupItems_;
}

std::shared_ptr<excel::ShapeRange> StandinShape::Ungroup() {
    Use("Shape.Ungroup");
    if (kind_ != ShapeKind::Group) throw NotFor("a group");
    // A group marked to ignore ungrouping gives an empty range and stays whole.
    if (cold_->ungroupIgnored_) {
        return std::make_shared<StandinShapeRange>(*owner_, std::vector<std::shared_ptr<StandinShape>>{});
    }
    const auto members = owner_->Ungroup(*this);
    return std::make_shared<StandinShapeRange>(*owner_, members);
}

std::shared_ptr<excel::Shape> StandinShape::ParentGroup() {
    Use("Shape.ParentGroup");
    // Null for a shape that is not in a group.
    return cold_->parent_.lock();
}

// --- text ---

std::string StandinShape::TextValue() const { return EncodeUtf8(cold_->text_.text); }

void StandinShape::TextChanged() {
    // Only AutoSize 1 refits.
    if (cold_->text_.autoSize == 1) Refit();
}

void StandinShape::Refit() {
    if (!HasTextFrame()) return;
    const AutoShapeGeometry& geo = AutoShapeGeometry::Instance();
    // Text boxes measure with preset type 1, autoshapes with their own; Moved afterwards restales
    // what depends on the box.
    const int type = kind_ == ShapeKind::TextBox ? 1 : static_cast<int>(cold_->autoShapeType_);
    const PresetGeometry& preset = geo.Preset(geo.PresetName(type));
    TextFrameMetrics frame;
    frame.font = cold_->text_.font;
    frame.marginLeft = cold_->text_.marginLeft;
    frame.marginRight = cold_->text_.marginRight;
    frame.marginTop = cold_->text_.marginTop;
    frame.marginBottom = cold_->text_.marginBottom;
    const std::string text = TextValue();
    const TextMeasurer& measurer = TextMeasurer::Current();
    // Before 12 there is no word wrap to keep: the shape fits the unwrapped text.
    if (IsVersion12() && cold_->text_.wordWrap != 0) {
        // The width stays and only the height is refitted.
        height_ = static_cast<float>(AutoSizeModel::FitHeight(preset, width_, height_, text, frame, measurer));
    } else {
        const AutoSizeModel::Size size = AutoSizeModel::FitUnwrapped(preset, text, frame, measurer);
        width_ = static_cast<float>(size.width);
        height_ = static_cast<float>(size.height);
    }
    Moved();
}

// --- drawing ---

std::vector<OutlinePath> StandinShape::Outline() {
    std::vector<OutlinePath> out;
    // Preset outlines are shifted from shape-relative to sheet points; lines and connectors become
    // one unfilled path; a shape with neither gives an empty list.
    if (HasPreset()) {
        out = Geometry().paths;
        for (OutlinePath& p : out) {
            for (PathCommand& c : p.commands) {
                for (GeomPoint& pt : c.pts) {
                    pt.x += left_;
                    pt.y += top_;
                }
            }
        }
    } else if (IsLineLike()) {
        OutlinePath p;
        p.filled = false;
        p.fillMode = "none";
        // The curve is drawn as one cubic command, not PathPoints' samples.
        if (kind_ == ShapeKind::Connector && cold_->connectorType_ == 3) {
            PathCommand move, curve;
            move.pts[0] = EndPoint(cold_->begin_);
            curve.kind = PathCommand::Kind::CubicTo;
            std::tie(curve.pts[0], curve.pts[1]) = CurveControls();
            curve.pts[2] = EndPoint(cold_->end_);
            p.commands = {move, curve};
            out.push_back(std::move(p));
            return out;
        }
        const auto pts = PathPoints();
        for (size_t i = 0; i < pts.size(); ++i) {
            PathCommand c;
            c.kind = i == 0 ? PathCommand::Kind::MoveTo : PathCommand::Kind::LineTo;
            c.pts[0] = pts[i];
            p.commands.push_back(c);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// A deleted shape raises before the clipboard is touched; injected faults
// raise once it has been emptied.
void StandinShape::Copy() {
    // Checked here rather than through Use, so a deleted shape raises before PictureCopier starts;
    // Use runs later in the callback.
    if (Off()) throw VbError(vberr::kApplicationDefined, "The object has been deleted.");
    PictureCopier::CopyShape(dynamic_cast<Worksheet&>(owner_->Sheet()), Self(), false, excel::xlScreen,
                             excel::xlPicture, [this] { Use("Shape.Copy"); });
}

void StandinShape::CopyPicture(excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format) {
    if (Off()) throw VbError(vberr::kApplicationDefined, "The object has been deleted.");
    PictureCopier::CopyShape(dynamic_cast<Worksheet&>(owner_->Sheet()), Self(), true, appearance, format,
                             [this] { Use("Shape.CopyPicture"); });
}

}  // namespace quillfen::standin
