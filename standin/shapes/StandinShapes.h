#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/excel/Shapes.h"
#include "standin/Faults.h"
#include "standin/shapes/ShapeArena.h"
#include "standin/shapes/ShapeOrder.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::excel {
class Worksheet;
}

namespace quillfen::standin {

// The drawing layer of one stand-in worksheet.
//
// How it behaves as the host does, where the add-in depends on it:
// - The collection's order is the z-order, back to front. New shapes go to
//   the front; ZOrder moves a shape among its siblings (the sheet's top-level
//   shapes, or its group's members).
// - Automatic names are "<kind> <n>" with one counter per sheet for every
//   shape made ("Flowchart: Process 3", "Elbow Connector 4", "TextBox 5",
//   "Group 6", "Picture 7"); names set by code may repeat.
// - Pictures (AddPicture) are read from their file once, linked or not; a
//   width or height of -1 is the image's own at 96 pixels an inch (3/4
//   point a pixel); an image over 32,767 pixels a side or 2^26 pixels is
//   refused from its header. They report AutoShapeType 1, have no text frame, show
//   no fill or line until given one, and have a rectangle's four sites.
// - Item(name) and Range(names) find a shape at any depth, ignoring case:
//   the top-level shapes in z-order first, then group members depth first in
//   group order. Count, Item(index) and enumeration are top-level only.
// - Groups: Group needs two or more top-level shapes and puts the group at
//   the z-position of the front-most of them, members in z-order. Ungroup
//   puts the direct members at the group's place and remembers the group.
//   Regroup on a shape takes its top-level ancestor and rebuilds the most
//   recently dissolved group that ancestor was a direct member of, with its
//   old name, at the place of its back-most member; replaying names in
//   reverse order of ungrouping restores any nesting.
// - Version 12 on: ShapeStyle and TextFrame2 exist, new text frames wrap.
//   Before 12 both raise 438, and Characters.Text/Insert refuse more than 255
//   characters at once.
//
// Injectable faults (member names for Faults; "member@shape name" fails the
// member for that shape only): "Shapes.AddShape", "Shapes.AddConnector",
// "Shapes.AddTextbox", "Shapes.AddLine", "Shapes.AddPicture", "Shapes.Range", "Shape.Name" (set),
// "Shape.Name.Get" (read),
// "Shapes.Count", "Shapes.Item", "Shapes._NewEnum", "Shapes._NewEnum.Next",
// "Shape.Left", "Shape.Top", "Shape.Width", "Shape.Height" (read and set),
// "Shape.AutoShapeType", "Shape.Type", "Shape.Delete", "Shape.ZOrder",
// "Shape.Fill", "Shape.Line", "Shape.Shadow" (the shape has no such format),
// "Shape.TextFrame", "Shape.TextFrame2" (absent), "Shape.ShapeStyle",
// "Shape.Placement", "Shape.RerouteConnections", "Shape.Ungroup",
// "ShapeRange.Group", "ShapeRange.Regroup", "Characters.Text" (read and
// set), "Characters.Insert", "Font.Name", "Font.Size", "Font.Bold",
// "Font.Color", "TextFrame.AutoSize", "ConnectorFormat.BeginConnect",
// "ConnectorFormat.EndConnect".
class StandinShapes : public excel::Shapes {
public:
    StandinShapes(excel::Worksheet& sheet, standin::Faults& faults);
    ~StandinShapes() override;
    StandinShapes(const StandinShapes&) = delete;
    StandinShapes& operator=(const StandinShapes&) = delete;

    long Count() override;
    std::shared_ptr<excel::Shape> Item(long index) override;
    std::shared_ptr<excel::Shape> Item(const std::string& name) override;
    std::unique_ptr<excel::ShapeEnumerator> NewEnum() override;
    std::shared_ptr<excel::ShapeRange> Range(const std::vector<std::string>& names) override;
    std::shared_ptr<excel::Shape> AddShape(long autoShapeType, float left, float top, float width, float height) override;
    std::shared_ptr<excel::Shape> AddConnector(long type, float beginX, float beginY, float endX, float endY) override;
    std::shared_ptr<excel::Shape> AddTextbox(long orientation, float left, float top, float width, float height) override;
    std::shared_ptr<excel::Shape> AddLine(float beginX, float beginY, float endX, float endY) override;
    std::shared_ptr<excel::Shape> AddPicture(const std::string& fileName, long linkToFile, long saveWithDocument,
                                             float left, float top, float width, float height) override;
    void SelectAll() override;

