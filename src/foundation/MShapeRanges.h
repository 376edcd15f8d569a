#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace quillfen::excel {
class Shape;
class ShapeRange;
class Shapes;
class Worksheet;
}

// How many flowchart drawing objects a sheet holds, and the block of its
// non-empty cells.
namespace quillfen::MShapeRanges {

// AutoShapes, groups (once each), lines and text boxes on the active sheet,
// not counting a template's decoration (names that begin with "TEMPLATE"
// once trimmed, in any case). 0 when the active sheet is not a worksheet.
// An entry point: a failure is shown to the user and the count is 0.
// Counting stops once `stopAt` shapes are found: a caller that only asks
// whether there are fewer than 2 passes 2, and the shapes after the second
// are not visited.
std::int32_t GetNonTemplateShapeCount(std::int32_t stopAt = std::numeric_limits<std::int32_t>::max());

// The relative A1 address of the smallest block holding every non-empty cell
// ("B3:F20", or "B3"); empty when there is none. Every failure is ignored.
std::string GetUsedCellsAddress(excel::Worksheet& wks);

// The count's own template test, on the trimmed name.
bool IsTemplateShapeName(const std::string& name);

// What a group taken apart leaves to rebuild it by.
struct GroupTakenApart {
    // The name of its first member, read while the group stood.
    std::string firstMember;
    // The members, as Ungroup handed them out.
    std::shared_ptr<excel::ShapeRange> members;
};

// Takes every top-level group apart, outer groups first and the groups they
// held as they come to the top, in collection order. `take` (when given) is
// asked of each group while it stands and may read what it needs of it;
// false passes over it, left whole. `taken` hears of each group once it is
// taken apart. A group the host leaves whole raises: a scan would find it
// there again and again.
void TakeGroupsApart(excel::Shapes& shapes, const std::function<bool(excel::Shape&)>& take,
                     const std::function<void(const GroupTakenApart&)>& taken);

}  // namespace quillfen::MShapeRanges
