/*
 * Google Test checks of CIniFileHandler against real files in the fixture's temp folder. They
 * cover loading (trimming, line ends, byte-order marks, count limits), reading and writing keys,
 * adding and deleting sections and keys, and the exact bytes written back. They also cover the
 * boxes and messages of failed reads and writes. The fixture makes a record by writing bytes to
 * test.ini and loading it, then compares lines, section starts and item counts from slot 1 on.
 * Failures are injected and box answers queued through host(), and Boxes() reads the shown boxes
 * back from its journal.
 */
#include "foundation/CIniFileHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/ui/MessageBoxes.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

class CIniFileHandlerTest : public testing::StandinTest {
protected:
    // Creates the temp folder on demand, so the path can be written at once.
    std::string PathOf(const std::string& name) {
        fs::create_directories(TempFolder());
        return (fs::path(TempFolder()) / name).string();
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }
    static std::string ReadBytes(const std::string& path) { return ReadFile(path); }
    // Loads a file written with CR LF line ends from the given lines.
    IniData Load(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        return LoadBytes(bytes);
    }
    // Every record loaded this way uses test.ini, so each call overwrites the previous file.
    IniData LoadBytes(const std::string& bytes) {
        IniData data;
        data.FileName = PathOf("test.ini");
        WriteBytes(data.FileName, bytes);
        handler.LoadIniFile(data);
        return data;
    }
    // Slot 0 is the placeholder, so lines run from 1 through LineCount.
    static std::vector<std::string> LinesOf(const IniData& data) {
        return std::vector<std::string>(data.Lines.begin() + 1, data.Lines.begin() + 1 + data.LineCount);
    }
    static std::vector<int32_t> StartsOf(const IniData& data) {
        return std::vector<int32_t>(data.SectionStart.begin() + 1, data.SectionStart.begin() + 1 + data.SectionCount);
    }
    static std::vector<int16_t> ItemsOf(const IniData& data) {
        return std::vector<int16_t>(data.SectionItemCount.begin() + 1,
                                    data.SectionItemCount.begin() + 1 + data.SectionCount);
    }

    // The boxes shown so far, as "title|text".
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& e : host().Journal().OfKind("msgbox")) {
            EXPECT_EQ(e.Detail("icon"), "critical");
            EXPECT_EQ(e.Detail("buttons"), "OK");
            out.push_back(e.title + "|" + e.text);
        }
        return out;
    }

    // One handler serves each whole test, so LastErrorMessage holds the latest report across
    // calls.
    CIniFileHandler handler;
};

// Padding around a header is trimmed first; text before '[' or after ']' makes the line no header.
TEST(IniSectionRulesTest, IsSection) {
    struct {
        const char* line;
        bool header;
    } cases[] = {{"[Settings]", true}, {"  [Settings]  ", true}, {"[]", true},       {"[ Settings ]", true},
                 {"[A] ; note", false}, {"[", false},             {"]", false},       {"", false},
                 {"Key=[x]", false},    {"[A]x", false},          {"x[A]", false},    {"; [A]", false}};
    for (const auto& c : cases) EXPECT_EQ(CIniFileHandler::IsSection(c.line), c.header) << "'" << c.line << "'";
}

// In " [A]" the leading blank hides the '[', so a second one is added; the inner blanks of "[ A ]"
// stay.
TEST(IniSectionRulesTest, FormatSectionName) {
    struct {
        const char* given;
        const char* normalised;
    } cases[] = {{"Settings", "[Settings]"}, {"  Settings  ", "[Settings]"}, {"[Settings]", "[Settings]"},
                 {"", "[]"},                 {"[Settings", "[Settings]"},   {"Settings]", "[Settings]"},
                 {" [A]", "[[A]"},           {"Shape 61", "[Shape 61]"},    {"[ A ]", "[ A ]"}};
    for (const auto& c : cases) {
        std::string s = c.given;
        CIniFileHandler::FormatSectionName(s);
        EXPECT_EQ(s, c.normalised) << "'" << c.given << "'";
    }
}

