/*
 * Checks frmAdvancedSettings end to end on the test host. The fixture finds the dialog's controls
 * by name, queues a user script under the form's name before ShowModal runs it, and queues the
 * answers that the font and colour dialogs will give. CopyResults and EditStored repeat what the
 * settings dialog does with the answers, so a test can follow a setting from the control to
 * quillfen.cfg and back. Each case builds a fresh dialog and calls InitializeSettings once, as the
 * dialog requires, then checks controls, getters, the config file, the error log or the host
 * journal.
 */
#include "settings/frmAdvancedSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/MUtilities.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "standin/Host.h"
#include "standin/Journal.h"
#include "standin/MessageBoxes.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::UserDriver;

// The same alignment values as the dialog's own constants, typed long to match the test cases.
constexpr long kLeft = -4131, kCenter = -4108, kRight = -4152, kTop = -4160, kBottom = -4107;

class frmAdvancedSettingsTest : public testing::StandinTest {
protected:
    template <class T>
    static T& Ctl(frmAdvancedSettings& dlg, const std::string& name, int index = -1) {
        standin::Widget* w = dynamic_cast<standin::Form&>(dlg.Form()).Find(name, index);
        if (w == nullptr) throw std::runtime_error("no control " + name);
        return dynamic_cast<T&>(*w);
    }
    static ui::Label& Sample(frmAdvancedSettings& dlg) { return Ctl<ui::Label>(dlg, "lblBranchText"); }
    static bool Ticked(frmAdvancedSettings& dlg, const std::string& name) {
        return Ctl<ui::CheckBox>(dlg, name).Value() == ui::kChecked;
    }
    static std::string Chosen(frmAdvancedSettings& dlg, const std::string& name) {
        return Ctl<ui::ComboBox>(dlg, name).Text();
    }

    // A fresh record filled from the stored configuration; with nothing stored yet, these tests
    // expect Tahoma 8, every box ticked, centre alignment and the colon.
    static CConfig Loaded() {
        CConfig config;
        config.LoadConfigData();
        return config;
    }
    void Show(frmAdvancedSettings& dlg, standin::DialogHost::Script script) {
        // The script must be queued before ShowModal, which runs it while the dialog is open.
        standin::DialogsOf(host()).Queue("frmAdvancedSettings", std::move(script));
        dlg.ShowModal();
    }
    standin::CommonDialogs& Common() { return standin::CommonDialogsOf(host()); }

