/*
 * Picks the keyword row for an entry by finding the keyword as a whole word, testing only the
 * characters just before and after its first occurrence.
 */
#include "foundation/KeywordSearch.h"

namespace quillfen::KeywordSearch {

bool IsNotAlpha(const std::string& text, std::size_t position) {
    if (position < 1 || position > text.size()) return true;
    const char c = text[position - 1];
    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

const RuleRow* FirstMatch(const std::string& u, const RuleTable& keywords) {
    for (const RuleRow& row : keywords) {
        const std::string& k = row[2];
        if (k.empty()) continue;
        const std::size_t found = u.find(k);
        if (found == std::string::npos) continue;
        const std::size_t p = found + 1;  // 1-based, as the rule is written
        bool match = false;
        // For keyword END in IF END, found is 3 and p is 4; the keyword ends at the text's end, so
        // only position 3, a space, is tested, and the row matches.
        if (u.size() == k.size())
            match = true;
        else if (p == 1)
            match = IsNotAlpha(u, p + k.size());
        else if (p + k.size() - 1 == u.size())
            match = IsNotAlpha(u, p - 1);
        else
            match = IsNotAlpha(u, p - 1) && IsNotAlpha(u, p + k.size());
        if (match) return &row;
    }
    return nullptr;
}

}  // namespace quillfen::KeywordSearch
