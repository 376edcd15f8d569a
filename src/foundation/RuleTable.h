#pragma once

#include <array>
#include <string>
#include <vector>

namespace quillfen {

// One row of the prefix or keyword table: column 0 the evaluation order (a
// whole number as text), 1 the symbol id as text, 2 the prefix or one
// keyword, trimmed and upper-case. Rows stand in evaluation order; the first
// row that matches an entry decides. A table without rows is simply empty.
using RuleRow = std::array<std::string, 3>;
using RuleTable = std::vector<RuleRow>;

}  // namespace quillfen
