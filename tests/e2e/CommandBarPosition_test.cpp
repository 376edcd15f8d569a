// Where the command bar comes back: the visibility and position stored at
// the last shut-down, applied one value at a time when the bar is added;
// and what the bar holds when the host refuses parts of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/CommandBarTest.h"
#include "platform/Platform.h"
#include "platform/os/SettingsStore.h"
#include "support/FullDisk.h"

namespace quillfen {
namespace {

using testing::CommandBarTest;
using Click = standin::HostSession::Click;

class CommandBarPositionTest : public CommandBarTest {
protected:
    void Store(const std::map<std::string, std::string>& values) {
        for (const auto& [key, value] : values)
            platform::Current().settings->Save("Quillfen", "CommandBarSettings", key, value);
    }
    std::string Stored(const std::string& key) {
        return platform::Current().settings->GetSetting("Quillfen", "CommandBarSettings", key, "<none>");
    }
};

TEST_F(CommandBarPositionTest, TheStoredPositionIsAppliedValueByValue) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> stored;
        bool visible;
        long position, left, top, width, height, row;
    };
    // The new bar: docked at the top in row 1, left 0, top 0, 300 x 26. The
    // host's menu and Standard bars occupy row 1 at the top, so a bar docked
    // there can take row 2.
    const std::map<std::string, std::string> floating = {{"Visible", "Y"},  {"Position", "4"}, {"Left", "100"},
                                                          {"Top", "200"},    {"Width", "150"}, {"Height", "60"},
                                                          {"RowIndex", "2"}};
    const Case cases[] = {
        {"nothing stored: visible at the top, nothing else read",
         {{"Position", "4"}, {"Left", "100"}},
         true, 1, 0, 0, 300, 26, 1},
        {"floating: left, top, width and height; no row", floating, true, 4, 100, 200, 150, 60, 1},
        {"hidden", {{"Visible", "N"}, {"Position", "1"}}, false, 1, 0, 0, 300, 26, 1},
        {"visible only as an exact Y", {{"Visible", "y"}, {"Position", "1"}}, false, 1, 0, 0, 300, 26, 1},
        {"docked at the top: row and left, not top",
         {{"Visible", "Y"}, {"Position", "1"}, {"Left", "120"}, {"Top", "33"}, {"RowIndex", "2"}},
         true, 1, 120, 0, 300, 26, 2},
        {"docked at the left: row and top, not left",
         {{"Visible", "Y"}, {"Position", "0"}, {"Left", "120"}, {"Top", "33"}, {"RowIndex", "1"}},
         true, 0, 0, 33, 300, 26, 1},
        {"a row beyond the last in use: a new last row",
         {{"Visible", "Y"}, {"Position", "1"}, {"Left", "7"}, {"RowIndex", "9"}},
         true, 1, 7, 0, 300, 26, 2},
        {"position not a number: still at the top, gets row and left",
         {{"Visible", "Y"}, {"Position", "left"}, {"Left", "40"}, {"Top", "50"}, {"RowIndex", "2"}},
         true, 1, 40, 0, 300, 26, 2},
        {"position the host refuses: the rules of the top",
         {{"Visible", "Y"}, {"Position", "7"}, {"Left", "40"}, {"Width", "90"}, {"RowIndex", "2"}},
         true, 1, 40, 0, 300, 26, 2},
        {"malformed values skip only themselves",
         {{"Visible", "Y"}, {"Position", "4"}, {"Left", "12.5"}, {"Top", ""}, {"Width", "1e3"}, {"Height", "61"}},
         true, 4, 0, 0, 300, 61, 1},
        {"missing values skip only themselves", {{"Visible", "N"}, {"Position", "3"}}, false, 3, 0, 0, 300, 26, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartHost("11.0");
        Store(c.stored);
        Connect();
        auto bar = Bar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Visible(), c.visible);
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(bar->Left(), c.left);
        EXPECT_EQ(bar->Top(), c.top);
        EXPECT_EQ(bar->Width(), c.width);
        EXPECT_EQ(bar->Height(), c.height);
        EXPECT_EQ(bar->RowIndex(), c.row);
        // The bar is built whatever it was told; a hidden bar cannot be clicked.
        if (c.visible) Answer("frmAbout", {"click cmdOK"});
        EXPECT_EQ(Press("aboutquillfen"), c.visible ? Click::Done : Click::Hidden);
        Disconnect();
    }
}

