#include "standin/shapes/StandinShapes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/excel/Application.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/shapes/StandinShapeRange.h"

namespace quillfen::standin {

namespace {

constexpr size_t kAhead = 8;

VbError OutOfRange() { return VbError(vberr::kApplicationDefined, "The specified value is out of range."); }
VbError NotFound() { return VbError(vberr::kInvalidProcedureCall, "The item with the specified name wasn't found."); }

}  // namespace

StandinShapes::StandinShapes(excel::Worksheet& sheet, standin::Faults& faults)
    : sheet_(sheet),
      faults_(faults),
      itemCounter_(faults.CounterOf("Shapes.Item")),
      nextCounter_(faults.CounterOf("Shapes._NewEnum.Next")),
      scan_{faults.CounterOf("Shape.Type"),  faults.CounterOf("Shape.Connector"), faults.CounterOf("Shape.Left"),
            faults.CounterOf("Shape.Top"),   faults.CounterOf("Shape.Width"),     faults.CounterOf("Shape.Height")} {}

StandinShapes::~StandinShapes() {
    // Handles that outlive the sheet raise instead of reaching a dead sheet.
    // Every shape the sheet made is in `made_`: top-level ones, members of
    // groups at any depth, groups taken apart, deleted ones.
    for (const auto& s : *made_) s->Detach();
}

void StandinShapes::Check(std::string_view member) const { faults_.Check(member); }

int StandinShapes::Version() {
    // The host's version is fixed for its lifetime; shapes ask on most calls.
    if (version_ != 0) return version_;
    const std::string v = sheet_.Application().Version();
    int major = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        major = major * 10 + (c - '0');
    }
    version_ = major;
    return major;
}

long StandinShapes::Count() {
    Check("Shapes.Count");
    return static_cast<long>(shapes_.size());
}

std::shared_ptr<excel::Shape> StandinShapes::Item(long index) {
    itemCounter_.Check();
    if (index < 1 || index > static_cast<long>(shapes_.size())) {
        throw VbError(vberr::kInvalidProcedureCall, "The index into the specified collection is out of bounds.");
    }
    const size_t i = static_cast<size_t>(index - 1);
    // Scans ask for the shapes in turn: the ones a few places ahead are
    // fetched into the cache while this one is read.
    if (i + kAhead < shapes_.size()) __builtin_prefetch(shapes_[i + kAhead].get());
    return std::shared_ptr<excel::Shape>(made_, shapes_[i].get());
}

// Hands the order as it stands at each fetch. The sheet must outlive it;
// the shapes it handed stay readable (a deleted one raises) while it lives.
class StandinShapes::Enumerator : public excel::ShapeEnumerator {
public:
    explicit Enumerator(StandinShapes& sheet) : sheet_(sheet), made_(sheet.made_) {}

    long Next(long count, excel::Shape** shapes) override {
        sheet_.nextCounter_.Check();
        if (count < 0) throw OutOfRange();
        const ShapeOrder& order = sheet_.shapes_;
        const size_t n = order.size();
        const size_t from = std::min(at_, n);
        const size_t taken = std::min(n - from, static_cast<size_t>(count));
        const ShapeOrder::Item* items = order.begin() + from;
        for (size_t k = 0; k < taken; ++k) shapes[k] = items[k].get();
        // The shapes of the next fetch are read into the cache while these
        // are visited.
        const size_t ahead = std::min(n - from - taken, taken);
        for (size_t k = 0; k < ahead; ++k) __builtin_prefetch(items[taken + k].get());
        at_ = from + taken;
        return static_cast<long>(taken);
    }

private:
    StandinShapes& sheet_;
    std::shared_ptr<const std::vector<std::shared_ptr<StandinShape>>> made_;
    size_t at_ = 0;
};

std::unique_ptr<excel::ShapeEnumerator> StandinShapes::NewEnum() {
    Check("Shapes._NewEnum");
    return std::make_unique<Enumerator>(*this);
}

size_t StandinShapes::FoldedHash::operator()(std::string_view name) const { return VbRules::TextHash(name); }

bool StandinShapes::FoldedEqual::operator()(std::string_view a, std::string_view b) const { return VbRules::TextEquals(a, b); }

void StandinShapes::Index(StandinShape& shape) { byName_[shape.NameValue()].push_back(&shape); }

