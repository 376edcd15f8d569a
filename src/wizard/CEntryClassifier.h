#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RuleTable.h"

namespace quillfen {

class CConfig;

// The wizard's own entry rules: what symbol a line of text already on the
// sheet becomes. Unlike a typed entry of a flowcharting run, the prefix is
// compared exactly as written before the delimiter, an unknown prefix stays
// in the text, the text is capitalised only together with a known prefix,
// and a number becomes an Off-page Connector whether or not that symbol is
// in the list.
class CEntryClassifier {
public:
    CEntryClassifier(const CConfig& config, const RuleTable& prefixes, const RuleTable& keywords);

    // The symbol id for the trimmed, non-empty text; the prefix rule may
    // replace the text by what follows the delimiter. Always 1 or more.
    std::int16_t SetShapeType(std::string& text) const;

    std::int16_t SetShapeTypeFromPrefix(std::string& text) const;
    std::int16_t SetShapeTypeFromSpecialRules(const std::string& text) const;
    std::int16_t SetShapeTypeFromKeywordSearch(const std::string& text) const;
    static bool IsOnPageConnector(const std::string& text);

private:
    std::string m_ModuleName;
    const CConfig& m_Config;
    const RuleTable& m_Prefixes;
    const RuleTable& m_Keywords;
};

}  // namespace quillfen
