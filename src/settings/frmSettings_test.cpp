/*
 * Drives frmSettings through scripted user actions and checks what it shows and what OK or Cancel
 * leave in quillfen.cfg, symbols.ini and the settings store. Each test arranges the files through
 * the fixture, constructs the dialog (construction already loads the controls and the grid, so
 * tests read them before Show), queues the answers for any picker or message box it will meet, and
 * then runs Show with a script. frmSettingsFilesTest keeps the settings store in a file so that
 * the size limits of the written files can be checked.
 */
#include "settings/frmSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/CIniFileHandler.h"
#include "foundation/MSpecialFolders.h"
#include "platform/os/Picture.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "settings/frmSettingsTest.h"
#include "runtime/VbRules.h"
#include "shapes/StylePictures.h"
#include "standin/Host.h"
#include "standin/FileSystem.h"
#include "standin/Faults.h"
#include "standin/SettingsStore.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"

namespace quillfen {
namespace {

using standin::UserDriver;
using testing::AnswerLinePicker;
using testing::AnswerStylePicker;
using testing::frmSettingsTest;
using testing::PictureSource;

TEST_F(frmSettingsTest, OpensOnTheSymbolListWithTheStoredListAndTheButtonsOfRowOne) {
    struct Case {
        long stored;
        long item;
        long rows;
        bool editEnabled;
    };
    // Any stored list other than 0 is the user's own list.
    for (const Case& c : {Case{99, 1, 28, true}, Case{0, 0, 4, false}, Case{5, 1, 28, true}}) {
        StoreConfig([&](CConfig& config) { config.SymbolList = static_cast<int32_t>(c.stored); });
        frmSettings dlg;
        ui::Grid& grid = frmSettingsAccess::Grid(dlg);
        EXPECT_EQ(dlg.Form().Caption(), "Quillfen Settings");
        EXPECT_TRUE(frmSettingsAccess::Loaded(dlg)) << c.stored;
        EXPECT_EQ(frmSettingsAccess::List(dlg).ListCount(), 2);
        EXPECT_EQ(frmSettingsAccess::List(dlg).ListIndex(), c.item) << c.stored;
        EXPECT_EQ(frmSettingsAccess::Action(dlg, 2).Enabled(), c.editEnabled) << c.stored;
        ASSERT_EQ(grid.RowCount(), c.rows) << c.stored;
        EXPECT_EQ(grid.CurRow(), 1);
        // Row 1 is current, so moving up is disabled and moving down is enabled.
        EXPECT_FALSE(frmSettingsAccess::Move(dlg, 0).Enabled()) << c.stored;
        EXPECT_TRUE(frmSettingsAccess::Move(dlg, 1).Enabled()) << c.stored;
        EXPECT_EQ(frmSettingsAccess::Config(dlg).SymbolList, c.stored);
        // The order column is renumbered 1 to n, whatever numbers were stored.
        for (long r = 1; r <= grid.RowCount(); ++r) EXPECT_EQ(grid.CellValue(r, "order").ToDouble(), r);
        Show(dlg, [](UserDriver& user) { user.Click("cmdCancel"); });
    }
}

TEST_F(frmSettingsTest, TheCommonListShowsItsFourSymbolsInTheirOrder) {
    StoreConfig([](CConfig& config) { config.SymbolList = 0; });
    frmSettings dlg;
    EXPECT_EQ(SymbolIds(dlg), (std::vector<long>{61, 63, 69, 73}));
    EXPECT_EQ(Texts(dlg, "display_name"), (std::vector<std::string>{"Process", "Decision", "Terminator", "Connector"}));
    ui::Grid& grid = frmSettingsAccess::Grid(dlg);
    EXPECT_EQ(grid.CellText(2, "prefix"), "D:");
    // The value and the icon of the style column are expected to be the same number.
    EXPECT_EQ(grid.CellValue(2, "style_id").ToDouble(), 43 + 123);
    EXPECT_EQ(grid.CellIcon(2, "style_id"), 43 + 123);
    EXPECT_EQ(grid.CellIcon(2, "symbol_id"), 62);
    EXPECT_EQ(grid.CellValue(2, "height").ToDouble(), 4);
    // The height is shown padded with two spaces on each side.
    EXPECT_EQ(grid.CellText(2, "height"), "  4  ");
    EXPECT_TRUE(grid.Redraw());
}

TEST_F(frmSettingsTest, OkWithoutChangesWritesEveryKeyAndEverySection) {
    const std::string config = ReadFile(ConfigPath());
    const std::string symbols = ReadFile(SymbolsPath());
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(Lines(ReadFile(ConfigPath())), Lines(config));
    // The active symbols keep their numbers; an inactive one loses its place.
    std::vector<std::string> expected = Lines(symbols);
    bool inactive = false;
    for (std::string& line : expected) {
        if (line.rfind("is_active=", 0) == 0) inactive = line == "is_active=False";
        if (inactive && line.rfind("order=", 0) == 0) line = "order=";
    }
    EXPECT_EQ(Lines(ReadFile(SymbolsPath())), expected);
}

TEST_F(frmSettingsTest, CancelAfterAnyChangesLeavesBothFilesAsTheyWere) {
    const std::string config = ReadFile(ConfigPath());
    const std::string symbols = ReadFile(SymbolsPath());
    // Answers are queued for every picker the script opens; the font answer is used by
    // cmdAction(4).
    AnswerLinePicker(host(), 9);
    AnswerStylePicker(host(), 20, 1);
    standin::CommonDialogsOf(host()).QueueFont(ui::FontChoice{"Arial", 12, true, false});
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) {
        user.Cell("iGridShapes", 1, "display_name", "First step");
        user.Cell("iGridShapes", 2, "prefix", "zz");
        user.Cell("iGridShapes", 3, "width", " 12  ");
        user.Row("iGridShapes", 3);
        user.Click("cmdMove(0)");
        user.Click("cmdAction(0)");
        user.Click("cmdAction(1)");
        user.Click("cmdAction(4)");
        user.Choose("cboActiveSymbolList", "Common Symbols");
        user.Choose("cboActiveSymbolList", "My Symbols");
        user.Click("picTab(1)");
        user.Uncheck("chkOffPageReference");
        user.Click("optFlowLineType(2)");
        user.Set("txtBranchLabel(0)", "Maybe");
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(ReadFile(ConfigPath()), config);
    EXPECT_EQ(ReadFile(SymbolsPath()), symbols);
    dlg.Unload();
    // Unloading after Cancel must not write either, so the file is compared again after Unload.
    EXPECT_EQ(ReadFile(SymbolsPath()), symbols);
}

TEST_F(frmSettingsTest, EditsMadeUnderEitherListSurviveTheSwitchAndOkSavesThem) {
    frmSettings dlg;
    std::string nameAfterSwitches, prefixAfterSwitches;
    Show(dlg, [&](UserDriver& user) {
        user.Cell("iGridShapes", RowOf(dlg, "Process"), "display_name", "Step");
        user.Choose("cboActiveSymbolList", "Common Symbols");
        EXPECT_FALSE(frmSettingsAccess::Action(dlg, 2).Enabled());
        // The edit to Process, row 1 under the Common list, stays after switching lists.
        EXPECT_EQ(frmSettingsAccess::Grid(dlg).CellText(1, "display_name"), "Step");
        user.Cell("iGridShapes", 2, "prefix", "q");
        user.Choose("cboActiveSymbolList", "My Symbols");
        EXPECT_TRUE(frmSettingsAccess::Action(dlg, 2).Enabled());
        nameAfterSwitches = frmSettingsAccess::Grid(dlg).CellText(RowOf(dlg, "Step"), "display_name");
        prefixAfterSwitches = frmSettingsAccess::Grid(dlg).CellText(RowOf(dlg, "Decision"), "prefix");
        user.Click("cmdOK");
    });
    EXPECT_EQ(nameAfterSwitches, "Step");
    // A typed prefix "q" is shown capitalized with the delimiter ("Q:") but stored without it
    // ("Q").
    EXPECT_EQ(prefixAfterSwitches, "Q:");
    EXPECT_EQ(Key("Shape 61", "display_name"), "Step");
    EXPECT_EQ(Key("Shape 63", "prefix"), "Q");
    // Shape 88 belongs to the user's list, so saving under My Symbols keeps it active.
    EXPECT_EQ(Key("Shape 88", "is_active"), "True");
    EXPECT_EQ(ConfigKey("SymbolList"), "99");
}

// Orders 10, 15, 20 and 30 sort to 61, 69, 67, 63. OK renumbers them 1 to 4, writes is_active True
// where the key was missing, and blanks the order of inactive shape 62.
TEST_F(frmSettingsTest, StoredOrdersComeBackSortedAndNumberedFromOne) {
    for (int id = 1; id <= 124; ++id) SetKey("Shape " + std::to_string(id), "is_active", "False");
    SetKey("Shape 61", "is_active", "True");
    SetKey("Shape 61", "order", "10");
    SetKey("Shape 63", "is_active", "True");
    SetKey("Shape 63", "order", "30");
    SetKey("Shape 67", "is_active", "True");
    SetKey("Shape 67", "order", "20");
    // Without the key a section counts as active.
    DeleteKey("Shape 69", "is_active");
    SetKey("Shape 69", "order", "15");
    frmSettings dlg;
    EXPECT_EQ(SymbolIds(dlg), (std::vector<long>{61, 69, 67, 63}));
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    EXPECT_EQ(Key("Shape 61", "order"), "1");
    EXPECT_EQ(Key("Shape 69", "order"), "2");
    EXPECT_EQ(Key("Shape 69", "is_active"), "True");
    EXPECT_EQ(Key("Shape 67", "order"), "3");
    EXPECT_EQ(Key("Shape 63", "order"), "4");
    EXPECT_EQ(Key("Shape 62", "order"), "");
}

// Moving row 4 (shape 73) up swaps it with 69, giving orders 3 and 4. Shape 62, which is not in
// the common list, keeps its hand-set order 77.
TEST_F(frmSettingsTest, OkUnderTheCommonListWritesOnlyItsFourSectionsAndMakesThemActive) {
    StoreConfig([](CConfig& config) { config.SymbolList = 0; });
    SetKey("Shape 73", "is_active", "False");
    SetKey("Shape 73", "order", "40");
    SetKey("Shape 62", "order", "77");
    std::vector<std::string> before = Lines(ReadFile(SymbolsPath()));
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) {
        user.Row("iGridShapes", 4);
        user.Click("cmdMove(0)");
        user.Click("cmdOK");
    });
    EXPECT_EQ(Key("Shape 73", "is_active"), "True");
    EXPECT_EQ(Key("Shape 73", "order"), "3");
    EXPECT_EQ(Key("Shape 69", "order"), "4");
    EXPECT_EQ(Key("Shape 61", "order"), "1");
    EXPECT_EQ(Key("Shape 62", "order"), "77");
    // Apart from the four sections, every line is as it was.
    const std::vector<std::string> after = Lines(ReadFile(SymbolsPath()));
    // The same line count is required, so the lines can be compared one by one by index outside
    // the four sections.
    ASSERT_EQ(after.size(), before.size());
    std::string section;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].rfind("[", 0) == 0) section = after[i];
        if (section == "[Shape 61]" || section == "[Shape 63]" || section == "[Shape 69]" || section == "[Shape 73]")
            continue;
        EXPECT_EQ(after[i], before[i]) << i;
    }
}

