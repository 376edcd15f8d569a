/*
 * Drives the symbol list dialog through scripted user actions and checks what its two grids show
 * and which record it hands back. Each test builds a 124-section symbols file in a temporary
 * folder with MakeList, loads it through the fixture's handler and opens the dialog on that
 * record. Where input is needed, a script is queued under the dialog's name before ShowModal, so
 * it is waiting when the form opens. Results are read back from the grids by control name, from
 * the returned record section by section, from the error log in the user folder and from the
 * journal of message boxes.
 */
#include "settings/frmSymbolLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/CIniFileHandler.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PushButton.h"
#include "standin/Host.h"
#include "standin/Journal.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::UserDriver;
using Lines = std::vector<std::string>;

// One section of the list as a test writes it.
struct Entry {
    std::string isActive = "False";  // "" leaves the key out
    // Written as given: an empty value still writes "order=" with nothing after it, which the
    // section for 69 in the unlisted-section test relies on.
    std::string order;
    std::string symbolId;  // "" means the section's own number
};

// The handler is shared by MakeList, which loads each record, and by Open, which hands it to the
// dialog; every dialog is a local of a test body, so it is destroyed before this member, as
// InitializeSettings requires.
class frmSymbolListsTest : public testing::StandinTest {
protected:
    template <class T>
    static T& Ctl(frmSymbolLists& dlg, const std::string& name) {
        // A missing name throws with the name in the message instead of leaving a null to
        // dereference; the reference dynamic_cast below throws std::bad_cast when the control has
        // another type.
        standin::Widget* w = dynamic_cast<standin::Form&>(dlg.Form()).Find(name, -1);
        if (w == nullptr) throw std::runtime_error("no control " + name);
        return dynamic_cast<T&>(*w);
    }
    // The tests use iGrid1 as the unused list and iGrid2 as the active one.
    static ui::Grid& Unused(frmSymbolLists& dlg) { return Ctl<ui::Grid>(dlg, "iGrid1"); }
    static ui::Grid& Active(frmSymbolLists& dlg) { return Ctl<ui::Grid>(dlg, "iGrid2"); }
    static bool Enabled(frmSymbolLists& dlg, const char* button) { return Ctl<ui::PushButton>(dlg, button).Enabled(); }

    // The symbol ids a grid shows, top to bottom (hidden rows left out).
    static std::vector<long> Ids(ui::Grid& grid, bool shownOnly = true) {
        // The icon index of the symbol_id cell is the id minus one, hence the +1: icon 104 is
        // symbol 105, as the Add test searches. With shownOnly false, rows the filter hides are
        // kept, giving the grid's whole order.
        std::vector<long> ids;
        for (long r = 1; r <= grid.RowCount(); ++r)
            if (!shownOnly || grid.RowVisible(r)) ids.push_back(grid.CellIcon(r, "symbol_id") + 1);
        return ids;
    }
    static std::vector<long> Range(long first, long last) {
        std::vector<long> ids;
        for (long id = first; id <= last; ++id) ids.push_back(id);
        return ids;
    }

    // A symbol list of 124 sections: the given entries, every other symbol
    // unused with the order 200 + id. Sections in `missing` are left out.
    IniData MakeList(const std::map<long, Entry>& entries, const std::vector<long>& missing = {}) {
        // Sections are written in id order with CRLF line ends and the same trailing fields, which
        // Expected repeats.
        std::string text;
        for (long id = 1; id <= 124; ++id) {
            if (std::find(missing.begin(), missing.end(), id) != missing.end()) continue;
            // Default for an unlisted id: unused, with order 200 + id, so symbol 64 gets "264", as
            // the Add test checks.
            Entry e{"False", std::to_string(200 + id), ""};
            // An entry replaces the whole default, so it must give its own order.
            if (auto it = entries.find(id); it != entries.end()) e = it->second;
            text += "[Shape " + std::to_string(id) + "]\r\n";
            if (!e.isActive.empty()) text += "is_active=" + e.isActive + "\r\n";
            text += "order=" + e.order + "\r\n";
            text += "symbol_id=" + (e.symbolId.empty() ? std::to_string(id) : e.symbolId) + "\r\n";
            text += "style_id=43\r\ndisplay_name=Name " + std::to_string(id) + "\r\nprefix=\r\nkeywords=\r\n";
            text += "width=8\r\nheight=2\r\n\r\n";
        }
        // The path is the same on every call, so a second MakeList in one test rewrites the file
        // the first record names; the first record is already loaded by then.
        const std::string path = TempFolder() + "/symbols-test.ini";
        WriteFile(path, text);
        IniData data;
        data.FileName = path;
        handler.LoadIniFile(data);
        return data;
    }
    // Overloads the grid accessor by parameter type; every listed id is written active with the
    // given order text.
    static std::map<long, Entry> Active(const std::vector<std::pair<long, const char*>>& orders) {
        std::map<long, Entry> entries;
        for (const auto& [id, order] : orders) entries[id] = Entry{"True", order, ""};
        return entries;
    }

