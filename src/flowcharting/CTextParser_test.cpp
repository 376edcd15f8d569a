#include "flowcharting/CTextParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/CConfig.h"
#include "foundation/CSymbol.h"
#include "foundation/CSymbolData.h"
#include "foundation/MErrorHandler.h"
#include "platform/excel/Application.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/Worksheets.h"
#include "shapes/TextPieces.h"
#include "standin/Application.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class TextParserTest : public testing::StandinTest {
protected:
    TextParserTest() {
        config.PrefixDelimiter = ":";
        config.Capitalize = true;
        config.QuestionMarkIsDecision = true;
        config.OffPageReference = true;
        config.OnPageReference = true;
        for (std::int16_t id : {61, 63, 69, 73, 74}) {
            auto s = std::make_shared<CSymbol>();
            s->Symbol_Id = id;
            symbols.AddSymbol(s);
        }
        prefixes = {{"1", "63", "D"}};
        keywords = {{"1", "63", "IF"}, {"2", "69", "END"}};
    }

    void Parse(const std::string& entry) {
        parser.ParseText(entry, config, nullptr, prefixes, keywords, symbols, "C5", "Flowchart: Process 3");
    }

    static std::string Log() {
        const std::string path = MErrorHandler::GetLogFilePath();
        return std::filesystem::exists(path) ? ReadFile(path) : "";
    }

    CConfig config;
    CSymbolData symbols;
    RuleTable prefixes;
    RuleTable keywords;
    CTextParser parser;
};

struct Case {
    const char* entry;
    const char* prefix;
    const char* text;
    int type;
};

TEST_F(TextParserTest, EntriesTakeTheFirstRuleThatClaimsThem) {
    const Case cases[] = {
        {"d: approved?", "D", "Approved?", 63},     // prefix row; the "?" is not looked at
        {"note: check the valve", "NOTE", "Check the valve", 61},  // unknown prefix still leaves the text
        {"Is it done?", "", "Is it done?", 63},     // question mark
        {"Done? Then stop", "", "Done? Then stop", 63},
        {"12?", "", "12?", 63},                     // the question mark comes before the number rule
        {"12", "", "12", 74},                       // numeric, off-page connector active
        {"Ratio 3:4", "RATIO 3", "4", 74},          // split at the first delimiter
        {"A1", "", "A1", 73},                       // short upper-case
        {"ok", "", "Ok", 61},                       // capitalised, not all upper-case
        {"a", "", "A", 73},
        {"D:", "D", "", 63},
        {"x:", "X", "", 73},                        // an empty text counts as short upper-case
        {"If ready", "", "If ready", 63},           // keyword as a word at the start
        {"Verify if ready", "", "Verify if ready", 61},  // first IF lies inside VERIFY
        {"End if", "", "End if", 63},               // the IF row comes first
        {"Ending", "", "Ending", 61},               // END followed by a letter
        {":Start", "", "Start", 61},                // delimiter first: no prefix
        {"End2", "", "End2", 69},                   // a digit separates words
        {"  d  :  spaced out  ", "D", "Spaced out", 63},
        {"a: b: c", "A", "B: c", 61},  // later delimiters stay in the text
        {"-3.5", "", "-3.5", 74},
        {"Then end", "", "Then end", 69},           // keyword ending the text
        {"The end.", "", "The end.", 69},           // neither side a letter
        {"\xC3\xA9", "", "\xC3\x89", 73},           // é capitalised to É: one upper-case character
        {"\xC3\xA9t\xC3\xA9", "", "\xC3\x89t\xC3\xA9", 61},
    };
    for (const Case& c : cases) {
        Parse(c.entry);
        EXPECT_EQ(parser.Prefix(), c.prefix) << c.entry;
        EXPECT_EQ(parser.Text(), c.text) << c.entry;
        EXPECT_EQ(parser.ShapeType(), c.type) << c.entry;
        EXPECT_FALSE(parser.IsReserved()) << c.entry;
        EXPECT_FALSE(parser.IsPowerString()) << c.entry;
        EXPECT_EQ(parser.LastShapeName(), "Flowchart: Process 3") << c.entry;
    }
    EXPECT_EQ(Log(), "");
}