// [settings] holds Key=Value and the blank, [Other] holds a=1 and "not a key", [Empty] holds
// nothing; the two lines above the first header belong to no section.
TEST_F(CIniFileHandlerTest, LoadsLinesTrimmedAndCountsSectionItems) {
    IniData data = Load({"; above any section", "  top=1  ", "", "[settings]", "Key=Value", "", "[Other]", "a=1",
                         "not a key", "[Empty]"});
    ASSERT_EQ(data.LineCount, 10);
    EXPECT_EQ(data.Lines[2], "top=1");
    EXPECT_EQ(data.SectionCount, 3);
    EXPECT_EQ(data.SectionNames[1], "[settings]");
    EXPECT_EQ(StartsOf(data), (std::vector<int32_t>{4, 7, 10}));
    EXPECT_EQ(ItemsOf(data), (std::vector<int16_t>{2, 2, 0}));
}

// A lone CR, a lone LF and CR LF each end a line, and a missing final end loses nothing. "\n\r\n"
// is two line ends, which gives the blank in the last case.
TEST_F(CIniFileHandlerTest, ReadsEveryKindOfLineEnd) {
    struct {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"[A]\r\nx=1\r\n", {"[A]", "x=1"}},
        {"[A]\rx=1\r", {"[A]", "x=1"}},
        {"[A]\nx=1\n", {"[A]", "x=1"}},
        {"[A]\r\nx=1", {"[A]", "x=1"}},
        {"[A]\n\r\nx=1\r\r\n", {"[A]", "", "x=1", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesOf(LoadBytes(c.bytes)), c.lines) << c.bytes;
}

// The mark is stripped from the first line, so the header is found, the key is read, and the
// write-back carries no mark.
TEST_F(CIniFileHandlerTest, AByteOrderMarkIsNoPartOfTheFirstLine) {
    const std::string bom = "\xEF\xBB\xBF";
    IniData data;
    data.FileName = PathOf("bom.ini");
    WriteBytes(data.FileName, bom + "[Settings]\r\nKey=V\r\n");
    handler.LoadIniFile(data);
    EXPECT_EQ(LinesOf(data), (std::vector<std::string>{"[Settings]", "Key=V"}));
    ASSERT_EQ(data.SectionCount, 1);
    EXPECT_EQ(handler.ReadFrom(data, "Settings", "Key", "default"), "V");
    handler.WriteTo(data, "Settings", "New", "x");
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName), "[Settings]\r\nKey=V\r\nNew=x\r\n");
    // Only at the very start: elsewhere the bytes are the line's own.
    WriteBytes(data.FileName, bom + "  Top=1\r\n" + bom + "[A]\r\n");
    handler.LoadIniFile(data);
    // The blanks after the first mark are trimmed, but the second line keeps its mark, so it is no
    // header and no section is counted.
    EXPECT_EQ(LinesOf(data), (std::vector<std::string>{"Top=1", bom + "[A]"}));
    EXPECT_EQ(data.SectionCount, 0);
}

// A file that passed through several editors may begin with several marks:
// none is part of the first line, so the section is found, and what is
// written back reads and writes back byte for byte the same. Marks that are
// cut short or stand elsewhere are the line's own and stay.
TEST_F(CIniFileHandlerTest, SeveralByteOrderMarksAtTheStartAreNoPartOfTheFirstLineAndTheRoundTripHolds) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {bom + bom + "[Settings]\r\nKey=V\r\n", {"[Settings]", "Key=V"}},
        {bom + bom + bom + "[Settings]\r\nKey=V\r\n", {"[Settings]", "Key=V"}},
        {bom + "  " + bom + " [Settings]\r\nKey=V\r\n", {"[Settings]", "Key=V"}},
        {bom + bom + "\r\n[Settings]\r\nKey=V\r\n", {"", "[Settings]", "Key=V"}},
        {bom + "\xEF\xBB[Settings]\r\nKey=V\r\n", {"\xEF\xBB[Settings]", "Key=V"}},
        {"\xEF\xBB" + bom + "[Settings]\r\nKey=V\r\n", {"\xEF\xBB" + bom + "[Settings]", "Key=V"}},
        {bom + "\r\n" + bom + "[Settings]\r\nKey=V\r\n", {"", bom + "[Settings]", "Key=V"}},
        {bom + "[Settings]\r\nKey=" + bom + "V" + bom + "\r\n", {"[Settings]", "Key=" + bom + "V" + bom}},
    };
    // Each case adds a key, writes, loads the result and writes again; equal bytes show a second
    // load changes nothing. The cases expect marks separated by blanks at the start to be skipped
    // too, and a first line of marks alone to become a blank.
    for (const auto& c : cases) {
        IniData data = LoadBytes(c.bytes);
        EXPECT_EQ(LinesOf(data), c.lines) << c.bytes;
        handler.WriteTo(data, "Settings", "New", "x");
        handler.WriteIniFile(data);
        const std::string written = ReadBytes(data.FileName);
        IniData again;
        again.FileName = data.FileName;
        handler.LoadIniFile(again);
        handler.WriteIniFile(again);
        EXPECT_EQ(ReadBytes(data.FileName), written) << c.bytes;
    }
    // None of these loads or writes may report an error.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CIniFileHandlerTest, AMissingFileIsCreatedEmpty) {
    IniData data;
    data.FileName = PathOf("new.ini");
    // The missing file is made with zero bytes, and the record holds no lines.
    handler.LoadIniFile(data);
    EXPECT_EQ(data.LineCount, 0);
    EXPECT_EQ(data.SectionCount, 0);
    ASSERT_TRUE(fs::exists(data.FileName));
    EXPECT_EQ(fs::file_size(data.FileName), 0u);
}

