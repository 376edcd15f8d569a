#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/excel/GroupShapes.h"

namespace quillfen::standin {

class StandinShape;

// A group's leaves (nested groups flattened), by index from 1 or by name.
//
// Callers walk them by index, 1, 2, 3 ...: the walk keeps its place, so
// each next index costs a step, not a walk from the first leaf, and an index
// further on skips whole inner groups by their leaf counts. Groups nest as
// deep as the user groups again and again; the place is a list, not a
// recursion.
class StandinGroupShapes : public excel::GroupShapes {
public:
    explicit StandinGroupShapes(StandinShape& group) : group_(group) {}

    long Count() override;
    std::shared_ptr<excel::Shape> Item(long index) override;
    std::shared_ptr<excel::Shape> Item(const std::string& name) override;

private:
    // Moves the place `steps` leaves on (from before the first when
    // `at_` is 0) and answers the leaf there; the group has that many more.
    StandinShape& Advance(long steps);

    StandinShape& group_;
    // The place: each group from this one down with the index of its
    // member the walk is in; the last member named is the leaf at `at_`.
    std::vector<std::pair<const StandinShape*, size_t>> path_;
    long at_ = 0;
    // The sheet's count of membership changes when the place was taken.
    size_t membership_ = 0;
};

}  // namespace quillfen::standin
