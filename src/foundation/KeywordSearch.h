#pragma once

#include <cstddef>
#include <string>

#include "foundation/RuleTable.h"

// The keyword rule that typed entries and the wizard's entries share: a
// keyword counts only where it stands as a word of the entry.
namespace quillfen::KeywordSearch {

// The character at a 1-based position is not one of the 52 ASCII letters;
// a position outside the text counts as not a letter.
bool IsNotAlpha(const std::string& text, std::size_t position);

// The first row of the table whose keyword stands as a word in the
// upper-case text, or nullptr. Only a keyword's first occurrence is looked
// at: inside a longer word it does not count, even if it stands alone
// later. The table's order decides, not the place in the text.
const RuleRow* FirstMatch(const std::string& upperText, const RuleTable& keywords);

}  // namespace quillfen::KeywordSearch