TEST_F(CIniFileHandlerTest, ReadFrom) {
    // "key=above" stands above every header, so no section name reaches it; the later "[settings]"
    // and "[ Settings ]" test an equal name and a padded one.
    IniData data = Load({"key=above", "[Settings]", "Key= a b", "Spaced = v", "Empty=", "Eq==x", "dup=first",
                         "DUP=second", "[settings]", "Other=second section", "[ Settings ]", "Inner=x"});
    struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Settings", "key", " a b"},         // value untrimmed; key any case
        {"SETTINGS", "KEY", " a b"},         // section any case
        {"[Settings]", "Key", " a b"},       // brackets given by the caller
        {"Settings", "Spaced", "default"},   // the key is 'Spaced ' with its blank
        {"Settings", "Spaced ", " v"},
        {"Settings", "Empty", ""},           // present but empty: not the default
        {"Settings", "Eq", "=x"},            // everything after the first '='
        {"Settings", "Dup", "first"},        // the first line of a key wins
        {"Settings", "Other", "default"},    // only the first of two equal sections
        {"Settings", "Inner", "default"},    // '[ Settings ]' is another section
        {" Settings ", "Inner", "default"},  // names are trimmed before the brackets
        {"Nowhere", "Key", "default"},
        {"", "key", "default"},              // nothing above the first header is found
    };
    for (const auto& c : cases)
        EXPECT_EQ(handler.ReadFrom(data, c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
}

// Section names and keys are found without regard to case in every script,
// through the section index and, for a record set by hand, line by line;
// letters that differ in more than case (ß and SS, é and e) stay apart.
TEST_F(CIniFileHandlerTest, SectionsAndKeysAreFoundIgnoringCaseInEveryScript) {
    IniData data = Load({"[\xC8\x98ir]", "\xCE\x86\xCE\xBB\xCF\x86\xCE\xB1=1", "Gr\xC3\xB6\xC3\x9F" "e=2", "[Caf\xC3\xA9]", "x=3"});
    // byHand empties its index and zeroes its count, so FindSection no longer sees matching counts
    // and scans names instead; both copies must give the same answer in every case.
    IniData byHand = data;
    byHand.SectionIndex.clear();
    byHand.SectionIndexCount = 0;
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"\xC8\x99IR", "\xCE\xAC\xCE\x9B\xCE\xA6\xCE\x91", "1"},  // șIR / άΛΦΑ
        {"\xC8\x99ir", "GR\xC3\x96\xC3\x9F" "E", "2"},              // GRÖßE
        {"\xC8\x99ir", "GR\xC3\x96SSE", "default"},
        {"CAF\xC3\x89", "X", "3"},
        {"CAFE", "x", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handler.ReadFrom(data, c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(handler.ReadFrom(byHand, c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    }
    // A differently cased section and key rewrite the existing line in the caller's spelling, and
    // no section is added.
    handler.WriteTo(data, "\xC8\x99IR", "\xCE\xAC\xCE\xBB\xCF\x86\xCE\xB1", "9");
    EXPECT_EQ(LinesOf(data)[1], "\xCE\xAC\xCE\xBB\xCF\x86\xCE\xB1=9");
    EXPECT_EQ(data.SectionCount, 2);
}

TEST_F(CIniFileHandlerTest, ReadFromAnEmptyModelGivesTheDefault) {
    IniData data;
    // A record never loaded finds no section and gives back the default.
    EXPECT_EQ(handler.ReadFrom(data, "Settings", "Key", "d"), "d");
}

// One WriteTo case: the lines before, the call, the lines after, and the section starts after.
struct WriteCase {
    const char* name;
    std::vector<std::string> before;
    const char* section;
    const char* key;
    const char* value;
    std::vector<std::string> after;
    std::vector<int32_t> starts;
};

class IniWriteToTest : public CIniFileHandlerTest, public ::testing::WithParamInterface<WriteCase> {};

// Each case loads `before`, writes once, and compares lines and starts.
TEST_P(IniWriteToTest, PutsTheLineWhereItBelongs) {
    const WriteCase& c = GetParam();
    IniData data = Load(c.before);
    handler.WriteTo(data, c.section, c.key, c.value);
    EXPECT_EQ(LinesOf(data), c.after);
    EXPECT_EQ(StartsOf(data), c.starts);
    // The model stays consistent: reading the key back gives the trimmed value.
    std::string expected = c.value;
    // Only blanks are trimmed here, as the case values hold no other white space.
    expected.erase(0, expected.find_first_not_of(' '));
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(handler.ReadFrom(data, c.section, c.key, "missing"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteToTest,
    ::testing::Values(
        WriteCase{"EmptyModel", {}, "Settings", "Key", "Value", {"[Settings]", "Key=Value"}, {1}},
        WriteCase{"ValueTrimmed", {"[Settings]"}, "Settings", "Key", "  x  ", {"[Settings]", "Key=x"}, {1}},
        WriteCase{"KeyRewrittenInCallersSpelling",
                  {"[Settings]", "addflowline=False", "x=1"},
                  "Settings", "AddFlowLine", "True",
                  {"[Settings]", "AddFlowLine=True", "x=1"},
                  {1}},
        WriteCase{"BeforeTrailingBlank",
                  {"[A]", "x=1", "", "[B]", "z=3"},
                  "A", "y", "2",
                  {"[A]", "x=1", "y=2", "", "[B]", "z=3"},
                  {1, 5}},
        WriteCase{"LastSectionAppends", {"[A]", "x=1"}, "A", "y", "2", {"[A]", "x=1", "y=2"}, {1}},
        WriteCase{"DirectlyBelowAnEmptySection",
                  {"[A]", "[B]", "z=3"},
                  "a", "y", "2",
                  {"[A]", "y=2", "[B]", "z=3"},
                  {1, 3}},
        WriteCase{"BetweenTwoTrailingBlanks",
                  {"[A]", "x=1", "", "", "[B]"},
                  "A", "y", "2",
                  {"[A]", "x=1", "", "y=2", "", "[B]"},
                  {1, 6}},
        WriteCase{"NewSectionAfterABlank",
                  {"; note", "[A]", "x=1"},
                  "B", "y", "2",
                  {"; note", "[A]", "x=1", "", "[B]", "y=2"},
                  {2, 5}},
        WriteCase{"NoSecondBlank", {"[A]", "x=1", ""}, "B", "y", "2", {"[A]", "x=1", "", "[B]", "y=2"}, {1, 4}},
        WriteCase{"NewSectionBelowLinesWithoutSection",
                  {"loose line"},
                  "B", "y", "2",
                  {"loose line", "", "[B]", "y=2"},
                  {3}}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(CIniFileHandlerTest, AddSectionCountsTheSeparatorIntoTheSectionAbove) {
    IniData data = Load({"[A]", "x=1"});
    // The section string is bracketed in place; [A] then counts x=1 and the added blank, 2 items,
    // and [B] counts none.
    std::string section = "B";
    handler.AddSection(data, section);
    EXPECT_EQ(section, "[B]");
    EXPECT_EQ(ItemsOf(data), (std::vector<int16_t>{2, 0}));
    // A key added to A now goes before the separator.
    handler.WriteTo(data, "A", "y", "2");
    EXPECT_EQ(LinesOf(data), (std::vector<std::string>{"[A]", "x=1", "y=2", "", "[B]"}));
}

TEST_F(CIniFileHandlerTest, DeleteSection) {
    // [A] starts at 2 with a=1 and a blank, [B] at 5 with two keys and a blank, [C] at 9; "top"
    // belongs to none.
    const std::vector<std::string> file{"top", "[A]", "a=1", "", "[B]", "b=1", "b=2", "", "[C]", "c=1"};
    struct {
        const char* section;
        std::vector<std::string> after;
        std::vector<int32_t> starts;
    } cases[] = {
        {"b", {"top", "[A]", "a=1", "", "[C]", "c=1"}, {2, 5}},
        {"A", {"top", "[B]", "b=1", "b=2", "", "[C]", "c=1"}, {2, 6}},
        {"C", {"top", "[A]", "a=1", "", "[B]", "b=1", "b=2", ""}, {2, 5}},
        {"D", file, {2, 5, 9}},
    };
    // Each case starts from a fresh load. Deleting [C] keeps the blank that ends [B]. Reading c=1
    // afterwards checks that the rebuilt index finds [C] under its new number.
    for (const auto& c : cases) {
        IniData data = Load(file);
        std::string section = c.section;
        handler.DeleteSection(data, section);
        EXPECT_EQ(LinesOf(data), c.after) << c.section;
        EXPECT_EQ(StartsOf(data), c.starts) << c.section;
        EXPECT_EQ(handler.ReadFrom(data, "C", "c", "gone"), std::string(c.section) == "C" ? "gone" : "1");
    }
}

// Sections are found through an index; it must follow every change to the
// sections and never hide the first of two equal names.
TEST_F(CIniFileHandlerTest, SectionsAreFoundAfterEveryChangeToTheSections) {
    // "[A]" and "[a]" differ only in case; "A" must find the first until it is deleted, then the
    // second.
    IniData data = Load({"[A]", "k=first", "", "[B]", "k=b", "", "[a]", "k=second"});
    EXPECT_EQ(handler.ReadFrom(data, "A", "k", "-"), "first");
    // [New] is appended last; the write to b then inserts a line and shifts the starts of [a] and
    // [New] by one.
    handler.WriteTo(data, "New", "k", "new");
    handler.WriteTo(data, "b", "x", "1");  // shifts the sections below
    EXPECT_EQ(handler.ReadFrom(data, "NEW", "k", "-"), "new");
    EXPECT_EQ(handler.ReadFrom(data, "a", "k", "-"), "first");
    std::string first = "A";
    handler.DeleteSection(data, first);
    EXPECT_EQ(handler.ReadFrom(data, "A", "k", "-"), "second");
    EXPECT_EQ(handler.ReadFrom(data, "B", "x", "-"), "1");
    EXPECT_EQ(handler.ReadFrom(data, "new", "k", "-"), "new");
    // Clearing resets the index along with the sections, so a section written afterwards is found
    // again.
    handler.ClearIniData(data);
    EXPECT_EQ(handler.ReadFrom(data, "B", "k", "-"), "-");
    handler.WriteTo(data, "B", "k", "again");
    EXPECT_EQ(handler.ReadFrom(data, "b", "k", "-"), "again");

    // A record whose arrays were filled by hand is still searched.
    IniData manual;
    // Only the arrays and counts are set and the index stays empty, yet "hand" must still find
    // "[Hand]".
    manual.LineCount = 2;
    manual.Lines = {"", "[Hand]", "k=v"};
    manual.SectionCount = 1;
    manual.SectionNames = {"", "[Hand]"};
    manual.SectionStart = {0, 1};
    manual.SectionItemCount = {0, 1};
    EXPECT_EQ(handler.ReadFrom(manual, "hand", "k", "-"), "v");
}

TEST_F(CIniFileHandlerTest, DeletingTheOnlySectionEmptiesTheModelAndTheFile) {
    IniData data = Load({"above", "[A]", "a=1"});
    std::string section = "A";
    // ClearIniData drops "above" too, so the file written afterwards has no bytes.
    handler.DeleteSection(data, section);
    EXPECT_EQ(data.LineCount, 0);
    EXPECT_EQ(data.SectionCount, 0);
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName), "");
}

TEST_F(CIniFileHandlerTest, DeleteKey) {
    IniData data = Load({"[A]", "a=1", "b=2", "[B]", "c=3"});
    std::string section = "a";
    // The argument is bracketed in place to "[a]", while the file's header stays "[A]"; [B] then
    // starts one line earlier.
    handler.DeleteKey(data, section, "A");
    EXPECT_EQ(section, "[a]");
    EXPECT_EQ(LinesOf(data), (std::vector<std::string>{"[A]", "b=2", "[B]", "c=3"}));
    EXPECT_EQ(StartsOf(data), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ItemsOf(data), (std::vector<int16_t>{1, 1}));
    std::string missing = "B";
    // A missing key leaves the line count as it was.
    handler.DeleteKey(data, missing, "zzz");
    EXPECT_EQ(data.LineCount, 4);
}

TEST_F(CIniFileHandlerTest, WriteBackKeepsCommentsAndBlankLinesAndEndsEveryLineWithCrLf) {
    IniData data;
    data.FileName = PathOf("round.ini");
    WriteBytes(data.FileName,
               "; Quillfen settings\n\n[Settings]\n  FontName=Arial  \nunknown line\n\n[Other]\nkeep=me");
    handler.LoadIniFile(data);
    handler.WriteTo(data, "Settings", "FontSize", "10");
    handler.WriteTo(data, "settings", "fontname", "Tahoma");
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName),
              "; Quillfen settings\r\n\r\n[Settings]\r\nfontname=Tahoma\r\nunknown line\r\nFontSize=10\r\n\r\n"
              "[Other]\r\nkeep=me\r\n");
}

TEST_F(CIniFileHandlerTest, ClearKeepsTheFileName) {
    IniData data = Load({"[A]", "a=1"});
    handler.ClearIniData(data);
    // Clearing empties lines and sections but keeps the file name.
    EXPECT_EQ(data.FileName, PathOf("test.ini"));
    EXPECT_EQ(data.LineCount, 0);
    EXPECT_EQ(data.SectionCount, 0);
    EXPECT_EQ(handler.ReadFrom(data, "A", "a", "d"), "d");
}

TEST_F(CIniFileHandlerTest, ARecordIsAValue) {
    IniData data = Load({"[A]", "a=1"});
    // Writing to the copy must leave the original's lines as they were.
    IniData copy = data;
    handler.WriteTo(copy, "A", "a", "2");
    EXPECT_EQ(handler.ReadFrom(data, "A", "a", ""), "1");
    EXPECT_EQ(handler.ReadFrom(copy, "A", "a", ""), "2");
}

TEST_F(CIniFileHandlerTest, AFailedReadIsReportedInItsOwnBoxAndNeverWrittenBack) {
    IniData data;
    data.FileName = PathOf("locked.ini");
    WriteBytes(data.FileName, "[Settings]\r\nKey=Value\r\n");
    // The injected failure makes the load's read raise error 70; each queued answer closes one
    // box.
    host().Fail("FileSystem.ReadLines", 70, "Permission denied", 1);
    host().QueueMsgBox(ui::vbOK);
    handler.LoadIniFile(data);
    EXPECT_EQ(data.LineCount, -1);
    // The failed record finds nothing, so ReadFrom gives the default.
    EXPECT_EQ(handler.ReadFrom(data, "Settings", "Key", "d"), "d");

    // Edits stay in memory; writing the model back is refused and the file
    // keeps what it had.
    handler.WriteTo(data, "Settings", "Key", "Other");
    host().QueueMsgBox(ui::vbOK);
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName), "[Settings]\r\nKey=Value\r\n");
    // Both reports are shown in order with their titles, and LastErrorMessage keeps the second.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           ".Ini Error in Procedure 'LoadIniFile'|Error 70 (Permission denied) occurred while reading " +
                               data.FileName + " from disk.",
                           ".Ini Error in Procedure 'WriteIniFile'|Error 75 (Path/File access error) occurred while "
                           "writing " +
                               data.FileName + " to disk."}));
    EXPECT_EQ(handler.LastErrorMessage(), "Error 75 (Path/File access error) occurred while writing " + data.FileName +
                                              " to disk.");

    // A fresh load of the same record makes it writable again.
    handler.LoadIniFile(data);
    handler.WriteTo(data, "Settings", "Key", "Other");
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName), "[Settings]\r\nKey=Other\r\n");
}

