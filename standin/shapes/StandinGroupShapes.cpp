#include "standin/shapes/StandinGroupShapes.h"

#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

long StandinGroupShapes::Count() {
    group_.Use("GroupItems.Count");
    long n = 0;
    group_.VisitLeaves([&](const std::shared_ptr<StandinShape>&) { return ++n, true; });
    return n;
}

std::shared_ptr<excel::Shape> StandinGroupShapes::Item(long index) {
    group_.Use("GroupItems.Item");
    std::shared_ptr<StandinShape> found;
    long n = 0;
    group_.VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) {
        if (++n == index) found = leaf;
        return !found;
    });
    if (!found) throw VbError(vberr::kInvalidProcedureCall, "The index into the specified collection is out of bounds.");
    return found;
}

std::shared_ptr<excel::Shape> StandinGroupShapes::Item(const std::string& name) {
    group_.Use("GroupItems.Item");
    for (const auto& leaf : group_.Leaves()) {
        if (VbRules::TextEquals(leaf->NameValue(), name)) return leaf;
    }
    throw VbError(vberr::kInvalidProcedureCall, "The item with the specified name wasn't found.");
}

}  // namespace quillfen::standin