void StandinShapes::Unindex(StandinShape& shape) {
    auto it = byName_.find(std::string_view(shape.NameValue()));
    if (it == byName_.end()) return;
    std::erase(it->second, &shape);
    if (it->second.empty()) byName_.erase(it);
}

std::shared_ptr<StandinShape> StandinShapes::Find(const std::string& name) {
    // Shapes not deleted are indexed; of those, dissolved groups are not on
    // the sheet. One such shape of the name is the answer; with more, the
    // sheet's order decides, below.
    auto it = byName_.find(std::string_view(name));
    if (it == byName_.end()) return nullptr;
    StandinShape* only = nullptr;
    for (StandinShape* s : it->second) {
        if (!s->Alive() || s->IsDissolved()) continue;
        if (only) {
            only = nullptr;
            break;
        }
        only = s;
    }
    if (only) return only->Self();
    for (const auto& s : shapes_) {
        if (VbRules::TextEquals(s->NameValue(), name)) return s;
    }
    // Then the members of groups, depth first.
    std::shared_ptr<StandinShape> found;
    for (const auto& s : shapes_) {
        s->VisitMembers([&](const std::shared_ptr<StandinShape>& m) {
            if (VbRules::TextEquals(m->NameValue(), name)) found = m;
            return !found;
        });
        if (found) return found;
    }
    return nullptr;
}

std::shared_ptr<excel::Shape> StandinShapes::Item(const std::string& name) {
    Check("Shapes.Item");
    auto s = Find(name);
    if (!s) throw NotFound();
    return s;
}

std::shared_ptr<excel::ShapeRange> StandinShapes::Range(const std::vector<std::string>& names) {
    Check("Shapes.Range");
    std::vector<std::shared_ptr<StandinShape>> found;
    for (const std::string& n : names) {
        auto s = Find(n);
        if (!s) throw NotFound();
        found.push_back(std::move(s));
    }
    return std::make_shared<StandinShapeRange>(*this, std::move(found));
}

std::shared_ptr<StandinShape> StandinShapes::New(ShapeKind kind, long autoShapeType, std::string name) {
    const bool line = kind == ShapeKind::Line || kind == ShapeKind::Connector;
    auto s = MakeShared<StandinShape>(line ? lineArena_ : arena_, *this, kind, autoShapeType, std::move(name));
    s->cold_->self_ = s;
    made_->push_back(s);
    return s;
}

std::shared_ptr<StandinShape> StandinShapes::Make(ShapeKind kind, long autoShapeType, const std::string& baseName) {
    ++counter_;
    auto s = New(kind, autoShapeType, baseName + " " + std::to_string(counter_));
    shapes_.PushBack(s);
    Index(*s);
    return s;
}

std::shared_ptr<excel::Shape> StandinShapes::AddShape(long autoShapeType, float left, float top, float width, float height) {
    Check("Shapes.AddShape");
    const AutoShapeGeometry& geo = AutoShapeGeometry::Instance();
    if (!geo.HasType(static_cast<int>(autoShapeType)) || width < 0 || height < 0) throw OutOfRange();
    auto s = Make(ShapeKind::AutoShape, autoShapeType, geo.DisplayName(static_cast<int>(autoShapeType)));
    s->SetBoxRaw(std::max(left, 0.0f), std::max(top, 0.0f), width, height);
    return s;
}

std::shared_ptr<excel::Shape> StandinShapes::AddConnector(long type, float beginX, float beginY, float endX, float endY) {
    Check("Shapes.AddConnector");
    if (type < 1 || type > 3) throw OutOfRange();
    static const char* const kNames[] = {"Straight Connector", "Elbow Connector", "Curved Connector"};
    auto s = Make(ShapeKind::Connector, -2, kNames[type - 1]);
    s->cold_->connectorType_ = type;
    s->cold_->begin_.point = GeomPoint{beginX, beginY};
    s->cold_->end_.point = GeomPoint{endX, endY};
    return s;
}

std::shared_ptr<excel::Shape> StandinShapes::AddTextbox(long orientation, float left, float top, float width, float height) {
    Check("Shapes.AddTextbox");
    if (orientation < 1 || orientation > 6 || width < 0 || height < 0) throw OutOfRange();
    auto s = Make(ShapeKind::TextBox, 1, "TextBox");
    s->cold_->text_.orientation = orientation;
    s->SetBoxRaw(std::max(left, 0.0f), std::max(top, 0.0f), width, height);
    return s;
}

