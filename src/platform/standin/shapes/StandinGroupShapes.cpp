/*
 * Presents a group's leaves as a one-based collection. Each call first passes its member name to
 * group_.Use and then reads Leaves() afresh.
 */
#include "platform/standin/shapes/StandinGroupShapes.h"

#include "platform/standin/shapes/StandinShape.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::standin {

long StandinGroupShapes::Count() {
    group_.Use("GroupItems.Count");
    return static_cast<long>(group_.Leaves().size());
}

std::shared_ptr<excel::Shape> StandinGroupShapes::Item(long index) {
    group_.Use("GroupItems.Item");
    const auto leaves = group_.Leaves();
    // Index 1 is leaves[0]; 0 and Count() + 1 both raise an invalid procedure call.
    if (index < 1 || index > static_cast<long>(leaves.size())) {
        throw VbError(vberr::kInvalidProcedureCall, "The index into the specified collection is out of bounds.");
    }
    return leaves[static_cast<size_t>(index - 1)];
}

std::shared_ptr<excel::Shape> StandinGroupShapes::Item(const std::string& name) {
    group_.Use("GroupItems.Item");
    // Names are compared with VbRules::TextEquals and the first match wins; if none matches, the
    // call throws.
    for (const auto& leaf : group_.Leaves()) {
        if (VbRules::TextEquals(leaf->NameValue(), name)) return leaf;
    }
    throw VbError(vberr::kInvalidProcedureCall, "The item with the specified name wasn't found.");
}

}  // namespace quillfen::standin