// A section that does not read is logged and left out; the symbols after it
// keep their rows, and saving leaves that section exactly as it was.
TEST_F(frmSettingsTest, AMalformedSectionIsLoggedLeftOutAndLeftUntouched) {
    struct Case {
        const char* key;
        const char* value;
    };
    // One bad value for each of four keys. Each case restarts the host and prepares fresh files,
    // so one case's broken section does not carry into the next.
    for (const Case& c : {Case{"style_id", "wide"}, Case{"width", ""}, Case{"symbol_id", "300"},
                          Case{"is_active", "maybe"}}) {
        RestartHost("16.0");
        PrepareFiles();
        SetKey("Shape 62", c.key, c.value);
        SetKey("Shape 62", "display_name", "Broken");
        const std::vector<std::string> broken = SectionLines("Shape 62");
        frmSettings dlg;
        const std::vector<long> ids = SymbolIds(dlg);
        // 27 of the usual 28 rows load. Shape 62 is missing, and shape 88, which comes after it,
        // is still there once.
        EXPECT_EQ(ids.size(), 27u) << c.key;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 62), 0) << c.key;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 88), 1) << c.key;
        EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("[Shape 62]"), std::string::npos) << c.key;
        Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
        EXPECT_EQ(SectionLines("Shape 62"), broken) << c.key;
        EXPECT_EQ(Key("Shape 63", "is_active"), "True") << c.key;
        EXPECT_EQ(Key("Shape 88", "is_active"), "True") << c.key;
        EXPECT_NE(Key("Shape 88", "order"), "") << c.key;
    }
}