    // What the settings dialog does with the results: after OK the fourteen
    // values go into its record, which it then stores.
    static void CopyResults(const frmAdvancedSettings& dlg, CConfig& config) {
        // Nothing is copied unless OK was pressed; the cancel test relies on this to leave the
        // record unchanged.
        if (!dlg.OK()) return;
        config.AutoSizeHeight = dlg.AutoSizeHeight();
        config.BranchesUseDefaultFont = dlg.BranchesUseDefaultFont();
        config.BranchFontName = dlg.BranchFontName();
        config.BranchFontSize = dlg.BranchFontSize();
        config.BranchFontBold = dlg.BranchFontBold();
        config.BranchFontItalic = dlg.BranchFontItalic();
        config.BranchFontColor = dlg.BranchFontColor();
        config.Capitalize = dlg.Capitalize();
        config.FlowDirection = dlg.FlowDirection();
        config.HorizontalAlignment = dlg.HorizontalAlignment();
        config.PrefixDelimiter = dlg.PrefixDelimiter();
        config.QuestionMarkIsDecision = dlg.QuestionIsDecision();
        config.SmartSizing = dlg.SmartSizing();
        config.VerticalAlignment = dlg.VerticalAlignment();
    }
    // Opens the dialog on the stored settings, runs the script, and stores
    // what the dialog answers.
    void EditStored(standin::DialogHost::Script script) {
        // Stores the record only after OK, then unloads the dialog either way.
        CConfig config = Loaded();
        frmAdvancedSettings dlg;
        dlg.InitializeSettings(config);
        Show(dlg, std::move(script));
        CopyResults(dlg, config);
        if (dlg.OK()) config.StoreConfigData();
        dlg.Unload();
    }
    std::string ConfigFile() { return ReadFile(UserFolder() + "/quillfen.cfg"); }
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

TEST_F(frmAdvancedSettingsTest, TheDefaultsOpenAsStoredWithTheBranchFontControlsGreyed) {
    frmAdvancedSettings dlg;
    EXPECT_EQ(dlg.Form().Caption(), " Advanced Settings");
    // The caption is set by the constructor, before any record is loaded.
    dlg.InitializeSettings(Loaded());
    for (const char* box : {"chkAutoSizeHeight", "chkSmartSizing", "chkCapitalize", "chkQuestionMarkIsDecision",
                            "chkBranchesUseDefaultFont"})
        EXPECT_TRUE(Ticked(dlg, box)) << box;
    EXPECT_EQ(Ctl<ui::ComboBox>(dlg, "cboTextAlignment").ListCount(), 9);
    EXPECT_EQ(Chosen(dlg, "cboTextAlignment"), "Center-Center");
    EXPECT_EQ(Ctl<ui::ComboBox>(dlg, "cboDelimiters").ListCount(), 3);
    EXPECT_EQ(Chosen(dlg, "cboDelimiters"), ": (colon)");
    EXPECT_TRUE(Ctl<ui::OptionButton>(dlg, "optFlowDirection", 0).Value());
    EXPECT_EQ(Sample(dlg).Caption(), "Tahoma, 8 pt");
    EXPECT_EQ(Sample(dlg).ToolTipText(), "Tahoma, 8 pt");
    EXPECT_EQ(Sample(dlg).GetFont().name, "Tahoma");
    EXPECT_EQ(Sample(dlg).ForeColor(), 0);
    // Disabled because the loaded record ticks the default-font box.
    for (const char* c : {"lblBranchLabelFont", "lblBranchText"})
        EXPECT_FALSE(Ctl<ui::Label>(dlg, c).Enabled()) << c;
    for (const char* c : {"cmdBranchLabelFont", "cmdBranchLabelColor"})
        EXPECT_FALSE(Ctl<ui::PushButton>(dlg, c).Enabled()) << c;
    // Nothing has been shown yet, so the dialog cannot report OK.
    EXPECT_FALSE(dlg.OK());
}

// Every alignment pair selects its item and comes back unchanged; values
// that are no alignment count as centred.
TEST_F(frmAdvancedSettingsTest, AlignmentPairsSelectTheirItemAndComeBack) {
    struct Case {
        long horizontal, vertical;
        const char* item;
        long backH, backV;
    };
    // The last three rows use values that are not alignments: {kLeft, 7} maps to row 1, column 0,
    // index 3, "Center-Left", and comes back as kLeft with kCenter.
    const Case cases[] = {
        {kLeft, kTop, "Top-Left", kLeft, kTop},
        {kCenter, kTop, "Top-Center", kCenter, kTop},
        {kRight, kTop, "Top-Right", kRight, kTop},
        {kLeft, kCenter, "Center-Left", kLeft, kCenter},
        {kCenter, kCenter, "Center-Center", kCenter, kCenter},
        {kRight, kCenter, "Center-Right", kRight, kCenter},
        {kLeft, kBottom, "Bottom-Left", kLeft, kBottom},
        {kCenter, kBottom, "Bottom-Center", kCenter, kBottom},
        {kRight, kBottom, "Bottom-Right", kRight, kBottom},
        {kLeft, 7, "Center-Left", kLeft, kCenter},
        {0, kBottom, "Bottom-Center", kCenter, kBottom},
        {1, 1, "Center-Center", kCenter, kCenter},
    };
    // A new dialog for each case, since InitializeSettings appends the list items and may run only
    // once per dialog.
    for (const auto& c : cases) {
        CConfig config = Loaded();
        config.HorizontalAlignment = c.horizontal;
        config.VerticalAlignment = c.vertical;
        frmAdvancedSettings dlg;
        dlg.InitializeSettings(config);
        EXPECT_EQ(Chosen(dlg, "cboTextAlignment"), c.item) << c.horizontal << "," << c.vertical;
        EXPECT_EQ(dlg.HorizontalAlignment(), c.backH) << c.item;
        EXPECT_EQ(dlg.VerticalAlignment(), c.backV) << c.item;
    }
}

TEST_F(frmAdvancedSettingsTest, DelimiterAndFlowDirectionFallBackToTheFirstItem) {
    struct Case {
        const char* delimiter;
        const char* item;
        const char* back;
    };
    // The last three rows cover an empty string, an unknown character and a doubled dash; all of
    // them select the colon.
    const Case delimiters[] = {
        {":", ": (colon)", ":"}, {"-", "- (dash)", "-"}, {".", ". (period)", "."},
        {"", ": (colon)", ":"},  {";", ": (colon)", ":"}, {"--", ": (colon)", ":"},
    };
    for (const auto& c : delimiters) {
        CConfig config = Loaded();
        config.PrefixDelimiter = c.delimiter;
        frmAdvancedSettings dlg;
        dlg.InitializeSettings(config);
        EXPECT_EQ(Chosen(dlg, "cboDelimiters"), c.item) << c.delimiter;
        EXPECT_EQ(dlg.PrefixDelimiter(), c.back) << c.delimiter;
    }
    // Pairs of stored value and expected option; 5 and -1 are out of range and fall back to option
    // 0.
    const std::pair<int, int> directions[] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (const auto& [stored, back] : directions) {
        CConfig config = Loaded();
        config.FlowDirection = stored;
        frmAdvancedSettings dlg;
        dlg.InitializeSettings(config);
        EXPECT_TRUE(Ctl<ui::OptionButton>(dlg, "optFlowDirection", back).Value()) << stored;
        EXPECT_EQ(dlg.FlowDirection(), back) << stored;
    }
}

// The caption rounds half to even; the sample keeps the stored size, and the
// result rounds it again.
TEST_F(frmAdvancedSettingsTest, TheSampleShowsTheStoredFontAndGrowsUpwards) {
    struct Case {
        float size;
        const char* caption;
        int result;
    };
    // Both the caption (Round then CStr) and BranchFontSize (CInt) round half to even, so for 9.5
    // they agree on 10 and for 8.5 on 8.
    const Case cases[] = {{9.5f, "Arial, 10 pt", 10}, {8.5f, "Arial, 8 pt", 8}, {12, "Arial, 12 pt", 12}};
    double smallBottom = 0, smallTop = 0;
    for (const auto& c : cases) {
        CConfig config = Loaded();
        config.BranchFontName = "Arial";
        config.BranchFontSize = c.size;
        config.BranchFontBold = true;
        config.BranchFontItalic = true;
        config.BranchFontColor = 0x0000FF;
        frmAdvancedSettings dlg;
        dlg.InitializeSettings(config);
        ui::Label& sample = Sample(dlg);
        EXPECT_EQ(sample.Caption(), c.caption);
        EXPECT_EQ(sample.ToolTipText(), c.caption);
        EXPECT_DOUBLE_EQ(sample.GetFont().size, c.size);
        EXPECT_EQ(dlg.BranchFontSize(), c.result) << c.size;
        EXPECT_EQ(dlg.BranchFontName(), "Arial");
        EXPECT_TRUE(dlg.BranchFontBold());
        EXPECT_TRUE(dlg.BranchFontItalic());
        EXPECT_EQ(dlg.BranchFontColor(), 0x0000FF);
        // This depends on the 8.5 case coming before the 12 case, so that the larger font's bottom
        // edge is compared with the one already recorded.
        if (c.size == 8.5f) {
            smallBottom = sample.Top() + sample.Height();
            smallTop = sample.Top();
        } else if (c.size == 12) {
            EXPECT_DOUBLE_EQ(sample.Top() + sample.Height(), smallBottom);
            EXPECT_LT(sample.Top(), smallTop);
        }
    }
}

TEST_F(frmAdvancedSettingsTest, TheBranchFontControlsFollowTheDefaultFontBox) {
    frmAdvancedSettings dlg;
    dlg.InitializeSettings(Loaded());
    std::vector<bool> whenOwn, whenDefault;
    auto states = [&] {
        return std::vector<bool>{Ctl<ui::Label>(dlg, "lblBranchLabelFont").Enabled(), Sample(dlg).Enabled(),
                                 Ctl<ui::PushButton>(dlg, "cmdBranchLabelFont").Enabled(),
                                 Ctl<ui::PushButton>(dlg, "cmdBranchLabelColor").Enabled()};
    };
    // The states are captured inside the script, while the dialog is open, right after each change
    // to the box.
    Show(dlg, [&](UserDriver& user) {
        user.Uncheck("chkBranchesUseDefaultFont");
        whenOwn = states();
        user.Check("chkBranchesUseDefaultFont");
        whenDefault = states();
        user.Click("cmdOK");
    });
    EXPECT_EQ(whenOwn, std::vector<bool>(4, true));
    EXPECT_EQ(whenDefault, std::vector<bool>(4, false));
    // The preview box stays enabled throughout; only the controls inside it are greyed.
    EXPECT_TRUE(Ctl<ui::PictureBox>(dlg, "picFontPreview").Enabled());

    // A record with its own branch font opens with them enabled.
    CConfig own = Loaded();
    // A second dialog, loaded from a record that has its own branch font, shows that loading alone
    // enables the branch controls.
    own.BranchesUseDefaultFont = false;
    frmAdvancedSettings second;
    second.InitializeSettings(own);
    EXPECT_TRUE(Ctl<ui::PushButton>(second, "cmdBranchLabelFont").Enabled());
    EXPECT_FALSE(second.BranchesUseDefaultFont());
}

TEST_F(frmAdvancedSettingsTest, TheFontDialogChangesTheSampleAndCancelChangesNothing) {
    CConfig config = Loaded();
    config.BranchesUseDefaultFont = false;
    frmAdvancedSettings dlg;
    dlg.InitializeSettings(config);
    // Queued answers are used in order: std::nullopt cancels the first click, and the Arial choice
    // answers the second.
    Common().QueueFont(std::nullopt);
    Common().QueueFont(ui::FontChoice{"Arial", 10.5f, true, false});
    std::string afterCancel;
    double bottomBefore = 0;
    Show(dlg, [&](UserDriver& user) {
        bottomBefore = Sample(dlg).Top() + Sample(dlg).Height();
        user.Click("cmdBranchLabelFont");
        afterCancel = Sample(dlg).Caption() + "|" + Sample(dlg).ToolTipText() + "|" + Sample(dlg).GetFont().name;
        user.Click("cmdBranchLabelFont");
        user.Click("cmdOK");
    });
    EXPECT_EQ(afterCancel, "Tahoma, 8 pt|Tahoma, 8 pt|Tahoma");
    // Both clicks reached the font dialog; the first request carries the sample's font and the
    // offered bounds of 8 to 72.
    ASSERT_EQ(Common().FontRequests().size(), 2u);
    const ui::FontRequest& asked = Common().FontRequests()[0];
    EXPECT_EQ(asked.flags, 3);
    EXPECT_EQ(asked.name, "Tahoma");
    EXPECT_FLOAT_EQ(asked.size, 8);
    EXPECT_EQ(asked.minSize, 8);
    EXPECT_EQ(asked.maxSize, 72);
    // The caption keeps the unrounded 10.5, while BranchFontSize below rounds it half to even to
    // 10.
    EXPECT_EQ(Sample(dlg).Caption(), "Arial, 10.5 pt");
    EXPECT_EQ(Sample(dlg).ToolTipText(), "Arial, 10.5 pt");
    EXPECT_DOUBLE_EQ(Sample(dlg).Top() + Sample(dlg).Height(), bottomBefore);
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(dlg.BranchFontName(), "Arial");
    EXPECT_EQ(dlg.BranchFontSize(), 10);
    EXPECT_TRUE(dlg.BranchFontBold());
    EXPECT_FALSE(dlg.BranchFontItalic());
    // A cancelled font dialog is not an error, so nothing is logged.
    EXPECT_EQ(ErrorLog(), "");
}

// The font dialog is given the bounds 8 and 72 but no size-limit flag: a
// size outside them is the user's choice and is taken as it comes, as the
// symbol font's is, up to the most a shape's text takes.
TEST_F(frmAdvancedSettingsTest, AFontSizeOutsideTheOfferedBoundsIsTakenAsChosen) {
    // 4 is below the offered bounds and 96 and 400 above them, yet all are taken as chosen; 72.5
    // shows unrounded in the caption but returns 72.
    const struct {
        float size;
        const char* caption;
        std::int16_t returned;
    } cases[] = {{4.0f, "Arial, 4 pt", 4}, {72.5f, "Arial, 72.5 pt", 72}, {96.0f, "Arial, 96 pt", 96},
                 {400.0f, "Arial, 400 pt", 400}};
    for (const auto& c : cases) {
        CConfig config = Loaded();
        config.BranchesUseDefaultFont = false;
        frmAdvancedSettings dlg;
        dlg.InitializeSettings(config);
        Common().QueueFont(ui::FontChoice{"Arial", c.size, true, true});
        Show(dlg, [&](UserDriver& user) {
            user.Click("cmdBranchLabelFont");
            user.Click("cmdOK");
        });
        EXPECT_EQ(Sample(dlg).Caption(), c.caption);
        EXPECT_FLOAT_EQ(static_cast<float>(Sample(dlg).GetFont().size), c.size);
        EXPECT_EQ(dlg.BranchFontName(), "Arial") << c.size;
        EXPECT_EQ(dlg.BranchFontSize(), c.returned) << c.size;
        EXPECT_TRUE(dlg.BranchFontBold()) << c.size;
    }
    // No size was refused, so no message box appears in the journal.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmAdvancedSettingsTest, TheColourDialogStartsFromTheSampleColourAndCancelKeepsIt) {
    CConfig config = Loaded();
    config.BranchesUseDefaultFont = false;
    config.BranchFontColor = 0x336699;
    frmAdvancedSettings dlg;
    dlg.InitializeSettings(config);
    // The first colour click is cancelled and the second answers green; the check between them
    // shows that cancelling kept the loaded colour.
    Common().QueueColor(std::nullopt);
    Common().QueueColor(0x00FF00);
    long afterCancel = -1;
    Show(dlg, [&](UserDriver& user) {
        user.Click("cmdBranchLabelColor");
        afterCancel = Sample(dlg).ForeColor();
        user.Click("cmdBranchLabelColor");
        user.Click("cmdOK");
    });
    EXPECT_EQ(afterCancel, 0x336699);
    ASSERT_EQ(Common().ColorRequests().size(), 2u);
    // Flags 5 is the dialog's kColorFullOpenOff, and the starting colour is the sample's current
    // one.
    EXPECT_EQ(Common().ColorRequests()[0].flags, 5);
    EXPECT_EQ(Common().ColorRequests()[0].color, 0x336699);
    EXPECT_EQ(dlg.BranchFontColor(), 0x00FF00);
    // Changing the colour leaves the sample's caption alone.
    EXPECT_EQ(Sample(dlg).Caption(), "Tahoma, 8 pt");
}

// Every advanced setting edited in the dialog reaches quillfen.cfg through
// the caller; the other keys keep their values.
TEST_F(frmAdvancedSettingsTest, EverySettingEditedReachesTheConfigurationFile) {
    // These answers are used by the font and colour clicks in the script below.
    Common().QueueFont(ui::FontChoice{"Verdana", 11.5f, true, true});
    Common().QueueColor(0x112233);
    EditStored([](UserDriver& user) {
        user.Uncheck("chkAutoSizeHeight");
        user.Uncheck("chkSmartSizing");
        user.Uncheck("chkCapitalize");
        user.Choose("cboTextAlignment", "Bottom-Right");
        user.Choose("cboDelimiters", ". (period)");
        user.Uncheck("chkQuestionMarkIsDecision");
        user.Uncheck("chkBranchesUseDefaultFont");
        user.Click("cmdBranchLabelFont");
        user.Click("cmdBranchLabelColor");
        user.Click("optFlowDirection(2)");
        user.Click("cmdOK");
    });
    const std::string cfg = ConfigFile();
    // BranchFontSize=12 comes from 11.5 rounded half to even, and BranchFontColor=1122867 is
    // 0x112233 in decimal; FontName and StartLocation are keys the dialog does not edit. Each line
    // must end in CRLF.
    for (const char* line :
         {"AutosizeHeight=False", "SmartSizing=False", "Capitalize=False", "HorizontalAlignment=-4152",
          "VerticalAlignment=-4107", "PrefixDelimiter=.", "QuestionMarkIsDecision=False",
          "BranchesUseDefaultFont=False", "BranchFontName=Verdana", "BranchFontSize=12", "BranchFontBold=True",
          "BranchFontItalic=True", "BranchFontColor=1122867", "FlowDirection=2", "FontName=Tahoma",
          "StartLocation=C3"})
        EXPECT_NE(cfg.find(std::string(line) + "\r\n"), std::string::npos) << line;

    // Opened again, the dialog shows what was stored.
    frmAdvancedSettings again;
    // A new dialog loaded from the file, to show that what was stored comes back into the
    // controls.
    again.InitializeSettings(Loaded());
    EXPECT_EQ(Chosen(again, "cboTextAlignment"), "Bottom-Right");
    EXPECT_EQ(Chosen(again, "cboDelimiters"), ". (period)");
    EXPECT_TRUE(Ctl<ui::OptionButton>(again, "optFlowDirection", 2).Value());
    EXPECT_EQ(Sample(again).Caption(), "Verdana, 12 pt");
    EXPECT_FALSE(Ticked(again, "chkCapitalize"));
}

TEST_F(frmAdvancedSettingsTest, CancelAnswersNotOkAndNothingIsStored) {
    CConfig config = Loaded();
    // Storing first gives a file to compare against after the cancelled edits.
    config.StoreConfigData();
    const std::string before = ConfigFile();
    // Used by the colour click in the script; the new colour reaches only the sample, and Cancel
    // discards it.
    Common().QueueColor(0x112233);
    bool ok = true;
    CConfig record = Loaded();
    frmAdvancedSettings dlg;
    dlg.InitializeSettings(record);
    Show(dlg, [](UserDriver& user) {
        user.Uncheck("chkCapitalize");
        user.Choose("cboDelimiters", "- (dash)");
        user.Uncheck("chkBranchesUseDefaultFont");
        user.Click("cmdBranchLabelColor");
        user.Click("cmdCancel");
    });
    ok = dlg.OK();
    // Does nothing, because the dialog was cancelled.
    CopyResults(dlg, record);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(record.Capitalize);
    EXPECT_EQ(record.PrefixDelimiter, ":");
    EXPECT_EQ(ConfigFile(), before);
}

TEST_F(frmAdvancedSettingsTest, HelpButtonAndF1OpenTheTopic) {
    MUtilities::SetHelpFile(InstallFolder() + "/" + MUtilities::kHelpFileName);
    frmAdvancedSettings dlg;
    dlg.InitializeSettings(Loaded());
    Show(dlg, [](UserDriver& user) {
        user.Click("cmdHelp");
        user.Key("F1");
        // ESC closes the dialog without OK.
        user.Key("ESC");
    });
    const auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    // The button and F1 both open the same help topic.
    EXPECT_EQ(help[0].Detail("topic"), "34000");
    EXPECT_EQ(help[1].Detail("topic"), "34000");
    EXPECT_FALSE(dlg.OK());
}

// A control that fails while loading stops the loading there: the later
// controls keep their design state, the dialog still answers, and the
// failure is logged under the loader without its name appended.
TEST_F(frmAdvancedSettingsTest, AFailedLoadStopsAtTheFailingControl) {
    CConfig config = Loaded();
    config.HorizontalAlignment = kRight;
    config.PrefixDelimiter = "-";
    config.Capitalize = false;
    // Makes cboTextAlignment.AddItem raise error 5, so loading stops at the first alignment item.
    host().Fail("cboTextAlignment.AddItem", 5, "Invalid procedure call or argument", 1);
    frmAdvancedSettings dlg;
    dlg.InitializeSettings(config);
    EXPECT_FALSE(Ticked(dlg, "chkCapitalize"));  // loaded before the failure
    EXPECT_EQ(Ctl<ui::ComboBox>(dlg, "cboTextAlignment").ListCount(), 0);
    // The delimiter list is empty too, because it is filled after the failing alignment list.
    EXPECT_EQ(Ctl<ui::ComboBox>(dlg, "cboDelimiters").ListCount(), 0);
    // With no selection, both alignment getters fall back to centre and the delimiter to the
    // colon.
    EXPECT_EQ(dlg.HorizontalAlignment(), kCenter);
    EXPECT_EQ(dlg.VerticalAlignment(), kCenter);
    EXPECT_EQ(dlg.PrefixDelimiter(), ":");
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("frmAdvancedSettings"), std::string::npos);
    EXPECT_NE(log.find("SetTextAlignment"), std::string::npos);
    // The log names the loader, but without the name in parentheses.
    EXPECT_EQ(log.find("(SetTextAlignment)"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace quillfen
