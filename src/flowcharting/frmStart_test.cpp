/*
 * Tests the start dialog frmStart by driving it through a scripted user and checking its controls,
 * its results, the files it leaves behind and the message boxes, folder pickers and help calls
 * recorded in the host's journal. Each test sets up a CConfig and real template files on disk,
 * queues a script with Run, and lets Display play that script while the dialog is modal. The later
 * checks read the dialog's controls and result accessors after Display has returned. Together the
 * tests cover how the template catalogue is filled and filtered, how start options reach the
 * results, and which choices keep the dialog open.
 */
#include "flowcharting/frmStart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "foundation/CConfig.h"
#include "platform/Platform.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "standin/Host.h"
#include "standin/templates/TemplateFile.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using standin::UserDriver;

// One template file to write: its file name, its title, and the document properties the dialog
// reads into the grid columns.
struct TemplateSpec {
    std::string file;
    std::string title;
    std::vector<os::DocumentProperty> properties;
};

class frmStartTest : public testing::StandinTest {
protected:
    // Starts each test from the same configuration: a start terminator labelled Start at C3,
    // gridlines hidden, guides shown and a non-custom layout. The template folder is empty, so the
    // dialog falls back to the user's own template folder.
    void SetUp() override {
        StandinTest::SetUp();
        config.StartTerminator = true;
        config.StartTerminatorText = "Start";
        config.StartLocation = "C3";
        config.HideGridlines = true;
        config.ShowGuides = true;
        config.CustomLayout = false;
        config.PaperSize = 1;
        config.Margins = 0;
        config.Orientation = 1;
        config.TemplateFolderPath = "";
    }

    // The dynamic_cast on a reference throws std::bad_cast if the current platform's dialog host
    // is of any other type, so the tests need this host installed.
    standin::DialogHost& Dialogs() { return dynamic_cast<standin::DialogHost&>(*platform::Current().dialogs); }

    // Shows the dialog with the script as the user's part.
    void Run(frmStart& dlg, std::function<void(UserDriver&)> script) {
        // The script is queued under the form's name before Display, because Display shows the
        // form modally and returns only after the script has closed it.
        Dialogs().Queue("frmStart", std::move(script));
        dlg.Display(config);
    }

    // The folder the dialog creates and lists when no template folder is configured. The tests
    // compare it to the folder box text, so it keeps the trailing slash.
    std::string UserTemplates() const { return DocumentsFolder() + "/My Flowcharts/Templates/"; }

    // A folder of templates written as real files.
    std::string MakeFolder(const std::string& name, const std::vector<TemplateSpec>& templates) {
        // The folder is made under the documents folder, so the fixture's clean-up is expected to
        // take it away with the rest. Writing to an existing folder adds files without removing
        // the ones already there, which the refresh test relies on.
        std::string folder = DocumentsFolder() + "/" + name;
        fs::create_directories(folder);
        for (const auto& t : templates) {
            standin::TemplateFile file;
            file.title = t.title;
            file.properties = t.properties;
            // Only the title and properties matter to the dialog. The sheet content is a minimal
            // fixed text.
            file.sheet = "{}";
            file.Write(folder + "/" + t.file);
        }
        return folder;
    }

    static TemplateSpec Spec(const std::string& file, const std::string& size, const std::string& orientation,
                             const std::string& type, const std::string& start) {
        // Uses the property names the dialog recognises with the given values, and titles the
        // template "Title of" plus the file name. For example, Spec("c.xlt", "LETTER", ...) gives
        // the title "Title of c.xlt".
        return {file,
                "Title of " + file,
                {{"PageSize", size}, {"Orientation", orientation}, {"TemplateType", type}, {"StartLocation", start}}};
    }

    // Every message box the dialog raised, in order, as recorded by the host.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }

    CConfig config;
};

// Grid rows are numbered from 1, and hidden rows are included. Use VisibleFiles to see what a
// filter left.
std::vector<std::string> Column(ui::Grid& grid, long col) {
    std::vector<std::string> values;
    for (long r = 1; r <= grid.RowCount(); ++r) values.push_back(grid.CellText(r, col));
    return values;
}

// File names (column 1) of the rows a filter left visible, in grid order.
std::vector<std::string> VisibleFiles(ui::Grid& grid) {
    std::vector<std::string> names;
    for (long r = 1; r <= grid.RowCount(); ++r)
        if (grid.RowVisible(r)) names.push_back(grid.CellText(r, 1));
    return names;
}

// --- the catalogue -------------------------------------------------------