TEST_F(CIniFileHandlerTest, AFailedWriteLeavesTheOldFile) {
    IniData data = Load({"[A]", "a=1"});
    handler.WriteTo(data, "A", "a", "2");
    // The injected error 61 stops the write, so the old bytes stay; the model is untouched, and a
    // second write succeeds.
    host().Fail("FileSystem.WriteLines", 61, "Disk full", 1);
    host().QueueMsgBox(ui::vbOK);
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName), "[A]\r\na=1\r\n");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{".Ini Error in Procedure 'WriteIniFile'|Error 61 (Disk full) "
                                                 "occurred while writing " +
                                                 data.FileName + " to disk."}));
    // The model is unchanged and can be written once the disk has room.
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(data.FileName), "[A]\r\na=2\r\n");
}

TEST_F(CIniFileHandlerTest, AFileThatCannotBeCreatedFailsTheLoad) {
    IniData data;
    // The folder does not exist, so creating the empty file fails, the load is marked failed, and
    // no file appears.
    data.FileName = PathOf("no-such-folder/new.ini");
    host().QueueMsgBox(ui::vbOK, "LoadIniFile");
    handler.LoadIniFile(data);
    EXPECT_EQ(data.LineCount, -1);
    EXPECT_FALSE(fs::exists(data.FileName));
}

