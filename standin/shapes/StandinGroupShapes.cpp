/*
 * Answers a group's leaves by index or by name. Indexed calls keep a path from this group down to
 * the last leaf answered, so asking for 2, 3, 4 in turn costs one step each. The path is rebuilt
 * from the start when the sheet's membership count has changed, before the first walk, or when an
 * index goes back.
 */
#include "standin/shapes/StandinGroupShapes.h"

#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/shapes/StandinShape.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::standin {

namespace {
// Stands for the place before a group's first member: Advance's ++index wraps it to 0.
constexpr size_t kBeforeFirst = static_cast<size_t>(-1);
}  // namespace

long StandinGroupShapes::Count() {
    group_.Use("GroupItems.Count");
    return group_.LeafCount();
}

StandinShape& StandinGroupShapes::Advance(long steps) {
    for (;;) {
        auto& [group, index] = path_.back();
        ++index;
        const auto& members = group->Members();
        if (index >= members.size()) {
            path_.pop_back();
            continue;
        }
        StandinShape& m = *members[index];
        if (m.Kind() == ShapeKind::Group) {
            // A whole inner group short of the leaf sought is passed over.
            const long inside = m.LeafCount();
            // Example: with members A, G(B, C, D), E and a fresh path, 5 steps take A (4 left),
            // skip G's 3 leaves (1 left) and land on E.
            if (inside < steps) {
                steps -= inside;
                continue;
            }
            path_.emplace_back(&m, kBeforeFirst);
            continue;
        }
        if (--steps == 0) return m;
    }
}

std::shared_ptr<excel::Shape> StandinGroupShapes::Item(long index) {
    group_.Use("GroupItems.Item");
    const long count = group_.LeafCount();
    if (index < 1 || index > count) {
        throw VbError(vberr::kInvalidProcedureCall, "The index into the specified collection is out of bounds.");
    }
    // The first leaf is kept with the group: taking every group apart asks
    // each for it in turn.
    if (index == 1) return group_.FirstLeaf()->Self();
    const size_t membership = group_.owner_->Membership();
    if (membership != membership_ || at_ == 0 || index < at_) {
        path_.assign(1, {&group_, kBeforeFirst});
        at_ = 0;
        membership_ = membership;
    } else if (index == at_) {
        const auto& [group, i] = path_.back();
        // For the same index again, the path's last entry already names that leaf.
        return group->Members()[i];
    }
    StandinShape& leaf = Advance(index - at_);
    at_ = index;
    return leaf.Self();
}

std::shared_ptr<excel::Shape> StandinGroupShapes::Item(const std::string& name) {
    group_.Use("GroupItems.Item");
    std::shared_ptr<StandinShape> found;
    group_.VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) {
        if (VbRules::TextEquals(leaf->NameValue(), name)) found = leaf;
        // Answering false once a match is found is how the visit is asked to stop at the first
        // match.
        return !found;
    });
    if (!found) throw VbError(vberr::kInvalidProcedureCall, "The item with the specified name wasn't found.");
    return found;
}

}  // namespace quillfen::standin