TEST_F(frmSettingsTest, AfterAFailedLoadOkDoesNotWriteTheSymbolList) {
    const std::string symbols = ReadFile(SymbolsPath());
    // The read fault is answered by two queued LoadIniFile boxes, and the grid comes up empty.
    host().Faults().Fail("FileSystem.ReadLines", 57, "Device I/O error");
    host().QueueMsgBox(ui::vbOK, "LoadIniFile");
    host().QueueMsgBox(ui::vbOK, "LoadIniFile");
    frmSettings dlg;
    EXPECT_EQ(frmSettingsAccess::Grid(dlg).RowCount(), 0);
    // No further box: the writer is never asked to replace the file.
    Show(dlg, [&](UserDriver& user) {
        // The fault is cleared before OK, so the file is left unwritten because of the failed
        // load, not because of the fault.
        host().Faults().Clear("FileSystem.ReadLines");
        user.Click("cmdOK");
    });
    EXPECT_EQ(ReadFile(SymbolsPath()), symbols);
    EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("SaveGrid"), std::string::npos);
    // The configuration is still saved with the user's list, 99.
    EXPECT_EQ(ConfigKey("SymbolList"), "99");
}

// A stored option outside its group shows the option the configuration
// falls back to, and the controls after it still load.
TEST_F(frmSettingsTest, OutOfRangeOptionsShowTheirDefaultAndTheRestStillLoads) {
    // 7 and 9 are above their groups and -1 is below. AddFlowLine is stored false so the test can
    // see that the controls set after the options still load.
    StoreConfig([](CConfig& config) {
        config.BranchLabelOption = 7;
        config.BranchPosition = -1;
        config.FlowLineType = 9;
        config.AddFlowLine = false;
    });
    frmSettings dlg;
    EXPECT_TRUE(frmSettingsAccess::Option(dlg, "optBranchLabels", 0).Value());
    EXPECT_TRUE(frmSettingsAccess::Option(dlg, "optBranchPosition", 1).Value());
    EXPECT_TRUE(frmSettingsAccess::Option(dlg, "optFlowLineType", 0).Value());
    EXPECT_EQ(frmSettingsAccess::Check(dlg, "chkAddFlowLine").Value(), ui::kUnchecked);
    EXPECT_EQ(frmSettingsAccess::List(dlg).ListCount(), 2);
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("InitializeControls"), std::string::npos);
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    // OK stores what the dialog showed: label option 0, position 1 and flow line type 1, which is
    // option 0 plus one.
    EXPECT_EQ(ConfigKey("BranchLabelOption"), "0");
    EXPECT_EQ(ConfigKey("BranchPosition"), "1");
    EXPECT_EQ(ConfigKey("FlowLineType"), "1");
    EXPECT_EQ(ConfigKey("AddFlowLine"), "False");
}