// The report of a failed load goes the one checked way to a message box: a
// host without message boxes gets object-required raised, the load still
// marked failed and its message kept.
TEST_F(CIniFileHandlerTest, WithoutMessageBoxesAFailedLoadRaisesObjectRequiredAndKeepsItsMessage) {
    IniData data;
    data.FileName = PathOf("no-such-folder/new.ini");
    // The boxes are swapped out and restored before any expectation runs, so later tests get them
    // back.
    ui::MessageBoxes* boxes = std::exchange(platform::Current().messageBoxes, nullptr);
    const long error = testing::ErrorOf([&] { handler.LoadIniFile(data); });
    platform::Current().messageBoxes = boxes;
    EXPECT_EQ(error, 424);
    // LoadFailed, LineCount and the message are set before the box is requested, so the error
    // raised while reporting leaves them in place.
    EXPECT_TRUE(data.LoadFailed);
    EXPECT_EQ(data.LineCount, -1);
    EXPECT_NE(handler.LastErrorMessage().find("occurred while reading " + data.FileName), std::string::npos);
}

TEST_F(CIniFileHandlerTest, AnEmptyFileNameFailsWhenTheFileIsOpened) {
    IniData data;
    host().QueueMsgBox(ui::vbOK, "LoadIniFile");
    // With no file name the read fails, and the later write is refused because the load failed.
    handler.LoadIniFile(data);
    EXPECT_EQ(data.LineCount, -1);
    host().QueueMsgBox(ui::vbOK, "WriteIniFile");
    handler.WriteIniFile(data);
}