TEST_F(CommandBarPositionTest, ShutDownStoresTheBarAsTheUserLeftItBeforeDeletingIt) {
    Connect();
    auto bar = Bar();
    bar->SetPosition(office::msoBarFloating);
    bar->SetLeft(310);
    bar->SetTop(-20);
    bar->SetWidth(240);
    bar->SetHeight(48);
    Disconnect();
    EXPECT_EQ(Bar(), nullptr);
    const std::map<std::string, std::string> expected = {{"Visible", "Y"}, {"Position", "4"}, {"Left", "310"},
                                                         {"Top", "-20"},   {"Width", "240"},  {"Height", "48"},
                                                         {"RowIndex", "1"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(Stored(key), value) << key;

    // The next start of the host brings it back there.
    Connect();
    EXPECT_EQ(Bar()->Position(), office::msoBarFloating);
    EXPECT_EQ(Bar()->Left(), 310);
    EXPECT_EQ(Bar()->Top(), -20);
    EXPECT_EQ(Bar()->Width(), 240);
    Bar()->SetVisible(false);
    Disconnect();
    EXPECT_EQ(Stored("Visible"), "N");
}

// The store kept on disk, as a user's registry is.
class CommandBarPositionOnDiskTest : public CommandBarPositionTest {
protected:
    std::string SettingsFile() const override { return UserFolder() + "/registry.ini"; }
};

TEST_F(CommandBarPositionOnDiskTest, AFullDiskAtShutDownKeepsThePositionStoredBefore) {
    Connect();
    Bar()->SetPosition(office::msoBarFloating);
    Bar()->SetLeft(310);
    Bar()->SetTop(40);
    Disconnect();
    const std::string stored = ReadFile(SettingsFile());
    ASSERT_NE(stored.find("Left=310"), std::string::npos);

    RestartHost("11.0");
    Connect();
    EXPECT_EQ(Bar()->Left(), 310);
    Bar()->SetLeft(500);
    {
        // Shut-down goes on past what it cannot store, and tells nobody.
        testing::FullDisk full;
        Disconnect();
    }
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    EXPECT_EQ(ReadFile(SettingsFile()), stored);
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".qf"), std::string::npos) << entry.path();

    RestartHost("11.0");
    Connect();
    EXPECT_EQ(Bar()->Position(), office::msoBarFloating);
    EXPECT_EQ(Bar()->Left(), 310);
    EXPECT_EQ(Bar()->Top(), 40);
    Disconnect();
}

TEST_F(CommandBarPositionTest, ALeftoverBarIsReplacedAndAFailedBarOnlyLogs) {
    // A bar of the name left from an earlier connection (one of exactly that
    // name; the host keeps no two bars of one name).
    auto leftover = Bars().Add("Quillfen", office::msoBarFloating, false, true);
    Connect();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_NE(Bar().get(), leftover.get());
    EXPECT_EQ(Bar()->Position(), office::msoBarTop);
    Disconnect();

    // The host refuses the bar: logged twice (the builder, then 9999 from
    // the connection's step), no box, and the connection goes on.
    host().Fail("CommandBars.Add", -2147467259, "Method 'Add' of object 'CommandBars' failed");
    Connect();
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_TRUE(addIn->Live());
    EXPECT_TRUE(addIn->StartupComplete());
    EXPECT_EQ(addIn->ControlEvents(), nullptr);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    const std::string log = ReadFile(UserFolder() + "/error.log");
    EXPECT_NE(log.find("CCommandBarBuilder.CreateCommandBar; Error -2147467259: Method 'Add' of object 'CommandBars' "
                       "failed (CreateCommandBar)"),
              std::string::npos);
    EXPECT_NE(log.find("dsrConnect.CreateToolbar; Error 9999"), std::string::npos);
    EXPECT_NE(log.find("dsrConnect.PopulateToolbar; Error 9999"), std::string::npos);
    Disconnect();
}

