#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/Shape.h"
#include "standin/Faults.h"
#include "standin/drawing/ShapeGeometry.h"
#include "standin/shapes/ShapeState.h"

namespace quillfen::standin {

class StandinShapes;
class StandinFillFormat;
class StandinLineFormat;
class StandinShadowFormat;
class StandinTextFrame;
class StandinTextFrame2;
class StandinConnectorFormat;
class StandinGroupShapes;
struct ImagePixels;

enum class ShapeKind : std::uint8_t { AutoShape, TextBox, Line, Connector, Group, Picture };

// The counters of the members a scan of the sheet asks of every shape, one
// set for each sheet.
struct ScanCounters {
    Faults::Counter type, connector, left, top, width, height;
};

// One drawing object of a stand-in sheet. Positions are kept in sheet
// coordinates (points from the sheet's top-left corner) for every shape,
// group members included; a group's box is the box around its members and
// a connector's the box around its path.
//
// A scan of the sheet asks every shape the same few members (Type,
// Connector, Left, Top, Width, Height): the object is just what they read,
// one cache line (a connector's box is kept there too, worked out again only
// after its ends or the shapes they are glued to have changed), and the
// rest lives apart. The sheet makes its shapes one after another, so a scan
// of a hundred thousand shapes streams a few megabytes instead of fetching
// two lines from each of a few hundred megabytes.
class alignas(64) StandinShape final : public excel::Shape {
public:
    StandinShape(StandinShapes& owner, ShapeKind kind, long autoShapeType, std::string name);
    ~StandinShape() override;

    // excel::Shape
    std::string Name() override;
    void SetName(const std::string& name) override;
    long Type() override;
    long AutoShapeType() override;
    void SetAutoShapeType(long type) override;
    bool Connector() override;
    float Left() override;
    void SetLeft(float points) override;
    float Top() override;
    void SetTop(float points) override;
    float Width() override;
    void SetWidth(float points) override;
    float Height() override;
    void SetHeight(float points) override;
    excel::Range TopLeftCell() override;
    excel::Range BottomRightCell() override;
    long Placement() override;
    void SetPlacement(long placement) override;
    void ZOrder(long command) override;
    long ZOrderPosition() override;
    void Delete() override;
    void Select(bool replace) override;
    void Copy() override;
    void CopyPicture(excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format) override;
    excel::FillFormat& Fill() override;
    excel::LineFormat& Line() override;
    excel::ShadowFormat& Shadow() override;
    excel::TextFrame& TextFrame() override;
    excel::TextFrame2& TextFrame2() override;
    long ShapeStyle() override;
    void SetShapeStyle(long preset) override;
    excel::ConnectorFormat& ConnectorFormat() override;
    void RerouteConnections() override;
    long ConnectionSiteCount() override;
    excel::GroupShapes& GroupItems() override;
    std::shared_ptr<excel::ShapeRange> Ungroup() override;
    std::shared_ptr<excel::Shape> ParentGroup() override;

