/*
 * Checks the sort of the rule tables against a literal reference quicksort, row for row and ties
 * included, and then checks how a symbol list becomes a symbol collection and two rule tables. The
 * sort tests build tables in memory and call QuickSort2D_3Col at several scan depths. The list
 * tests write a per-user list and a settings file through the fixture, run InitializeRules or
 * SetSymbolData on a fresh reader, and read back the symbols, the rule columns, the error log and
 * the journal of message boxes. Two tests read the install copy of the list directly through
 * CIniFileHandler.
 */
#include "foundation/CIniSymbolDataAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/CIniFileHandler.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/SymbolIds.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// Rows named A, B, C ... carry their name in column 2, so the permutation
// the sort leaves can be read back directly.
RuleTable RowsWithOrders(const std::vector<std::string>& orders) {
    RuleTable table;
    for (size_t i = 0; i < orders.size(); ++i)
        table.push_back(RuleRow{orders[i], "61", std::string(1, static_cast<char>('A' + i))});
    return table;
}

// Joins the names in table order, so "ACB" means A first, then C, then B.
std::string Names(const RuleTable& table) {
    std::string s;
    for (const auto& row : table) s += row[2];
    return s;
}

struct SortCase {
    std::vector<std::string> orders;
    std::string expected;
};

class RuleSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(RuleSortTest, LeavesRowsInTheAddInsOwnOrder) {
    RuleTable table = RowsWithOrders(GetParam().orders);
    // No depth is given, so the sort chooses how deep it scans row by row.
    CIniSymbolDataAccess::QuickSort2D_3Col(table);
    EXPECT_EQ(Names(table), GetParam().expected);
}

// Worked tie for {"1","1","1"}: the first of the equal largest rows, A, is swapped to the end,
// giving C B A. Partitioning around C swaps B and A, and the scans cross at index 1. A then moves
// to index 0 and C to index 1, leaving A C B, so equal rows do not keep their input order.
INSTANTIATE_TEST_SUITE_P(
    Ties, RuleSortTest,
    ::testing::Values(SortCase{{"1", "1"}, "AB"}, SortCase{{"1", "1", "1"}, "ACB"},
                      SortCase{{"1", "1", "1", "1"}, "ACDB"}, SortCase{{"3", "3", "3", "3", "3"}, "ADEBC"},
                      SortCase{{"2", "2", "1", "1"}, "CDAB"}, SortCase{{"1", "1", "2", "2"}, "BACD"},
                      // by number, not as text
                      SortCase{{"10", "2", "1"}, "CBA"},
                      SortCase{{"7", "3", "9", "1", "5", "2", "8"}, "DFBEAGC"}, SortCase{{"4"}, "A"},
                      SortCase{{}, ""}));

// Ascending runs of equal orders, as a symbol list written in order gives
// the keyword table: each run keeps the tie order it has on its own.
INSTANTIATE_TEST_SUITE_P(AscendingRuns, RuleSortTest,
                         ::testing::Values(SortCase{{"1", "1", "1", "2", "2", "2"}, "CABDFE"},
                                           SortCase{{"1", "2", "2", "2", "2", "3"}, "AEDBCF"},
                                           SortCase{{"1", "1", "2", "3", "3", "3", "3", "3", "4"}, "BACHGDEFI"},
                                           SortCase{{"1", "2", "3", "4", "5"}, "ABCDE"},
                                           SortCase{{"2", "1", "1", "3", "3", "4"}, "BCAEDF"}));

// Ascending input is the shape where a pivot on the first row leaves one side empty at every
// level.
TEST(RuleSortTest, TensOfThousandsOfRowsInAscendingOrder) {
    // Recursing once per row overflows the stack long before this.
    for (const int repeat : {1, 3}) {
        RuleTable table;
        // With repeat 3 the table holds 13333 runs of three rows, 39999 rows in all, because 40000
        // / 3 is 13333. Column 1 numbers the rows of a run 0, 1, 2.
        for (int n = 1; n <= 40000 / repeat; ++n)
            for (int r = 0; r < repeat; ++r) table.push_back(RuleRow{std::to_string(n), std::to_string(r), "K"});
        CIniSymbolDataAccess::QuickSort2D_3Col(table);
        ASSERT_EQ(table.size(), static_cast<size_t>(40000 / repeat * repeat));
        for (size_t i = 0; i < table.size(); ++i) {
            // Row i must carry order i / repeat + 1: with repeat 3, rows 0 to 2 hold 1 and rows 3
            // to 5 hold 2.
            ASSERT_EQ(table[i][0], std::to_string(i / static_cast<size_t>(repeat) + 1)) << i;
            // The last run is the one whose first row was swapped to the end.
            const bool lastRun = i + 3 >= table.size();
            if (repeat == 3) {
                // Each earlier run ends 2, 0, 1, as the first run does in the "CABDFE" case. The
                // last run ends 0, 2, 1, as the lone three-row tie "ACB" does.
                const std::string ties = lastRun ? "021" : "201";
                ASSERT_EQ(table[i][1], ties.substr(i % 3, 1)) << i;
            }
        }
    }
}

