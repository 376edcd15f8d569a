#pragma once

#include <cstdint>
#include <string>

namespace quillfen {

// Direction from the previous symbol to the new one.
enum ShapeDirection : std::int32_t { kDirUp = 0, kDirRight = 1, kDirDown = 2, kDirLeft = 3 };

// Compares a new symbol with the one before it: alignment, a free way between
// them and the direction of travel.
class CShapeAlignment {
public:
    CShapeAlignment();

    // The direction between two centres, in points. Positions are compared in
    // hundredths of a point; a move as far sideways as up or down counts as
    // vertical, and equal centres count as down.
    static ShapeDirection DirectionBetween(float xLast, float yLast, float xNew, float yNew);

private:
    std::string m_ModuleName;
};

}  // namespace quillfen
