#include "foundation/CIniSymbolDataAccess.h"

#include <algorithm>
#include <limits>

#include "foundation/CConfig.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/SymbolIds.h"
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

RuleRow& Row(RuleTable& table, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(table.size()))
        throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return table[static_cast<size_t>(i)];
}

int32_t Order(RuleTable& table, int32_t i) { return VbRules::CLng(Row(table, i)[0], UserLocale()); }

// The orders of `count` rows with the smallest and the largest of every
// block of a binary partition of them, so that the row a scan of the sort
// stops at is found in O(log n) steps, however many rows it passes. Rows are
// counted from 0, the first row given.
class OrderTree {
public:
    OrderTree(const int32_t* orders, int32_t count) : rows_(count) {
        while (leaves_ < rows_) leaves_ *= 2;
        // Leaves beyond the rows never answer: the searches stop at rows_.
        min_.assign(2 * static_cast<size_t>(leaves_), std::numeric_limits<int32_t>::max());
        max_.assign(2 * static_cast<size_t>(leaves_), std::numeric_limits<int32_t>::min());
        for (int32_t i = 0; i < rows_; ++i) min_[Leaf(i)] = max_[Leaf(i)] = orders[i];
        for (size_t node = static_cast<size_t>(leaves_) - 1; node >= 1; --node) Pull(node);
    }

    int32_t At(int32_t row) const { return min_[Leaf(row)]; }

    void Swap(int32_t a, int32_t b) {
        const int32_t orderA = At(a);
        Set(a, At(b));
        Set(b, orderA);
    }

    // The first row from `from` on whose order is not below `order`; -1 when
    // there is none.
    int32_t NextNotBelow(int32_t from, int32_t order) const { return Next(1, 0, leaves_, from, order); }
    // The last row from `from` down whose order is not above `order`; -1
    // when there is none.
    int32_t PrevNotAbove(int32_t from, int32_t order) const { return Prev(1, 0, leaves_, from, order); }

private:
    size_t Leaf(int32_t row) const { return static_cast<size_t>(leaves_) + static_cast<size_t>(row); }
    void Pull(size_t node) {
        min_[node] = std::min(min_[2 * node], min_[2 * node + 1]);
        max_[node] = std::max(max_[2 * node], max_[2 * node + 1]);
    }
    void Set(int32_t row, int32_t order) {
        size_t node = Leaf(row);
        min_[node] = max_[node] = order;
        for (node /= 2; node >= 1; node /= 2) Pull(node);
    }
    // Searches the rows [begin, end) of a node. Only the blocks along the
    // edge at `from` and one block that holds the answer are entered.
    int32_t Next(size_t node, int32_t begin, int32_t end, int32_t from, int32_t order) const {
        if (end <= from || begin >= rows_ || max_[node] < order) return -1;
        if (end - begin == 1) return begin;
        const int32_t middle = begin + (end - begin) / 2;
        const int32_t found = Next(2 * node, begin, middle, from, order);
        return found >= 0 ? found : Next(2 * node + 1, middle, end, from, order);
    }
    int32_t Prev(size_t node, int32_t begin, int32_t end, int32_t from, int32_t order) const {
        if (begin > from || begin >= rows_ || min_[node] > order) return -1;
        if (end - begin == 1) return begin;
        const int32_t middle = begin + (end - begin) / 2;
        const int32_t found = Prev(2 * node + 1, middle, end, from, order);
        return found >= 0 ? found : Prev(2 * node, begin, middle, from, order);
    }

    int32_t rows_;
    int32_t leaves_ = 1;
    std::vector<int32_t> min_;
    std::vector<int32_t> max_;
};

}  // namespace

CIniSymbolDataAccess::CIniSymbolDataAccess() = default;

CIniSymbolDataAccess::~CIniSymbolDataAccess() { ReleaseSymbolList(); }