std::shared_ptr<excel::Shape> StandinShapes::AddLine(float beginX, float beginY, float endX, float endY) {
    Check("Shapes.AddLine");
    auto s = Make(ShapeKind::Line, -2, Version() >= 12 ? "Straight Connector" : "Line");
    s->cold_->begin_.point = GeomPoint{beginX, beginY};
    s->cold_->end_.point = GeomPoint{endX, endY};
    return s;
}

std::shared_ptr<excel::Shape> StandinShapes::AddPicture(const std::string& fileName, long linkToFile,
                                                       long saveWithDocument, float left, float top, float width,
                                                       float height) {
    Check("Shapes.AddPicture");
    // A picture neither linked nor kept in the workbook would show nothing.
    if (linkToFile == excel::msoFalse && saveWithDocument == excel::msoFalse) throw OutOfRange();
    if ((width < 0 && width != -1) || (height < 0 && height != -1)) throw OutOfRange();
    // A folder, a pipe or a device is no file to the host, and is not opened.
    // A path the system cannot look up for another reason than its absence
    // (a folder the user may not enter) is told with that reason.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(fileName, ec);
    if (ec && status.type() != std::filesystem::file_type::not_found)
        throw VbError(vberr::kApplicationDefined, std::strerror(ec.value()));
    if (status.type() != std::filesystem::file_type::regular)
        throw VbError(vberr::kApplicationDefined, "The specified file wasn't found.");
    // The file is opened once, without waiting on what may have been put in
    // its place since (a FIFO, a device), and both its header and its
    // decode read what was opened.
    const OpenPicture open(fileName);
    if (!open.Opened()) throw VbError(vberr::kApplicationDefined, std::strerror(open.Error()));
    if (!open.Regular()) throw VbError(vberr::kApplicationDefined, "The specified file wasn't found.");
    // Refused before decoding: no picture of the types the host takes, a
    // header that declares no size its data holds, or a size too large. The
    // header is read once, and the decode goes by it.
    const PictureFile file = open.File();
    const PictureHeader header = ImageHeader::Read(file);
    if (header.Sized() && PictureDecoder::TooLarge(header.width, header.height))
        throw VbError(vberr::kApplicationDefined, "The picture is too large to insert.");
    auto image = PictureDecoder::ReadPixels(file, header);
    if (!image) throw VbError(vberr::kApplicationDefined, PictureDecoder::kNoPicture);
    // The image's own size at 96 pixels an inch.
    constexpr float kPointsPerPixel = 0.75f;
    if (width == -1) width = static_cast<float>(image->width) * kPointsPerPixel;
    if (height == -1) height = static_cast<float>(image->height) * kPointsPerPixel;
    auto s = Make(ShapeKind::Picture, -2, "Picture");
    s->cold_->picture_ = std::move(image);
    s->cold_->linked_ = linkToFile != excel::msoFalse;
    s->SetBoxRaw(std::max(left, 0.0f), std::max(top, 0.0f), width, height);
    return s;
}

// --- selection ---

void StandinShapes::SelectAll() {
    selection_.clear();
    for (const auto& s : shapes_) selection_.push_back(s);
}

std::vector<std::shared_ptr<StandinShape>> StandinShapes::Selection() {
    std::vector<std::shared_ptr<StandinShape>> out;
    for (const auto& w : selection_) {
        if (auto s = w.lock(); s && s->Alive()) out.push_back(s);
    }
    return out;
}

std::shared_ptr<excel::ShapeRange> StandinShapes::SelectionRange() {
    auto selected = Selection();
    if (selected.empty()) return nullptr;
    return std::make_shared<StandinShapeRange>(*this, std::move(selected));
}

void StandinShapes::ClearSelection() { selection_.clear(); }

void StandinShapes::Select(const std::shared_ptr<StandinShape>& shape, bool replace) {
    Select(std::span<const std::shared_ptr<StandinShape>>(&shape, 1), replace);
}

void StandinShapes::Select(std::span<const std::shared_ptr<StandinShape>> shapes, bool replace) {
    if (shapes.empty()) return;
    if (replace) selection_.clear();
    // One look-up set for the whole range, so that selecting N shapes does
    // not scan the selection N times.
    std::unordered_set<const StandinShape*> selected = SelectedSet();
    for (const auto& shape : shapes)
        if (selected.insert(shape.get()).second) selection_.push_back(shape);
}