TEST_F(frmStartTest, FirstStartMakesTheUserFolderAndFillsItWithTheShippedTemplates) {
    // The test needs a documents folder without the user's flowchart folder, so that the copy on
    // first start can be seen.
    ASSERT_FALSE(fs::exists(DocumentsFolder() + "/My Flowcharts"));
    std::vector<std::string> shipped;
    // Only .xlt files count as shipped templates. Sorting them gives the order the grid is
    // expected to list them in.
    for (auto& e : fs::directory_iterator(InstallFolder() + "/Templates"))
        if (e.path().extension() == ".xlt") shipped.push_back(e.path().filename().string());
    std::sort(shipped.begin(), shipped.end());
    ASSERT_GE(shipped.size(), 5u);

    frmStart dlg;
    Run(dlg, [](UserDriver& u) { u.Click("cmdCancel"); });

    // The cancelled dialog has already copied every shipped template into the user folder.
    for (const auto& name : shipped) EXPECT_TRUE(fs::exists(UserTemplates() + name)) << name;
    EXPECT_EQ(dlg.txtFolder->Text(), UserTemplates());
    EXPECT_EQ(Column(*dlg.iGridTemplates, 1), shipped);
    // Row 1 is the first shipped template in name order. Column 2 holds its title and column 7 its
    // template type.
    EXPECT_EQ(dlg.iGridTemplates->CellText(1, 2), "Block diagram, letter, landscape");
    EXPECT_EQ(dlg.iGridTemplates->CellText(1, 7), "BLOCK DIAGRAM");
    EXPECT_EQ(dlg.iGridTemplates->CurRow(), 1);
    EXPECT_EQ(dlg.TemplateFolderPath(), UserTemplates());
    // Cancel leaves OK at 0.
    EXPECT_EQ(dlg.OK(), 0);
    // The start cell is the configured one until the user turns to templates.
    EXPECT_EQ(dlg.txtCell->Text(), "C3");
}

TEST_F(frmStartTest, AUserFolderHoldingATemplateGetsNoCopies) {
    // A folder with even one template in it counts as filled, so nothing shipped is copied next to
    // it.
    MakeFolder("My Flowcharts/Templates", {Spec("Mine.xlt", "A4", "PORTRAIT", "FLOWCHART", "B2")});
    frmStart dlg;
    Run(dlg, [](UserDriver& u) { u.Click("cmdCancel"); });
    EXPECT_EQ(Column(*dlg.iGridTemplates, 1), std::vector<std::string>{"Mine.xlt"});
    // Counts every entry in the folder, not only .xlt files, so any copy at all would fail the
    // test.
    EXPECT_EQ(std::distance(fs::directory_iterator(UserTemplates()), fs::directory_iterator()), 1);
}

TEST_F(frmStartTest, WithoutShippedTemplatesTheListIsEmptyAndStartAsksForATemplate) {
    // With no shipped templates the copy has nothing to copy. The user folder is still made, but
    // it stays empty.
    fs::remove_all(InstallFolder() + "/Templates");
    frmStart dlg;
    // Answers the one warning box the dialog is expected to raise.
    host().QueueMsgBox(ui::vbOK, "No Template Selected");
    Run(dlg, [](UserDriver& u) {
        // optGrid(2) is the template choice. Pressing OK with it set and no row chosen must not
        // close the dialog.
        u.Click("optGrid(2)");
        u.Click("cmdOK");
        EXPECT_TRUE(u.GetForm().Visible()) << "the dialog stays open";
        u.Click("cmdCancel");
    });
    EXPECT_TRUE(fs::is_directory(UserTemplates()));
    EXPECT_EQ(dlg.iGridTemplates->RowCount(), 0);
    EXPECT_EQ(dlg.OK(), 0);
    // With no template listed, the folder and file results both stay empty rather than pointing at
    // the empty folder.
    EXPECT_EQ(dlg.TemplateFolderPath(), "");
    EXPECT_EQ(dlg.TemplateFilePath(), "");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "No Template Selected");
    EXPECT_EQ(boxes[0].text,
              "You have choosen to load a template but no template was selected.\r\n"
              "Please select a template or click the 'Create a drawing grid' option.");
}

// The warning is shown the one checked way: a host without message boxes
// leaves the dialog open and the error logged, and the user can still cancel.
TEST_F(frmStartTest, WithoutMessageBoxesStartingWithNoTemplateChosenKeepsTheDialogOpenAndLogsIt) {
    fs::remove_all(InstallFolder() + "/Templates");
    frmStart dlg;
    Run(dlg, [](UserDriver& u) {
        u.Click("optGrid(2)");
        // The message boxes are taken away only for the OK click and put back at once, so the
        // Cancel that follows runs with them present.
        ui::MessageBoxes* boxes = std::exchange(platform::Current().messageBoxes, nullptr);
        u.Click("cmdOK");
        platform::Current().messageBoxes = boxes;
        EXPECT_TRUE(u.GetForm().Visible()) << "the dialog stays open";
        u.Click("cmdCancel");
    });
    EXPECT_EQ(dlg.OK(), 0);
    // Proves that the failure was written to the error log under IsTemplateValid, not shown to the
    // user.
    EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("frmStart.IsTemplateValid; Error 424"), std::string::npos);
}

