/*
 * Reads one colour through the accessor from the shape's ReadTarget, and writes it to every shape
 * ForEachTarget visits once the value passes the check for 0 to 0xFFFFFF.
 */
#include "standin/shapes/StandinColorFormat.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

long StandinColorFormat::RGB() {
    shape_.Use(member_);
    return colour_(shape_.ReadTarget());
}

void StandinColorFormat::SetRGB(long rgb) {
    shape_.Use(member_);
    if (rgb < 0 || rgb > 0xFFFFFF) throw VbError(vberr::kApplicationDefined, "The specified value is out of range.");
    shape_.ForEachTarget([&](StandinShape& s) { colour_(s) = rgb; });
}

}  // namespace quillfen::standin