std::unordered_set<const StandinShape*> StandinShapes::SelectedSet() const {
    std::unordered_set<const StandinShape*> selected;
    selected.reserve(selection_.size());
    for (const auto& w : selection_)
        if (auto s = w.lock()) selected.insert(s.get());
    return selected;
}

void StandinShapes::Unselect(const StandinShape& shape) {
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [&](const auto& w) { return w.lock().get() == &shape; }),
                     selection_.end());
}

void StandinShapes::Unselect(const std::unordered_set<const StandinShape*>& shapes) {
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), [&](const auto& w) { return shapes.count(w.lock().get()) > 0; }),
                     selection_.end());
}

// --- groups ---

std::shared_ptr<StandinShape> StandinShapes::Group(std::vector<std::shared_ptr<StandinShape>> shapes) {
    std::set<StandinShape*> distinct;
    for (const auto& s : shapes) {
        if (!s->Alive() || s->IsDissolved() || s->Parent() || !distinct.insert(s.get()).second) {
            throw VbError(vberr::kApplicationDefined, "Group method of ShapeRange class failed");
        }
    }
    if (distinct.size() < 2) throw VbError(vberr::kApplicationDefined, "Group method of ShapeRange class failed");
    // Members keep their z-order; the group takes the front-most one's place.
    // Each member knows its place: the export groups every shape of a long
    // flowchart, typing a decision groups three.
    std::vector<size_t> places;
    places.reserve(distinct.size());
    for (StandinShape* m : distinct) {
        const size_t at = shapes_.IndexOf(*m);
        if (at == ShapeOrder::npos) throw VbError(vberr::kApplicationDefined, "Group method of ShapeRange class failed");
        places.push_back(at);
    }
    std::sort(places.begin(), places.end());
    shapes.clear();
    for (size_t i : places) shapes.push_back(shapes_[i]);
    const size_t front = places.back() - (places.size() - 1);
    const std::unordered_set<const StandinShape*> selected = SelectedSet();
    const bool wasSelected = std::all_of(shapes.begin(), shapes.end(), [&](const auto& s) { return selected.count(s.get()) > 0; });
    shapes_.EraseAll(places);
    ++counter_;
    auto group = New(ShapeKind::Group, -2, "Group " + std::to_string(counter_));
    Index(*group);
    for (const auto& s : shapes) {
        s->cold_->parent_ = group;
        group->cold_->children_.push_back(s);
    }
    shapes_.Insert(front, std::span(&group, 1));
    MembersChanged();
    if (wasSelected) Select(group, true);
    return group;
}

std::vector<std::shared_ptr<StandinShape>> StandinShapes::Ungroup(StandinShape& group) {
    if (group.Parent()) throw VbError(vberr::kApplicationDefined, "Ungroup method of Shape class failed");
    const auto self = group.Self();
    const size_t at = shapes_.IndexOf(group);
    if (at == ShapeOrder::npos) throw VbError(vberr::kApplicationDefined, "Ungroup method of Shape class failed");
    const auto members = group.cold_->children_;
    const bool wasSelected = std::any_of(selection_.begin(), selection_.end(), [&](const auto& w) { return w.lock() == self; });
    shapes_.Erase(at);
    shapes_.Insert(at, members);
    for (const auto& m : members) m->cold_->parent_.reset();
    group.cold_->children_.clear();
    group.MembersChanged();
    group.SetDissolved(true);
    dissolved_.push_back(Dissolved{self, members});
    Unselect(group);
    if (wasSelected) {
        std::unordered_set<const StandinShape*> selected = SelectedSet();
        for (const auto& m : members)
            if (selected.insert(m.get()).second) selection_.push_back(m);
    }
    return members;
}

std::shared_ptr<StandinShape> StandinShapes::Regroup(StandinShape& member) {
    auto top = member.TopLevelAncestor().Self();
    // The most recent dissolved group the top-level ancestor belonged to.
    auto record = std::find_if(dissolved_.rbegin(), dissolved_.rend(), [&](const Dissolved& d) {
        return std::find(d.members.begin(), d.members.end(), top) != d.members.end();
    });
    if (record == dissolved_.rend()) throw VbError(vberr::kApplicationDefined, "Regroup method of ShapeRange class failed");
    for (const auto& m : record->members) {
        if (!m->Alive() || m->Parent() || !shapes_.Contains(*m)) {
            throw VbError(vberr::kApplicationDefined, "Regroup method of ShapeRange class failed");
        }
    }
    auto group = record->group;
    auto members = record->members;
    dissolved_.erase(std::next(record).base());
    // Back where its members are: at the place of the back-most of them.
    std::vector<size_t> places;
    for (const auto& m : members) places.push_back(shapes_.IndexOf(*m));
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    const size_t first = places.front();
    shapes_.EraseAll(places);
    for (const auto& m : members) {
        m->cold_->parent_ = group;
        group->cold_->children_.push_back(m);
    }
    group->SetDissolved(false);
    group->Stale();
    group->MembersChanged();
    shapes_.Insert(first, std::span(&group, 1));
    return group;
}