TEST_F(frmStartTest, ACopyThatFailsLeavesTheFolderBoxAndListEmpty) {
    // Makes the host's file copy fail with error 70 and the text "Permission denied".
    host().Fail("FileSystem.CopyFile", 70, "Permission denied", 1);
    frmStart dlg;
    Run(dlg, [](UserDriver& u) { u.Click("cmdCancel"); });
    // A failed copy leaves no folder in the folder box and no rows in the list, instead of a
    // partly filled catalogue.
    EXPECT_EQ(dlg.txtFolder->Text(), "");
    EXPECT_EQ(dlg.iGridTemplates->RowCount(), 0);
    std::string log = ReadFile(UserFolder() + "/error.log");
    EXPECT_NE(log.find("frmStart.CopyTemplateFiles; Error 70: Permission denied (CopyTemplateFiles)"),
              std::string::npos)
        << log;
}

TEST_F(frmStartTest, AnUnknownDocumentsFolderCreatesNothingAnywhere) {
    // Makes the lookup of the documents folder fail, so the dialog has no base folder for the user
    // templates.
    host().Fail("FileSystem.DocumentsFolder", 5, "Invalid procedure call or argument");
    const fs::path cwd = fs::current_path();
    frmStart dlg;
    Run(dlg, [](UserDriver& u) { u.Click("cmdCancel"); });
    // Looks for a "c:" folder under the working folder. Finding one would mean folders had been
    // made relative to it.
    EXPECT_FALSE(fs::exists(cwd / "c:")) << "folders made relative to the working folder";
    EXPECT_FALSE(fs::exists(DocumentsFolder() + "/My Flowcharts"));
    EXPECT_EQ(dlg.txtFolder->Text(), "");
    EXPECT_EQ(dlg.iGridTemplates->RowCount(), 0);
    // The lookup fails with error 5, yet the log is expected to hold an Error 76 entry from
    // CopyTemplateFiles.
    EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("frmStart.CopyTemplateFiles; Error 76"), std::string::npos);
}

TEST_F(frmStartTest, EachReadableTemplateGivesARowOfItsPropertiesAndBadFilesAreLeftOut) {
    // File a.xlt mixes property spellings to show which names the dialog reads. File b.xlt is not
    // a template, and c.xlt is a normal one.
    std::string folder = MakeFolder(
        "lists", {{"a.xlt", "Mixed", {{"pagesize", std::string("A4")},       // wrong case: ignored
                                      {"SwimLanes", 2L},
                                      {"NumberLanes", 3L},                    // the later one wins
                                      {"LaneDirection", std::string("Vertical")},
                                      {"Orientation", std::string("Landscape")},
                                      {"Author", std::string("someone")}}},  // not listed
                  Spec("c.xlt", "LETTER", "PORTRAIT", "FLOWCHART", "F6")});
    {
        // The stream is a temporary, so the file is written and closed before the dialog reads the
        // folder.
        std::ofstream(folder + "/b.xlt") << "not a template";
    }
    config.TemplateFolderPath = folder;
    frmStart dlg;
    Run(dlg, [](UserDriver& u) {
        u.Click("optGrid(2)");
        // Picks row 2 and then row 1. This shows that choosing a row does not close the dialog,
        // and it leaves the cell box holding row 1's start cell.
        u.Row("iGridTemplates", 2);
        EXPECT_EQ(u.GetForm().Visible(), true);
        u.Row("iGridTemplates", 1);
        u.Click("cmdCancel");
    });
    auto& grid = *dlg.iGridTemplates;
    // The unreadable b.xlt gives no row, so the remaining rows keep name order.
    ASSERT_EQ(Column(grid, 1), (std::vector<std::string>{"a.xlt", "c.xlt"}));
    EXPECT_EQ(grid.CellText(1, 2), "Mixed");
    // Column 3 is the page size. It is empty because "pagesize" differs from "PageSize" only in
    // case and is not read.
    EXPECT_EQ(grid.CellText(1, 3), "");
    EXPECT_EQ(grid.CellText(1, 4), "Landscape");
    // Column 5 is read both from SwimLanes (2) and NumberLanes (3). The later property, 3, is the
    // one kept, and it is stored as text.
    EXPECT_EQ(grid.CellValue(1, 5), ui::Value("3"));
    EXPECT_EQ(grid.CellText(1, 6), "Vertical");
    EXPECT_EQ(grid.CellText(1, 7), "");
    // The start cell is kept in the row tag, not in a column. Choosing a row copies it into the
    // cell box.
    EXPECT_EQ(grid.RowTag(2).ToText(), "F6");
    // Row 1 has no start cell: choosing it empties the cell box.
    EXPECT_EQ(dlg.txtCell->Text(), "");
    // The configured folder is given back with a trailing slash added.
    EXPECT_EQ(dlg.TemplateFolderPath(), folder + "/");
}