TEST_F(frmSettingsTest, TheSpecialSettingsAreStoredByOkAndShownAgainNextTime) {
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) {
        user.Click("picTab(1)");
        user.Uncheck("chkOffPageReference");
        user.Uncheck("chkEndTerminator");
        user.Check("chkGroupBranchLabels");
        user.Click("optBranchLabels(2)");
        user.Click("optBranchPosition(1)");
        user.Click("optFlowLineType(2)");
        // The surrounding spaces are not kept: the stored top text is "Maybe".
        user.Set("txtBranchLabel(0)", "  Maybe ");
        user.Set("txtBranchLabel(3)", "Never");
        user.Click("cmdOK");
    });
    EXPECT_EQ(ConfigKey("OffPageReference"), "False");
    EXPECT_EQ(ConfigKey("EndTerminator"), "False");
    EXPECT_EQ(ConfigKey("GroupBranchLabels"), "True");
    // Untouched, OnPageReference keeps its checked True.
    EXPECT_EQ(ConfigKey("OnPageReference"), "True");
    EXPECT_EQ(ConfigKey("BranchLabelOption"), "2");
    EXPECT_EQ(ConfigKey("BranchPosition"), "1");
    EXPECT_EQ(ConfigKey("FlowLineType"), "3");
    EXPECT_EQ(ConfigKey("TopBranchText"), "Maybe");
    EXPECT_EQ(ConfigKey("BottomBranchText"), "Never");

    // A second dialog reads the saved values back into its controls.
    frmSettings again;
    EXPECT_EQ(frmSettingsAccess::Check(again, "chkOffPageReference").Value(), ui::kUnchecked);
    EXPECT_TRUE(frmSettingsAccess::Option(again, "optFlowLineType", 2).Value());
    EXPECT_TRUE(frmSettingsAccess::Option(again, "optBranchLabels", 2).Value());
    EXPECT_EQ(frmSettingsAccess::Text(again, 0).Text(), "Maybe");
    Show(again, [](UserDriver& user) { user.Click("cmdCancel"); });
}

TEST_F(frmSettingsTest, TheSpecialSettingsShowTheirSymbolsAndEachFlowLineTypesPicture) {
    frmSettings dlg;
    auto& form = dynamic_cast<standin::Form&>(dlg.Form());
    struct Case {
        const char* name;
        int index;
        int box;  // picControls(box) holds it
        double left, top, size;
        std::string file;
        int pixels;
    };
    // Symbol pictures are 16 pixels shown at 240 units; the flow line type pictures are 18 pixels
    // shown at 270, one every 390 down from 600.
    const Case cases[] = {
        {"Image1", -1, 1, 90, 405, 240, "Symbols/Symbol16_063.png", 16},  // Decision
        {"Image2", -1, 0, 90, 420, 240, "Symbols/Symbol16_069.png", 16},  // Terminator
        {"Image3", -1, 0, 90, 750, 240, "Symbols/Symbol16_073.png", 16},  // On-page connector
        {"Image4", -1, 0, 90, 1110, 240, "Symbols/Symbol16_074.png", 16}, // Off-page connector
        {"imgConnector", 0, 3, 5790, 600, 270, "Styles/" + StylePictures::FlowLineTypeFile(1), 18},
        {"imgConnector", 1, 3, 5790, 990, 270, "Styles/" + StylePictures::FlowLineTypeFile(2), 18},
        {"imgConnector", 2, 3, 5790, 1380, 270, "Styles/" + StylePictures::FlowLineTypeFile(3), 18},
    };
    for (const Case& c : cases) {
        standin::Widget* w = form.Find(c.name, c.index);
        ASSERT_NE(w, nullptr) << c.name << "(" << c.index << ")";
        EXPECT_EQ(w->Parent(), dynamic_cast<standin::Container*>(form.Find("picControls", c.box))) << c.name;
        auto& image = dynamic_cast<ui::Image&>(w->AsControl());
        EXPECT_DOUBLE_EQ(image.Left(), c.left) << c.name;
        EXPECT_DOUBLE_EQ(image.Top(), c.top) << c.name;
        EXPECT_DOUBLE_EQ(image.Width(), c.size) << c.name;
        EXPECT_DOUBLE_EQ(image.Height(), c.size) << c.name;
        auto picture = image.Picture();
        ASSERT_TRUE(picture) << c.name << "(" << c.index << ")";
        // The path is normalized and compared by its ending, so the install folder in front of it
        // does not matter.
        const std::string source = std::filesystem::path(picture->Source()).lexically_normal().generic_string();
        EXPECT_TRUE(source.size() >= c.file.size() && source.compare(source.size() - c.file.size(), c.file.size(), c.file) == 0)
            << c.name << ": " << source;
        EXPECT_EQ(picture->Width(), c.pixels) << c.name;
        EXPECT_EQ(picture->Height(), c.pixels) << c.name;
    }
    Show(dlg, [](UserDriver& user) { user.Click("cmdCancel"); });
}