TEST_F(CommandBarPositionTest, WhatTheHostRefusesLeavesGapsNotAHalfBuiltBar) {
    struct Case {
        const char* name;
        const char* fault;  // a member of the stand-in that raises
        long withdrawn;     // a built-in control the host lacks (0: none)
        std::vector<std::string> top;
        std::vector<size_t> insertSubmenus;  // item counts of the Insert submenus
        bool logged;
        // A bar its builder reports as failed gets no click sink and no idle
        // state: the connection treats it as not built.
        bool complete;
    };
    const std::vector<std::string> full = {"QuillfenFeatures", "QuillfenSettings", "StartFlowcharting",
                                           "StopFlowcharting", "FlowchartWizard", "SymbolToolbars", "182",
                                           "InsertSymbols", "QuillfenDrawingTools", "QuillfenHelpPopup"};
    const Case cases[] = {
        {"a control the host lacks: one item missing", nullptr, 1218, full, {27, 9, 12, 4}, false, true},
        {"a submenu refused: it is missing, the rest is built", "CommandBarControls.Add FlowChartCallouts", 0, full,
         {28, 9, 4}, true, true},
        {"the Insert popup refused: no Insert, no Drawing Tools, Help still there",
         "CommandBarControls.Add InsertSymbols", 0,
         {"QuillfenFeatures", "QuillfenSettings", "StartFlowcharting", "StopFlowcharting", "FlowchartWizard",
          "SymbolToolbars", "182", "QuillfenHelpPopup"},
         {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartHost("11.0");
        if (c.fault) host().Fail(c.fault, -2147467259, "Method 'Add' of object 'CommandBarControls' failed");
        if (c.withdrawn) Bars().Withdraw(c.withdrawn);
        Connect();
        std::vector<std::string> top;
        for (const auto& control : Bar()->List().items)
            top.push_back(control->BuiltIn() ? std::to_string(control->Id()) : control->Parameter());
        EXPECT_EQ(top, c.top);
        std::vector<size_t> submenus;
        if (auto insert = TopLevel("InsertSymbols"))
            for (const auto& item : insert->Children().items)
                if (item->Type() == office::msoControlPopup) submenus.push_back(item->Children().items.size());
        EXPECT_EQ(submenus, c.insertSubmenus);
        EXPECT_EQ(addIn->ControlEvents() != nullptr, c.complete);
        EXPECT_EQ(Enabled("stopflowcharting"), !c.complete);
        EXPECT_EQ(std::filesystem::exists(UserFolder() + "/error.log"), c.logged);
        Disconnect();
        host().Faults().ClearAll();
    }
}

TEST_F(CommandBarPositionTest, AFaceThatCannotBeSetShowsTheCaption) {
    std::filesystem::remove(InstallFolder() + "/faces/Face102.png");
    std::filesystem::remove(InstallFolder() + "/faces/Face205.png");
    Connect();
    auto start = Command("startflowcharting");
    EXPECT_EQ(start->Face(), nullptr);
    EXPECT_EQ(start->Style(), office::msoButtonCaption);
    EXPECT_EQ(start->Caption(), "Start");
    auto key = Command("createkey");
    EXPECT_EQ(key->Face(), nullptr);
    EXPECT_EQ(key->Style(), office::msoButtonCaption);
    EXPECT_EQ(key->Caption(), "Create a Symbol Key");
    // The others keep their faces.
    EXPECT_NE(Command("stopflowcharting")->Face(), nullptr);
    EXPECT_EQ(Command("stopflowcharting")->Caption(), "");
}

}  // namespace
}  // namespace quillfen