TEST_F(frmStartTest, ChoosingTemplatesPutsTheFirstTemplatesStartCellInTheCellBox) {
    config.TemplateFolderPath = MakeFolder("t", {Spec("one.xlt", "A4", "PORTRAIT", "FLOWCHART", "E4"),
                                                 Spec("two.xlt", "A4", "PORTRAIT", "FLOWCHART", "G9")});
    frmStart dlg;
    Run(dlg, [&](UserDriver& u) {
        // The dialog opens on the drawing grid, so the margins panel shows and the template panel
        // is hidden.
        EXPECT_TRUE(dlg.picMargins->Visible());
        EXPECT_FALSE(dlg.picTemplates->Visible());
        u.Click("optGrid(2)");
        EXPECT_FALSE(dlg.picMargins->Visible());
        EXPECT_TRUE(dlg.picTemplates->Visible());
        EXPECT_TRUE(dlg.lblTemplateNote->Visible());
        // Turning to templates selects row 1 and puts its start cell, E4, in the cell box,
        // replacing the configured C3.
        EXPECT_EQ(dlg.iGridTemplates->CurRow(), 1);
        EXPECT_EQ(dlg.txtCell->Text(), "E4");
        u.Row("iGridTemplates", 2);
        EXPECT_EQ(dlg.txtCell->Text(), "G9");
        u.Click("cmdOK");
    });
    // OK is 1 for a normal template. A block diagram template gives 2, as the block diagram test
    // shows.
    EXPECT_EQ(dlg.OK(), 1);
    EXPECT_TRUE(dlg.LoadTemplate());
    EXPECT_FALSE(dlg.IsGrid());
    EXPECT_FALSE(dlg.BlockDiagram());
    EXPECT_EQ(dlg.StartLocation(), "G9");
    // The file path joins the configured folder, a slash and the chosen row's file name.
    EXPECT_EQ(dlg.TemplateFilePath(), config.TemplateFolderPath + "/two.xlt");
}

// One filter combination: the text chosen in each filter list, the files expected to stay visible,
// and the text expected in the cell box.
struct FilterCase {
    const char* page;
    const char* orientation;
    const char* type;
    std::vector<std::string> visible;
    std::string cell;  // the start cell after Apply
};

