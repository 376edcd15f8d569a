#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CIniFileHandler.h"
#include "foundation/CSymbolData.h"
#include "foundation/IniData.h"
#include "foundation/RuleTable.h"

namespace quillfen {

// The reader of the per-user symbol list. Each public call loads the file
// afresh and drops it again before returning; the reader never writes it.
class CIniSymbolDataAccess {
public:
    CIniSymbolDataAccess();
    ~CIniSymbolDataAccess();
    CIniSymbolDataAccess(const CIniSymbolDataAccess&) = delete;
    CIniSymbolDataAccess& operator=(const CIniSymbolDataAccess&) = delete;

    // Adds the symbols of the list to oSymbolData: every section's with
    // bLoadAll, otherwise those whose "is_active" is true.
    void SetSymbolData(CSymbolData& oSymbolData, bool bLoadAll);
    // Fills oSymbolData with the active symbols of the configured list and
    // builds both rule tables in evaluation order.
    void InitializeRules(CSymbolData& oSymbolData, RuleTable& Prefixes, RuleTable& Keywords);

    // Sorts the rows by the number in column 0. The tie order of equal rows
    // is part of the behaviour (the parser takes the first matching row), so
    // this is the add-in's own quicksort, not a library sort.
    // rowByRowDepth: how many nested partitions scan row by row before the
    // rest of a range is sorted with scans that jump; the rows end the same
    // either way, only the time differs (negative: chosen from the size).
    static void QuickSort2D_3Col(RuleTable& table, int32_t rowByRowDepth = -1);
    static int32_t CountCommaSeparatedItems(const std::string& text);

private:
    struct RuleCounts {
        int32_t prefixes = 0;
        int32_t keywords = 0;
    };
    bool IsActiveSection(int32_t sectionNumber, int32_t SymbolList);
    RuleCounts GetRuleCounts(int32_t SymbolList);
    void CreatePrefixTable(RuleTable& table, int32_t count, int32_t SymbolList);
    void CreateKeywordTable(RuleTable& table, int32_t count, int32_t SymbolList);
    void CreateSymbolCollection(CSymbolData& target, bool bLoadAll, int32_t SymbolList);
    std::string ReadKey(int32_t sectionNumber, const std::string& key);
    void OpenSymbolList();
    static void InnerQuickSort2D_3Col(RuleTable& table, std::vector<int32_t>& orders, int32_t lo, int32_t hi,
                                      int32_t rowByRowDepth);
    static void SortDeepRange(RuleTable& table, std::vector<int32_t>& orders, int32_t lo, int32_t hi);
    void ReleaseSymbolList();

    const std::string m_ModuleName = "CIniSymbolDataAccess";
    std::unique_ptr<CIniFileHandler> m_IniHandler;
    IniData m_IniData;
};

}  // namespace quillfen
