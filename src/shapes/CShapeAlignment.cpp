#include "shapes/CShapeAlignment.h"

#include <cmath>
#include <cstdlib>

namespace quillfen {

namespace {
// Hundredths of a point, rounded half to even like the host's conversion.
std::int64_t Hundredths(float v) { return static_cast<std::int64_t>(std::nearbyint(v * 100.0f)); }
}  // namespace

CShapeAlignment::CShapeAlignment() : m_ModuleName("CShapeAlignment") {}

ShapeDirection CShapeAlignment::DirectionBetween(float xLast, float yLast, float xNew, float yNew) {
    const std::int64_t xl = Hundredths(xLast), yl = Hundredths(yLast);
    const std::int64_t xn = Hundredths(xNew), yn = Hundredths(yNew);
    const std::int64_t dx = xn - xl, dy = yn - yl;
    if (std::llabs(dy) < std::llabs(dx)) return xn < xl ? kDirLeft : kDirRight;
    return yn < yl ? kDirUp : kDirDown;
}

}  // namespace quillfen
