/*
 * Checks which cell edits of the symbol grid are committed, and what they turn into. Each case
 * opens a fresh dialog, types into one cell through the scripted user, and cancels. It then
 * compares the commit result, the cell text and the message boxes shown. The fixture gives Process
 * and Terminator keyword lists and empties the Connector's prefix, so keyword and blank-prefix
 * clashes can be set up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Grid.h"
#include "platform/ui/MessageBoxes.h"
#include "settings/frmSettings.h"
#include "settings/frmSettingsTest.h"
#include "shapes/StylePictures.h"
#include "standin/Journal.h"

namespace quillfen {
namespace {

using standin::UserDriver;
using testing::frmSettingsTest;
using testing::PictureSource;

// The common list: Process P, Decision D, Terminator T, Connector C.
class frmSettingsEditRulesTest : public frmSettingsTest {
protected:
    void SetUp() override {
        frmSettingsTest::SetUp();
        StoreConfig([](CConfig& config) { config.SymbolList = 0; });
        SetKey("Shape 61", "keywords", "START,BEGIN");
        // The space after the comma checks that stored lists are trimmed before they are compared.
        SetKey("Shape 69", "keywords", "STOP, END");
        // An empty stored prefix makes the Connector row show the delimiter alone.
        SetKey("Shape 73", "prefix", "");
    }
    // One typed edit and its expected outcome. result is the commit value the grid reports back.
    struct Edit {
        long row;
        const char* key;
        std::string typed;
        long result;
        std::string committed;  // the cell afterwards
        std::string box;        // the title of the box shown, "" for none
    };
    void Run(const std::vector<Edit>& edits) {
        for (const Edit& e : edits) {
            // Counts earlier boxes so that only the boxes of this edit are compared.
            const size_t boxesBefore = host().Journal().OfKind("msgbox").size();
            if (!e.box.empty()) host().QueueMsgBox(ui::vbOK, e.box);
            frmSettings dlg;
            long result = -1;
            std::string before = frmSettingsAccess::Grid(dlg).CellText(e.row, e.key);
            Show(dlg, [&](UserDriver& user) {
                result = user.Cell("iGridShapes", e.row, e.key, e.typed);
                user.Click("cmdCancel");
            });
            const std::string what = std::string(e.key) + " \"" + e.typed + "\"";
            EXPECT_EQ(result, e.result) << what;
            // A refused or kept-open edit leaves the cell at its earlier text.
            EXPECT_EQ(frmSettingsAccess::Grid(dlg).CellText(e.row, e.key),
                      e.result == ui::kCommitAccept ? e.committed : before)
                << what;
            EXPECT_EQ(host().Journal().OfKind("msgbox").size() - boxesBefore, e.box.empty() ? 0u : 1u) << what;
        }
    }
};

TEST_F(frmSettingsEditRulesTest, PrefixesAreUpperCasedGetTheDelimiterAndStayClearOfReservedAndTakenOnes) {
    // Row 1 is Process, so "p" is its own prefix and passes. "d" belongs to Decision. "doc" is
    // accepted because the stored DOC symbol has no grid row in the common list.
    Run({
        {1, "prefix", "  shp ", ui::kCommitKeepEditing, "", "Reserved Prefix"},
        {1, "prefix", "sh", ui::kCommitAccept, "SH:", ""},
        {1, "prefix", "SH:", ui::kCommitAccept, "SH:", ""},
        {1, "prefix", "br", ui::kCommitAccept, "BR:", ""},
        {1, "prefix", "vsm:", ui::kCommitKeepEditing, "", "Reserved Prefix"},
        {1, "prefix", "p", ui::kCommitAccept, "P:", ""},
        {1, "prefix", "d", ui::kCommitKeepEditing, "", "Duplicate Prefix"},
        {1, "prefix", "   ", ui::kCommitAccept, "", ""},
        // A symbol without a row keeps its prefix to itself.
        {1, "prefix", "doc", ui::kCommitAccept, "DOC:", ""},
        // The connector shows the delimiter alone; another one alone is taken.
        {2, "prefix", ":", ui::kCommitKeepEditing, "", "Duplicate Prefix"},
    });
}

TEST_F(frmSettingsEditRulesTest, TheMessagesNameThePrefixAndTheSymbolThatHoldsIt) {
    // Queued in the order the four edits below raise their boxes.
    host().QueueMsgBox(ui::vbOK, "Reserved Prefix");
    host().QueueMsgBox(ui::vbOK, "Duplicate Prefix");
    host().QueueMsgBox(ui::vbOK, "Duplicate keyword found");
    host().QueueMsgBox(ui::vbOK, "Warning - Blank Symbol Name");
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) {
        user.Cell("iGridShapes", 1, "prefix", "gfx");
        // "t" becomes T:, the prefix of Terminator in row 3.
        user.Cell("iGridShapes", 1, "prefix", "t");
        // END clashes with Terminator's "STOP, END" once that list is trimmed.
        user.Cell("iGridShapes", 2, "keywords", "when, end");
        user.Cell("iGridShapes", 2, "display_name", "  ");
        user.Click("cmdCancel");
    });
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "GFX: is reserved. Please choose a different prefix.");
    EXPECT_EQ(boxes[0].Detail("icon"), "exclamation");
    EXPECT_EQ(boxes[1].text,
              "Duplicate Prefix found.\r\nThe prefix you entered is the same as the prefix for Terminator");
    EXPECT_EQ(boxes[2].text, "The keyword END is already used by another symbol.");
    EXPECT_EQ(boxes[3].text,
              "Note: Leaving this field blank will result in no description \r\nnext to the symbol when you generate "
              "a symbol key.");
    EXPECT_EQ(frmSettingsAccess::Grid(dlg).CellText(2, "display_name"), "");
}

TEST_F(frmSettingsEditRulesTest, KeywordListsAreNormalisedAndEachKeywordBelongsToOneSymbol) {
    // "begin" and "End" clash with Process and Terminator in either case. ",,," normalises to an
    // empty list. Row 1's own START is not counted against it.
    Run({
        {2, "keywords", " if , ,whether,", ui::kCommitAccept, "IF,WHETHER", ""},
        {2, "keywords", ",,,", ui::kCommitAccept, "", ""},
        {2, "keywords", "begin", ui::kCommitKeepEditing, "", "Duplicate keyword found"},
        {2, "keywords", "End", ui::kCommitKeepEditing, "", "Duplicate keyword found"},
        {2, "keywords", "beg, stopping", ui::kCommitAccept, "BEG,STOPPING", ""},
        {2, "keywords", "ask,ask", ui::kCommitAccept, "ASK,ASK", ""},
        // A row's own keywords are not taken from it.
        {1, "keywords", "start", ui::kCommitAccept, "START", ""},
    });
}

TEST_F(frmSettingsEditRulesTest, NamesAreTrimmedAndSizesAndStylesAreTakenAsPicked) {
    Run({
        {1, "display_name", "  Task  ", ui::kCommitAccept, "Task", ""},
        {1, "display_name", "   ", ui::kCommitAccept, "", "Warning - Blank Symbol Name"},
        {1, "width", " 12  ", ui::kCommitAccept, " 12  ", ""},
        {1, "height", "  3  ", ui::kCommitAccept, "  3  ", ""},
    });
}

TEST_F(frmSettingsEditRulesTest, AChosenStyleIsPreviewedAndSavedWithTheRow) {
    frmSettings dlg;
    std::string preview;
    Show(dlg, [&](UserDriver& user) {
        // The typed value is the icon number the grid holds for style 30, as the CellIcon check
        // below confirms.
        user.Cell("iGridShapes", 2, "style_id", std::to_string(30 + 123));
        preview = PictureSource(dlg, "picCurrentStyle");
        user.Click("cmdOK");
    });
    EXPECT_TRUE(EndsWith(preview, StylePictures::SymbolPreviewFile(30))) << preview;
    EXPECT_EQ(frmSettingsAccess::Grid(dlg).CellIcon(2, "style_id"), 30 + 123);
    // Only the edited row's section gets the new style. Shape 61 keeps 43.
    EXPECT_EQ(Key("Shape 63", "style_id"), "30");
    EXPECT_EQ(Key("Shape 61", "style_id"), "43");
}

}  // namespace
}  // namespace quillfen
