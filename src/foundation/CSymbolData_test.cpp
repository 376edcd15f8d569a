/*
 * Checks the symbol list's lookups: the defaults for ids not held, held values answered as they
 * are, first-match for duplicate ids, GetSymbol handing out the shared record, indexes staying put
 * as the list grows, and an empty reference being logged and skipped.
 */
#include "foundation/CSymbolData.h"

#include <gtest/gtest.h>

#include "foundation/MErrorHandler.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

// Builds a record with every field set, so each test states the values it later expects back.
std::shared_ptr<CSymbol> Symbol(int16_t id, int16_t style, const std::string& name, int16_t width, int16_t height) {
    auto s = std::make_shared<CSymbol>();
    s->Symbol_Id = id;
    s->Style_Id = style;
    s->Display_Name = name;
    s->Width = width;
    s->Height = height;
    return s;
}

TEST(CSymbolDataTest, AnEmptyCollectionAnswersTheDefaults) {
    CSymbolData data;
    EXPECT_EQ(data.Count(), 0);
    for (int16_t id : {int16_t{0}, int16_t{61}, int16_t{-1}, int16_t{137}}) {
        EXPECT_EQ(data.Exists(id), -1);
        EXPECT_EQ(data.GetStyle(id), 43);
        EXPECT_EQ(data.GetDisplayName(id), "");
        EXPECT_EQ(data.GetMinHeight(id), 2);
        EXPECT_EQ(data.GetWidth(id), 8);
    }
    EXPECT_EQ(data.GetMaxWidth(), 0);
}

TEST(CSymbolDataTest, AHeldSymbolAnswersItsOwnValuesWhateverTheyAre) {
    CSymbolData data;
    // Zero and negative values are stored unchanged; the negative width also shows GetMaxWidth
    // never going below its starting 0.
    data.AddSymbol(Symbol(63, 0, "", -3, 0));
    EXPECT_EQ(data.Exists(63), 0);
    EXPECT_EQ(data.GetStyle(63), 0);
    EXPECT_EQ(data.GetDisplayName(63), "");
    EXPECT_EQ(data.GetMinHeight(63), 0);
    EXPECT_EQ(data.GetWidth(63), -3);
    EXPECT_EQ(data.GetMaxWidth(), 0);
    // An empty name held and an id not held read alike; Exists tells them apart.
    EXPECT_EQ(data.Exists(64), -1);
}

TEST(CSymbolDataTest, TheFirstOfTwoSymbolsWithOneIdAnswers) {
    CSymbolData data;
    data.AddSymbol(Symbol(61, 44, "Process", 6, 2));
    data.AddSymbol(Symbol(63, 45, "Decision", 8, 4));
    data.AddSymbol(Symbol(63, 46, "Other decision", 12, 6));
    EXPECT_EQ(data.Count(), 3);
    EXPECT_EQ(data.Exists(63), 1);
    EXPECT_EQ(data.GetStyle(63), 45);
    EXPECT_EQ(data.GetDisplayName(63), "Decision");
    EXPECT_EQ(data.GetWidth(63), 8);
    EXPECT_EQ(data.GetMinHeight(63), 4);
    EXPECT_EQ(data.GetMaxWidth(), 12);
}

TEST(CSymbolDataTest, GetSymbolHandsOutTheHeldRecordItself) {
    CSymbolData data;
    auto decision = Symbol(63, 45, "Decision", 8, 4);
    data.AddSymbol(decision);
    auto got = data.GetSymbol(63);
    EXPECT_EQ(got, decision);
    got->Width = 11;
    got->Style_Id = 50;
    EXPECT_EQ(data.GetWidth(63), 11);
    EXPECT_EQ(data.GetStyle(63), 50);
    EXPECT_EQ(data.GetMaxWidth(), 11);
}

TEST(CSymbolDataTest, GetSymbolOfAnIdNotHeldAnswersAFreshProcess) {
    CSymbolData data;
    // Two calls for a missing id give two separate records, and neither is added, so Count stays
    // 0.
    auto a = data.GetSymbol(63);
    auto b = data.GetSymbol(63);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Symbol_Id, 61);
    EXPECT_EQ(a->Style_Id, 43);
    EXPECT_EQ(a->Width, 8);
    EXPECT_EQ(a->Height, 2);
    EXPECT_EQ(a->Display_Name, "Process");
    EXPECT_EQ(data.Count(), 0);
}

TEST(CSymbolDataTest, SymbolsKeepTheirIndexesAsTheCollectionGrows) {
    CSymbolData data;
    // SetSize with 0 and -4 must change nothing, and the later SetSize(100), after 40 adds, must
    // not drop or move any symbol.
    data.SetSize(0);
    data.SetSize(-4);
    for (int16_t id = 1; id <= 40; ++id) {
        data.AddSymbol(Symbol(id, 43, "", id, 2));
        // After every add, each earlier id is still at index id - 1; for example, id 40 is at 39.
        for (int16_t earlier = 1; earlier <= id; ++earlier) ASSERT_EQ(data.Exists(earlier), earlier - 1);
    }
    data.SetSize(100);
    EXPECT_EQ(data.Count(), 40);
    EXPECT_EQ(data.Exists(40), 39);
    EXPECT_EQ(data.GetMaxWidth(), 40);
}

class CSymbolDataLogTest : public testing::StandinTest {};

TEST_F(CSymbolDataLogTest, AnEmptyReferenceIsLoggedAndNotAdded) {
    CSymbolData data;
    // The null add must not stop the next add; Count 1 shows that only the real record went in,
    // and the log line names the module and procedure.
    data.AddSymbol(nullptr);
    data.AddSymbol(Symbol(61, 43, "Process", 8, 2));
    EXPECT_EQ(data.Count(), 1);
    EXPECT_EQ(data.GetWidth(63), 8);
    EXPECT_NE(ReadFile(MErrorHandler::GetLogFilePath()).find("CSymbolData.AddSymbol; Error 91"), std::string::npos);
}

}  // namespace
}  // namespace quillfen
