// docs/scenarios.md against the program's own lists: the dialogs the
// add-in makes with the controls a step can act on, the command words and
// the configuration keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AddInDialogs.h"
#include "ConfigSetting.h"
#include "foundation/CDialogFrame.h"
#include "foundation/CIniDataAccess.h"
#include "host/CommandWords.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

#include "flowcharting/frmFlowLineInsert.h"
#include "flowcharting/frmFlowLinePrompt.h"
#include "flowcharting/frmInsertTree.h"
#include "flowcharting/frmStart.h"
#include "flowcharting/frmTerminator.h"
#include "flowcharting/frmTextBox.h"
#include "host/frmAbout.h"
#include "host/frmEventViewer.h"
#include "host/frmHelp.h"
#include "host/frmRestart.h"
#include "settings/frmAdvancedSettings.h"
#include "settings/frmSettings.h"
#include "settings/frmStyleWizard.h"
#include "settings/frmSymbolLists.h"
#include "shapes/frmBranchLabelPrompt.h"
#include "shapes/frmFlowLineStyles.h"
#include "shapes/frmStyles.h"
#include "tools/frmExport.h"
#include "tools/frmSelectShapes.h"
#include "wizard/frmFlowchartWizard.h"

namespace quillfen::app {
namespace {

std::string ReferenceText() {
    const char* src = std::getenv("QF_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : QF_RESOURCES_DIR "/..") + "/docs/scenarios.md");
    EXPECT_TRUE(in) << "docs/scenarios.md";
    std::stringstream doc;
    doc << in.rdbuf();
    return doc.str();
}

// The part of the reference from a heading to the next heading of its level.
std::string Section(const std::string& doc, const std::string& heading) {
    const size_t from = doc.find("\n" + heading + "\n");
    EXPECT_NE(from, std::string::npos) << heading;
    if (from == std::string::npos) return "";
    const std::string level = heading.substr(0, heading.find(' ') + 1);
    const size_t to = doc.find("\n" + level, from + heading.size() + 1);
    return doc.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The cells of a table row "| a | b | c |", trimmed.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size()) {
            cell += row[++i];
        } else if (row[i] == '|') {
            const size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
            cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The rows of the tables in a text whose first cell is `code`, as cells
// with the first one's backquotes removed.
std::vector<std::vector<std::string>> CodeRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        auto cells = Cells(line);
        cells[0] = cells[0].substr(1, cells[0].size() - 2);
        rows.push_back(cells);
    }
    return rows;
}

// A dialog as the reference or the program lists it.
struct Dialog {
    std::string caption;
    std::map<std::string, std::string> controls;  // name -> kind
    bool operator==(const Dialog&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Dialog& d) {
    out << '"' << d.caption << "\":";
    for (const auto& [name, kind] : d.controls) out << " " << name << " (" << kind << ")";
    return out;
}

class ReferenceTest : public testing::StandinTest {
protected:
    template <class T>
    void Add(const std::string& name) {
        auto dialog = std::make_unique<T>();
        auto& form = dynamic_cast<standin::Form&>(dialog->Form());
        Dialog& d = program_[name];
        d.caption = form.Caption();
        for (const auto& control : standin::UserDriver::Controls(form)) {
            standin::UserDriver user(form);
            d.controls[control] = user.Find(control).Kind();
        }
    }
    std::map<std::string, Dialog> program_;
};

// The list of dialogs is written by hand: every dialog class of the add-in
// (each declared "class frmX : public ...") must be on it.
TEST(AddInDialogsTest, EveryDialogClassOfTheAddInIsListed) {
    const char* src = std::getenv("QF_SOURCE_DIR");
    const std::filesystem::path root = std::filesystem::path(src ? src : QF_RESOURCES_DIR "/..") / "src";
    std::set<std::string> classes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".h" || file.ends_with("Test.h")) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("class frm", 0) == 0 && line.find(" : public ") != std::string::npos)
                classes.insert(line.substr(6, line.find(' ', 6) - 6));
    }
    ASSERT_FALSE(classes.empty());
    const std::vector<std::string>& listed = AddInDialogs::Names();
    EXPECT_EQ(classes, std::set<std::string>(listed.begin(), listed.end()));
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
}

TEST_F(ReferenceTest, EveryDialogIsListedWithItsCaptionAndTheControlsAStepCanActOn) {
    // The event log viewer reads the log when it is made.
    std::filesystem::create_directories(UserFolder());
    WriteFile(UserFolder() + "/error.log", "");
#define QF_ADD_DIALOG(Class) Add<Class>(#Class);
    QF_ADDIN_DIALOGS(QF_ADD_DIALOG)
#undef QF_ADD_DIALOG
    ASSERT_EQ(program_.size(), AddInDialogs::Names().size());

    std::map<std::string, Dialog> reference;
    const std::string dialogs = Section(ReferenceText(), "## Dialogs");
    std::istringstream in(dialogs);
    Dialog* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("### `", 0) == 0) {
            const size_t close = line.find('`', 5);
            current = &reference[line.substr(5, close - 5)];
            const size_t quote = line.find('"', close);
            current->caption = quote == std::string::npos ? "" : line.substr(quote + 1, line.rfind('"') - quote - 1);
        } else if (current != nullptr && line.rfind("| `", 0) == 0) {
            const auto cells = CodeRows(line).at(0);
            EXPECT_EQ(cells.size(), 3u) << line;
            EXPECT_FALSE(cells.back().empty()) << "no description: " << line;
            current->controls[cells[0]] = cells.at(1);
        }
    }
    for (const auto& [name, dialog] : program_) {
        auto it = reference.find(name);
        if (it == reference.end()) {
            ADD_FAILURE() << "docs/scenarios.md lists no dialog " << name << ": " << dialog;
            continue;
        }
        EXPECT_EQ(it->second, dialog) << name << " (the reference, then the program)";
    }
    for (const auto& [name, dialog] : reference)
        EXPECT_TRUE(program_.count(name)) << "docs/scenarios.md lists " << name << ", which the add-in does not have";
}

TEST(ReferenceCommandWordsTest, EveryCommandWordIsListedInDispatchOrderWithItsSurfaces) {
    std::vector<std::vector<std::string>> program;
    for (const auto& row : CommandWords::Table())
        program.push_back({row.word, row.onRibbon ? "yes" : "", row.onCommandBar ? "yes" : ""});
    std::vector<std::vector<std::string>> reference;
    for (auto cells : CodeRows(Section(ReferenceText(), "## Command words"))) {
        EXPECT_EQ(cells.size(), 4u);
        EXPECT_FALSE(cells.back().empty()) << "no description: " << cells[0];
        cells.resize(3);
        reference.push_back(cells);
    }
    EXPECT_EQ(reference, program);
}

TEST(ReferenceConfigurationKeysTest, EveryKeyIsListedInTheFilesOrderWithItsTypeAndDefault) {
    std::vector<std::vector<std::string>> program;
    for (const auto& key : CIniDataAccess::KeyTable())
        program.push_back({key.Key, ConfigSetting::TypeName(key.Type),
                           *key.Default ? "`" + std::string(key.Default) + "`" : "(empty)"});
    std::vector<std::vector<std::string>> reference;
    for (auto cells : CodeRows(Section(ReferenceText(), "## Configuration keys"))) {
        EXPECT_EQ(cells.size(), 4u);
        EXPECT_FALSE(cells.back().empty()) << "no meaning: " << cells[0];
        cells.resize(3);
        reference.push_back(cells);
    }
    EXPECT_EQ(reference, program);
}

}  // namespace
}  // namespace quillfen::app
