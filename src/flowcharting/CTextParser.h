#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "foundation/RuleTable.h"
#include "foundation/SymbolIds.h"

namespace quillfen {
namespace excel {
class Worksheet;
}
class CConfig;
class CSymbolData;

// Decides what one typed entry of a flowcharting run becomes: a label entry,
// a command word, or a symbol id with the text to put into it. Holds the
// results of the last entry only.
class CTextParser {
public:
    CTextParser();

    // The results are read afterwards through the properties below. oWks and
    // sCellAddress are the entry cell's sheet and address: label entries and
    // command words do their work there, and clear the cell the entry was
    // typed or pasted in, sTypedAddress (the entry cell when empty).
    void ParseText(const std::string& sText, const CConfig& oConfig, const std::shared_ptr<excel::Worksheet>& oWks,
                   const RuleTable& arrPrefixes, const RuleTable& arrKeywords, const CSymbolData& oSymbols,
                   const std::string& sCellAddress, const std::string& sLastShapeName,
                   const std::string& sTypedAddress = std::string());

    const std::string& Text() const { return m_Text; }
    std::int16_t ShapeType() const { return m_ShapeType; }
    const std::string& Prefix() const { return m_Prefix; }
    bool IsPowerString() const { return m_IsPowerString; }
    bool IsReserved() const { return m_IsReserved; }
    bool LastShapeChanged() const { return m_LastShapeChanged; }
    const std::string& LastShapeName() const { return m_LastShapeName; }

    // Whether the entry is a label entry or the command word "LBL", the two
    // that may put a label at the entry cell, told without doing anything.
    static bool MayAddLabel(const std::string& entry, const std::string& delimiter);

    // Whole-word test of the keyword search: the character at a 1-based
    // position is not an ASCII letter.
    static bool IsNotAlpha(const std::string& text, std::size_t position);

private:
    void ResetProperties();
    void SetPrefixAndText(const std::string& entry, const std::string& delimiter, bool capitalize);
    // The upper-cased prefix before the first delimiter (empty without one)
    // and the trimmed text after it.
    static std::pair<std::string, std::string> SplitEntry(const std::string& entry, const std::string& delimiter);
    // A label entry ("LBL" prefix with a text) puts a free label at the cell.
    // Once recognised the answer stays True, also after a failure.
    bool IsPowerStringEntry(const std::shared_ptr<excel::Worksheet>& oWks, const CConfig& oConfig,
                            const std::string& sCellAddress, const std::string& sTypedAddress);
    // The command words "FL", "LBL" and "BR" open their tool from the keyboard.
    bool IsReservedKeyword(const std::shared_ptr<excel::Worksheet>& oWks, const CConfig& oConfig,
                           const std::string& sCellAddress, const std::string& sTypedAddress);
    void AddLabelTextBox(excel::Worksheet& oWks, const CConfig& oConfig, const std::string& sCellAddress,
                         const std::string& sText);
    std::int16_t SetShapeType(const CConfig& oConfig, const RuleTable& arrPrefixes, const RuleTable& arrKeywords,
                              const CSymbolData& oSymbols);
    std::int16_t SetShapeTypeFromPrefix(const RuleTable& arrPrefixes);
    std::int16_t SetShapeTypeFromSpecialRules(const CConfig& oConfig, const CSymbolData& oSymbols);
    std::int16_t SetShapeTypeFromKeywordSearch(const RuleTable& arrKeywords);
    bool IsOnPageConnector(const std::string& text);

    std::string m_ModuleName;
    std::string m_Text;
    std::int16_t m_ShapeType = SymbolIds::kProcess;
    std::string m_Prefix;
    bool m_IsPowerString = false;
    bool m_IsReserved = false;
    bool m_LastShapeChanged = false;
    std::string m_LastShapeName;
};

}  // namespace quillfen