    // --- The stand-in's own side: state for tests and for drawing. ---
    // Some hosts report a connector drawn as a line with the line's type
    // (9); a test can make this shape answer another Type (0: its own).
    void SetReportedType(long type) { reportedType_ = static_cast<std::int32_t>(type); }
    // A test can make Ungroup answer without taking this group apart (an
    // empty range, no error), as a host that ignores the call would.
    void SetUngroupIgnored(bool on) { cold_->ungroupIgnored_ = on; }
    // Cuts the shape off its sheet (the sheet is going away).
    void Detach() {
        owner_ = nullptr;
        flags_ |= kDetached;
    }
    ShapeKind Kind() const { return kind_; }
    bool Alive() const { return (flags_ & (kDetached | kDeleted)) == 0; }
    // A handle of the sheet's own on this shape.
    std::shared_ptr<StandinShape> Self() const { return cold_->self_.lock(); }
    const std::string& NameValue() const { return cold_->name_; }
    const FillState& FillData() const { return cold_->fill_; }
    const LineState& LineData() const { return cold_->line_; }
    const ShadowState& ShadowData() const { return cold_->shadow_; }
    const TextState& TextData() const { return cold_->text_; }
    std::string TextValue() const;
    long ShapeStyleValue() const { return cold_->shapeStyle_; }
    long ConnectorTypeValue() const { return cold_->connectorType_; }
    // A picture's image as inserted; null for every other kind.
    const ImagePixels* PictureData() const { return cold_->picture_.get(); }
    // The outline at the current size, in sheet coordinates: the preset's
    // paths for AutoShapes and text boxes, the path of a line or connector;
    // none for a group (draw its members).
    std::vector<OutlinePath> Outline();
    // A line's or connector's begin and end points.
    GeomPoint BeginPoint();
    GeomPoint EndPoint();
    const std::vector<std::shared_ptr<StandinShape>>& Members() const { return cold_->children_; }
    std::shared_ptr<StandinShape> Parent() const { return cold_->parent_.lock(); }
    // A group's members at any depth, depth first in group order (a group
    // before its own members), until `visit` answers false; false when it
    // did. Groups nest as deep as the user groups again and again, so no
    // walk of a group tree recurses: each keeps its path in a list.
    template <class Visit>
    bool VisitMembers(Visit&& visit) const {
        struct Step {
            const std::vector<std::shared_ptr<StandinShape>>* list;
            size_t next;
        };
        std::vector<Step> path{{&cold_->children_, 0}};
        while (!path.empty()) {
            Step& at = path.back();
            if (at.next == at.list->size()) {
                path.pop_back();
                continue;
            }
            const std::shared_ptr<StandinShape>& m = (*at.list)[at.next++];
            if (!visit(m)) return false;
            if (m->kind_ == ShapeKind::Group && !m->cold_->children_.empty()) path.push_back({&m->cold_->children_, 0});
        }
        return true;
    }
    // The same walk over the leaves (members that are no group) alone.
    template <class Visit>
    bool VisitLeaves(Visit&& visit) const {
        return VisitMembers([&](const std::shared_ptr<StandinShape>& m) { return m->kind_ == ShapeKind::Group || visit(m); });
    }
    // A group's leaves: how many, and the first (null for none); kept
    // until a group inside it changes its members.
    long LeafCount();
    StandinShape* FirstLeaf();
    // Connection sites in sheet coordinates (none for lines, connectors,
    // groups).
    std::vector<ConnectionSite> Sites();
    long SiteCount();
    // Site number `site` (from 1) in sheet coordinates; false when there is none.
    bool SiteAt(long site, ConnectionSite& out);
    // Outline, text rectangle and sites relative to the shape's corner,
    // evaluated once per type and size and kept until either changes.
    const ShapeGeometry& Geometry();
    // For drawing, without the checks of the public members: the box in sheet
    // coordinates, the type whose preset gives the outline and text rectangle
    // (1 for a text box or picture, 0 for lines, connectors and groups), and whether the
    // sheet's host is version 12 or later (its look changed then).
    GeomRect Bounds() { return Box(); }
    int GeometryType() const;
    bool Version12() const { return IsVersion12(); }

private:
    friend class StandinShapes;
    friend class StandinFillFormat;
    friend class StandinLineFormat;
    friend class StandinShadowFormat;
    friend class StandinColorFormat;
    friend class StandinFont;
    friend class StandinCharacters;
    friend class StandinTextFrame;
    friend class StandinTextFrame2;
    friend class StandinTextRange2;
    friend class StandinConnectorFormat;
    friend class StandinGroupShapes;
    friend class StandinShapeRange;
    friend class ShapeOrder;

    struct End {
        std::weak_ptr<StandinShape> shape;
        long site = 0;
        GeomPoint point;
    };