TEST_F(CIniFileHandlerTest, MoreLinesUnderOneHeaderThanTheModelCountsFailTheLoad) {
    std::string bytes = "[Big]\r\n";
    // 32,767 item lines fill [Big] exactly; with the header that makes 32,768 lines.
    for (int i = 0; i < 32767; ++i) bytes += "k=v\r\n";
    IniData data;
    data.FileName = PathOf("big.ini");
    WriteBytes(data.FileName, bytes);
    handler.LoadIniFile(data);
    EXPECT_EQ(data.LineCount, 32768);
    EXPECT_EQ(data.SectionItemCount[1], 32767);
    // One more line under the header cannot be counted: the message names
    // the section and the limit, and the file is kept as it is.
    std::string path = data.FileName;
    // The 32,768th item makes the count overflow. The message carries Load's limit text, and the
    // refused write-back keeps every line of the file.
    WriteBytes(path, bytes + "k=v\r\n");
    host().QueueMsgBox(ui::vbOK, "Error 6 (Overflow) occurred while reading");
    handler.LoadIniFile(data);
    EXPECT_EQ(data.LineCount, -1);
    EXPECT_EQ(handler.LastErrorMessage(), "Error 6 (Overflow) occurred while reading " + path +
                                              " from disk.\r\nIts section [Big] holds more than 32,767 lines, "
                                              "the most a section may hold.");
    host().QueueMsgBox(ui::vbOK, "WriteIniFile");
    handler.WriteIniFile(data);
    EXPECT_EQ(ReadBytes(path), bytes + "k=v\r\n");
    // Adding a key to a full section fails in WriteTo's own box.
    WriteBytes(path, bytes);
    handler.LoadIniFile(data);
    host().QueueMsgBox(ui::vbOK, "Error 6 (Overflow) occurred while writing a value to");
    // WriteTo counts the new item first, so the overflow comes before any line moves and LineCount
    // stays 32,768.
    handler.WriteTo(data, "Big", "new", "1");
    EXPECT_EQ(data.LineCount, 32768);
    EXPECT_EQ(handler.LastErrorMessage(),
              "Error 6 (Overflow) occurred while writing a value to the data structure containing " + path +
                  ".\r\nIni Section Name = [Big], Item Key = new");
}