    // The lines of a section, header first, blank lines left out.
    static Lines Section(const IniData& data, long id) {
        // Scans from the header up to the next section header or to index LineCount, and returns
        // nothing for a missing section, which the unlisted-section test uses for section 40.
        Lines lines;
        const int32_t n = CIniFileHandler::FindSection(data, "[Shape " + std::to_string(id) + "]");
        if (n < 0) return lines;
        const int32_t start = data.SectionStart[static_cast<std::size_t>(n)];
        for (int32_t i = start; i <= data.LineCount; ++i) {
            const std::string& line = data.Lines[static_cast<std::size_t>(i)];
            if (i > start && CIniFileHandler::IsSection(line)) break;
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
    // Mirrors MakeList's layout; an empty isActive leaves the key out, as MakeList does.
    static Lines Expected(long id, const std::string& isActive, const std::string& order) {
        const std::string n = std::to_string(id);
        Lines lines{"[Shape " + n + "]"};
        if (!isActive.empty()) lines.push_back("is_active=" + isActive);
        lines.insert(lines.end(), {"order=" + order, "symbol_id=" + n, "style_id=43", "display_name=Name " + n,
                                   "prefix=", "keywords=", "width=8", "height=2"});
        return lines;
    }

    void Open(frmSymbolLists& dlg, const IniData& data) { dlg.InitializeSettings(handler, data); }
    void Show(frmSymbolLists& dlg, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue("frmSymbolLists", std::move(script));
        dlg.ShowModal();
    }
    // Opens the chooser on the record, runs the script and answers the
    // record the caller takes back (the given one after Cancel).
    IniData Run(const IniData& data, standin::DialogHost::Script script) {
        frmSymbolLists dlg;
        Open(dlg, data);
        Show(dlg, std::move(script));
        // After Cancel the caller keeps the record it passed in.
        IniData result = dlg.OK() ? dlg.GetIniData() : data;
        dlg.Unload();
        return result;
    }
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }

    CIniFileHandler handler;
};

// Active symbols in their order (ties in section order), unused ones by
// group: flowchart symbols, block arrows, stars and banners with the
// callouts, basic shapes last.
TEST_F(frmSymbolListsTest, OpensWithActiveSymbolsInOrderAndUnusedOnesByGroup) {
    // Orders 1, 2, 2, 3, 4, 5 and 10 give 63, 69, 73, 61, 110, 100, 5; the tie at 2 falls back to
    // section order, 69 before 73.
    std::map<long, Entry> entries = Active({{61, "3"}, {63, "1"}, {69, "2"}, {73, "2"}, {5, "10"}, {110, "4"}});
    // Section 100 gets no is_active key, yet it is expected among the active rows.
    entries[100].isActive = "";  // no key: listed as active
    entries[100].order = "5";
    frmSymbolLists dlg;
    EXPECT_EQ(dlg.Form().Caption(), "  Edit Symbol List");
    Open(dlg, MakeList(entries));

    EXPECT_EQ(Ids(Active(dlg)), (std::vector<long>{63, 69, 73, 61, 110, 100, 5}));
    std::vector<long> unused;
    // The unused grid lists the groups as flowchart symbols 61–88, block arrows 33–60, stars and
    // banners with callouts 89–124, then basic shapes 1–32, each in id order without the active
    // ids.
    for (long id : Range(61, 88))
        if (id != 61 && id != 63 && id != 69 && id != 73) unused.push_back(id);
    for (long id : Range(33, 60)) unused.push_back(id);
    for (long id : Range(89, 124))
        if (id != 100 && id != 110) unused.push_back(id);
    for (long id : Range(1, 32))
        if (id != 5) unused.push_back(id);
    EXPECT_EQ(Ids(Unused(dlg)), unused);
    EXPECT_EQ(Unused(dlg).CellText(1, "display_name"), "Name 62");
    EXPECT_EQ(Active(dlg).CellText(1, "order"), "1");
    EXPECT_FALSE(Unused(dlg).ColVisible("shape_group"));
    EXPECT_FALSE(Active(dlg).ColVisible("order"));
    EXPECT_EQ(Unused(dlg).RowHeight(1), 32);
    EXPECT_EQ(Active(dlg).CurRow(), 1);
    EXPECT_EQ(Unused(dlg).CurRow(), 1);
    EXPECT_TRUE(Enabled(dlg, "cmdAdd"));
    EXPECT_TRUE(Enabled(dlg, "cmdRemove"));
    EXPECT_EQ(Ctl<ui::ComboBox>(dlg, "cboFilter").Text(), "All");
    // Five group names plus "All", the items the filter test chooses.
    EXPECT_EQ(Ctl<ui::ComboBox>(dlg, "cboFilter").ListCount(), 6);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(frmSymbolListsTest, AnEmptyListHasItsButtonDisabled) {
    // Every symbol active leaves the unused grid empty, and then Add is off while Remove is on;
    // the empty list below reverses both.
    std::map<long, Entry> all;
    for (long id = 1; id <= 124; ++id) all[id] = Entry{"True", std::to_string(id), ""};
    frmSymbolLists full;
    Open(full, MakeList(all));
    EXPECT_EQ(Unused(full).RowCount(), 0);
    EXPECT_EQ(Active(full).RowCount(), 124);
    EXPECT_FALSE(Enabled(full, "cmdAdd"));
    EXPECT_TRUE(Enabled(full, "cmdRemove"));

    frmSymbolLists none;
    Open(none, MakeList({}));
    EXPECT_EQ(Unused(none).RowCount(), 124);
    EXPECT_EQ(Active(none).RowCount(), 0);
    EXPECT_TRUE(Enabled(none, "cmdAdd"));
    EXPECT_FALSE(Enabled(none, "cmdRemove"));
}

TEST_F(frmSymbolListsTest, EachFilterShowsItsGroupOfUnusedSymbols) {
    struct Case {
        const char* item;
        long first, last;
    };
    // A first id of 0 stands for no range: "All" keeps every row, as the loop below tests.
    const Case cases[] = {{"Flowchart Symbols", 61, 88}, {"Basic Shapes", 1, 32},  {"Block Arrows", 33, 60},
                          {"Stars and Banners", 89, 104}, {"Callouts", 105, 124}, {"All", 0, 0}};
    frmSymbolLists dlg;
    Open(dlg, MakeList(Active({{61, "1"}, {2, "2"}})));
    std::map<std::string, std::vector<long>> shown;
    long activeRows = 0;
    Show(dlg, [&](UserDriver& user) {
        for (const auto& c : cases) {
            user.Choose("cboFilter", c.item);
            shown[c.item] = Ids(Unused(dlg));
        }
        activeRows = Active(dlg).RowCount();
        user.Click("cmdCancel");
    });
    for (const auto& c : cases) {
        std::vector<long> expected;
        // Expected rows are taken from the unused grid's full order after Cancel, so the test also
        // checks that a filter hides rows without reordering them.
        for (long id : Ids(Unused(dlg), false))
            if (c.first == 0 || (id >= c.first && id <= c.last)) expected.push_back(id);
        EXPECT_EQ(shown[c.item], expected) << c.item;
    }
    // 124 sections less the two active ones.
    EXPECT_EQ(shown["All"].size(), 122u);
    EXPECT_EQ(activeRows, 2);
}

// The selected rows, those the filter hides too, move to the end of the
// active list with the order the list's length gives them; OK writes
// "is_active" and "order" only.
TEST_F(frmSymbolListsTest, AddMovesTheSelectedRowsAndOkWritesThemIntoTheCopy) {
    const IniData original = MakeList(Active({{61, "1"}, {63, "2"}, {69, "3"}}));
    frmSymbolLists dlg;
    Open(dlg, original);
    std::vector<long> activeAfter, unusedAfter, shownAfter;
    long current = 0, unusedCurrent = 0;
    Show(dlg, [&](UserDriver& user) {
        // Rows 1 and 3 of the unused grid are 62 and 65, since 61 and 63 are active and 64 sits
        // between them; 105's row has to be searched for.
        long callout = 0;  // the row of symbol 105
        for (long r = 1; r <= Unused(dlg).RowCount() && callout == 0; ++r)
            if (Unused(dlg).CellIcon(r, "symbol_id") == 104) callout = r;
        user.Rows("iGrid1", {1, 3, callout});  // ids 62, 65 and 105
        // The rows the filter hides move with the one it shows, in list order.
        user.Choose("cboFilter", "Callouts");
        user.Click("cmdAdd");
        activeAfter = Ids(Active(dlg));
        unusedAfter = Ids(Unused(dlg), false);
        shownAfter = Ids(Unused(dlg));
        current = Active(dlg).CurRow();
        unusedCurrent = Unused(dlg).CurRow();
        user.Click("cmdOK");
    });
    // With three active symbols, the added rows get orders 4, 5 and 6 in list order.
    EXPECT_EQ(activeAfter, (std::vector<long>{61, 63, 69, 62, 65, 105}));
    EXPECT_EQ(unusedAfter.size(), 118u);
    EXPECT_EQ(unusedAfter.front(), 64);
    EXPECT_EQ(shownAfter, Range(106, 124));
    // The unused grid's current row moves to 106, the first row still shown under the filter.
    EXPECT_EQ(Ids(Unused(dlg), false).at(static_cast<size_t>(unusedCurrent - 1)), 106);
    // The active grid's current row is the last added one, row 6.
    EXPECT_EQ(current, 6);
    EXPECT_TRUE(dlg.OK());

    const IniData result = dlg.GetIniData();
    EXPECT_EQ(Section(result, 62), Expected(62, "True", "4"));
    EXPECT_EQ(Section(result, 65), Expected(65, "True", "5"));
    EXPECT_EQ(Section(result, 105), Expected(105, "True", "6"));
    EXPECT_EQ(Section(result, 61), Expected(61, "True", "1"));
    EXPECT_EQ(Section(result, 64), Expected(64, "False", "264"));
    // The line count is unchanged because OK rewrites the values of existing keys.
    EXPECT_EQ(result.LineCount, original.LineCount);
    for (long id = 1; id <= 124; ++id) {
        if (id != 62 && id != 65 && id != 105) {
            EXPECT_EQ(Section(result, id), Section(original, id)) << id;
        }
    }
    // Nothing is written to disk by the chooser.
    EXPECT_EQ(ReadFile(original.FileName).find("order=4\r\n"), std::string::npos);
}

TEST_F(frmSymbolListsTest, RemoveUnderAFilterShowsAllAndAppendsTheSymbolsAtTheEnd) {
    const IniData original = MakeList(Active({{61, "1"}, {63, "2"}, {69, "3"}, {73, "4"}, {5, "5"}}));
    frmSymbolLists dlg;
    Open(dlg, original);
    std::string filter;
    std::vector<long> unused;
    Show(dlg, [&](UserDriver& user) {
        user.Choose("cboFilter", "Callouts");
        // Active rows in order are 61, 63, 69, 73, 5, so rows 2 and 5 are 63 and 5.
        user.Rows("iGrid2", {2, 5});  // 63 and 5
        user.Click("cmdRemove");
        filter = Ctl<ui::ComboBox>(dlg, "cboFilter").Text();
        unused = Ids(Unused(dlg));
        // The filter still finds them by their id.
        user.Choose("cboFilter", "Basic Shapes");
        EXPECT_EQ(Ids(Unused(dlg)).back(), 5);
        user.Click("cmdOK");
    });
    // Removing under a filter resets it to "All", so the moved rows are visible.
    EXPECT_EQ(filter, "All");
    ASSERT_EQ(unused.size(), 121u);
    // The removed symbols are appended after all 119 others in the order they held in the active
    // list, not put back into their group.
    EXPECT_EQ(unused[119], 63);
    EXPECT_EQ(unused[120], 5);
    EXPECT_EQ(Ids(Active(dlg)), (std::vector<long>{61, 69, 73}));
    const IniData result = dlg.GetIniData();
    // An inactive symbol keeps its order.
    EXPECT_EQ(Section(result, 63), Expected(63, "False", "2"));
    EXPECT_EQ(Section(result, 5), Expected(5, "False", "5"));
    EXPECT_EQ(Section(result, 73), Expected(73, "True", "4"));
}

// Orders 1 to 5, the third removed, one added: it gets 5 like the fifth.
TEST_F(frmSymbolListsTest, AnAddedSymbolTakesTheListLengthAsItsOrder) {
    // Removing row 3 (63) leaves 61, 62, 64, 65; Name 1 becomes the fifth row and takes the length
    // 5, while 65 keeps its stored 5 and is not renumbered.
    const IniData result = Run(MakeList(Active({{61, "1"}, {62, "2"}, {63, "3"}, {64, "4"}, {65, "5"}})),
                               [](UserDriver& user) {
                                   user.Row("iGrid2", 3);
                                   user.Click("cmdRemove");
                                   user.Pick("iGrid1", "display_name", "Name 1");
                                   user.Click("cmdAdd");
                                   user.Click("cmdOK");
                               });
    EXPECT_EQ(Section(result, 65), Expected(65, "True", "5"));
    EXPECT_EQ(Section(result, 1), Expected(1, "True", "5"));
    EXPECT_EQ(Section(result, 63), Expected(63, "False", "3"));
}

// Emptying the active list asks nothing: no message box is journalled and OK writes
// is_active=False into both removed sections.
TEST_F(frmSymbolListsTest, RemovingEverySymbolLeavesAllSectionsInactive) {
    frmSymbolLists dlg;
    Open(dlg, MakeList(Active({{61, "1"}, {63, "2"}})));
    bool removeEnabled = true, addEnabled = false;
    Show(dlg, [&](UserDriver& user) {
        user.Rows("iGrid2", {1, 2});
        user.Click("cmdRemove");
        removeEnabled = Enabled(dlg, "cmdRemove");
        addEnabled = Enabled(dlg, "cmdAdd");
        user.Click("cmdOK");
    });
    EXPECT_FALSE(removeEnabled);
    EXPECT_TRUE(addEnabled);
    EXPECT_TRUE(Boxes().empty());
    const IniData result = dlg.GetIniData();
    // Index 1 is the line after the header, which MakeList always writes as is_active.
    for (long id = 1; id <= 124; ++id)
        EXPECT_EQ(Section(result, id)[1], "is_active=False") << id;
}

// After the last shown unused row was added under a filter, Add is off until
// a filter shows rows again.
TEST_F(frmSymbolListsTest, AddIsDisabledOnlyWhenItsGridShowsNoRow) {
    std::map<long, Entry> entries;
    // Stars and banners 89–104 are active except 95, so under that filter the unused grid shows
    // one row.
    for (long id = 89; id <= 104; ++id) entries[id] = Entry{"True", std::to_string(id), ""};
    entries.erase(95);
    frmSymbolLists dlg;
    Open(dlg, MakeList(entries));
    std::vector<bool> states;
    long activeBefore = 0;
    Show(dlg, [&](UserDriver& user) {
        user.Choose("cboFilter", "Stars and Banners");
        user.Pick("iGrid1", "display_name", "Name 95");
        user.Click("cmdAdd");
        states.push_back(Enabled(dlg, "cmdAdd"));  // nothing shown: off
        activeBefore = Active(dlg).RowCount();
        user.Choose("cboFilter", "Callouts");
        states.push_back(Enabled(dlg, "cmdAdd"));  // rows shown: on
        user.Choose("cboFilter", "Stars and Banners");
        states.push_back(Enabled(dlg, "cmdAdd"));  // nothing shown: keeps its state
        user.Click("cmdAdd");                        // and does nothing
        user.Click("cmdCancel");
    });
    // Choosing a filter that shows nothing leaves Add as it was, here on, and clicking it then
    // moves no row.
    EXPECT_EQ(states, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Active(dlg).RowCount(), activeBefore);
}

TEST_F(frmSymbolListsTest, CancelChangesNothing) {
    const IniData original = MakeList(Active({{61, "1"}, {63, "2"}}));
    // The file text is kept to prove Cancel neither rewrites the record nor touches the disk.
    const std::string file = ReadFile(original.FileName);
    frmSymbolLists dlg;
    Open(dlg, original);
    Show(dlg, [](UserDriver& user) {
        user.Row("iGrid1", 1);
        user.Click("cmdAdd");
        user.Row("iGrid2", 1);
        user.Click("cmdRemove");
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(dlg.OK());
    // Even after edits in the grids, the record handed back after Cancel equals the one passed in,
    // since the lists are saved only at OK.
    const IniData copy = dlg.GetIniData();
    EXPECT_EQ(copy.LineCount, original.LineCount);
    for (long id = 1; id <= 124; ++id) EXPECT_EQ(Section(copy, id), Section(original, id)) << id;
    EXPECT_EQ(ReadFile(original.FileName), file);
}

// A section that cannot be listed is logged and left out; the others are
// listed and sorted, and OK leaves that section exactly as it was.
TEST_F(frmSymbolListsTest, ASectionThatCannotBeListedIsLeftAsItWas) {
    std::map<long, Entry> entries = Active({{61, "2"}, {63, "1"}});
    // "maybe" is neither True nor False, 20's id is not a number and 30's id 300 is out of range;
    // section 40 is not written at all.
    entries[10] = Entry{"maybe", "1", ""};
    entries[20] = Entry{"True", "3", "x"};
    entries[30] = Entry{"True", "4", "300"};
    entries[69] = Entry{"True", "", ""};  // no order: listed last
    const IniData original = MakeList(entries, {40});
    frmSymbolLists dlg;
    Open(dlg, original);
    EXPECT_EQ(Ids(Active(dlg)), (std::vector<long>{63, 61, 69}));
    // 124 sections less the three listed active ones and the four that cannot be listed.
    EXPECT_EQ(Unused(dlg).RowCount(), 124 - 3 - 4);
    EXPECT_TRUE(Enabled(dlg, "cmdAdd"));
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    const IniData result = dlg.GetIniData();
    for (long id : {10, 20, 30}) EXPECT_EQ(Section(result, id), Section(original, id)) << id;
    EXPECT_TRUE(Section(result, 40).empty());
    // OK adds no section for an id taken from a bad section.
    EXPECT_EQ(CIniFileHandler::FindSection(result, "[Shape 300]"), -1);
    EXPECT_EQ(CIniFileHandler::FindSection(result, "[Shape 0]"), -1);
    // Section 69 keeps its empty order and is not given one by the save.
    EXPECT_EQ(Section(result, 69), Expected(69, "True", ""));
    const std::string log = ErrorLog();
    for (const char* section : {"[Shape 10]", "[Shape 20]", "[Shape 30]", "[Shape 40]"})
        EXPECT_NE(log.find(section), std::string::npos) << section;
    // Each logged line names its section, and the log names the dialog as well.
    EXPECT_NE(log.find("frmSymbolLists"), std::string::npos);
}

TEST_F(frmSymbolListsTest, PaintFramesBothGrids) {
    frmSymbolLists dlg;
    Open(dlg, MakeList(Active({{61, "1"}})));
    // A refresh runs Form_Paint, which draws on the picPanel box, not on the grids.
    dlg.Form().Refresh();
    auto& panel = Ctl<standin::PictureBox>(dlg, "picPanel");
    ASSERT_EQ(panel.Drawn().size(), 10u);
    ui::Grid& grid = Unused(dlg);
    const auto& frame = panel.Drawn()[0];
    // Drawn in pixels, kept in twips.
    EXPECT_DOUBLE_EQ(frame.x1, (grid.Left() - 1) * 15);
    EXPECT_DOUBLE_EQ(frame.y2, (grid.Top() + grid.Height()) * 15);
    EXPECT_EQ(frame.colour, 0x9C9B91);
}

}  // namespace
}  // namespace quillfen
