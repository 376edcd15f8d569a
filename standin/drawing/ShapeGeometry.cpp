/*
 * Maps connection angles to the side of the shape they face.
 */
#include "standin/drawing/ShapeGeometry.h"

#include <cmath>

namespace quillfen::standin {

ShapeSide SideOfAngle(double degrees) {
    double a = std::fmod(degrees, 360.0);
    // fmod keeps the sign, so −90 becomes 270.
    if (a < 0) a += 360.0;
    if (a >= 315.0 || a < 45.0) return ShapeSide::Right;
    if (a < 135.0) return ShapeSide::Bottom;
    if (a < 225.0) return ShapeSide::Left;
    return ShapeSide::Top;
}

}  // namespace quillfen::standin
