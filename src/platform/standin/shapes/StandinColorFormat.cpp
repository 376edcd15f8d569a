/*
 * Reads and writes one colour of a shape through colour_, calling shape_.Use(member_) before each
 * access.
 */
#include "platform/standin/shapes/StandinColorFormat.h"

#include "platform/standin/shapes/StandinShape.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

long StandinColorFormat::RGB() {
    shape_.Use(member_);
    // A group reports its first leaf's colour; a group with no leaves reports its own.
    auto leaves = shape_.Kind() == ShapeKind::Group ? shape_.Leaves() : std::vector<std::shared_ptr<StandinShape>>{};
    return colour_(leaves.empty() ? shape_ : *leaves.front());
}

void StandinColorFormat::SetRGB(long rgb) {
    shape_.Use(member_);
    // The range is checked before any target changes, so a bad value leaves every shape as it was.
    if (rgb < 0 || rgb > 0xFFFFFF) throw VbError(vberr::kApplicationDefined, "The specified value is out of range.");
    shape_.ForEachTarget([&](StandinShape& s) { colour_(s) = rgb; });
}

}  // namespace quillfen::standin