void StandinShapes::FollowCells(const std::function<void()>& resize) {
    // A place in a cell: the cell and the fractions of its size before the
    // point, as the host anchors shapes to cells.
    struct Place {
        long row = 1, column = 1;
        double fx = 0, fy = 0;
    };
    auto placeOf = [&](double x, double y, bool boundaryToNext) {
        Place p;
        p.row = std::clamp(sheet_.RowAt(y), 1L, sheet_.MaxRows());
        p.column = std::clamp(sheet_.ColumnAt(x), 1L, sheet_.MaxColumns());
        if (boundaryToNext) {
            if (p.row < sheet_.MaxRows() && sheet_.RowTop(p.row + 1) <= y) ++p.row;
            if (p.column < sheet_.MaxColumns() && sheet_.ColumnLeft(p.column + 1) <= x) ++p.column;
        } else {
            if (p.row > 1 && sheet_.RowTop(p.row) >= y) --p.row;
            if (p.column > 1 && sheet_.ColumnLeft(p.column) >= x) --p.column;
        }
        const double w = sheet_.ColumnLeft(p.column + 1) - sheet_.ColumnLeft(p.column);
        const double h = sheet_.RowTop(p.row + 1) - sheet_.RowTop(p.row);
        p.fx = w > 0 ? (x - sheet_.ColumnLeft(p.column)) / w : 0;
        p.fy = h > 0 ? (y - sheet_.RowTop(p.row)) / h : 0;
        return p;
    };
    auto pointOf = [&](const Place& p) {
        const double w = sheet_.ColumnLeft(p.column + 1) - sheet_.ColumnLeft(p.column);
        const double h = sheet_.RowTop(p.row + 1) - sheet_.RowTop(p.row);
        return GeomPoint{sheet_.ColumnLeft(p.column) + p.fx * w, sheet_.RowTop(p.row) + p.fy * h};
    };
    struct Anchor {
        std::shared_ptr<StandinShape> shape;
        Place topLeft, bottomRight;
    };
    std::vector<Anchor> anchors;
    for (const auto& s : shapes_) {
        if (s->cold_->placement_ == excel::xlFreeFloating) continue;
        const GeomRect b = s->Box();
        anchors.push_back(Anchor{s, placeOf(b.left, b.top, true), placeOf(b.right, b.bottom, false)});
    }
    resize();
    for (const Anchor& a : anchors) {
        const GeomRect b = a.shape->Box();
        const GeomPoint tl = pointOf(a.topLeft);
        a.shape->MoveBy(tl.x - b.left, tl.y - b.top);
        if (a.shape->cold_->placement_ != excel::xlMoveAndSize) continue;
        const GeomPoint br = pointOf(a.bottomRight);
        const GeomRect moved = a.shape->Box();
        const double kx = moved.Width() > 0 ? (br.x - tl.x) / moved.Width() : 1;
        const double ky = moved.Height() > 0 ? (br.y - tl.y) / moved.Height() : 1;
        a.shape->ScaleFrom(tl.x, tl.y, kx, ky);
    }
}

void StandinShapes::ReleaseGlueTo(StandinShape& shape) {
    std::unordered_set<const StandinShape*> gone{&shape};
    shape.VisitMembers([&](const std::shared_ptr<StandinShape>& m) { return gone.insert(m.get()), true; });
    auto release = [&](StandinShape& s) {
        if (s.Kind() != ShapeKind::Connector) return;
        for (StandinShape::End* e : {&s.cold_->begin_, &s.cold_->end_}) {
            if (e->site > 0 && gone.count(e->shape.lock().get())) s.FreezeEnd(*e);
        }
    };
    for (const auto& s : shapes_) {
        release(*s);
        s->VisitMembers([&](const std::shared_ptr<StandinShape>& m) { return release(*m), true; });
    }
}

}  // namespace quillfen::standin