// Capitalising takes the first letter's upper case in any script, so a
// short lower-case entry becomes a short upper-case one: a Connector. A
// prefix matches in any case, in any script.
TEST_F(TextParserTest, LettersOfEveryScriptAreCapitalisedAndPrefixesMatchInAnyCase) {
    prefixes = {{"1", "63", "D"}, {"2", "62", "\xC3\x84"}, {"3", "69", "\xCE\xA4\xCE\x95\xCE\x9B"}};  // Ä, ΤΕΛ
    const Case cases[] = {
        {"\xC8\x99", "", "\xC8\x98", 73},                        // ș -> Ș
        {"\xCE\xAC", "", "\xCE\x86", 73},                        // ά -> Ά
        {"\xE1\xBD\x85\xCF\x84\xCE\xB9 \xCF\x82", "", "\xE1\xBD\x8D\xCF\x84\xCE\xB9 \xCF\x82", 61},  // ὅτι ς -> Ὅτι ς
        {"\xC3\xA4: pr\xC3\xBC" "fen", "\xC3\x84", "Pr\xC3\xBC" "fen", 62},
        {"\xCF\x84\xCE\xAD\xCE\xBB: \xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82", "\xCE\xA4\xCE\x88\xCE\x9B", "\xCE\xA4\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82", 61},  // τέλ is no ΤΕΛ
        {"\xCF\x84\xCE\xB5\xCE\xBB: \xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82", "\xCE\xA4\xCE\x95\xCE\x9B", "\xCE\xA4\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82", 69},
    };
    for (const Case& c : cases) {
        Parse(c.entry);
        EXPECT_EQ(parser.Prefix(), c.prefix) << c.entry;
        EXPECT_EQ(parser.Text(), c.text) << c.entry;
        EXPECT_EQ(parser.ShapeType(), c.type) << c.entry;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(TextParserTest, ReferenceSettingsDecideWhatANumberBecomes) {
    struct Setting {
        bool offPage, onPage, offPageActive;
        int type;
    };
    const Setting settings[] = {
        {true, true, true, 74}, {true, true, false, 73}, {false, true, true, 73}, {false, false, true, 61}};
    for (const Setting& s : settings) {
        config.OffPageReference = s.offPage;
        config.OnPageReference = s.onPage;
        CSymbolData none;
        parser.ParseText("12", config, nullptr, prefixes, keywords, s.offPageActive ? symbols : none, "C5", "");
        EXPECT_EQ(parser.ShapeType(), s.type) << s.offPage << s.onPage << s.offPageActive;
    }
    // A short upper-case entry is a connector whatever the on-page setting says.
    Parse("OK");
    EXPECT_EQ(parser.ShapeType(), 73);
}

TEST_F(TextParserTest, WithoutCapitalisingLowerCaseStaysAsTyped) {
    config.Capitalize = false;
    Parse("a");
    EXPECT_EQ(parser.Text(), "a");
    EXPECT_EQ(parser.ShapeType(), 61);
    config.QuestionMarkIsDecision = false;
    Parse("Ready?");
    EXPECT_EQ(parser.ShapeType(), 61);
}

TEST_F(TextParserTest, EmptyRuleTablesFindNothingAndLogNothing) {
    prefixes.clear();
    keywords.clear();
    Parse("d: if ready");
    EXPECT_EQ(parser.Prefix(), "D");
    EXPECT_EQ(parser.ShapeType(), 61);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(TextParserTest, ARowThatIsNotANumberFailsItsStepOnlyWhenItMatches) {
    prefixes = {{"1", "x", "P"}, {"2", "63", "D"}};
    Parse("d: go");
    EXPECT_EQ(parser.ShapeType(), 63);
    EXPECT_EQ(Log(), "");
    Parse("p: go");
    // The prefix step fails and is logged; the chain goes on to Process.
    EXPECT_EQ(parser.ShapeType(), 61);
    EXPECT_NE(Log().find("CParseText.SetShapeTypeFromPrefix"), std::string::npos);
}

TEST_F(TextParserTest, LabelEntriesAndCommandWordsAreRecognisedAndGetNoSymbolType) {
    struct Word {
        const char* entry;
        bool label;
        bool reserved;
        const char* text;
    };
    const Word words[] = {
        {"lbl: note", true, false, "Note"},  {"LBL: fl", true, false, "Fl"},    // a label wins
        {"fl", false, true, "Fl"},           {" Fl ", false, true, "Fl"},
        {"x: fl", false, true, "Fl"},        {"lbl", false, true, "Lbl"},
        {"BR", false, true, "BR"},           {"lbl:   ", false, false, ""},    // no label text
        {"brr", false, false, "Brr"},
    };
    for (const Word& w : words) {
        Parse(w.entry);
        EXPECT_EQ(parser.IsPowerString(), w.label) << w.entry;
        EXPECT_EQ(parser.IsReserved(), w.reserved) << w.entry;
        EXPECT_EQ(parser.Text(), w.text) << w.entry;
        if (w.reserved) {
            EXPECT_EQ(parser.ShapeType(), 61) << w.entry;
        }
        EXPECT_FALSE(parser.LastShapeChanged()) << w.entry;
    }
    // "LBL:" with nothing after it is an ordinary entry: an empty text.
    Parse("lbl:");
    EXPECT_EQ(parser.ShapeType(), 73);
}

TEST_F(TextParserTest, CommandWordDialogsRunWithTheScreenOnAndLeaveItOff) {
    auto sheet = app().Worksheets().Item(1);
    sheet->Activate();
    sheet->Shapes().AddShape(61, 10, 10, 80, 40);
    sheet->Shapes().AddShape(61, 10, 100, 80, 40);
    config.BranchFontName = "Tahoma";
    config.BranchFontSize = 8;
    struct Word {
        const char* entry;
        const char* dialog;
        const char* text;
    };
    const Word words[] = {{"fl", "frmFlowLineInsert", "Fl"}, {"q: lbl", "frmTextBox", "Typed"}};
    for (const Word& w : words) {
        sheet->Range("D4").SetValue(std::string(w.entry));
        app().SetScreenUpdating(false);
        bool screenDuringShow = false;
        standin::DialogsOf(host()).Queue(w.dialog, [&](standin::UserDriver& user) {
            screenDuringShow = app().ScreenUpdating();
            EXPECT_EQ(sheet->Range("D4").Text(), "") << w.entry;
            if (std::string(w.dialog) == "frmTextBox") user.Set("txtContent", "Typed");
            user.Click(std::string(w.dialog) == "frmTextBox" ? "cmdOK" : "cmdCancel");
        });
        parser.ParseText(w.entry, config, sheet, prefixes, keywords, symbols, "D4", "");
        EXPECT_TRUE(parser.IsReserved()) << w.entry;
        EXPECT_TRUE(screenDuringShow) << w.entry;
        EXPECT_FALSE(app().ScreenUpdating()) << w.entry;
        EXPECT_EQ(parser.Text(), w.text) << w.entry;
    }
    EXPECT_EQ(standin::DialogsOf(host()).Shows().size(), 2u);
    EXPECT_EQ(Log(), "");
    app().SetScreenUpdating(true);
}

// A label goes to the entry cell it is given; only the cell the entry was
// typed or pasted in is cleared, also by a command word, so a value waiting
// in the entry cell stays.
TEST_F(TextParserTest, ALabelGoesToTheEntryCellAndOnlyTheTypedCellIsCleared) {
    auto sheet = app().Worksheets().Item(1);
    sheet->Activate();
    config.BranchFontName = "Tahoma";
    config.BranchFontSize = 8;
    for (const char* entry : {"lbl: note", "fl"}) {
        sheet->Range("C9").SetValue(std::string(entry));
        sheet->Range("C12").SetValue(std::string("Waiting"));
        if (std::string(entry) == "fl")
            standin::DialogsOf(host()).Queue("frmFlowLineInsert",
                                             [](standin::UserDriver& user) { user.Click("cmdCancel"); });
        parser.ParseText(entry, config, sheet, prefixes, keywords, symbols, "C12", "", "C9");
        EXPECT_EQ(sheet->Range("C9").Text(), "") << entry;
        EXPECT_EQ(sheet->Range("C12").Text(), "Waiting") << entry;
        // Insert Flow Line on a sheet with no symbol to list logs its empty
        // lists; the label itself logs nothing.
        if (std::string(entry) != "fl") {
            EXPECT_EQ(Log(), "") << entry;
        }
    }
    ASSERT_EQ(sheet->Shapes().Count(), 1);
    auto label = sheet->Shapes().Item(1);
    EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), "C12");
    // The Insert Flow Line dialog leaves the screen as the run had it.
    app().SetScreenUpdating(true);
}

TEST_F(TextParserTest, WithoutASheetAWordIsStillNoSymbolAndTheFailureIsLogged) {
    Parse("lbl: note");
    EXPECT_TRUE(parser.IsPowerString());
    EXPECT_NE(Log().find("CParseText.IsPowerStringEntry"), std::string::npos);
    Parse("fl");
    EXPECT_TRUE(parser.IsReserved());
    EXPECT_NE(Log().find("CParseText.IsReservedKeyword"), std::string::npos);
}

TEST_F(TextParserTest, NothingOfAnEarlierEntrySurvives) {
    Parse("d: first");
    parser.ParseText("plain words", config, nullptr, prefixes, keywords, symbols, "C7", "");
    EXPECT_EQ(parser.Prefix(), "");
    EXPECT_EQ(parser.ShapeType(), 61);
    EXPECT_EQ(parser.LastShapeName(), "");
}

TEST(TextParserWords, OnlyAsciiLettersJoinWords) {
    EXPECT_FALSE(CTextParser::IsNotAlpha("ENDING", 4));
    EXPECT_TRUE(CTextParser::IsNotAlpha("END2", 4));
    EXPECT_TRUE(CTextParser::IsNotAlpha("END \xC3\x89", 5));
    EXPECT_TRUE(CTextParser::IsNotAlpha("END", 4));  // past the end
    EXPECT_EQ(CapitalizeFirst("\xD0\xB4\xD0\xB0"), "\xD0\x94\xD0\xB0");  // да -> Да
    EXPECT_EQ(CapitalizeFirst("1st"), "1st");
}

}  // namespace
}  // namespace quillfen