void CIniSymbolDataAccess::OpenSymbolList() {
    m_IniHandler = std::make_unique<CIniFileHandler>();
    m_IniHandler->LoadUserFile(m_IniData, MSpecialFolders::GetIniFilePath(), "symbols.ini");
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
    if (SymbolList == 0) return std::ranges::count(SymbolIds::kCommonSymbols, sectionNumber) > 0;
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

void CIniSymbolDataAccess::QuickSort2D_3Col(RuleTable& table, int32_t rowByRowDepth) {
    Trap({"MUtilities", "QuickSort2D_3Col", kLogOnly}, [&] {
        const int32_t lo = 0;
        const int32_t hi = static_cast<int32_t>(table.size()) - 1;
        if (hi <= lo) return;
        // Every row is converted once, here, so a bad order fails before any
        // row has moved; the rows keep their order as the number it was
        // compared as.
        std::vector<int32_t> orders(table.size());
        for (int32_t i = lo; i <= hi; ++i) orders[static_cast<size_t>(i)] = Order(table, i);
        for (int32_t i = lo; i <= hi; ++i) Row(table, i)[0] = std::to_string(orders[static_cast<size_t>(i)]);
        // The largest order goes last, so the upward scans of the partition
        // always stop inside the table.
        const auto largest = std::max_element(orders.begin(), orders.end()) - orders.begin();
        std::swap(Row(table, static_cast<int32_t>(largest)), Row(table, hi));
        std::swap(orders[static_cast<size_t>(largest)], orders[static_cast<size_t>(hi)]);
        if (rowByRowDepth < 0) {
            // Three times the depth of even halves: a table in any common
            // order stays within it, and scanning row by row is quickest.
            rowByRowDepth = 0;
            for (size_t rows = table.size(); rows > 1; rows /= 2) rowByRowDepth += 3;
        }
        InnerQuickSort2D_3Col(table, orders, lo, hi, rowByRowDepth);
    });
}

// The partitions are kept on a stack of their own: a symbol list with
// thousands of sections in ascending order would otherwise recurse once per
// row. Disjoint ranges do not affect each other, so the order in which they
// are taken changes nothing.
//
// A partition scans up from its first row past the rows below the pivot and
// down from its last past the rows above it. Up to `rowByRowDepth` nested
// partitions the scans visit row by row; a range deeper than that (a table
// in descending order, say, splits off one row at a time) is finished by
// SortDeepRange, whose scans find the same rows without visiting the ones
// they pass. Either way the same rows are swapped in the same order, so the
// table ends the same.
void CIniSymbolDataAccess::InnerQuickSort2D_3Col(RuleTable& table, std::vector<int32_t>& orders, int32_t lo,
                                                 int32_t hi, int32_t rowByRowDepth) {
    auto key = [&](int32_t i) { return orders[static_cast<size_t>(i)]; };
    auto swapRows = [&](int32_t a, int32_t b) {
        std::swap(table[static_cast<size_t>(a)], table[static_cast<size_t>(b)]);
        std::swap(orders[static_cast<size_t>(a)], orders[static_cast<size_t>(b)]);
    };
    struct Range {
        int32_t first;
        int32_t last;
        int32_t depth;
    };
    std::vector<Range> pending{{lo, hi, 0}};
    while (!pending.empty()) {
        const auto [first, last, depth] = pending.back();
        pending.pop_back();
        if (first >= last) continue;
        if (depth > rowByRowDepth) {
            SortDeepRange(table, orders, first, last);
            continue;
        }
        // On rows already in ascending order the partition below only ever
        // rearranges the rows of the range's smallest order among
        // themselves, exactly as it would on that run alone. Taking each run
        // of equal orders on its own gives the same rows in the same places
        // without peeling the range one run at a time.
        if (key(first) != key(last) && std::is_sorted(orders.begin() + first, orders.begin() + last + 1)) {
            for (int32_t runStart = first; runStart <= last;) {
                int32_t runEnd = runStart;
                while (runEnd < last && key(runEnd + 1) == key(runStart)) ++runEnd;
                pending.push_back({runStart, runEnd, depth + 1});
                runStart = runEnd + 1;
            }
            continue;
        }
        const int32_t pivotOrder = key(first);
        int32_t i = first;
        int32_t j = last + 1;
        for (;;) {
            do {
                ++i;
            } while (key(i) < pivotOrder);
            do {
                --j;
            } while (key(j) > pivotOrder);
            if (i >= j) break;
            swapRows(i, j);
        }
        swapRows(first, j);
        pending.push_back({first, j - 1, depth + 1});
        pending.push_back({j + 1, last, depth + 1});
    }
}

// The partitions of one range and all the ranges they leave, with scans
// that jump: OrderTree finds the row each scan stops at. The row after the
// range, when there is one, stops the upward scans (it holds an order not
// below any in the range: the pivot that made the range, or the largest
// order), so it is searched too but never moved. A partition swaps no more
// rows than the smaller side it leaves holds, so m rows take O(m log^2 m)
// steps whatever their order.
void CIniSymbolDataAccess::SortDeepRange(RuleTable& table, std::vector<int32_t>& orders, int32_t lo, int32_t hi) {
    const int32_t top = std::min(hi + 1, static_cast<int32_t>(orders.size()) - 1);
    OrderTree tree(orders.data() + lo, top - lo + 1);
    auto swapRows = [&](int32_t a, int32_t b) {
        if (a == b) return;
        std::swap(table[static_cast<size_t>(a)], table[static_cast<size_t>(b)]);
        std::swap(orders[static_cast<size_t>(a)], orders[static_cast<size_t>(b)]);
        tree.Swap(a - lo, b - lo);
    };
    std::vector<std::pair<int32_t, int32_t>> pending{{lo, hi}};
    while (!pending.empty()) {
        const auto [first, last] = pending.back();
        pending.pop_back();
        if (first >= last) continue;
        const int32_t pivotOrder = orders[static_cast<size_t>(first)];
        int32_t i = first;
        int32_t j = last + 1;
        for (;;) {
            const int32_t up = tree.NextNotBelow(i + 1 - lo, pivotOrder);
            const int32_t down = tree.PrevNotAbove(j - 1 - lo, pivotOrder);
            if (up < 0 || down < 0) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
            i = up + lo;
            j = down + lo;
            if (i >= j) break;
            swapRows(i, j);
        }
        swapRows(first, j);
        pending.emplace_back(first, j - 1);
        pending.emplace_back(j + 1, last);
    }
}

}  // namespace quillfen