TEST_F(frmStartTest, FiltersKeepTheRowsMatchingEveryChosenFilterAndPickTheFirstVisible) {
    // The property values carry stray blanks and mixed case to show that filters compare them with
    // blanks and case ignored.
    config.TemplateFolderPath = MakeFolder("f", {Spec("a.xlt", "LETTER", "Landscape", " block diagram ", "A1"),
                                                 Spec("b.xlt", " a4 ", "landscape ", "Flowchart", "B2"),
                                                 Spec("c.xlt", "A4", "PORTRAIT", "FLOWCHART", "C3"),
                                                 Spec("d.xlt", "A4", "Landscape", "Block Diagram", "D4")});
    // Each case runs in a fresh dialog. For example, A4 + Landscape keeps b.xlt (" a4 ",
    // "landscape ") and d.xlt, and B2 is the start cell of the first one. The "8-1/2x11" case
    // matches no template, not even a.xlt stored as LETTER, so the cell box keeps its marker text.
    const FilterCase cases[] = {
        {"A4", "Landscape", "All", {"b.xlt", "d.xlt"}, "B2"},
        {"All", "All", "Block Diagram", {"a.xlt", "d.xlt"}, "A1"},
        {"All", "Portrait", "Flowchart", {"c.xlt"}, "C3"},
        {"8-1/2x11", "All", "Flowchart", {}, "unchanged"},
        {"All", "All", "All", {"a.xlt", "b.xlt", "c.xlt", "d.xlt"}, "A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + "/" + c.orientation + "/" + c.type);
        frmStart dlg;
        Run(dlg, [&](UserDriver& u) {
            u.Click("optGrid(2)");
            // Row 2 is chosen first, so that after Apply the current row must have moved to the
            // first visible row rather than staying put.
            u.Row("iGridTemplates", 2);  // the first rows are the ones a filter hides below
            // A marker text. When no row stays visible, the cell box is expected to keep it, which
            // shows that Apply did not write a start cell.
            u.Set("txtCell", "unchanged");
            u.Choose("cboPageSizeFilter", c.page);
            u.Choose("cboOrientationFilter", c.orientation);
            u.Choose("cboTemplateTypeFilter", c.type);
            u.Click("cmdApplyFilter");
            u.Click("cmdCancel");
        });
        EXPECT_EQ(VisibleFiles(*dlg.iGridTemplates), c.visible);
        EXPECT_EQ(dlg.txtCell->Text(), c.cell);
        if (c.visible.empty()) {
            // With every row hidden there is no current row, so there is no file path and the
            // result cannot be a block diagram.
            EXPECT_LT(dlg.iGridTemplates->CurRow(), 1);
            EXPECT_EQ(dlg.TemplateFilePath(), "");
            EXPECT_FALSE(dlg.BlockDiagram());
        } else {
            // The current row after Apply is the first visible row, and the file path follows it.
            EXPECT_EQ(dlg.iGridTemplates->CellText(dlg.iGridTemplates->CurRow(), 1), c.visible.front());
            EXPECT_EQ(dlg.TemplateFilePath(), config.TemplateFolderPath + "/" + c.visible.front());
        }
    }
}

TEST_F(frmStartTest, StartWithEveryTemplateFilteredAwayAsksForATemplate) {
    config.TemplateFolderPath = MakeFolder("f", {Spec("a.xlt", "LETTER", "PORTRAIT", "FLOWCHART", "A1")});
    frmStart dlg;
    host().QueueMsgBox(ui::vbOK, "No Template Selected");
    Run(dlg, [](UserDriver& u) {
        u.Click("optGrid(2)");
        // An A3 filter hides the only template, which is LETTER, so the first OK must warn and
        // keep the dialog open.
        u.Choose("cboPageSizeFilter", "A3");
        u.Click("cmdApplyFilter");
        u.Click("cmdOK");
        EXPECT_TRUE(u.GetForm().Visible());
        // Clearing the filter shows a.xlt again and selects it, so the second OK closes the dialog
        // with no further warning.
        u.Choose("cboPageSizeFilter", "All");
        u.Click("cmdApplyFilter");
        u.Click("cmdOK");
    });
    EXPECT_EQ(dlg.OK(), 1);
    // Exactly one warning was raised, for the first OK only.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(dlg.TemplateFilePath(), config.TemplateFolderPath + "/a.xlt");
}

TEST_F(frmStartTest, ABlockDiagramIsKnownByItsTypeWithBlanksAndCaseIgnoredEverywhere) {
    config.TemplateFolderPath = MakeFolder("b", {Spec("a-flow.xlt", "A4", "PORTRAIT", "FLOWCHART", "C3"),
                                                 Spec("b-block.xlt", "A4", "PORTRAIT", "  block Diagram ", "B2")});
    {
        frmStart dlg;
        Run(dlg, [&](UserDriver& u) {
            u.Click("optGrid(2)");
            // The block diagram note is shown only while a block diagram row is chosen.
            EXPECT_FALSE(dlg.lblBlockDiagramNote->Visible());
            u.Row("iGridTemplates", 2);
            EXPECT_TRUE(dlg.lblBlockDiagramNote->Visible());
            u.Click("cmdOK");
        });
        // OK is 2 when the chosen template is a block diagram.
        EXPECT_EQ(dlg.OK(), 2);
        EXPECT_TRUE(dlg.BlockDiagram());
        EXPECT_EQ(dlg.TemplateFilePath(), config.TemplateFolderPath + "/b-block.xlt");
    }
    {
        frmStart dlg;
        Run(dlg, [&](UserDriver& u) {
            u.Click("optGrid(2)");
            u.Row("iGridTemplates", 2);
            // Going back to the drawing grid after choosing a block diagram template drops both
            // the block diagram result and the file path.
            u.Click("optGrid(0)");
            u.Click("cmdOK");
        });
        EXPECT_EQ(dlg.OK(), 1);
        EXPECT_FALSE(dlg.BlockDiagram());
        EXPECT_EQ(dlg.TemplateFilePath(), "");
    }
}

TEST_F(frmStartTest, TheFolderBrowserListsTheChosenFolderAndCancellingChangesNothing) {
    config.TemplateFolderPath = MakeFolder("first", {Spec("one.xlt", "A4", "PORTRAIT", "FLOWCHART", "C3")});
    std::string second = MakeFolder("second", {Spec("two.xlt", "A3", "LANDSCAPE", "FLOWCHART", "D4"),
                                               Spec("three.xlt", "A3", "LANDSCAPE", "FLOWCHART", "E5")});
    std::string empty = MakeFolder("empty", {});
    // Queues three folder picks in order: cancelled, the "second" folder, then a folder with no
    // templates.
    host().QueueFolder(std::nullopt);
    host().QueueFolder(second);
    host().QueueFolder(empty);
    host().QueueMsgBox(ui::vbOK, "No Template Selected");
    frmStart dlg;
    Run(dlg, [&](UserDriver& u) {
        u.Click("optGrid(2)");
        u.Click("cmdBrowse");  // cancelled
        EXPECT_EQ(Column(*dlg.iGridTemplates, 1), std::vector<std::string>{"one.xlt"});
        // A cancelled pick keeps the old list and leaves the folder box editable.
        EXPECT_TRUE(dlg.txtFolder->Enabled());
        u.Click("cmdBrowse");
        EXPECT_EQ(dlg.txtFolder->Text(), second);
        // A chosen folder is written to the folder box, and the box is then disabled.
        EXPECT_FALSE(dlg.txtFolder->Enabled());
        // Rows come out in file-name order, so three.xlt comes before two.xlt and its start cell
        // E5 is put in the cell box.
        EXPECT_EQ(Column(*dlg.iGridTemplates, 1), (std::vector<std::string>{"three.xlt", "two.xlt"}));
        EXPECT_EQ(dlg.txtCell->Text(), "E5");
        EXPECT_EQ(dlg.TemplateFolderPath(), second + "/");
        u.Click("cmdBrowse");  // a folder without templates
        // The empty folder lists nothing, so OK warns (the queued box) and the dialog stays open.
        u.Click("cmdOK");
        EXPECT_TRUE(u.GetForm().Visible());
        u.Click("cmdCancel");
    });
    EXPECT_EQ(dlg.iGridTemplates->RowCount(), 0);
    EXPECT_EQ(dlg.TemplateFilePath(), "");
    // The folder result still names the last folder that listed templates, not the empty one
    // picked after it.
    EXPECT_EQ(dlg.TemplateFolderPath(), second + "/");
    auto folders = host().Journal().OfKind("folder");
    ASSERT_EQ(folders.size(), 3u);
    // Every pick is journalled, the cancelled one included, and each one uses this title.
    EXPECT_EQ(folders[0].title, "Select output Folder");
}

TEST_F(frmStartTest, RefreshReadsTheFolderAgain) {
    config.TemplateFolderPath = MakeFolder("r", {Spec("one.xlt", "A4", "PORTRAIT", "FLOWCHART", "C3")});
    frmStart dlg;
    Run(dlg, [&](UserDriver& u) {
        // The file is added while the dialog is already showing, so only a re-read can list it.
        MakeFolder("r", {Spec("two.xlt", "A4", "PORTRAIT", "FLOWCHART", "C3")});
        u.Click("optGrid(2)");
        u.Click("cmdRefreshTemplateGrid");
        u.Click("cmdCancel");
    });
    // After the refresh both the old and the new file are listed, in name order.
    EXPECT_EQ(Column(*dlg.iGridTemplates, 1), (std::vector<std::string>{"one.xlt", "two.xlt"}));
}

// --- the start options ---------------------------------------------------

struct ResultCase {
    // One run of start options: the controls clicked and chosen, and the results they are expected
    // to give.
    const char* area;          // the option clicked
    const char* layout;        // the page-layout option clicked
    const char* paper;
    const char* margins;
    const char* orientation;
    // Expected results: whether the output is a grid, whether a template is loaded, and whether
    // the page set-up is custom.
    bool isGrid, loadTemplate, customLayout;
    // The paper code expected for the chosen size. The cases map 8-1/2x11 to 1, 11x17 to 3, A3 to
    // 8 and A4 to 9.
    std::int16_t paperSize;
    // The margins code, given as text. The cases map Excel, Word and PowerPoint margins to "0",
    // "1" and "2".
    const char* marginsCode;
    // The orientation code. The cases map Portrait to 1 and Landscape to 2.
    std::int16_t orientationCode;
};

TEST_F(frmStartTest, EachDrawingAreaAndPageOptionReachesTheResults) {
    config.TemplateFolderPath = MakeFolder("t", {Spec("flow.xlt", "A4", "PORTRAIT", "FLOWCHART", "H8")});
    // In the fourth case the layout goes back to optCustomLayout(0) after the lists were set. The
    // paper, margins and orientation chosen are still reported, only CustomLayout is false.
    const ResultCase cases[] = {
        {"optGrid(0)", "optCustomLayout(1)", "8-1/2x11", "Excel margins", "Portrait", true, false, true, 1, "0", 1},
        {"optGrid(1)", "optCustomLayout(1)", "11x17", "Word margins", "Landscape", false, false, true, 3, "1", 2},
        {"optGrid(0)", "optCustomLayout(1)", "A3", "PowerPoint margins", "Portrait", true, false, true, 8, "2", 1},
        {"optGrid(1)", "optCustomLayout(0)", "A4", "Excel margins", "Landscape", false, false, false, 9, "0", 2},
        {"optGrid(2)", "optCustomLayout(1)", "A4", "Word margins", "Portrait", false, true, true, 9, "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.paper + " " + c.margins + " " + c.orientation);
        frmStart dlg;
        Run(dlg, [&](UserDriver& u) {
            // The lists take choices only while the page set-up is customised.
            u.Click("optCustomLayout(1)");
            u.Choose("cboPageSize", c.paper);
            u.Choose("cboMargins", c.margins);
            u.Choose("cboOrientation", c.orientation);
            u.Click(c.layout);
            u.Click(c.area);
            // ENTER acts as OK, so each case ends with OK at 1.
            u.Key("ENTER");
        });
        EXPECT_EQ(dlg.OK(), 1);
        EXPECT_EQ(dlg.IsGrid(), c.isGrid);
        EXPECT_EQ(dlg.LoadTemplate(), c.loadTemplate);
        EXPECT_EQ(dlg.CustomLayout(), c.customLayout);
        EXPECT_EQ(dlg.PaperSize(), c.paperSize);
        EXPECT_EQ(dlg.Margins(), c.marginsCode);
        EXPECT_EQ(dlg.Orientation(), c.orientationCode);
        // Only a loaded template replaces the configured start cell, with the template's own H8.
        EXPECT_EQ(dlg.StartLocation(), c.loadTemplate ? "H8" : "C3");
        EXPECT_EQ(dlg.TemplateFilePath(),
                  c.isGrid ? "" : config.TemplateFolderPath + "/flow.xlt");
    }
}

// Stored configuration codes and the list positions the dialog is expected to open on.
struct OpeningCase {
    std::int16_t orientation, paper, margins;
    bool customLayout;
    long orientationIndex, paperIndex, marginsIndex;
};

TEST_F(frmStartTest, TheDialogOpensAsTheConfigurationSaysAndOnTheDrawingGrid) {
    // Codes the lists do not know open at index 0, as in {0, 5, 7}. Orientation 2 opens at index
    // 1. Paper 3, 8 and 9 open at indexes 1, 2 and 3. Margins 1 and 2 open at indexes 1 and 2.
    const OpeningCase cases[] = {
        {0, 5, 7, false, 0, 0, 0}, {3, 1, -1, true, 0, 0, 0}, {2, 3, 1, true, 1, 1, 1},
        {1, 8, 2, false, 0, 2, 2},  // stored PowerPoint margins with portrait open as stored
        {2, 9, 0, true, 1, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.orientation << "/" << c.paper << "/" << c.margins);
        config.Orientation = c.orientation;
        config.PaperSize = c.paper;
        config.Margins = c.margins;
        config.CustomLayout = c.customLayout;
        config.LoadTemplate = true;  // never taken from the configuration
        frmStart dlg;
        // ESC closes the dialog like Cancel, leaving OK at 0.
        Run(dlg, [](UserDriver& u) { u.Key("ESC"); });
        EXPECT_EQ(dlg.OK(), 0);
        EXPECT_EQ(dlg.cboOrientation->ListIndex(), c.orientationIndex);
        EXPECT_EQ(dlg.cboPageSize->ListIndex(), c.paperIndex);
        EXPECT_EQ(dlg.cboMargins->ListIndex(), c.marginsIndex);
        EXPECT_EQ(dlg.optCustomLayout[1]->Value(), c.customLayout);
        // The page set-up labels and lists are enabled exactly when the stored layout is custom.
        for (ui::Control* ctl : std::initializer_list<ui::Control*>{dlg.lblPaperSize, dlg.cboPageSize, dlg.lblMargins,
                                                                    dlg.cboMargins, dlg.lblOrientation, dlg.cboOrientation})
            EXPECT_EQ(ctl->Enabled(), c.customLayout);
        // The dialog opens on the drawing grid even though the configuration asked to load a
        // template.
        EXPECT_TRUE(dlg.optGrid[0]->Value());
        EXPECT_TRUE(dlg.picMargins->Visible());
        EXPECT_FALSE(dlg.picTemplates->Visible());
        EXPECT_FALSE(dlg.lblTemplateNote->Visible());
        for (auto* filter : {dlg.cboPageSizeFilter, dlg.cboOrientationFilter, dlg.cboTemplateTypeFilter})
            EXPECT_EQ(filter->Text(), "All");
    }
}

TEST_F(frmStartTest, TheControlRulesFollowTheUsersChoices) {
    // With no start terminator configured, the terminator text and the start cell controls open
    // disabled.
    config.StartTerminator = false;
    frmStart dlg;
    Run(dlg, [&](UserDriver& u) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{dlg.txtTerminator, dlg.lblTerminator, dlg.lblCell,
                                                                  dlg.txtCell, dlg.cmdChooseCell})
            EXPECT_FALSE(c->Enabled());
        u.Check("chkStartTerminator");
        for (ui::Control* c : std::initializer_list<ui::Control*>{dlg.txtTerminator, dlg.lblTerminator, dlg.lblCell,
                                                                  dlg.txtCell, dlg.cmdChooseCell})
            EXPECT_TRUE(c->Enabled());
        // PowerPoint margins turn the page to landscape; other margins leave it.
        u.Click("optCustomLayout(1)");
        u.Choose("cboMargins", "PowerPoint margins");
        // After PowerPoint margins have forced Landscape, picking Word margins does not set the
        // orientation back.
        EXPECT_EQ(dlg.cboOrientation->Text(), "Landscape");
        u.Choose("cboMargins", "Word margins");
        EXPECT_EQ(dlg.cboOrientation->Text(), "Landscape");
        u.Choose("cboOrientation", "Portrait");
        // Templates take the page-layout choice away; widths give it back.
        u.Click("optGrid(2)");
        // The page-layout choice is disabled while templates are chosen, since the template sets
        // the page.
        EXPECT_FALSE(dlg.optCustomLayout[0]->Enabled());
        u.Click("optGrid(1)");
        EXPECT_TRUE(dlg.optCustomLayout[0]->Enabled());
        EXPECT_TRUE(dlg.picMargins->Visible());
        EXPECT_TRUE(dlg.cboPageSize->Enabled());
        u.Click("optCustomLayout(0)");
        EXPECT_FALSE(dlg.cboPageSize->Enabled());
        // Both boxes get padded text. The results are expected trimmed: "Begin here" and "D7".
        u.Set("txtTerminator", "   Begin here  ");
        u.Set("txtCell", "  D7 ");
        u.Uncheck("chkHideGridlines");
        u.Click("cmdOK");
    });
    EXPECT_EQ(dlg.OK(), 1);
    EXPECT_TRUE(dlg.AddTerminator());
    EXPECT_EQ(dlg.TerminatorText(), "Begin here");
    EXPECT_EQ(dlg.StartLocation(), "D7");
    EXPECT_FALSE(dlg.HideGridlines());
    // ShowGuidelines was never touched, so it keeps the configured true.
    EXPECT_TRUE(dlg.ShowGuidelines());
    EXPECT_FALSE(dlg.IsGrid());
    EXPECT_FALSE(dlg.LoadTemplate());
    // Portrait was chosen last, so orientation is 1. Word margins give margins "1".
    EXPECT_EQ(dlg.Orientation(), 1);
    EXPECT_EQ(dlg.Margins(), "1");
}

