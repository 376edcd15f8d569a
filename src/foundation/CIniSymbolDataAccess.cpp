#include "foundation/CIniSymbolDataAccess.h"

#include <algorithm>

#include "foundation/CConfig.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/SystemInfo.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

using VbRules::Trim;
using VbRules::UCase;

VbLocale UserLocale() {
    auto* system = platform::Current().system;
    return system ? system->Locale() : VbLocale{};
}

const int16_t kCommonSymbols[] = {61, 63, 69, 73};

RuleRow& Row(RuleTable& table, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(table.size()))
        throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return table[static_cast<size_t>(i)];
}

int32_t Order(RuleTable& table, int32_t i) { return VbRules::CLng(Row(table, i)[0], UserLocale()); }

}  // namespace

CIniSymbolDataAccess::CIniSymbolDataAccess() = default;

CIniSymbolDataAccess::~CIniSymbolDataAccess() { ReleaseSymbolList(); }

void CIniSymbolDataAccess::OpenSymbolList() {
    m_IniHandler = std::make_unique<CIniFileHandler>();
    m_IniData.FileName = MSpecialFolders::GetIniFilePath();
    m_IniHandler->LoadIniFile(m_IniData);
}

void CIniSymbolDataAccess::ReleaseSymbolList() {
    if (!m_IniHandler) return;
    IgnoreErrors([&] { m_IniHandler->ClearIniData(m_IniData); });
    m_IniHandler.reset();
}

std::string CIniSymbolDataAccess::ReadKey(int32_t sectionNumber, const std::string& key) {
    return m_IniHandler->ReadFrom(m_IniData, "Shape " + std::to_string(sectionNumber), key, "");
}

// Sections are visited by number, 1 up to the number of sections the file
// holds; the names actually in the file are never listed.
bool CIniSymbolDataAccess::IsActiveSection(int32_t sectionNumber, int32_t SymbolList) {
    if (SymbolList == 0)
        return std::find(std::begin(kCommonSymbols), std::end(kCommonSymbols), sectionNumber) != std::end(kCommonSymbols);
    const std::string value =
        m_IniHandler->ReadFrom(m_IniData, "Shape " + std::to_string(sectionNumber), "is_active", "False");
    return VbRules::CBool(value, UserLocale());
}

void CIniSymbolDataAccess::SetSymbolData(CSymbolData& oSymbolData, bool bLoadAll) {
    Trap({m_ModuleName, "SetSymbolData", kLogOnly}, [&] {
        OpenSymbolList();
        CreateSymbolCollection(oSymbolData, bLoadAll, 99);
    });
    ReleaseSymbolList();
}

void CIniSymbolDataAccess::InitializeRules(CSymbolData& oSymbolData, RuleTable& Prefixes, RuleTable& Keywords) {
    int32_t symbolList = 99;
    bool opened = false;
    Trap({m_ModuleName, "InitializeRules", kLogOnly}, [&] {
        CConfig config;
        config.LoadConfigData();
        symbolList = config.SymbolList;
        OpenSymbolList();
        opened = true;
    });
    if (opened) {
        const RuleCounts counts = GetRuleCounts(symbolList);
        CreatePrefixTable(Prefixes, counts.prefixes, symbolList);
        CreateKeywordTable(Keywords, counts.keywords, symbolList);
        CreateSymbolCollection(oSymbolData, false, symbolList);
    }
    ReleaseSymbolList();
}

CIniSymbolDataAccess::RuleCounts CIniSymbolDataAccess::GetRuleCounts(int32_t SymbolList) {
    RuleCounts counts;
    Trap({m_ModuleName, "GetRuleCounts", kLogOnly}, [&] {
        for (int32_t n = 1; n <= m_IniData.SectionCount; ++n) {
            if (!IsActiveSection(n, SymbolList)) continue;
            if (!Trim(ReadKey(n, "prefix")).empty()) ++counts.prefixes;
            counts.keywords += CountCommaSeparatedItems(ReadKey(n, "keywords"));
        }
    });
    return counts;
}

void CIniSymbolDataAccess::CreatePrefixTable(RuleTable& table, int32_t count, int32_t SymbolList) {
    table.clear();
    // No prefix at all is an ordinary list, not a failure: the table stays empty.
    if (count <= 0) return;
    Trap({m_ModuleName, "CreatePrefixTable", kLogOnly}, [&] {
        table.reserve(static_cast<size_t>(count));
        for (int32_t n = 1; n <= m_IniData.SectionCount; ++n) {
            if (!IsActiveSection(n, SymbolList)) continue;
            const std::string prefix = Trim(ReadKey(n, "prefix"));
            if (prefix.empty()) continue;
            table.push_back(RuleRow{Trim(ReadKey(n, "order")), Trim(ReadKey(n, "symbol_id")), UCase(prefix)});
        }
        QuickSort2D_3Col(table);
    });
}

