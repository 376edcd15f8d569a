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
#include "platform/standin/SettingsStore.h"
#include "runtime/VbRules.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using Key = CIniDataAccess::ConfigKey;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
        return MSpecialFolders::GetCfgFilePath(existed);
    }
    void WriteConfig(const std::string& bytes) {
        std::string path = ConfigPath();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Store(const std::string& key) {
        auto v = host().Settings().Read("Quillfen", "Settings", key);
        return v ? *v : "<absent>";
    }
    void SetStore(const std::string& key, const std::string& value) {
        host().Settings().Save("Quillfen", "Settings", key, value);
    }
    CConfig Loaded() {
        CConfig config;
        CIniDataAccess().ReadConfigData(config);
        return config;
    }
};

TEST(ConfigKeyTableTest, HoldsTheFortyFiveKeysInCaseInsensitiveOrder) {
    const auto& table = CIniDataAccess::KeyTable();
    ASSERT_EQ(table.size(), 45u);
    std::set<std::string> seen;
    for (size_t i = 0; i < table.size(); ++i) {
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
    EXPECT_EQ(KeyNamed("AutosizeHeight").Member, CIniDataAccess::Field(&CConfig::AutoSizeHeight));
}

TEST_F(CIniDataAccessTest, AFileWithoutSettingsLoadsEveryDefault) {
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
    EXPECT_EQ(lines[2], "AutosizeHeight=False");
    EXPECT_EQ(lines[3], "UnknownKey=keep");
    EXPECT_EQ(lines[4], "; comment inside");
    EXPECT_EQ(lines[5], "FontName=Arial");
    // The other 43 keys follow, in key order, before the section's blank line.
    std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "[Other]", "y=2"}));
    EXPECT_EQ(lines.size(), 6u + 43u + 3u);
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

}  // namespace
}  // namespace quillfen