// The limit a file passes is named in the read error: the section (a long
// header cut short) or the number of sections.
TEST_F(CIniFileHandlerTest, AFilePastTheModelsLimitsIsNamedWithTheLimitItPasses) {
    // The 72-byte header is cut after 60 bytes to "[" + 59 'L'; the 32,768 blank lines under it,
    // each "\r\n", overflow its count.
    const std::string longHeader = "[" + std::string(70, 'L') + "]";
    std::string manySections;
    // Headers S0 through S32767 make 32,768 sections, and the last one overflows SectionCount.
    for (int i = 0; i <= 32767; ++i) manySections += "[S" + std::to_string(i) + "]\r\n";
    const struct {
        std::string bytes;
        std::string limit;
    } cases[] = {
        {"top\r\n" + longHeader + "\r\n" + [] {
             std::string lines;
             for (int i = 0; i < 32768; ++i) lines += "\r\n";
             return lines;
         }(),
         "Its section [" + std::string(59, 'L') + "... holds more than 32,767 lines, the most a section may hold."},
        {manySections, "It holds more than 32,767 sections, the most a file may hold."},
    };
    // Each case loads into limits.ini and expects the overflow text followed by its limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        IniData data;
        data.FileName = PathOf("limits.ini");
        WriteBytes(data.FileName, c.bytes);
        host().QueueMsgBox(ui::vbOK, "LoadIniFile");
        handler.LoadIniFile(data);
        EXPECT_TRUE(data.LoadFailed);
        EXPECT_EQ(handler.LastErrorMessage(),
                  "Error 6 (Overflow) occurred while reading " + data.FileName + " from disk.\r\n" + c.limit);
    }
}