// The sort as a literal quicksort: the largest row (the first of equal
// ones) swapped last, then the partition around the first row's order,
// converting every order afresh at every comparison and recursing left then
// right. Tests only: it visits every row it passes.
void LiteralInner(RuleTable& t, int32_t lo, int32_t hi) {
    // Ranges of zero or one row are already done.
    if (lo >= hi) return;
    auto order = [&](int32_t i) { return VbRules::CLng(t.at(static_cast<size_t>(i))[0]); };
    // The pivot is copied because the swaps below can overwrite its slot before it is written back
    // at j.
    const RuleRow pivot = t[static_cast<size_t>(lo)];
    const int32_t pivotOrder = VbRules::CLng(pivot[0]);
    int32_t i = lo;
    // j starts one past hi so that the first decrement lands on hi.
    int32_t j = hi + 1;
    for (;;) {
        // The upward scan has no bounds test and stops at the first row not below the pivot. The
        // row just after hi always qualifies: at the top level it is the swapped-in largest row,
        // and in nested ranges it is a pivot or the enclosing range's bound.
        do ++i;
        while (order(i) < pivotOrder);
        // The downward scan needs no bound either: row lo holds the pivot's own order, which is
        // never greater, and no swap ever touches lo.
        do --j;
        while (order(j) > pivotOrder);
        // Once the scans meet or cross, the partition is over. Rows equal to the pivot stop both
        // scans and get swapped, which is what scatters ties.
        if (i >= j) break;
        std::swap(t[static_cast<size_t>(i)], t[static_cast<size_t>(j)]);
    }
    // The row at j is not above the pivot, so it goes to lo and the pivot takes its final place at
    // j.
    t[static_cast<size_t>(lo)] = t[static_cast<size_t>(j)];
    t[static_cast<size_t>(j)] = pivot;
    LiteralInner(t, lo, j - 1);
    LiteralInner(t, j + 1, hi);
}

RuleTable LiteralSort(RuleTable t) {
    const int32_t hi = static_cast<int32_t>(t.size()) - 1;
    // Empty and one-row tables come back untouched, with their order not rewritten, matching the
    // sort's one-row case below.
    if (hi <= 0) return t;
    // The strict comparison keeps the first of several equal largest rows, which is the row the
    // sort moves to the end.
    int32_t largest = 0;
    for (int32_t i = 0; i <= hi; ++i)
        if (VbRules::CLng(t[static_cast<size_t>(i)][0]) > VbRules::CLng(t[static_cast<size_t>(largest)][0])) largest = i;
    std::swap(t[static_cast<size_t>(largest)], t[static_cast<size_t>(hi)]);
    LiteralInner(t, 0, hi);
    // The add-in's table holds each order as the number it sorted by.
    for (auto& row : t) row[0] = std::to_string(VbRules::CLng(row[0]));
    return t;
}

