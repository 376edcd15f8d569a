/*
 * Tests CIniDataAccess against the real per-user file that MSpecialFolders gives and against the
 * test host's settings store. Each test writes exact file bytes or store values, loads a CConfig,
 * saves it, and then compares fields through GetField, the file split on CRLF, or store values.
 * The tests cover the key table, conversion and fallback to defaults, in-place rewriting,
 * locale-dependent decimals, migration of the older store settings into a new file, the one-time
 * store copy, and failures of the file or the store. Message boxes the handler is expected to show
 * are queued on the host before the call that shows them.
 */
#include "foundation/CIniDataAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/MSpecialFolders.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"
#include "standin/SettingsStore.h"
#include "standin/SystemInfo.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using Key = CIniDataAccess::ConfigKey;

std::string Slurp(const std::string& path) {
    // Read in binary, so CRLF pairs and any byte order mark stay as they are.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "a\r\nb\r\n" gives {"a", "b"}: a final CRLF adds no empty element, and empty input gives an
// empty vector. A lone "\n" stays inside its line.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Exact, case-sensitive match on the table spelling; an unknown name throws so a misspelt key
// fails the test.
const Key& KeyNamed(const std::string& name) {
    for (const Key& k : CIniDataAccess::KeyTable())
        if (k.Key == name) return k;
    throw std::runtime_error("no key " + name);
}

class CIniDataAccessTest : public testing::StandinTest {
protected:
    // The per-user configuration file, made to hold exactly these bytes.
    std::string ConfigPath() {
        bool existed = true;
        // existed is an out parameter the tests do not need.
        return MSpecialFolders::GetCfgFilePath(existed);
    }
    void WriteConfig(const std::string& bytes) {
        std::string path = ConfigPath();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Store(const std::string& key) {
        auto v = host().Settings().Read("Quillfen", "Settings", key);
        // "<absent>" tells a missing key apart from one stored as an empty string.
        return v ? *v : "<absent>";
    }
    void SetStore(const std::string& key, const std::string& value) {
        host().Settings().Save("Quillfen", "Settings", key, value);
    }
    CConfig Loaded() {
        CConfig config;
        // A fresh object each time, so every call reads the file anew.
        CIniDataAccess().ReadConfigData(config);
        return config;
    }
};

TEST(ConfigKeyTableTest, HoldsTheFortyFiveKeysInCaseInsensitiveOrder) {
    const auto& table = CIniDataAccess::KeyTable();
    ASSERT_EQ(table.size(), 45u);
    std::set<std::string> seen;
    for (size_t i = 0; i < table.size(); ++i) {
        // Comparing upper-cased names catches keys that differ only in case; TextCompare must rise
        // strictly from one key to the next.
        EXPECT_TRUE(seen.insert(VbRules::UCase(table[i].Key)).second) << table[i].Key;
        if (i > 0) {
            EXPECT_LT(VbRules::TextCompare(table[i - 1].Key, table[i].Key), 0) << table[i].Key;
        }
    }
    // Every default converts, and converts back to itself.
    CConfig config;
    for (const Key& k : table) {
        ASSERT_NO_THROW(CIniDataAccess::SetField(config, k, k.Default)) << k.Key;
        EXPECT_EQ(CIniDataAccess::GetField(config, k), k.Default) << k.Key;
    }
    // The key is spelt AutosizeHeight, but it still reaches the AutoSizeHeight member.
    EXPECT_EQ(KeyNamed("AutosizeHeight").Member, CIniDataAccess::Field(&CConfig::AutoSizeHeight));
}

TEST_F(CIniDataAccessTest, AFileWithoutSettingsLoadsEveryDefault) {
    // Only the Settings section is read, so the FontName in [Other] is ignored.
    WriteConfig("[Other]\r\nFontName=Arial\r\n");
    CConfig config = Loaded();
    for (const Key& k : CIniDataAccess::KeyTable()) EXPECT_EQ(CIniDataAccess::GetField(config, k), k.Default) << k.Key;
    EXPECT_EQ(config.FontName, "Tahoma");
    EXPECT_FLOAT_EQ(config.FontSize, 8.0f);
    EXPECT_EQ(config.HorizontalAlignment, -4108);
    EXPECT_EQ(config.SymbolList, 99);
    EXPECT_EQ(config.StyleId, 43);
    EXPECT_TRUE(config.AutoSizeHeight);
    EXPECT_FALSE(config.CustomLayout);
}

// As many editors save it: every setting is read, and saving rewrites the
// one section rather than adding a second.
TEST_F(CIniDataAccessTest, AFileSavedWithAByteOrderMarkKeepsItsSettings) {
    WriteConfig("\xEF\xBB\xBF[Settings]\r\nFontName=Arial\r\nStyleId=12\r\n");
    CConfig config = Loaded();
    EXPECT_EQ(config.FontName, "Arial");
    EXPECT_EQ(config.StyleId, 12);
    config.FontName = "Verdana";
    CIniDataAccess().SaveConfigData(config);
    const auto lines = SplitCrLf(Slurp(ConfigPath()));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Settings]"), 1);
    // The first line is exactly "[Settings]", so the byte order mark is not written back in front
    // of it.
    EXPECT_EQ(lines.at(0), "[Settings]");
    EXPECT_EQ(Loaded().FontName, "Verdana");
    EXPECT_EQ(Loaded().StyleId, 12);
}

TEST_F(CIniDataAccessTest, StoredValuesConvertAndValuesThatDoNotGiveTheDefault) {
    struct {
        const char* line;
        const char* key;
        const char* expected;
    } cases[] = {
        {"FontSize=10.5", "FontSize", "10.5"},
        {"Capitalize=TRUE", "Capitalize", "True"},
        {"CustomLayout=true", "CustomLayout", "True"},
        {"CustomLayout=1", "CustomLayout", "True"},
        {"CustomLayout=-2", "CustomLayout", "True"},
        {"AddFlowLine=0", "AddFlowLine", "False"},
        {"autosizeheight=False", "AutosizeHeight", "False"},
        {"PaperSize=2.5", "PaperSize", "2"},
        {"Orientation=3.5", "Orientation", "4"},
        {"HorizontalAlignment=-4131", "HorizontalAlignment", "-4131"},
        {"BranchFontColor=16777215", "BranchFontColor", "16777215"},
        {"StartTerminatorText=", "StartTerminatorText", ""},
        {"EndTerminatorText= Finish", "EndTerminatorText", " Finish"},
        // Values that do not convert keep the key's default, not 0 or False.
        {"Capitalize=yes", "Capitalize", "True"},
        {"StyleId=abc", "StyleId", "43"},
        {"FlowLineType=", "FlowLineType", "1"},
        {"FontSize=big", "FontSize", "8"},
        {"BranchPosition=70000", "BranchPosition", "1"},
        {"SymbolList=70000", "SymbolList", "99"},
        {"StyleId=40000", "StyleId", "43"},
        {"HorizontalAlignment=3000000000", "HorizontalAlignment", "-4108"},
    };
    for (const auto& c : cases) {
        WriteConfig(std::string("[Settings]\r\n") + c.line + "\r\n");
        CConfig config = Loaded();
        EXPECT_EQ(CIniDataAccess::GetField(config, KeyNamed(c.key)), c.expected) << c.line;
    }
}

TEST_F(CIniDataAccessTest, SavingIntoAFileWithoutSettingsAppendsTheSectionInKeyOrder) {
    WriteConfig("; my notes\r\n[Other]\r\nx=1\r\n");
    CConfig config = Loaded();
    CIniDataAccess().SaveConfigData(config);
    std::vector<std::string> expected{"; my notes", "[Other]", "x=1", "", "[Settings]"};
    // The new section follows a blank line, with every key in table order set to its default.
    for (const Key& k : CIniDataAccess::KeyTable()) expected.push_back(std::string(k.Key) + "=" + k.Default);
    EXPECT_EQ(SplitCrLf(Slurp(ConfigPath())), expected);
}

TEST_F(CIniDataAccessTest, SavingRewritesKnownKeysInPlaceAndKeepsEverythingElse) {
    WriteConfig(
        "; comment above\r\n[Settings]\r\nautosizeheight=False\r\nUnknownKey=keep\r\n; comment inside\r\n"
        "FontName=Arial\r\n\r\n[Other]\r\ny=2\r\n");
    CConfig config = Loaded();
    EXPECT_EQ(config.FontName, "Arial");
    config.StartTerminatorText = "  Begin  ";
    CIniDataAccess().SaveConfigData(config);
    auto lines = SplitCrLf(Slurp(ConfigPath()));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "; comment above");
    EXPECT_EQ(lines[1], "[Settings]");
    // Rewritten in place with the table's spelling, in place of the lower-case key.
    EXPECT_EQ(lines[2], "AutosizeHeight=False");
    EXPECT_EQ(lines[3], "UnknownKey=keep");
    EXPECT_EQ(lines[4], "; comment inside");
    EXPECT_EQ(lines[5], "FontName=Arial");
    // The other 43 keys follow, in key order, before the section's blank line.
    std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "[Other]", "y=2"}));
    // 6 kept lines, plus the 43 keys the file did not hold (45 minus AutosizeHeight and FontName),
    // plus the 3 tail lines.
    EXPECT_EQ(lines.size(), 6u + 43u + 3u);
    // The text is trimmed when written, so "  Begin  " becomes "Begin".
    EXPECT_NE(std::find(lines.begin(), lines.end(), "StartTerminatorText=Begin"), lines.end());
    EXPECT_EQ(Loaded().StartTerminatorText, "Begin");
}