    // --- The stand-in's own side. ---
    excel::Worksheet& Sheet() { return sheet_; }
    standin::Faults& Failures() { return faults_; }
    std::span<const std::shared_ptr<StandinShape>> TopLevel() const { return shapes_.View(); }
    // How many times a top-level shape has taken a new place in the
    // z-order (put in, moved, or moved to make room for another).
    size_t ZOrderMoves() const { return shapes_.Moves(); }
    // The selected shapes in selection order (empty when cells are selected).
    std::vector<std::shared_ptr<StandinShape>> Selection();
    std::shared_ptr<excel::ShapeRange> SelectionRange();
    void ClearSelection();
    // The host's major version, from the application's version string.
    int Version();
    const ScanCounters& Scan() const { return scan_; }
    size_t Membership() const { return membership_; }
    void MembersChanged() { ++membership_; }
    // Runs a change of row heights or column widths; shapes placed to move
    // with their cells (Placement 1 and 2) keep their place within the cells
    // under their corners, and those placed to size with them (1) also keep
    // their bottom-right corner's place. Free-floating shapes (3) stay.
    void FollowCells(const std::function<void()>& resize);

private:
    friend class StandinShape;
    friend class StandinShapeRange;

    class Enumerator;
    struct Dissolved {
        std::shared_ptr<StandinShape> group;
        std::vector<std::shared_ptr<StandinShape>> members;
    };

    std::shared_ptr<StandinShape> Find(const std::string& name);
    std::shared_ptr<StandinShape> Make(ShapeKind kind, long autoShapeType, const std::string& baseName);
    std::shared_ptr<StandinShape> New(ShapeKind kind, long autoShapeType, std::string name);
    void Select(const std::shared_ptr<StandinShape>& shape, bool replace);
    // Adds the shapes in their order, each once, after those already
    // selected (none left when `replace` and there is a shape to select).
    void Select(std::span<const std::shared_ptr<StandinShape>> shapes, bool replace);
    void Unselect(const StandinShape& shape);
    void Unselect(const std::unordered_set<const StandinShape*>& shapes);
    // The shapes selected now, for lookups by address.
    std::unordered_set<const StandinShape*> SelectedSet() const;
    std::shared_ptr<StandinShape> Group(std::vector<std::shared_ptr<StandinShape>> shapes);
    std::vector<std::shared_ptr<StandinShape>> Ungroup(StandinShape& group);
    std::shared_ptr<StandinShape> Regroup(StandinShape& member);
    // Ends glued to a shape (or to a member of it) stay where they are and
    // come unglued, as when the shape is deleted.
    void ReleaseGlueTo(StandinShape& shape);
    void Check(std::string_view member) const;
    template <size_t N>
    void Check(const char (&member)[N]) const {
        faults_.Check(member);
    }
    // Every shape not deleted, by name ignoring case, so that a look-up by
    // name does not walk the sheet.
    void Index(StandinShape& shape);
    void Unindex(StandinShape& shape);
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_map<std::string, std::vector<StandinShape*>, FoldedHash, FoldedEqual> byName_;

    excel::Worksheet& sheet_;
    standin::Faults& faults_;
    Faults::Counter itemCounter_, nextCounter_;
    ScanCounters scan_;
    // Lines and connectors are made apart from the other shapes: a run
    // sends each flow line to the back, so a walk in z-order reads the
    // lines newest first, then the symbols oldest first, and each of the
    // two then lies in one stretch of memory (each line the cache fetches
    // is read at once, its neighbour with it).
    std::shared_ptr<ShapeArena> arena_ = std::make_shared<ShapeArena>();
    std::shared_ptr<ShapeArena> lineArena_ = std::make_shared<ShapeArena>();
    // Every shape made on the sheet, deleted ones too, for as long as the
    // sheet or a handle from Item(index) lives. Those handles share this
    // one owner instead of each shape's own: a scan that visits every shape
    // then counts its handles on one count the cache keeps, not on one per
    // shape spread over the heap.
    std::shared_ptr<std::vector<std::shared_ptr<StandinShape>>> made_ =
        std::make_shared<std::vector<std::shared_ptr<StandinShape>>>();
    ShapeOrder shapes_;
    std::vector<std::weak_ptr<StandinShape>> selection_;
    std::vector<Dissolved> dissolved_;
    // Counts the changes of any group's members, so that a walk of a
    // group's members by index knows whether the place it stopped at still
    // stands.
    size_t membership_ = 0;
    long counter_ = 0;
    int version_ = 0;
};

}  // namespace quillfen::standin