TEST_F(frmSettingsTest, HelpOpensTheTopicOfTheTabShown) {
    // One "Missing Help File" box is queued for each of the four help requests.
    for (int i = 0; i < 4; ++i) host().QueueMsgBox(ui::vbOK, "Missing Help File");
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) {
        user.Key("F1");
        user.Click("lblTabText(1)");
        user.Key("F1");
        user.Click("cmdAction(5)");
        user.Click("picTab(0)");
        user.Click("cmdAction(5)");
        user.Click("cmdCancel");
    });
    std::vector<std::string> topics;
    for (const auto& entry : host().Journal().OfKind("help")) topics.push_back(entry.Detail("topic"));
    // Tab 0 gives topic 31000 and tab 1 gives 33000, from F1 and from cmdAction(5) alike.
    EXPECT_EQ(topics, (std::vector<std::string>{"31000", "33000", "33000", "31000"}));
}

TEST_F(frmSettingsTest, TheFontSampleShowsTheStoredFontAndTheChosenOne) {
    struct Case {
        std::string name;
        float size;
        std::string caption;
        std::string font;
        double fontSize;
    };
    // 10.5 is shown as "10" while the font keeps 10.5. An empty name shows Tahoma 8, and m_Config
    // keeps the empty name.
    for (const Case& c : {Case{"Tahoma", 10.5f, "Tahoma, 10 pt", "Tahoma", 10.5},
                          Case{"", 12, "Tahoma 8 pt", "Tahoma", 8}}) {
        StoreConfig([&](CConfig& config) {
            config.FontName = c.name;
            config.FontSize = c.size;
        });
        frmSettings dlg;
        ui::Label& sample = frmSettingsAccess::Sample(dlg);
        EXPECT_EQ(sample.Caption(), c.caption);
        EXPECT_EQ(sample.ToolTipText(), c.caption);
        EXPECT_EQ(sample.GetFont().name, c.font);
        EXPECT_EQ(sample.GetFont().size, c.fontSize);
        EXPECT_EQ(frmSettingsAccess::Config(dlg).FontName, c.name);
        Show(dlg, [](UserDriver& user) { user.Click("cmdCancel"); });
    }

    StoreConfig([](CConfig& config) {
        config.FontName = "Tahoma";
        config.FontSize = 8;
    });
    frmSettings dlg;
    ui::Label& sample = frmSettingsAccess::Sample(dlg);
    const double bottom = sample.Top() + sample.Height();
    auto& fonts = standin::CommonDialogsOf(host());
    // The first font request is cancelled and the second returns Arial 10.5 bold. After the cancel
    // the caption stays "Tahoma, 8 pt".
    fonts.QueueFont(std::nullopt);
    fonts.QueueFont(ui::FontChoice{"Arial", 10.5f, true, false});
    std::string afterCancel;
    Show(dlg, [&](UserDriver& user) {
        user.Click("cmdAction(4)");
        afterCancel = sample.Caption();
        user.Click("cmdAction(4)");
        user.Click("cmdOK");
    });
    EXPECT_EQ(afterCancel, "Tahoma, 8 pt");
    EXPECT_EQ(sample.Caption(), "Arial, 10.5 pt");
    EXPECT_TRUE(sample.GetFont().bold);
    EXPECT_DOUBLE_EQ(sample.Top() + sample.Height(), bottom);
    EXPECT_EQ(ConfigKey("FontName"), "Arial");
    EXPECT_EQ(ConfigKey("FontSize"), "10.5");
    EXPECT_EQ(ConfigKey("FontBold"), "True");
    ASSERT_EQ(fonts.FontRequests().size(), 2u);
    // Checks the flags and the size bounds the first font request asked for.
    EXPECT_EQ(fonts.FontRequests().front().flags, 3);
    EXPECT_EQ(fonts.FontRequests().front().minSize, 8);
    EXPECT_EQ(fonts.FontRequests().front().maxSize, 72);
}