TEST_F(CIniDataAccessTest, ARecordSurvivesARoundTrip) {
    WriteConfig("");
    CConfig config = Loaded();
    config.AddFlowLine = false;
    config.BranchFontColor = 255;
    config.BranchFontSize = 9.5f;
    config.BranchLabelOption = 2;
    config.FlowDirection = 1;
    config.FlowLineStyle = 21;
    config.FontName = "Arial";
    config.FontSize = 10.5f;
    config.HorizontalAlignment = -4131;
    config.LeftBranchText = "Maybe";
    config.PaperSize = 9;
    config.PrefixDelimiter = "-";
    config.SymbolList = 0;
    config.TemplateFolderPath = "/home/user/Templates/";
    config.AutoSizeHeight = false;
    CIniDataAccess().SaveConfigData(config);
    CConfig again = Loaded();
    for (const Key& k : CIniDataAccess::KeyTable())
        EXPECT_EQ(CIniDataAccess::GetField(again, k), CIniDataAccess::GetField(config, k)) << k.Key;
    EXPECT_FLOAT_EQ(again.BranchFontSize, 9.5f);
}

TEST_F(CIniDataAccessTest, TheFirstLoadCopiesTheInstallFileWhichHoldsEveryDefault) {
    const std::string userFile = UserFolder() + "/quillfen.cfg";
    ASSERT_FALSE(fs::exists(userFile));
    CConfig config;
    // Goes through CConfig, which is expected to reach CIniDataAccess.
    config.LoadConfigData();
    ASSERT_TRUE(fs::exists(userFile));
    const std::string bytes = ReadFile(userFile);
    EXPECT_EQ(bytes, ReadFile(InstallFolder() + "/quillfen.cfg"));
    std::vector<std::string> expected{"[Settings]"};
    for (const Key& k : CIniDataAccess::KeyTable()) expected.push_back(std::string(k.Key) + "=" + k.Default);
    EXPECT_EQ(SplitCrLf(bytes), expected);
    // The copied file ends with CRLF, which SplitCrLf drops.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (const Key& k : CIniDataAccess::KeyTable()) EXPECT_EQ(CIniDataAccess::GetField(config, k), k.Default) << k.Key;
    // Nothing was migrated: the store did not ask for it.
    EXPECT_EQ(Store("DataSaved"), "<absent>");
}