    // Every member starts here: a deleted shape, or one of a sheet that is
    // gone, raises; then an injected fault of the member (for any shape, or
    // for this shape as "member@name") raises.
    void Use(std::string_view member) const;
    template <size_t N>
    void Use(const char (&member)[N]) const {
        if (Off()) Gone();
        faults_->Check(member);
        // The name lies apart from the shape: read only when needed.
        if (faults_->AnyArmed()) faults_->CheckOn(std::string_view(member, N - 1), cold_->name_);
    }
    // The same for a member a scan asks of every shape, through its counter.
    void Use(Faults::Counter ScanCounters::*counter, std::string_view member) const;
    // A member a scan reads: Use, the box brought up to date, then what
    // `answer` reads of the shape. Most calls find nothing to check and the
    // box current: they count and read.
    template <class Answer>
    auto Scanned(Faults::Counter ScanCounters::*counter, std::string_view member, Answer answer);
    template <class Answer>
    [[gnu::noinline]] auto ScannedSlowly(Faults::Counter ScanCounters::*counter, std::string_view member, Answer answer);
    // Deleted, ungrouped or cut off from its sheet: every member raises.
    bool Off() const { return (flags_ & (kDeleted | kDissolved | kDetached)) != 0; }
    bool IsDissolved() const { return (flags_ & kDissolved) != 0; }
    void SetDissolved(bool on) { flags_ = static_cast<std::uint8_t>(on ? flags_ | kDissolved : flags_ & ~kDissolved); }
    [[noreturn]] static void Gone();
    bool IsVersion12() const;
    bool HasTextFrame() const { return kind_ == ShapeKind::AutoShape || kind_ == ShapeKind::TextBox; }
    bool IsLineLike() const { return kind_ == ShapeKind::Line || kind_ == ShapeKind::Connector; }
    // Lines and groups keep a box worked out from their path or members.
    bool KeepsBox() const { return kind_ == ShapeKind::Group || IsLineLike(); }
    // Shapes whose outline, text rectangle and sites come from a preset.
    bool HasPreset() const { return HasTextFrame() || kind_ == ShapeKind::Picture; }

    // Geometry without checks.
    GeomRect Box();
    void MoveBy(double dx, double dy);
    void ScaleFrom(double originX, double originY, double kx, double ky);
    void SetBoxRaw(double left, double top, double width, double height);
    // This shape's place, size, type or life changed: the lines glued to it
    // must work out their paths again (and a line's own box is stale), and
    // so must the groups around it and around those lines.
    void Moved();
    // A line's ends or kind changed.
    void LineChanged();
    // This line's or group's box must be worked out again, and so must
    // those of the groups around it.
    void Stale();
    void AncestorsStale();
    // A line or group with its box up to date (left_ ... height_), as the
    // members answer it.
    StandinShape& LineBox() {
        if (flags_ & kStaleBox) CachedPath();
        return *this;
    }
    StandinShape& GroupBox() {
        if (flags_ & kStaleBox) WorkOutGroupBox();
        return *this;
    }
    void WorkOutGroupBox();
    void WorkOutBox();
    // The box as the members answer it: of a line or group the one kept
    // (only theirs go stale).
    StandinShape& Answering() {
        if (flags_ & kStaleBox) WorkOutBox();
        return *this;
    }
    // Keeps the path's box as the members answer it; the path is current.
    void KeepLineBox();
    // Remembers that a line has an end glued to this shape.
    void GluedBy(StandinShape& line);
    GeomPoint EndPoint(End& end);
    void FreezeEnd(End& end);
    std::vector<GeomPoint> PathPoints();  // polyline, curves sampled
    static constexpr int kCurveSteps = 16;
    struct Path {
        std::array<GeomPoint, kCurveSteps + 1> pts;
        size_t size = 0;
    };
    Path PathOf();
    // A line's or connector's path and box, worked out again only when an
    // end, the connector's type, or the place, size or type of a shape an
    // end is glued to has changed since: connectors are read far more often
    // than anything moves.
    struct EndInputs {
        long site = 0;
        GeomPoint point;
        std::weak_ptr<StandinShape> shape;
        const StandinShape* target = nullptr;
        int type = 0;
        double left = 0, top = 0, width = 0, height = 0;
    };
    struct PathCache {
        bool valid = false;
        long connectorType = 0;
        EndInputs begin, end;
        Path path;
        GeomRect box;
    };
    static EndInputs InputsOf(const End& end);
    static bool Unchanged(const End& end, const EndInputs& in);
    const PathCache& CachedPath();
    std::pair<GeomPoint, GeomPoint> CurveControls();
    double SiteAngle(End& end, const GeomPoint& towards);