// Both font buttons of the settings take the size the font dialog returns,
// inside the bounds it offers or not, and OK stores it; a size the
// spreadsheet cannot set on a shape's text is refused when the dialog
// returns it, saying the range, and the stored size stays.
TEST_F(frmSettingsTest, BothFontButtonsStoreTheSizeTheFontDialogReturnsUnlessTheSpreadsheetCannotSetIt) {
    const struct {
        const char* button;
        const char* key;
    } buttons[] = {{"cmdAction(4)", "FontSize"}, {"cmdBranchLabelFont", "BranchFontSize"}};
    const struct {
        float size;
        const char* stored;  // nullptr: refused, the stored size kept
    } sizes[] = {{96.0f, "96"},  {12.0f, "12"},      {4.0f, "4"},     {409.0f, "409"},
                 {1.0f, "1"},    {500.0f, nullptr},  {409.5f, nullptr}};
    for (const auto& b : buttons) {
        for (const auto& c : sizes) {
            SCOPED_TRACE(std::string(b.button) + " " + std::to_string(c.size));
            StoreConfig([](CConfig& config) {
                config.FontSize = 10;
                config.BranchFontSize = 8;
            });
            const std::string before = ConfigKey(b.key);
            const size_t boxesBefore = host().Journal().OfKind("msgbox").size();
            standin::CommonDialogsOf(host()).QueueFont(ui::FontChoice{"Arial", c.size, false, false});
            // Only a refused size expects the "Invalid Font Size" box.
            if (c.stored == nullptr) host().Boxes().Queue(ui::vbOK, "Invalid Font Size");
            const bool branch = std::string(b.button) == "cmdBranchLabelFont";
            // The branch font is reached through cmdAction(6), the advanced settings dialog, whose
            // own script unchecks the default-font box before clicking cmdBranchLabelFont.
            if (branch)
                Answer("frmAdvancedSettings", [](UserDriver& user) {
                    user.Uncheck("chkBranchesUseDefaultFont");
                    user.Click("cmdBranchLabelFont");
                    user.Click("cmdOK");
                });
            frmSettings dlg;
            Show(dlg, [&](UserDriver& user) {
                user.Click(branch ? "cmdAction(6)" : "cmdAction(4)");
                user.Click("cmdOK");
            });
            const auto boxes = host().Journal().OfKind("msgbox");
            if (c.stored != nullptr) {
                EXPECT_EQ(boxes.size(), boxesBefore);
                EXPECT_EQ(ConfigKey(b.key), c.stored);
                EXPECT_EQ(ConfigKey(branch ? "BranchFontName" : "FontName"), "Arial");
                continue;
            }
            // A refused size leaves the stored value as it was before, and shows exactly one new
            // box saying the range.
            EXPECT_EQ(ConfigKey(b.key), before);
            ASSERT_EQ(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.back().title, "Invalid Font Size");
            EXPECT_EQ(boxes.back().text, "Quillfen cannot use a font size of " + VbRules::CStr(c.size) +
                                             " points.\r\nPlease choose a size from 1 to 409 points.");
            EXPECT_EQ(boxes.back().Detail("icon"), "exclamation");
        }
    }
}

// A size no font has, written into the file by hand, is shown as it is: it
// is never made an integer, and everything after the sample still loads, so
// OK keeps the branch texts.
TEST_F(frmSettingsTest, AFontSizeNoFontHasIsShownAndTheRestStillLoads) {
    // Sizes no font has are shown in exponent form. The texts stored alongside still load, so OK
    // writes them back, and the bottom and right texts keep "Yes" and "No".
    const std::pair<float, const char*> cases[] = {{1e30f, "Arial, 1E+30 pt"}, {3.4e38f, "Arial, 3.4E+38 pt"}};
    for (const auto& c : cases) {
        StoreConfig([&](CConfig& config) {
            config.FontName = "Arial";
            config.FontSize = c.first;
            config.TopBranchText = "Maybe";
        });
        frmSettings dlg;
        EXPECT_EQ(frmSettingsAccess::Sample(dlg).Caption(), c.second);
        Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
        EXPECT_EQ(ConfigKey("TopBranchText"), "Maybe");
        EXPECT_EQ(ConfigKey("BottomBranchText"), "Yes");
        EXPECT_EQ(ConfigKey("RightBranchText"), "No");
    }
}

// The repaint after a picker closes puts the grid back on the row that was
// current before it opened.
TEST_F(frmSettingsTest, TheLineStylePickerChangesTheStyleAndTheGridKeepsItsRow) {
    AnswerLinePicker(host(), 9);
    // The first opening of the picker chooses style 9 and the second is cancelled.
    Answer("frmFlowLineStyles", [](UserDriver& user) { user.Click("cmdCancel"); });
    frmSettings dlg;
    long rowAfter = 0;
    std::string previewAfterCancel;
    Show(dlg, [&](UserDriver& user) {
        user.Row("iGridShapes", 5);
        user.Click("cmdAction(1)");
        rowAfter = frmSettingsAccess::Grid(dlg).CurRow();
        user.Click("cmdAction(1)");
        previewAfterCancel = PictureSource(dlg, "picFlowLineStyle");
        user.Click("cmdOK");
    });
    // The row that was current before the picker opened is current again after it closes.
    EXPECT_EQ(rowAfter, 5);
    // Cancel leaves the preview on style 9.
    EXPECT_TRUE(EndsWith(previewAfterCancel, StylePictures::LinePreviewFile(9))) << previewAfterCancel;
    EXPECT_EQ(ConfigKey("FlowLineStyle"), "9");
}