TEST_F(frmStartTest, TheCellPickerPutsThePickedAddressInTheCellBox) {
    frmStart dlg;
    // The queued answer is a range, not a single cell, and it is kept as it stands.
    host().QueueInputBox("B2:C4");
    Run(dlg, [&](UserDriver& u) {
        u.Click("cmdChooseCell");
        EXPECT_TRUE(u.GetForm().Visible());
        EXPECT_EQ(dlg.txtCell->Text(), "B2:C4");
        u.Click("cmdOK");
    });
    EXPECT_EQ(dlg.OK(), 1);
    EXPECT_EQ(dlg.StartLocation(), "B2:C4");
    auto boxes = host().Journal().OfKind("inputbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Select Location");
    EXPECT_EQ(boxes[0].text, "Select cell to start flowcharting");
    // The dialog is shown twice: the first time from Display, the second time flagged as shown
    // again after the cell pick.
    ASSERT_EQ(Dialogs().Shows().size(), 2u);
    EXPECT_TRUE(Dialogs().Shows()[1].again);
}

TEST_F(frmStartTest, ACancelledCellPickerReturnsToTheDialogWithEveryChoiceKept) {
    frmStart dlg;
    // An empty answer stands for a cancelled pick.
    host().QueueInputBox(std::nullopt);
    Run(dlg, [&](UserDriver& u) {
        u.Set("txtTerminator", "Begin");
        u.Click("optGrid(1)");
        u.Set("txtCell", "E5");
        u.Click("cmdChooseCell");
        EXPECT_TRUE(u.GetForm().Visible()) << "a cancelled pick does not end the start";
        // The cancelled pick leaves the typed E5 as it was.
        EXPECT_EQ(dlg.txtCell->Text(), "E5");
        u.Click("cmdOK");
    });
    EXPECT_EQ(dlg.OK(), 1);
    EXPECT_EQ(dlg.StartLocation(), "E5");
    EXPECT_EQ(dlg.TerminatorText(), "Begin");
    // The widths choice (optGrid(1)) gives a non-grid result.
    EXPECT_FALSE(dlg.IsGrid());
}

TEST_F(frmStartTest, HelpAndF1LeaveTheDialogOpenAndTextBoxesSelectTheirText) {
    // No help file is installed here, so each call also reports it missing.
    host().QueueMsgBox(ui::vbOK, "Missing Help File");
    // One missing-help box for the Help button and one for F1.
    host().QueueMsgBox(ui::vbOK, "Missing Help File");
    frmStart dlg;
    Run(dlg, [&](UserDriver& u) {
        u.Click("cmdHelp");
        u.Key("F1");
        EXPECT_TRUE(u.GetForm().Visible());
        u.Focus("txtTerminator");
        EXPECT_EQ(dlg.txtTerminator->SelStart(), 0);
        // On focus the whole configured text "Start", all five characters, is selected.
        EXPECT_EQ(dlg.txtTerminator->SelLength(), 5);
        u.Click("cmdCancel");
    });
    EXPECT_EQ(dlg.OK(), 0);
    auto help = host().Journal().OfKind("help");
    ASSERT_EQ(help.size(), 2u);
    // Both the button and F1 ask for the same help topic.
    for (const auto& h : help) EXPECT_EQ(h.Detail("topic"), "1700");
}

}  // namespace
}  // namespace quillfen
