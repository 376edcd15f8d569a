#pragma once

#include <memory>
#include <string>

namespace quillfen::excel {

class Shape;

// A group's members as GroupItems lists them: the leaf shapes, nested groups
// flattened, in group order.
class GroupShapes {
public:
    virtual ~GroupShapes() = default;
    virtual long Count() = 0;
    // 1-based; out of range raises.
    virtual std::shared_ptr<Shape> Item(long index) = 0;
    virtual std::shared_ptr<Shape> Item(const std::string& name) = 0;
};

}  // namespace quillfen::excel