// A new prefix delimiter re-keys the prefixes the grid shows; the edits made
// before stay. Cancelled, the dialog changes nothing.
TEST_F(frmSettingsTest, AdvancedSettingsCopyTheirValuesAndReKeyThePrefixes) {
    // The first advanced-settings opening is cancelled; the second switches to the dash delimiter
    // and changes two more options.
    Answer("frmAdvancedSettings", [](UserDriver& user) { user.Click("cmdCancel"); });
    Answer("frmAdvancedSettings", [](UserDriver& user) {
        user.Choose("cboDelimiters", "- (dash)");
        user.Uncheck("chkCapitalize");
        user.Click("optFlowDirection(1)");
        user.Click("cmdOK");
    });
    frmSettings dlg;
    std::string afterCancel, decision, edited;
    Show(dlg, [&](UserDriver& user) {
        user.Cell("iGridShapes", RowOf(dlg, "Process"), "prefix", "pr");
        user.Click("cmdAction(6)");
        afterCancel = frmSettingsAccess::Grid(dlg).CellText(RowOf(dlg, "Decision"), "prefix");
        user.Click("cmdAction(6)");
        decision = frmSettingsAccess::Grid(dlg).CellText(RowOf(dlg, "Decision"), "prefix");
        edited = frmSettingsAccess::Grid(dlg).CellText(RowOf(dlg, "Process"), "prefix");
        user.Click("cmdOK");
    });
    // Cancel changes nothing; OK then re-keys "D:" to "D-" and keeps the earlier edit, shown as
    // "PR-".
    EXPECT_EQ(afterCancel, "D:");
    EXPECT_EQ(decision, "D-");
    EXPECT_EQ(edited, "PR-");
    EXPECT_EQ(ConfigKey("PrefixDelimiter"), "-");
    EXPECT_EQ(ConfigKey("Capitalize"), "False");
    EXPECT_EQ(ConfigKey("FlowDirection"), "1");
    // The files store the prefixes without any delimiter.
    EXPECT_EQ(Key("Shape 63", "prefix"), "D");
    EXPECT_EQ(Key("Shape 61", "prefix"), "PR");
}

// The chooser works on a copy of the list: OK refills the grid from it and
// puts the grid on the first added row; Cancel leaves the grid as it was.
TEST_F(frmSettingsTest, EditSymbolListAddsChosenSymbolsAndCancelKeepsTheGrid) {
    // The chooser is cancelled on its first opening and confirmed on its second, each time after
    // adding row 1.
    Answer("frmSymbolLists", [](UserDriver& user) {
        user.Row("iGrid1", 1);
        user.Click("cmdAdd");
        user.Click("cmdCancel");
    });
    Answer("frmSymbolLists", [](UserDriver& user) {
        user.Row("iGrid1", 1);
        user.Click("cmdAdd");
        user.Click("cmdOK");
    });
    frmSettings dlg;
    long afterCancel = 0, afterOk = 0, current = 0;
    std::string edited;
    Show(dlg, [&](UserDriver& user) {
        user.Cell("iGridShapes", 1, "display_name", "Choice");
        user.Click("cmdAction(2)");
        afterCancel = frmSettingsAccess::Grid(dlg).RowCount();
        user.Click("cmdAction(2)");
        afterOk = frmSettingsAccess::Grid(dlg).RowCount();
        current = frmSettingsAccess::Grid(dlg).CurRow();
        edited = frmSettingsAccess::Grid(dlg).CellText(1, "display_name");
        user.Click("cmdOK");
    });
    // Cancel keeps 28 rows. OK adds one, makes row 29 current, and keeps the edit made on row 1
    // before the chooser opened.
    EXPECT_EQ(afterCancel, 28);
    EXPECT_EQ(afterOk, 29);
    EXPECT_EQ(current, 29);
    EXPECT_EQ(edited, "Choice");
    EXPECT_EQ(Key("Shape 63", "display_name"), "Choice");
    long active = 0;
    // Saving leaves exactly the 29 rows shown active across shapes 1 to 124.
    for (int id = 1; id <= 124; ++id) active += Key("Shape " + std::to_string(id), "is_active") == "True";
    EXPECT_EQ(active, 29);
}

// The settings store kept in its file, as the program keeps it.
class frmSettingsFilesTest : public frmSettingsTest {
protected:
    // Keeps the settings store in registry.ini in the user folder, so its size can be checked
    // after Flush.
    std::string SettingsFile() const override { return UserFolder() + "/registry.ini"; }
    // The box the INI model shows for a file it refuses to write.
    void ExpectWriteRefused(const std::string& path) {
        const auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, ".Ini Error in Procedure 'WriteIniFile'");
        EXPECT_NE(boxes[0].text.find(path + " would take "), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("more than the 4096 KB such a file may hold"), std::string::npos);
    }
};

