#pragma once

#include <vector>

namespace quillfen::standin {

// The evaluated geometry of one shape at one size. Coordinates are points,
// relative to the shape's top-left corner (0..width, 0..height), y downward.

struct GeomPoint {
    double x = 0;
    double y = 0;
};

// Arcs and quadratic curves come out as cubic Beziers, so a renderer needs
// only move, line, cubic and close.
struct PathCommand {
    enum class Kind { MoveTo, LineTo, CubicTo, Close };
    Kind kind = Kind::MoveTo;
    GeomPoint pts[3];  // MoveTo/LineTo use pts[0]; CubicTo: control 1, control 2, end
};

struct OutlinePath {
    std::vector<PathCommand> commands;
    bool filled = true;
    bool stroked = true;
    // "norm", "lighten", "lightenLess", "darken", "darkenLess" or "none".
    const char* fillMode = "norm";
};

struct GeomRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

// A glue point with the direction a connector leaves it, in degrees:
// 0 right, 90 down, 180 left, 270 up.
struct ConnectionSite {
    GeomPoint pos;
    double angle = 0;
};

enum class ShapeSide { Top = 0, Right = 1, Bottom = 2, Left = 3 };

// The side a connection angle points to; an angle exactly between two sides
// belongs to the one clockwise after it (45 degrees is the bottom).
ShapeSide SideOfAngle(double degrees);

struct ShapeGeometry {
    std::vector<OutlinePath> paths;
    GeomRect textRect;
    std::vector<ConnectionSite> sites;
};

}  // namespace quillfen::standin