// Random tables with many ties, and the shapes that make a quicksort on the
// first row slow (descending, organ pipes, saw teeth): every row, ties
// included, ends exactly where the literal quicksort leaves it, whether the
// scans visit row by row, jump from the first nested partition on, or
// switch at the depth the sort chooses.
TEST(RuleSortTest, EveryTableEndsAsTheLiteralQuicksortLeavesIt) {
    // A fixed seed makes every run draw the same tables, so a failure repeats.
    std::mt19937 random(20261214);
    auto check = [](const RuleTable& table, const std::string& what) {
        const RuleTable expected = LiteralSort(table);
        // -1 lets the sort choose, 0 jumps from the first nested partition on, and the largest
        // int32 scans row by row throughout. Every depth must match the literal result.
        for (const int32_t depth : {-1, 0, 1, 4, std::numeric_limits<int32_t>::max()}) {
            RuleTable sorted = table;
            CIniSymbolDataAccess::QuickSort2D_3Col(sorted, depth);
            ASSERT_EQ(sorted, expected) << what << ", row by row to depth " << depth;
        }
    };
    auto tableOf = [](const std::vector<long>& orders) {
        RuleTable table;
        for (size_t i = 0; i < orders.size(); ++i)
            table.push_back(RuleRow{std::to_string(orders[i]), std::to_string(i % 7), "K" + std::to_string(i)});
        return table;
    };
    for (int round = 0; round < 3000; ++round) {
        // The first 2000 rounds stay at up to 12 rows, where every tie pattern is quick to hit;
        // the last 1000 rounds go up to 300 rows.
        const long rows = std::uniform_int_distribution<long>(0, round < 2000 ? 12 : 300)(random);
        // From all rows equal to hardly any ties; orders may be negative.
        const long distinct = std::uniform_int_distribution<long>(1, std::max(1L, rows))(random);
        // An offset from -3 to 3 puts some orders below zero.
        const long offset = std::uniform_int_distribution<long>(-3, 3)(random);
        std::vector<long> orders;
        for (long r = 0; r < rows; ++r) orders.push_back(std::uniform_int_distribution<long>(0, distinct - 1)(random) + offset);
        RuleTable table = tableOf(orders);
        // Equal orders spelled differently are equal.
        for (auto& row : table)
            if (random() % 5 == 0) row[0] = (row[0][0] == '-' ? "-0" + row[0].substr(1) : "0" + row[0]);
        // About one row in five now carries a leading zero after any sign, such as "07" for "7" or
        // "-02" for "-2". The reference sort writes these back as the plain number.
        check(table, "round " + std::to_string(round));
    }
    // These are fixed shapes at several sizes and run lengths; run stretches each step into that
    // many equal rows.
    for (const long rows : {2L, 3L, 50L, 2000L}) {
        for (const long run : {1L, 3L, 64L}) {
            std::vector<long> descending, pipe, saw;
            for (long r = 0; r < rows; ++r) {
                // For 50 rows and runs of 3 the orders fall 16, 16, 16, 15, and so on, from (50 -
                // r) / 3.
                descending.push_back((rows - r) / run);
                // The orders rise to the middle and fall again, following min(r, rows - r) / run.
                pipe.push_back(std::min(r, rows - r) / run);
                // The orders repeat 0 to 9, each value held for run rows.
                saw.push_back((r / run) % 10);
            }
            std::vector<long> ascending(descending.rbegin(), descending.rend());
            // Ascending but for the last row, the smallest.
            std::vector<long> lastSmallest = ascending;
            // -1 lies below every other order here, so the smallest row starts at the far end.
            lastSmallest.back() = -1;
            const std::string what = std::to_string(rows) + " rows, runs of " + std::to_string(run);
            check(tableOf(descending), "descending, " + what);
            check(tableOf(ascending), "ascending, " + what);
            check(tableOf(pipe), "organ pipe, " + what);
            check(tableOf(saw), "saw teeth, " + what);
            check(tableOf(lastSmallest), "ascending with the smallest last, " + what);
        }
    }
}

TEST(RuleSortTest, EqualOrdersAreEqualWhateverTheirSpelling) {
    RuleTable table = RowsWithOrders({"05", "5", "1"});
    // Worked: A is the first row of value 5 and so the largest, and it is swapped to the end,
    // giving C B A. C's partition ends at once. In the range of B and A nothing is swapped, and B
    // and A trade places, giving C A B. Compared as text, "05" would sort before "1".
    CIniSymbolDataAccess::QuickSort2D_3Col(table);
    EXPECT_EQ(Names(table), "CAB");
}

TEST(RuleSortTest, MovesTheThreeColumnsOfARowTogether) {
    RuleTable table{{"3", "63", "DEC"}, {"1", "69", "END"}, {"2", "61", "PRO"}};
    CIniSymbolDataAccess::QuickSort2D_3Col(table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0][1], "69");
    EXPECT_EQ(table[0][2], "END");
    EXPECT_EQ(table[1][1], "61");
    EXPECT_EQ(table[1][2], "PRO");
    EXPECT_EQ(table[2][1], "63");
    EXPECT_EQ(table[2][2], "DEC");
}

TEST(RuleSortTest, ABadOrderLeavesTheTableAsItWas) {
    // An empty order, a non-number and 99999999999 each make the conversion fail; the last is
    // outside the 32-bit range. The sort then leaves every row where it was.
    for (const char* bad : {"", "x", "99999999999"}) {
        RuleTable table = RowsWithOrders({"3", bad, "1"});
        CIniSymbolDataAccess::QuickSort2D_3Col(table);
        EXPECT_EQ(Names(table), "ABC") << "order '" << bad << "'";
    }
}

// A lone row is returned before any conversion, so an empty order neither fails nor is rewritten.
TEST(RuleSortTest, OneRowWithoutOrderIsNotSortedAtAll) {
    RuleTable table = RowsWithOrders({""});
    CIniSymbolDataAccess::QuickSort2D_3Col(table);
    EXPECT_EQ(Names(table), "A");
    EXPECT_EQ(table[0][0], "");
}

