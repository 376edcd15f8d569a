#pragma once

#include <memory>
#include <string>

namespace quillfen::excel {

class Shape;

// A set of shapes of one sheet, as Shapes.Range or Ungroup hand it out.
class ShapeRange {
public:
    virtual ~ShapeRange() = default;
    virtual long Count() = 0;
    // 1-based; out of range raises.
    virtual std::shared_ptr<Shape> Item(long index) = 0;
    // Groups the shapes (at least two, all top-level) into a new group at
    // the z-position of the front-most of them.
    virtual std::shared_ptr<Shape> Group() = 0;
    // On the member of a dissolved group, rebuilds that group under its old
    // name and place.
    virtual std::shared_ptr<Shape> Regroup() = 0;
    virtual void Select(bool replace = true) = 0;
    virtual void Delete() = 0;
};

}  // namespace quillfen::excel
