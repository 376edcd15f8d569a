/*
 * Chooses the symbol id for one line of sheet text by trying three rule sets in turn. The first is
 * a known prefix before the configured delimiter. The second is the question-mark, number and
 * short upper-case rules. The third is the keyword table. Each step answers 0 when nothing
 * matches, and SetShapeType then moves on to the next step; only the prefix step rewrites the
 * text.
 */
#include "wizard/CEntryClassifier.h"

#include "foundation/CConfig.h"
#include "foundation/KeywordSearch.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/SystemInfo.h"
#include "runtime/VbRules.h"
#include "shapes/TextPieces.h"

namespace quillfen {

namespace {

// The host system's locale when one is present, else a default VbLocale; CInt and IsNumeric read
// numbers by it.
VbLocale UserLocale() {
    auto* system = platform::Current().system;
    return system ? system->Locale() : VbLocale{};
}

}  // namespace

CEntryClassifier::CEntryClassifier(const CConfig& config, const RuleTable& prefixes, const RuleTable& keywords)
    : m_ModuleName("frmFlowchartWizard"), m_Config(config), m_Prefixes(prefixes), m_Keywords(keywords) {}

std::int16_t CEntryClassifier::SetShapeType(std::string& text) const {
    return Trap({m_ModuleName, "SetShapeType"}, SymbolIds::kProcess, [&] {
        std::int16_t id = SetShapeTypeFromPrefix(text);
        if (id < 1) id = SetShapeTypeFromSpecialRules(text);
        if (id < 1) id = SetShapeTypeFromKeywordSearch(text);
        // Example: 'ship order' has no delimiter, is not numeric, is longer than two characters
        // and holds no keyword, so it falls through to kProcess.
        return id < 1 ? SymbolIds::kProcess : id;
    });
}

std::int16_t CEntryClassifier::SetShapeTypeFromPrefix(std::string& text) const {
    return Trap({m_ModuleName, "SetShapeTypeFromPrefix"}, std::int16_t{0}, [&] {
        const std::string& delimiter = m_Config.PrefixDelimiter;
        // An empty delimiter would be found at once and give an empty
        // candidate, which no row holds.
        if (delimiter.empty()) return std::int16_t{0};
        const std::size_t at = text.find(delimiter);
        if (at == std::string::npos) return std::int16_t{0};
        // The candidate keeps any blanks before the delimiter, so 'D : x' tries 'D ' and matches
        // no row.
        const std::string candidate = text.substr(0, at);
        for (const RuleRow& row : m_Prefixes) {
            // Each row holds the symbol id in row[1] and the prefix in row[2]; the first matching
            // row wins.
            if (!VbRules::TextEquals(row[2], candidate)) continue;
            const std::int16_t id = VbRules::CInt(row[1], UserLocale());
            // The text is replaced only after a match, by the trimmed rest after the first
            // delimiter, so 'D: a:b' keeps 'a:b'.
            text = VbRules::Trim(text.substr(at + delimiter.size()));
            if (m_Config.Capitalize) text = CapitalizeFirst(text);
            return id;
        }
        return std::int16_t{0};
    });
}

std::int16_t CEntryClassifier::SetShapeTypeFromSpecialRules(const std::string& text) const {
    return Trap({m_ModuleName, "SetShapeTypeFromSpecialRules"}, std::int16_t{0}, [&]() -> std::int16_t {
        if (text.find('?') != std::string::npos && m_Config.QuestionMarkIsDecision) return SymbolIds::kDecision;
        if (VbRules::IsNumeric(text, UserLocale())) {
            // With both reference settings on, a number becomes an Off-page Connector; with both
            // off it gets 0 and goes on to the keyword search, not to the on-page test.
            if (m_Config.OffPageReference) return SymbolIds::kOffPageConnector;
            if (m_Config.OnPageReference) return SymbolIds::kConnector;
            return 0;
        }
        if (IsOnPageConnector(text)) return SymbolIds::kConnector;
        return 0;
    });
}

std::int16_t CEntryClassifier::SetShapeTypeFromKeywordSearch(const std::string& text) const {
    return Trap({m_ModuleName, "SetShapeTypeFromKeywordSearch"}, std::int16_t{0}, [&] {
        if (const RuleRow* row = KeywordSearch::FirstMatch(VbRules::UCase(text), m_Keywords))
            return VbRules::CInt((*row)[1], UserLocale());
        return std::int16_t{0};
    });
}

bool CEntryClassifier::IsOnPageConnector(const std::string& text) {
    // Characters are counted, not bytes: 'A1' and 'Q!' qualify, while 'Ab' changes under UCase and
    // 'ABC' is too long.
    return CharCount(text) <= 2 && VbRules::UCase(text) == text;
}

}  // namespace quillfen
