#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel

// Direction from the previous symbol to the new one.
enum ShapeDirection : std::int32_t { kDirUp = 0, kDirRight = 1, kDirDown = 2, kDirLeft = 3 };

// Compares a new symbol with the one before it: alignment, a free way between
// them and the direction of travel.
class CShapeAlignment {
public:
    CShapeAlignment();

    // The direction found by the last AlignShapes (up until then).
    ShapeDirection FlowDirection() const { return m_ShapeDirection; }

    // True when the new symbol is aligned with and adjacent to the previous
    // one; it is then centred on it across the direction of travel. Stores
    // the direction in every case.
    bool AlignShapes(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& shpLast,
                     const std::shared_ptr<excel::Shape>& shpNew, std::int32_t CurrentColumn, std::int32_t LastColumn,
                     std::int32_t CurrentRow, std::int32_t LastRow);
    bool IsAligned(const std::shared_ptr<excel::Shape>& shpLast, const std::shared_ptr<excel::Shape>& shpNew,
                   std::int32_t CurrentColumn, std::int32_t LastColumn, std::int32_t CurrentRow, std::int32_t LastRow);
    // True when no other shape stands between the two centres in the
    // direction of travel.
    bool IsAdjacent(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& shpLast,
                    const std::shared_ptr<excel::Shape>& shpNew, std::int32_t FlowDirection);
    ShapeDirection GetFlowDirection(const std::shared_ptr<excel::Shape>& shpLast,
                                    const std::shared_ptr<excel::Shape>& shpNew);

    // The direction between two centres, in points. Positions are compared in
    // hundredths of a point; a move as far sideways as up or down counts as
    // vertical, and equal centres count as down.
    static ShapeDirection DirectionBetween(float xLast, float yLast, float xNew, float yNew);

private:
    std::string m_ModuleName;
    ShapeDirection m_ShapeDirection = kDirUp;
};

}  // namespace quillfen