TEST_F(CIniDataAccessTest, LoadingResetsTheRunTimeFieldsOfATemplateStart) {
    CConfig config;
    config.Grid = false;
    config.LoadTemplate = true;
    config.BlockDiagram = true;
    config.UseTempStartLocation = true;
    config.TempStartLocation = "E5";
    config.TemplateFilePath = "/templates/swim.xlt";
    config.LoadConfigData();
    EXPECT_TRUE(config.Grid);
    EXPECT_FALSE(config.LoadTemplate);
    EXPECT_FALSE(config.BlockDiagram);
    EXPECT_TRUE(config.UseTempStartLocation);
    EXPECT_EQ(config.TempStartLocation, "E5");
    EXPECT_EQ(config.TemplateFilePath, "/templates/swim.xlt");
}

TEST_F(CIniDataAccessTest, StoreConfigDataWritesTheRecord) {
    CConfig config;
    config.LoadConfigData();
    config.FontName = "Arial";
    config.FlowLineType = 2;
    config.StoreConfigData();
    CConfig again;
    again.LoadConfigData();
    EXPECT_EQ(again.FontName, "Arial");
    EXPECT_EQ(again.FlowLineType, 2);
}

TEST_F(CIniDataAccessTest, SinglesFollowTheRegionalDecimalSeparator) {
    // A locale whose decimal separator is a comma: "10,5" reads as 10.5, and floats are written
    // back with a comma.
    host().System().SetLocale(VbLocale{',', '.', '.', ':'});
    WriteConfig("[Settings]\r\nFontSize=10,5\r\n");
    CConfig config = Loaded();
    EXPECT_FLOAT_EQ(config.FontSize, 10.5f);
    config.BranchFontSize = 7.25f;
    CIniDataAccess().SaveConfigData(config);
    const auto lines = SplitCrLf(ReadFile(ConfigPath()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "FontSize=10,5"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BranchFontSize=7,25"), lines.end());
}

TEST_F(CIniDataAccessTest, ANewFileTakesTheOlderRegistrySettingsOnceWhenTheStoreAsksForIt) {
    SetStore("SaveSettings", "True");
    SetStore("EndTerminator", "False");
    SetStore("QuestionMarkIsDecision", "True");
    SetStore("FontName", "  Arial  ");
    SetStore("FontSize", "11");
    SetStore("StyleId", "50");  // not one of the migrated settings
    CConfig config = Loaded();
    EXPECT_FALSE(config.EndTerminator);
    EXPECT_TRUE(config.QuestionMarkIsDecision);
    // Migrated "  Arial  " is trimmed when written to the file.
    EXPECT_EQ(config.FontName, "Arial");
    EXPECT_FLOAT_EQ(config.FontSize, 11.0f);
    // StyleId is not among the migrated settings, so the store's 50 is ignored.
    EXPECT_EQ(config.StyleId, 43);
    // Default locations 2 and 1 put "Y" at the bottom and "N" on the right.
    EXPECT_EQ(config.BottomBranchText, "Y");
    EXPECT_EQ(config.RightBranchText, "N");
    const auto lines = SplitCrLf(ReadFile(ConfigPath()));
    for (const char* line : {"EndTerminator=False", "QuestionMarkIsDecision=True", "FontName=Arial",
                             "BottomBranchText=Y", "RightBranchText=N"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // Once the file exists the store is not read again.
    SetStore("FontName", "Verdana");
    // The file now exists, so the store is not read again.
    EXPECT_EQ(Loaded().FontName, "Arial");
}

TEST_F(CIniDataAccessTest, ANewFileIsNotMigratedUnlessTheStoreSaysTrue) {
    for (const char* value : {"", "False", "maybe"}) {
        fs::remove(UserFolder() + "/quillfen.cfg");
        // The empty case stores nothing, so SaveSettings is absent.
        if (*value) SetStore("SaveSettings", value);
        SetStore("FontName", "Arial");
        EXPECT_EQ(Loaded().FontName, "Tahoma") << "SaveSettings '" << value << "'";
    }
}

TEST_F(CIniDataAccessTest, TheOldYesAndNoTextsGoToTheSidesTheyName) {
    struct {
        const char* yes;  // location, nullptr: absent
        const char* no;
        std::vector<std::string> rightBottomLeftTop;
    } cases[] = {
        {nullptr, nullptr, {"N", "Y", "", ""}},
        {"4", "4", {"No", "Yes", "", "N"}},
        {"1", "3", {"Y", "Yes", "N", ""}},
        {"0", "3", {"No", "Yes", "N", ""}},
        {"5", "1", {"N", "Yes", "", ""}},
        {"x", "y", {"No", "Yes", "", ""}},
        // A location that is not a number writes nothing, also after a Yes
        // text that had a location.
        {"3", "x", {"No", "Yes", "Y", ""}},
        {"1.6", "2", {"No", "N", "", ""}},
    };
    for (const auto& c : cases) {
        fs::remove(UserFolder() + "/quillfen.cfg");
        SetStore("SaveSettings", "True");
        for (auto [key, value] : {std::pair{"YesTextboxLocation", c.yes}, std::pair{"NoTextboxLocation", c.no}}) {
            if (value) {
                SetStore(key, value);
            } else if (host().Settings().Read("Quillfen", "Settings", key)) {
                host().Settings().Delete("Quillfen", "Settings", key);
            }
        }
        CConfig config = Loaded();
        EXPECT_EQ((std::vector<std::string>{config.RightBranchText, config.BottomBranchText, config.LeftBranchText,
                                            config.TopBranchText}),
                  c.rightBottomLeftTop)
            << (c.yes ? c.yes : "-") << "/" << (c.no ? c.no : "-");
    }
}

TEST_F(CIniDataAccessTest, TheFirstSaveKeepsARegistryCopyAndLaterSavesDoNot) {
    CConfig config = Loaded();
    config.StartTerminatorText = "  Begin  ";
    config.FontSize = 10.5f;
    config.AutoSizeHeight = false;
    CIniDataAccess().SaveConfigData(config);
    EXPECT_EQ(Store("DataSaved"), "True");
    // The first save copies every key to the store untrimmed, so "  Begin  " keeps its spaces
    // there.
    for (const Key& k : CIniDataAccess::KeyTable()) EXPECT_EQ(Store(k.Key), CIniDataAccess::GetField(config, k)) << k.Key;
    EXPECT_EQ(Store("StartTerminatorText"), "  Begin  ");
    EXPECT_EQ(Store("AutosizeHeight"), "False");
    EXPECT_EQ(Store("FontSize"), "10.5");

    config.FontName = "Arial";
    CIniDataAccess().SaveConfigData(config);
    // DataSaved is now True, so the second save leaves the store's FontName as it was.
    EXPECT_EQ(Store("FontName"), "Tahoma");
    EXPECT_EQ(Loaded().FontName, "Arial");
}

TEST_F(CIniDataAccessTest, AStoreThatRefusesAWriteLosesOnlyThatValue) {
    CConfig config = Loaded();
    // Only the first store write fails, so AddFlowLine, first in the table, is missing and the
    // later keys are saved.
    host().Fail("SaveSetting", 70, "Permission denied", 1);
    CIniDataAccess().SaveConfigData(config);
    EXPECT_EQ(Store("AddFlowLine"), "<absent>");
    EXPECT_EQ(Store("AlternateProcessDashed"), "True");
    EXPECT_EQ(Store("VerticalAlignment"), "-4108");
    EXPECT_EQ(Store("DataSaved"), "True");
}

TEST_F(CIniDataAccessTest, AFileThatCannotBeWrittenKeepsWhatItHad) {
    WriteConfig("[Settings]\r\nFontName=Arial\r\n");
    CConfig config = Loaded();
    config.FontName = "Verdana";
    host().Fail("FileSystem.WriteLines", 70, "Permission denied", 1);
    // The failed write shows this message, and the file keeps its old bytes.
    host().QueueMsgBox(ui::vbOK, ".Ini Error in Procedure 'WriteIniFile'");
    CIniDataAccess().SaveConfigData(config);
    EXPECT_EQ(ReadFile(ConfigPath()), "[Settings]\r\nFontName=Arial\r\n");
    EXPECT_EQ(config.FontName, "Verdana");
}

TEST_F(CIniDataAccessTest, AFileThatCannotBeReadGivesDefaultsAndIsNotOverwritten) {
    WriteConfig("; hand-edited\r\n[Settings]\r\nFontName=Arial\r\nStyleId=50\r\n");
    // Two reads fail: the one for loading and the one SaveConfigData makes first.
    host().Fail("FileSystem.ReadLines", 70, "Permission denied", 2);
    host().QueueMsgBox(ui::vbOK, ".Ini Error in Procedure 'LoadIniFile'");
    CConfig config = Loaded();
    EXPECT_EQ(config.FontName, "Tahoma");
    EXPECT_EQ(config.StyleId, 43);
    // Saving reads the file first; when that fails the file is left alone.
    host().QueueMsgBox(ui::vbOK, ".Ini Error in Procedure 'LoadIniFile'");
    // Saving after a failed read is expected to show an error 75 report, and the file keeps its
    // bytes.
    host().QueueMsgBox(ui::vbOK, "Error 75 (Path/File access error)");
    CIniDataAccess().SaveConfigData(config);
    EXPECT_EQ(ReadFile(ConfigPath()), "; hand-edited\r\n[Settings]\r\nFontName=Arial\r\nStyleId=50\r\n");
}

TEST_F(CIniDataAccessTest, WithoutAnyConfigurationFileEveryFieldTakesItsDefault) {
    // With the install file gone there is nothing to copy; two messages are expected and every
    // field takes its default.
    fs::remove(InstallFolder() + "/quillfen.cfg");
    host().QueueMsgBox(ui::vbOK, "Cannot Locate Critical File");
    host().QueueMsgBox(ui::vbOK, ".Ini Error in Procedure 'LoadIniFile'");
    CConfig config;
    config.LoadConfigData();
    for (const Key& k : CIniDataAccess::KeyTable()) EXPECT_EQ(CIniDataAccess::GetField(config, k), k.Default) << k.Key;
}

}  // namespace
}  // namespace quillfen