void CIniSymbolDataAccess::CreateKeywordTable(RuleTable& table, int32_t count, int32_t SymbolList) {
    table.clear();
    if (count <= 0) return;
    Trap({m_ModuleName, "CreateKeywordTable", kLogOnly}, [&] {
        table.reserve(static_cast<size_t>(count));
        for (int32_t n = 1; n <= m_IniData.SectionCount; ++n) {
            if (!IsActiveSection(n, SymbolList)) continue;
            const std::string keywords = ReadKey(n, "keywords");
            if (Trim(keywords).empty()) continue;
            const std::string order = Trim(ReadKey(n, "order"));
            const std::string symbolId = Trim(ReadKey(n, "symbol_id"));
            size_t start = 0;
            for (;;) {
                const size_t comma = keywords.find(',', start);
                const std::string piece =
                    Trim(keywords.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (!piece.empty()) table.push_back(RuleRow{order, symbolId, UCase(piece)});
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        QuickSort2D_3Col(table);
    });
}

void CIniSymbolDataAccess::CreateSymbolCollection(CSymbolData& target, bool bLoadAll, int32_t SymbolList) {
    Trap({m_ModuleName, "CreateSymbolCollection", kLogOnly}, [&] {
        const VbLocale locale = UserLocale();
        for (int32_t n = 1; n <= m_IniData.SectionCount; ++n) {
            if (!bLoadAll && !IsActiveSection(n, SymbolList)) continue;
            auto symbol = std::make_shared<CSymbol>();
            symbol->Symbol_Id = VbRules::CInt(ReadKey(n, "symbol_id"), locale);
            symbol->Style_Id = VbRules::CInt(ReadKey(n, "style_id"), locale);
            symbol->Display_Name = Trim(ReadKey(n, "display_name"));
            symbol->Width = VbRules::CInt(ReadKey(n, "width"), locale);
            symbol->Height = VbRules::CInt(ReadKey(n, "height"), locale);
            target.AddSymbol(symbol);
        }
    });
}

int32_t CIniSymbolDataAccess::CountCommaSeparatedItems(const std::string& text) {
    if (Trim(text).empty()) return 0;
    int32_t count = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!Trim(piece).empty()) ++count;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return count;
}

void CIniSymbolDataAccess::QuickSort2D_3Col(RuleTable& table) {
    Trap({"MUtilities", "QuickSort2D_3Col", kLogOnly}, [&] {
        const int32_t lo = 0;
        const int32_t hi = static_cast<int32_t>(table.size()) - 1;
        if (hi <= lo) return;
        // The largest order goes last, so the upward scans of the partition
        // always stop inside the table. Every row is converted here, so a bad
        // order fails before any row has moved.
        int32_t largest = lo;
        int32_t largestOrder = Order(table, lo);
        for (int32_t i = lo; i <= hi; ++i) {
            int32_t order = Order(table, i);
            if (order > largestOrder) {
                largest = i;
                largestOrder = order;
            }
        }
        std::swap(Row(table, largest), Row(table, hi));
        InnerQuickSort2D_3Col(table, lo, hi);
    });
}

void CIniSymbolDataAccess::InnerQuickSort2D_3Col(RuleTable& table, int32_t lo, int32_t hi) {
    Trap({"MUtilities", "InnerQuickSort2D_3Col", kLogOnly}, [&] {
        if (lo >= hi) return;
        const int32_t pivotOrder = Order(table, lo);
        const std::string pivotSymbol = Row(table, lo)[1];
        const std::string pivotText = Row(table, lo)[2];
        int32_t i = lo;
        int32_t j = hi + 1;
        for (;;) {
            do {
                ++i;
            } while (Order(table, i) < pivotOrder);
            do {
                --j;
            } while (Order(table, j) > pivotOrder);
            if (i >= j) break;
            std::swap(Row(table, i), Row(table, j));
        }
        Row(table, lo) = Row(table, j);
        // The pivot goes back with its order as the number it was compared as.
        Row(table, j) = RuleRow{std::to_string(pivotOrder), pivotSymbol, pivotText};
        InnerQuickSort2D_3Col(table, lo, j - 1);
        InnerQuickSort2D_3Col(table, j + 1, hi);
    });
}

}  // namespace quillfen