    // Text: the refit that AutoSize does when its triggers fire.
    void TextChanged();
    void Refit();
    // Applies a change to this shape, or to every leaf member of a group.
    void ForEachTarget(const std::function<void(StandinShape&)>& change);
    std::vector<std::shared_ptr<StandinShape>> Leaves();
    // This group's members changed (taken out, put in, reordered): what is
    // kept about its leaves, and about those of the groups around it, is
    // worked out again when next asked.
    void MembersChanged();
    // Works out the leaf count and first leaf of this group and of every
    // group inside it whose are not known, inner groups first.
    void KnowLeaves();
    // The top-level shape this one belongs to (itself when top-level).
    StandinShape& TopLevelAncestor();
    // The shape whose format a read answers: itself, or a group's first leaf.
    StandinShape& ReadTarget();
    void MarkDeleted();
    // The shape's place among the sheet's top-level shapes, or among its
    // group's members.
    size_t IndexInContainer();
    size_t IndexAmong(const std::vector<std::shared_ptr<StandinShape>>& list);

    struct GeometryCache {
        bool valid = false;
        int type = 0;
        double width = 0, height = 0;
        ShapeGeometry geometry;
    };
    // Everything a scan does not read.
    struct Cold {
        Cold(long autoShapeType, std::string name);
        ~Cold();
        // The handle the sheet made the shape with, for handles of its own.
        std::weak_ptr<StandinShape> self_;
        long autoShapeType_;
        std::string name_;
        long placement_ = 1;
        bool ungroupIgnored_ = false;
        // Lines with an end glued to this shape (some may since have let go).
        std::vector<StandinShape*> gluedLines_;
        long shapeStyle_ = 0;
        FillState fill_;
        LineState line_;
        ShadowState shadow_;
        TextState text_;
        long connectorType_ = 1;
        std::shared_ptr<const ImagePixels> picture_;
        bool linked_ = false;
        End begin_, end_;
        std::vector<std::shared_ptr<StandinShape>> children_;
        std::weak_ptr<StandinShape> parent_;
        GeometryCache geometry_;
        PathCache path_;
        // A group's box around its members while its box is current.
        GeomRect groupBox_{0, 0, 0, 0};
        // A group's leaves, once worked out (-1: not known): how many, and
        // the first, which is what a read of the group's format answers and
        // what GroupItems(1) gives.
        long leafCount_ = -1;
        StandinShape* firstLeaf_ = nullptr;
        // The top-level ancestor found last time. A group keeps the members
        // it was made with for as long as it is not taken apart (Regroup
        // brings back the same members, nothing puts others in, a deleted
        // member takes its own members with it), so while that shape is
        // still on the sheet and not taken apart it is still an ancestor of
        // this one, and the way up starts from it.
        StandinShape* topHint_ = nullptr;

        std::unique_ptr<StandinFillFormat> fillFormat_;
        std::unique_ptr<StandinLineFormat> lineFormat_;
        std::unique_ptr<StandinShadowFormat> shadowFormat_;
        std::unique_ptr<StandinTextFrame> textFrame_;
        std::unique_ptr<StandinTextFrame2> textFrame2_;
        std::unique_ptr<StandinConnectorFormat> connectorFormat_;
        std::unique_ptr<StandinGroupShapes> groupItems_;
    };

    // --- One cache line: what a scan reads, after the interface's pointer. ---
    StandinShapes* owner_;
    Faults* faults_;  // the owner's
    std::unique_ptr<Cold> cold_;
    // Top-level: the slot in the sheet's ShapeOrder; a member: where it was
    // last found among its group's members.
    size_t zIndex_ = 0;
    ShapeKind kind_;
    // What keeps a member from answering at once, none for a shape on its
    // sheet: deleted; an ungrouped group waiting to be regrouped; its sheet
    // gone; a line's or group's box to be worked out again.
    enum : std::uint8_t { kDeleted = 1, kDissolved = 2, kDetached = 4, kStaleBox = 8 };
    std::uint8_t flags_ = 0;
    std::int32_t reportedType_ = 0;
    // The box: of an AutoShape, text box or picture its own; of a line or
    // connector the members' answers for its path's box, of a group for the
    // box around its members, unless kStaleBox.
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
static_assert(sizeof(StandinShape) == 64, "a shape is the one cache line a scan reads; the rest is Cold");

}  // namespace quillfen::standin