// A label larger than the configuration file may be: OK says so, naming the
// file and the limit, and leaves quillfen.cfg as it was; the registry copy
// leaves that one value out, so every file the add-in reads stays readable.
TEST_F(frmSettingsFilesTest, ALabelTooLargeForTheFilesIsRefusedAndTheFilesStayReadable) {
    const std::string config = ReadFile(ConfigPath());
    // 5 << 20 is 5,242,880 characters, more than 4096 KB (4,194,304 bytes), so quillfen.cfg cannot
    // hold it.
    const std::string label(5 << 20, 'L');
    host().Boxes().Queue(ui::vbOK, "quillfen.cfg");
    frmSettings dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Click("picTab(1)");
        user.Set("txtBranchLabel(0)", label);
        user.Set("txtBranchLabel(1)", "West");
        user.Click("cmdOK");
    });
    ExpectWriteRefused(ConfigPath());
    EXPECT_EQ(ReadFile(ConfigPath()), config);
    host().Settings().Flush();
    ASSERT_LT(std::filesystem::file_size(SettingsFile()), standin::kMaxTextFileBytes);
    standin::Faults faults;
    standin::SettingsStore registry(faults, SettingsFile());
    EXPECT_EQ(registry.GetSetting("Quillfen", "Settings", "DataSaved"), "True");
    EXPECT_EQ(registry.GetSetting("Quillfen", "Settings", "LeftBranchText"), "West");
    EXPECT_EQ(registry.GetSetting("Quillfen", "Settings", "TopBranchText", "<none>"), "<none>");
    // Loading again finds no top text at all, rather than the oversized one.
    CConfig loaded;
    loaded.LoadConfigData();
    EXPECT_EQ(loaded.TopBranchText, "");
}

// Keywords typed into the grid that would make symbols.ini larger than it
// may be: OK says so and leaves the file as it was; quillfen.cfg is written.
TEST_F(frmSettingsFilesTest, KeywordsTooManyForTheSymbolListAreRefusedAndTheListKept) {
    const std::string symbols = ReadFile(SymbolsPath());
    std::string keywords;
    // 600,000 keywords of eight characters, joined by commas, come to 5,399,999 characters, beyond
    // the limit for symbols.ini.
    for (int k = 0; k < 600000; ++k) keywords += (k == 0 ? "QW" : ",QW") + std::to_string(100000 + k);
    host().Boxes().Queue(ui::vbOK, "symbols.ini");
    frmSettings dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Cell("iGridShapes", 2, "keywords", keywords);
        user.Click("picTab(1)");
        user.Set("txtBranchLabel(1)", "West");
        user.Click("cmdOK");
    });
    ExpectWriteRefused(SymbolsPath());
    EXPECT_EQ(ReadFile(SymbolsPath()), symbols);
    // The refused list does not stop quillfen.cfg from being written.
    EXPECT_EQ(ConfigKey("LeftBranchText"), "West");
}

// A symbol list just under the limit with LF line ends is read; written
// back with CR LF it would pass the limit and could not be read again, so
// OK says so and keeps it byte for byte, and it still loads.
TEST_F(frmSettingsFilesTest, AListReadableOnlyWithItsShortLineEndsIsKeptAsItIs) {
    std::string lf;
    for (const std::string& line : Lines(ReadFile(SymbolsPath()))) lf += line + "\n";
    // Notes above the first section, which no section counts.
    std::string notes;
    // Each note line is 61 bytes. Notes are added until the file would come within 20,000 bytes of
    // the limit.
    const std::string note = "; " + std::string(58, 'n') + "\n";
    while (lf.size() + notes.size() + note.size() <= standin::kMaxTextFileBytes - 20000) notes += note;
    const std::string file = notes + lf;
    WriteFile(SymbolsPath(), file);
    // Read as it is; with CR LF line ends it would not be.
    ASSERT_LE(file.size(), standin::kMaxTextFileBytes);
    // Together these show the file fits with LF endings but would pass the limit with one more
    // byte per line.
    ASSERT_GT(file.size() + static_cast<size_t>(std::count(file.begin(), file.end(), '\n')), standin::kMaxTextFileBytes);
    host().Boxes().Queue(ui::vbOK, "symbols.ini");
    {
        frmSettings dlg;
        EXPECT_EQ(frmSettingsAccess::Grid(dlg).RowCount(), 28);
        Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    }
    ExpectWriteRefused(SymbolsPath());
    EXPECT_EQ(ReadFile(SymbolsPath()), file);
    frmSettings again;
    EXPECT_EQ(frmSettingsAccess::Grid(again).RowCount(), 28);
    Show(again, [](UserDriver& user) { user.Click("cmdCancel"); });
}

}  // namespace
}  // namespace quillfen