// A user's file that cannot be used (MSpecialFolders answered no path) is
// named in the read error, and nothing is made in its place; the model is
// never written back.
TEST_F(CIniFileHandlerTest, AUsersFileThatCannotBeUsedIsNamedInTheReadErrorAndNotMade) {
    // With no path given, the user's file is expected at UserFolder() joined with the file name.
    const std::string path = UserFolder() + "/symbols.ini";
    const struct {
        bool folder;
        const char* error;
    } cases[] = {{true, "Error 75 ("}, {false, "Error 53 (File not found)"}};
    // A folder at the path fails with 75, whose description is not fixed here, so only the prefix
    // is checked; no file at all gives 53.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fs::remove_all(path);
        fs::create_directories(UserFolder());
        if (c.folder) fs::create_directories(path);
        IniData data;
        host().QueueMsgBox(ui::vbOK, "LoadIniFile");
        handler.LoadUserFile(data, "", "symbols.ini");
        EXPECT_EQ(data.LineCount, -1);
        EXPECT_EQ(data.FileName, path);
        const std::string message = handler.LastErrorMessage();
        EXPECT_EQ(message.rfind(c.error, 0), 0u) << message;
        EXPECT_NE(message.find(") occurred while reading " + path + " from disk."), std::string::npos) << message;
        // The write-back is refused, so the folder stays a folder and a missing file stays
        // missing.
        host().QueueMsgBox(ui::vbOK, "WriteIniFile");
        handler.WriteIniFile(data);
        EXPECT_EQ(fs::is_directory(path), c.folder);
        EXPECT_EQ(fs::exists(path), c.folder);
    }
    // A path that was answered is loaded as it is, made when missing.
    fs::remove_all(path);
    IniData data;
    // A given path is loaded with creation on, so the missing file is made empty and the user's
    // path is left alone.
    handler.LoadUserFile(data, PathOf("given.ini"), "symbols.ini");
    EXPECT_EQ(data.FileName, PathOf("given.ini"));
    EXPECT_EQ(data.LineCount, 0);
    EXPECT_TRUE(fs::exists(PathOf("given.ini")));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace quillfen