TEST(CountCommaSeparatedItemsTest, CountsTheItemsThatAreNotBlank) {
    struct {
        const char* text;
        int32_t count;
    } cases[] = {{"", 0}, {"   ", 0}, {",", 0}, {" , ,, ", 0}, {"wait", 1}, {"wait, Wait ,, hold", 3}, {"a,b,", 2}};
    for (const auto& c : cases) EXPECT_EQ(CIniSymbolDataAccess::CountCommaSeparatedItems(c.text), c.count) << c.text;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// Each test writes the files it needs before it builds a reader. A test that writes no list gets
// the install list's symbols, as TheInstallListGivesTheFlowchartSymbolsInEvaluationOrder checks.
class SymbolListTest : public testing::StandinTest {
protected:
    // Replaces the per-user symbol list by sections made of these keys.
    void WriteSymbols(const std::vector<std::pair<int, Keys>>& sections) {
        // Sections are written in the given order, with CRLF line ends and a blank line after
        // each. The number in a header need not match its position, which
        // SectionsAreVisitedByNumberUpToTheirCount relies on.
        std::string bytes;
        for (const auto& [number, keys] : sections) {
            bytes += "[Shape " + std::to_string(number) + "]\r\n";
            for (const auto& [k, v] : keys) bytes += k + "=" + v + "\r\n";
            bytes += "\r\n";
        }
        WriteFile(MSpecialFolders::GetIniFilePath(), bytes);
    }
    // A symbol section with the given order, prefix and keywords.
    static Keys Active(int id, const std::string& order, const std::string& prefix = "",
                       const std::string& keywords = "") {
        // Tests change keys by position, so this order is fixed: 0 is is_active, 1 order, 2
        // symbol_id, 4 display_name, 7 width and 8 height.
        return {{"is_active", "True"}, {"order", order},     {"symbol_id", std::to_string(id)},
                {"style_id", "43"},    {"display_name", "S" + std::to_string(id)},
                {"prefix", prefix},    {"keywords", keywords}, {"width", "8"}, {"height", "2"}};
    }
    static Keys Inactive(int id) {
        Keys k = Active(id, "99", "X" + std::to_string(id), "K" + std::to_string(id));
        k[0].second = "False";
        return k;
    }
    // Writes a settings file whose SymbolList picks the list InitializeRules uses; 0 gives the
    // four common symbols whatever the list holds.
    void UseSymbolList(int list) {
        bool existed = true;
        WriteFile(MSpecialFolders::GetCfgFilePath(existed), "[Settings]\r\nSymbolList=" + std::to_string(list) + "\r\n");
    }

    struct Rules {
        CSymbolData symbols;
        RuleTable prefixes;
        RuleTable keywords;
    };
    // Uses a fresh reader each time, and the reader loads the list during the call, so it reads
    // the list written just before.
    Rules Initialize() {
        Rules r;
        CIniSymbolDataAccess().InitializeRules(r.symbols, r.prefixes, r.keywords);
        return r;
    }
    // Probes ids 0 to 199, so the result is ascending and an id of 200 or more would not show.
    static std::vector<int> Ids(const CSymbolData& symbols) {
        std::vector<int> ids;
        for (int i = 0; i < 200; ++i)
            if (symbols.Exists(static_cast<int16_t>(i)) >= 0) ids.push_back(i);
        return ids;
    }
    static std::vector<std::string> Column(const RuleTable& table, int column) {
        std::vector<std::string> out;
        for (const auto& row : table) out.push_back(row[static_cast<size_t>(column)]);
        return out;
    }
    std::string Log() { return ReadFile(MErrorHandler::GetLogFilePath()); }
};

// The install copy of the list must be one that the reader reads completely
// and the settings dialog edits by section number.
TEST_F(SymbolListTest, TheInstallListHoldsEveryShapeOnceWithKeysThatParse) {
    // Reads the install copy itself, not the per-user list.
    const std::string path = InstallFolder() + "/symbols.ini";
    const std::string bytes = ReadFile(path);
    // Every line must end in CR LF; a lone LF or CR fails and reports its byte offset.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }
    CIniFileHandler handler;
    IniData data;
    data.FileName = path;
    handler.LoadIniFile(data);
    // The copy must have 124 sections, each checked below to be named "[Shape n]" at index n, so
    // sections count from 1 in file order.
    ASSERT_EQ(data.SectionCount, 124);
    const std::set<std::string> reserved{"SHP", "TB", "LBL", "FL", "GFX", "PIC", "VSM", "BR"};
    std::set<std::string> prefixes, keywords, names;
    int activeCount = 0;
    for (int n = 1; n <= 124; ++n) {
        const std::string section = "Shape " + std::to_string(n);
        ASSERT_EQ(data.SectionNames[n], "[" + section + "]");
        auto read = [&](const char* key) {
            // An absent key reads as "<missing>" and fails the test, so every section must carry
            // all nine keys.
            std::string v = handler.ReadFrom(data, section, key, "<missing>");
            EXPECT_NE(v, "<missing>") << section << " " << key;
            return v;
        };
        const bool active = VbRules::CBool(read("is_active"));
        EXPECT_NO_THROW(VbRules::CLng(read("order"))) << section;
        // In the install copy the symbol id equals the section number.
        EXPECT_EQ(read("symbol_id"), std::to_string(n));
        const int style = VbRules::CInt(read("style_id"));
        EXPECT_TRUE(style >= 1 && style <= 84) << section;
        const std::string name = read("display_name");
        EXPECT_FALSE(name.empty()) << section;
        EXPECT_TRUE(names.insert(name).second) << "display name twice: " << name;
        for (const char* key : {"width", "height"}) {
            const std::string v = read(key);
            ASSERT_FALSE(v.empty());
            EXPECT_EQ(v.find_first_not_of("0123456789"), std::string::npos) << section << " " << key << "=" << v;
            const int units = std::stoi(v);
            EXPECT_TRUE(units >= 2 && units <= 20) << section << " " << key << "=" << v;
        }
        const std::string prefix = read("prefix");
        const std::string keywordList = read("keywords");
        // Prefix and keywords were read first, so inactive sections still need both keys; only
        // active sections are checked for clashes.
        if (!active) continue;
        ++activeCount;
        if (!prefix.empty()) {
            // A prefix must already be trimmed and upper-case, must be outside the reserved set
            // and must be unique among active sections.
            EXPECT_EQ(prefix, VbRules::UCase(VbRules::Trim(prefix)));
            EXPECT_EQ(reserved.count(prefix), 0u) << section << " uses a reserved prefix";
            EXPECT_TRUE(prefixes.insert(prefix).second) << "prefix twice: " << prefix;
        }
        std::string rest = keywordList;
        while (!rest.empty()) {
            auto comma = rest.find(',');
            // Keywords are split at commas, trimmed and upper-cased, and each must be unique
            // across all active sections.
            std::string k = VbRules::UCase(VbRules::Trim(rest.substr(0, comma)));
            if (!k.empty()) {
                EXPECT_TRUE(keywords.insert(k).second) << "keyword twice: " << k;
            }
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
    }
    // The flowchart symbols are the ones offered.
    EXPECT_EQ(activeCount, 28);
}

TEST_F(SymbolListTest, TheInstallListGivesTheFlowchartSymbolsInEvaluationOrder) {
    Rules r = Initialize();
    std::vector<int> flowchart;
    // Ids 61 to 88 are 28 symbols, the same as the 28 active sections counted above.
    for (int id = 61; id <= 88; ++id) flowchart.push_back(id);
    EXPECT_EQ(Ids(r.symbols), flowchart);
    EXPECT_EQ(r.symbols.GetDisplayName(63), "Decision");
    EXPECT_EQ(r.symbols.GetWidth(63), 8);
    EXPECT_EQ(r.symbols.GetMinHeight(63), 4);
    EXPECT_EQ(r.symbols.GetWidth(73), 2);
    EXPECT_EQ(r.symbols.GetMaxWidth(), 8);
    // The prefix rows stand in evaluation order: the decision's D first and the process's P last,
    // as the checks on column 1 below confirm.
    EXPECT_EQ(Column(r.prefixes, 2),
              (std::vector<std::string>{"D",  "T",  "OPC", "C",  "DLY",  "IO",  "MI",  "MO",  "DOC", "MDOC",
                                        "PREP", "PP", "SD", "DB", "DSP", "SORT", "MRG", "EXT", "COL", "IS",
                                        "SAS", "DAS", "CARD", "PT", "SJ", "OR", "AP", "P"}));
    EXPECT_EQ(r.prefixes[0][1], "63");
    EXPECT_EQ(r.prefixes[27][1], "61");
    // Keywords stand in ascending order, and the ones a reader relies on
    // come first: a decision's words before a terminator's.
    std::vector<int> orders;
    for (const auto& row : r.keywords) orders.push_back(std::stoi(row[0]));
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
    std::map<std::string, std::string> symbolOf;
    for (const auto& row : r.keywords) symbolOf[row[2]] = row[1];
    EXPECT_EQ(symbolOf["IF"], "63");
    EXPECT_EQ(symbolOf["END"], "69");
    EXPECT_EQ(symbolOf["START"], "69");
    EXPECT_EQ(symbolOf["WAIT"], "84");
    EXPECT_EQ(symbolOf["INPUT"], "64");
    EXPECT_EQ(symbolOf["DOCUMENT"], "67");
    EXPECT_EQ(r.keywords[0][1], "63");
    // The map holds one entry per distinct keyword, so equal sizes mean that no keyword appears
    // twice.
    EXPECT_EQ(Column(r.keywords, 2).size(), symbolOf.size());
    // No error message is kept after a normal load.
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(SymbolListTest, CommonSymbolsAreTheFourWhateverTheListSays) {
    UseSymbolList(0);
    Rules r = Initialize();
    // List 0 yields 61, 63, 69 and 73, with prefixes D, T, C and P and with keywords only for 63
    // and 69.
    EXPECT_EQ(Ids(r.symbols), (std::vector<int>{61, 63, 69, 73}));
    EXPECT_EQ(Column(r.prefixes, 2), (std::vector<std::string>{"D", "T", "C", "P"}));
    const auto idColumn = Column(r.keywords, 1);
    std::set<std::string> ids(idColumn.begin(), idColumn.end());
    EXPECT_EQ(ids, (std::set<std::string>{"63", "69"}));
}

// The symbols the add-in treats by name are the install list's symbols of
// those names, and the list ends at the last id the add-in knows.
TEST_F(SymbolListTest, TheNamedSymbolIdsAreTheInstallListsSymbolsOfThoseNames) {
    Rules r = Initialize();
    const std::pair<std::int16_t, const char*> named[] = {
        {SymbolIds::kProcess, "Process"},       {SymbolIds::kAlternateProcess, "Alternate Process"},
        {SymbolIds::kDecision, "Decision"},     {SymbolIds::kTerminator, "Terminator"},
        {SymbolIds::kConnector, "Connector"},   {SymbolIds::kOffPageConnector, "Off-page Connector"},
    };
    for (const auto& [id, name] : named) EXPECT_EQ(r.symbols.GetDisplayName(id), name) << id;

    CIniFileHandler handler;
    IniData data;
    data.FileName = InstallFolder() + "/symbols.ini";
    handler.LoadIniFile(data);
    // The install copy has 124 sections, so the last known id is 124.
    EXPECT_EQ(data.SectionCount, SymbolIds::kLastSymbol);
}

TEST_F(SymbolListTest, IsActiveReadsAsABoolean) {
    std::vector<std::pair<int, Keys>> sections;
    // True in any letter case and nonzero numbers such as 2 or -1 read as active, while False and
    // 0 do not. Section 8 gets no is_active key at all.
    const std::map<int, std::string> value{{1, "True"}, {2, "true"}, {3, "TRUE"}, {4, "2"},
                                           {5, "False"}, {6, "0"},   {7, "-1"}};
    for (int n = 1; n <= 8; ++n) {
        Keys k = Active(n, std::to_string(n));
        if (value.count(n)) k[0].second = value.at(n);
        else k.erase(k.begin());
        sections.push_back({n, k});
    }
    WriteSymbols(sections);
    Rules r = Initialize();
    // A missing is_active counts as inactive without an error, so 8 is left out and no message is
    // kept.
    EXPECT_EQ(Ids(r.symbols), (std::vector<int>{1, 2, 3, 4, 7}));
    // Every section, active or not, with bLoadAll.
    CSymbolData all;
    CIniSymbolDataAccess().SetSymbolData(all, true);
    EXPECT_EQ(all.Count(), 8);
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(SymbolListTest, AListOfSeventeenThousandSectionsInAscendingOrderLoads) {
    // Every key read finds its section through the index and the rule tables
    // sort without recursing once per section.
    std::vector<std::pair<int, Keys>> sections;
    // Symbol ids cycle through 1 to 120 while orders rise from 1 to 17000, one per section, and
    // each section has a prefix and a keyword named after it.
    for (int n = 1; n <= 17000; ++n)
        sections.push_back({n, Active(n % 120 + 1, std::to_string(n), "P" + std::to_string(n), "K" + std::to_string(n))});
    WriteSymbols(sections);
    UseSymbolList(99);
    Rules r = Initialize();
    ASSERT_EQ(r.prefixes.size(), 17000u);
    ASSERT_EQ(r.keywords.size(), 17000u);
    // Distinct ascending orders leave both tables in section order, so row i holds section i + 1.
    for (size_t i = 0; i < r.prefixes.size(); ++i) {
        ASSERT_EQ(r.prefixes[i][2], "P" + std::to_string(i + 1));
        ASSERT_EQ(r.keywords[i][2], "K" + std::to_string(i + 1));
    }
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(SymbolListTest, AnIsActiveThatIsNotABooleanEndsTheReadingAtItsSection) {
    // An empty is_active cannot be read as a boolean.
    Keys bad = Active(62, "1", "B", "BAD");
    bad[0].second = "";
    WriteSymbols({{1, Active(61, "5", "P", "GO")}, {2, bad}, {3, Active(63, "1", "D", "IF")}});
    Rules r = Initialize();
    // Reading stops at section 2. Section 3 is never reached, although its order 1 would have put
    // it first. Section 1 survives in all three results.
    EXPECT_EQ(Ids(r.symbols), (std::vector<int>{61}));
    EXPECT_EQ(Column(r.prefixes, 2), (std::vector<std::string>{"P"}));
    EXPECT_EQ(Column(r.keywords, 2), (std::vector<std::string>{"GO"}));
    const std::string log = Log();
    // Each of the four reading steps logs its own error 13 under the class name.
    for (const char* proc : {"GetRuleCounts", "CreatePrefixTable", "CreateKeywordTable", "CreateSymbolCollection"})
        EXPECT_NE(log.find(std::string("CIniSymbolDataAccess.") + proc + "; Error 13"), std::string::npos) << proc;
    // bLoadAll does not read is_active, so the list loads completely.
    CSymbolData all;
    CIniSymbolDataAccess().SetSymbolData(all, true);
    EXPECT_EQ(all.Count(), 3);
}

TEST_F(SymbolListTest, SectionsAreVisitedByNumberUpToTheirCount) {
    // The list has only two sections, numbered 61 and 63, so the reader looks for Shape 1 and
    // Shape 2 and finds neither.
    WriteSymbols({{61, Active(61, "1", "P")}, {63, Active(63, "2", "D")}});
    Rules r = Initialize();
    // In active-only reading an absent is_active reads as inactive, so nothing loads and no
    // message is kept.
    EXPECT_EQ(r.symbols.Count(), 0);
    EXPECT_TRUE(r.prefixes.empty());
    EXPECT_TRUE(r.keywords.empty());
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
    CSymbolData all;
    CIniSymbolDataAccess().SetSymbolData(all, true);
    EXPECT_EQ(all.Count(), 0);
    // With bLoadAll the reader reads the numeric keys of the absent sections, which fail with
    // error 13 in CreateSymbolCollection.
    EXPECT_NE(Log().find("CIniSymbolDataAccess.CreateSymbolCollection; Error 13"), std::string::npos);
}

TEST_F(SymbolListTest, AListSavedWithAByteOrderMarkKeepsItsFirstSymbol) {
    WriteSymbols({{1, Active(61, "2", "P")}, {2, Active(63, "1", "D")}});
    const std::string path = MSpecialFolders::GetIniFilePath();
    // The byte order mark goes in front of the first section header.
    WriteFile(path, "\xEF\xBB\xBF" + ReadFile(path));
    Rules r = Initialize();
    EXPECT_EQ(Ids(r.symbols), (std::vector<int>{61, 63}));
    // D has order 1 and P has order 2, so D comes first.
    EXPECT_EQ(Column(r.prefixes, 2), (std::vector<std::string>{"D", "P"}));
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(SymbolListTest, SymbolValuesAreReadAsTheirTypes) {
    Keys k = Active(61, "1");
    k[4].second = "  Decision  ";  // display_name
    k[7].second = "8.5";           // width
    k[8].second = "9.5";           // height
    Keys other = Active(61, "2");
    other[2].second = " 63 ";  // symbol_id, not the section number
    WriteSymbols({{1, k}, {2, other}});
    CSymbolData data;
    CIniSymbolDataAccess().SetSymbolData(data, true);
    ASSERT_EQ(data.Count(), 2);
    auto s = data.GetSymbol(61);
    // The display name comes back trimmed.
    EXPECT_EQ(s->Display_Name, "Decision");
    // Halves in width and height round to the even neighbour, so 8.5 gives 8 and 9.5 gives 10.
    EXPECT_EQ(s->Width, 8);
    EXPECT_EQ(s->Height, 10);
    // Exists gives 1 for id 63, the second symbol loaded, because the id comes from symbol_id and
    // not from the section number.
    EXPECT_EQ(data.Exists(63), 1);
}

TEST_F(SymbolListTest, ABadNumberEndsTheLoadAndKeepsTheSymbolsBeforeIt) {
    Keys bad = Active(62, "2");
    bad[7].second = "";  // width
    Keys huge = Active(64, "4");
    // 40000 is too large for the height's type and raises error 6.
    huge[8].second = "40000";  // height
    WriteSymbols({{1, Active(61, "1")}, {2, bad}, {3, Active(63, "3")}});
    CSymbolData data;
    CIniSymbolDataAccess().SetSymbolData(data, true);
    // Loading stops at section 2, so 61 stays and section 3 is never read.
    EXPECT_EQ(Ids(data), (std::vector<int>{61}));
    EXPECT_NE(Log().find("CIniSymbolDataAccess.CreateSymbolCollection; Error 13: Type mismatch (CreateSymbolCollection)"),
              std::string::npos);
    MErrorHandler::Reset();
    WriteSymbols({{1, Active(61, "1")}, {2, huge}});
    CSymbolData again;
    CIniSymbolDataAccess().SetSymbolData(again, true);
    // An overflowing height also ends the load, so again only 61 stays.
    EXPECT_EQ(Ids(again), (std::vector<int>{61}));
    EXPECT_NE(Log().find("Error 6: Overflow (CreateSymbolCollection)"), std::string::npos);
}

TEST_F(SymbolListTest, KeywordsAreSplitTrimmedAndUpperCased) {
    WriteSymbols({{1, Active(84, "7", "", "wait, Wait ,, hold")}, {2, Active(61, "3", "", " , ,")},
                  {3, Active(62, "1")}});
    Rules r = Initialize();
    // Section 1 gives three rows and keeps the duplicate WAIT. Section 2's blank items and section
    // 3's empty list give none.
    ASSERT_EQ(r.keywords.size(), 3u);
    const auto wordColumn = Column(r.keywords, 2);
    std::multiset<std::string> words(wordColumn.begin(), wordColumn.end());
    EXPECT_EQ(words, (std::multiset<std::string>{"WAIT", "WAIT", "HOLD"}));
    for (const auto& row : r.keywords) {
        EXPECT_EQ(row[0], "7");
        EXPECT_EQ(row[1], "84");
    }
    // Sections without keywords still become symbols.
    EXPECT_EQ(Ids(r.symbols), (std::vector<int>{61, 62, 84}));
}

TEST_F(SymbolListTest, AListWithoutPrefixesIsAnOrdinaryList) {
    // An empty prefix and a prefix of one space both give no prefix row.
    WriteSymbols({{1, Active(63, "2", "", "IF")}, {2, Active(69, "1", " ", "END")}});
    Rules r = Initialize();
    EXPECT_TRUE(r.prefixes.empty());
    // END has order 1 and IF order 2.
    EXPECT_EQ(Column(r.keywords, 2), (std::vector<std::string>{"END", "IF"}));
    EXPECT_EQ(Ids(r.symbols), (std::vector<int>{63, 69}));
    // Nothing is logged and no message is kept for a later error box.
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
    EXPECT_EQ(Log(), "");
}

TEST_F(SymbolListTest, TheLowerOrderWinsAndTiesFollowTheSort) {
    WriteSymbols({{1, Active(61, "5", "x")}, {2, Active(62, "3", "X")}, {3, Active(63, "9", "Y")},
                  {4, Active(64, "9", "Y")}, {5, Active(65, "9", "Y")}});
    Rules r = Initialize();
    // Order 3 comes before order 5. The three rows of order 9 end 63, 65, 64, the same tie pattern
    // as the "ACB" case. The prefix "x" is upper-cased to X.
    EXPECT_EQ(Column(r.prefixes, 1), (std::vector<std::string>{"62", "61", "63", "65", "64"}));
    EXPECT_EQ(Column(r.prefixes, 2), (std::vector<std::string>{"X", "X", "Y", "Y", "Y"}));
}

TEST_F(SymbolListTest, AMissingOrderLeavesATableOfSeveralRowsInSectionOrder) {
    Keys noOrder = Active(62, "", "B");
    noOrder.erase(noOrder.begin() + 1);  // no "order" key at all
    // A single section without an order gives a one-row table, which is never converted, so
    // nothing is logged.
    WriteSymbols({{1, noOrder}});
    Rules one = Initialize();
    EXPECT_EQ(Column(one.prefixes, 2), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Log(), "");
    WriteSymbols({{1, Active(61, "5", "A")}, {2, noOrder}, {3, Active(63, "1", "C")}});
    Rules several = Initialize();
    // With three rows the missing order makes the conversion fail. The sort logs error 13 and the
    // rows stay in section order A, B, C.
    EXPECT_EQ(Column(several.prefixes, 2), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_NE(Log().find("MUtilities.QuickSort2D_3Col; Error 13"), std::string::npos);
}

TEST_F(SymbolListTest, AnEmptyListReadsAsNoSymbolsWithoutAMessage) {
    // A zero-byte list.
    WriteFile(MSpecialFolders::GetIniFilePath(), "");
    CSymbolData data;
    CIniSymbolDataAccess().SetSymbolData(data, true);
    Rules r = Initialize();
    EXPECT_EQ(data.Count(), 0);
    EXPECT_EQ(r.symbols.Count(), 0);
    EXPECT_TRUE(r.prefixes.empty() && r.keywords.empty());
    // No box is shown and nothing is logged.
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    EXPECT_EQ(Log(), "");
}

// A symbol list that is a folder cannot be used: after the box that says so,
// the read error names the file, and the folder is left as it is.
TEST_F(SymbolListTest, AListThatIsAFolderIsNamedInTheReadError) {
    const std::string path = UserFolder() + "/symbols.ini";
    // A directory sits where the per-user list should be, so the file can be neither created nor
    // read.
    std::filesystem::create_directories(path);
    // Answers for the two boxes, queued in the order the boxes appear.
    host().QueueMsgBox(ui::vbOK, "Cannot Create Critical File");
    host().QueueMsgBox(ui::vbOK, "LoadIniFile");
    CSymbolData data;
    CIniSymbolDataAccess().SetSymbolData(data, true);
    EXPECT_EQ(data.Count(), 0);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    // The second box names the folder's path in its read error.
    EXPECT_NE(boxes[1].text.find(") occurred while reading " + path + " from disk."), std::string::npos)
        << boxes[1].text;
    // The folder is neither removed nor replaced.
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace quillfen
