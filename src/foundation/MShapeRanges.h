#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace quillfen::excel {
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

}  // namespace quillfen::MShapeRanges
