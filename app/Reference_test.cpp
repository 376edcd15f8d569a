// docs/scenarios.md against the program's own lists: the dialogs the
// add-in makes with the controls a step can act on, the command words and
// the configuration keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AddInDialogs.h"
#include "ConfigSetting.h"
#include "foundation/CDialogFrame.h"
#include "foundation/CIniDataAccess.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "host/CEventHandler.h"
#include "host/CommandDispatch.h"
#include "host/CommandWords.h"
#include "host/dsrConnect.h"
#include "platform/excel/Application.h"
#include "platform/excel/Workbooks.h"
#include "platform/office/CommandBarControls.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbRules.h"
#include "standin/Application.h"
#include "standin/CommandBars.h"
#include "standin/ScriptFailure.h"
#include "standin/session/HostSession.h"
#include "standin/session/Ribbon.h"
#include "standin/ui/ComboBox.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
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
            standin::Widget& widget = user.Find(control);
            d.controls[control] = widget.Kind();
            if (auto caption = CaptionOf(widget.AsControl())) captions_[name][control] = *caption;
        }
    }
    static std::optional<std::string> CaptionOf(ui::Control& control) {
        if (auto* c = dynamic_cast<ui::PushButton*>(&control)) return c->Caption();
        if (auto* c = dynamic_cast<ui::CheckBox*>(&control)) return c->Caption();
        if (auto* c = dynamic_cast<ui::OptionButton*>(&control)) return c->Caption();
        if (auto* c = dynamic_cast<ui::Label*>(&control)) return c->Caption();
        return std::nullopt;
    }
    void AddAll() {
        // The event log viewer reads the log when it is made.
        std::filesystem::create_directories(UserFolder());
        WriteFile(UserFolder() + "/error.log", "");
#define QF_ADD_DIALOG(Class) Add<Class>(#Class);
        QF_ADDIN_DIALOGS(QF_ADD_DIALOG)
#undef QF_ADD_DIALOG
    }
    std::map<std::string, Dialog> program_;
    // The captions of the controls that have one, by dialog and control.
    std::map<std::string, std::map<std::string, std::string>> captions_;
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
    AddAll();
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
        // A surface's column names the control there, and is empty without one.
        for (size_t i = 1; i < 3; ++i) cells[i] = cells[i].empty() ? "" : "yes";
        reference.push_back(cells);
    }
    EXPECT_EQ(reference, program);
}

// The add-in connected to a host of each surface: what the user sees of
// each command word's control and whether it can be clicked.
class ReferenceSurfacesTest : public testing::StandinTest {
protected:
    struct Shown {
        std::string text;
        bool enabled = true;
    };
    void TearDown() override {
        Disconnect();
        StandinTest::TearDown();
    }
    void Connect(const std::string& version) {
        Disconnect();
        if (app().Version() != version) RestartHost(version);
        MGlobalVariables::ExcelApp = nullptr;
        session_ = std::make_unique<standin::HostSession>(host());
        addIn_ = std::make_unique<dsrConnect>();
        session_->Connect(*addIn_);
    }
    void Disconnect() {
        session_.reset();
        addIn_.reset();
    }
    bool CommandBar() { return app().MajorVersion() < 12; }
    standin::CommandBars& Bars() { return dynamic_cast<standin::CommandBars&>(app().CommandBars()); }
    // The ribbon button's label, or the command bar's menu and item
    // ("Quillfen > Clear Shading"), or for a button the tip it shows.
    std::map<std::string, Shown> Surface() {
        std::map<std::string, Shown> shown;
        if (!CommandBar()) {
            standin::Ribbon& ribbon = *session_->Ribbon();
            for (const auto& c : ribbon.Controls())
                if (!c.onAction.empty())
                    shown[CommandWords::FromRibbonId(c.id)] = {ribbon.Label(c.id), ribbon.Enabled(c.id)};
            return shown;
        }
        const auto plain = [](std::string caption) {
            std::erase(caption, '&');
            return caption;
        };
        std::function<void(standin::CommandBars::ControlList&, const std::string&, bool)> walk =
            [&](standin::CommandBars::ControlList& list, const std::string& path, bool enabled) {
                for (const auto& c : list.items) {
                    const bool on = enabled && c->Enabled();
                    if (c->Type() == office::msoControlPopup) walk(c->Children(), path + plain(c->Caption()) + " > ", on);
                    else if (!c->BuiltIn() && !c->Parameter().empty())
                        shown[VbRules::LCase(c->Parameter())] = {
                            path.empty() ? c->TooltipText() + " (button)" : path + plain(c->Caption()), on};
                }
            };
        walk(Bars().BarNamed("Quillfen")->List(), "", true);
        return shown;
    }
    void Click(const std::string& word, const std::string& dialog, const std::string& step) {
        standin::DialogsOf(host()).QueueSteps(dialog, {step});
        std::string id;
        if (!CommandBar())
            for (const auto& c : session_->Ribbon()->Controls())
                if (CommandWords::FromRibbonId(c.id) == word) id = c.id;
        const auto click = CommandBar() ? Bars().UserClick(Bars().FindCommand("Quillfen", word))
                                        : session_->ClickControl(id);
        ASSERT_EQ(click, standin::HostSession::Click::Done) << word;
    }
    // The words the surface shows switched off.
    std::set<std::string> Off() {
        std::set<std::string> off;
        for (const auto& [word, shown] : Surface())
            if (!shown.enabled) off.insert(word);
        return off;
    }

    std::unique_ptr<standin::HostSession> session_;
    std::unique_ptr<dsrConnect> addIn_;
};

TEST_F(ReferenceSurfacesTest, EachCommandWordIsListedWithTheLabelOrCaptionOfItsControl) {
    const auto rows = CodeRows(Section(ReferenceText(), "## Command words"));
    for (const char* version : {"16.0", "11.0"}) {
        SCOPED_TRACE(version);
        Connect(version);
        std::map<std::string, std::string> reference, program;
        for (const auto& cells : rows)
            if (cells.size() == 4 && !cells[CommandBar() ? 2 : 1].empty())
                reference[cells[0]] = cells[CommandBar() ? 2 : 1];
        for (const auto& [word, shown] : Surface()) program[word] = shown.text;
        EXPECT_EQ(reference, program);
    }
}

// The reference's lists of the commands a run switches off, by surface,
// against the controls' states during a run; idle, only Stop is off.
TEST_F(ReferenceSurfacesTest, TheCommandsARunSwitchesOffAreTheOnesListed) {
    const std::string words = Section(ReferenceText(), "## Command words");
    const auto listed = [&](const std::string& surface) {
        const size_t from = words.find("\n- on the " + surface + ": ");
        EXPECT_NE(from, std::string::npos) << surface;
        const std::string line = words.substr(from + 1, words.find('\n', from + 1) - from - 1);
        std::set<std::string> out;
        const std::regex word("`([a-z]+)`");
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it)
            out.insert((*it)[1]);
        return out;
    };
    EXPECT_NE(words.find("\n`stopflowcharting` is off while no run is active."), std::string::npos);
    for (const char* version : {"16.0", "11.0"}) {
        SCOPED_TRACE(version);
        Connect(version);
        EXPECT_EQ(Off(), std::set<std::string>{"stopflowcharting"});
        Click("startflowcharting", "frmStart", "click cmdOK");
        EXPECT_EQ(Off(), listed(CommandBar() ? "command bar" : "ribbon"));
        Click("stopflowcharting", "frmTerminator", "click cmdCancel");
        EXPECT_EQ(Off(), std::set<std::string>{"stopflowcharting"});
    }
}

// The exit status tells that a run stops at its first failing line, its
// dump still written; no line's row says a failure leaves the run going.
TEST(ReferenceExitStatusTest, ARunIsSaidToStopAtItsFirstFailingLineAndStillWriteItsDump) {
    const std::string doc = ReferenceText();
    const size_t from = doc.find("\n- Exit status:");
    ASSERT_NE(from, std::string::npos);
    const std::string status = doc.substr(from, doc.find('\n', from + 1) - from);
    for (const char* said : {"A run stops at the first line that fails", "the lines after it are not played",
                             "`--dump` still writes the state as that line left it"})
        EXPECT_NE(status.find(said), std::string::npos) << said;
    for (auto cells : CodeRows(Section(doc, "## Lines")))
        EXPECT_EQ(cells[1].find("its own line only"), std::string::npos) << cells[0];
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

// A control row of the reference's Dialogs, and the configuration keys
// its text says the control sets: "(`Key`)", "(`Key` V)" or "(`Key1`,
// `Key2`)" for a check box, text box, option or list; "(V)" or "(V: ...)"
// for an option of the same array as the row above it, which sets that
// row's key to V (a number, True or False).
struct ControlRow {
    std::string dialog;
    std::string control;
    std::string kind;
    std::string text;
    std::set<std::string> keys;
    std::optional<std::string> value;
};

std::vector<ControlRow> ReferenceControlRows() {
    std::set<std::string> configKeys;
    for (const auto& key : CIniDataAccess::KeyTable()) configKeys.insert(key.Key);
    // Not "(0)" of a control named in the text (`optX(0)`).
    const std::regex claim(
        R"((?:^|\W)(?:\((`\w+`(?:, `\w+`)*)(?: (-?\d+|True|False))?\)|\((-?\d+|True|False)(?::[^)]*)?\)))");
    const std::regex key(R"(`(\w+)`)");
    std::vector<ControlRow> rows;
    std::istringstream in(Section(ReferenceText(), "## Dialogs"));
    std::string dialog;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("### `", 0) == 0) dialog = line.substr(5, line.find('`', 5) - 5);
        if (line.rfind("| `", 0) != 0 || dialog.empty()) continue;
        const auto cells = CodeRows(line).at(0);
        ControlRow row{dialog, cells.at(0), cells.at(1), cells.at(2), {}, std::nullopt};
        const std::string& text = cells.at(2);
        for (auto m = std::sregex_iterator(text.begin(), text.end(), claim); m != std::sregex_iterator(); ++m) {
            if ((*m)[3].matched) {
                // An option of the array above: that row's key.
                const std::string array = row.control.substr(0, row.control.find('('));
                const bool continues = !rows.empty() && rows.back().dialog == dialog &&
                                       rows.back().control.rfind(array + "(", 0) == 0 && !rows.back().keys.empty();
                EXPECT_TRUE(continues) << dialog << " " << row.control << ": \"(" << (*m)[3]
                                       << ")\" follows no row of its array that names a key";
                if (continues) row.keys = rows.back().keys;
                row.value = (*m)[3];
                continue;
            }
            std::set<std::string> named;
            const std::string list = (*m)[1];
            for (auto k = std::sregex_iterator(list.begin(), list.end(), key); k != std::sregex_iterator(); ++k)
                named.insert((*k)[1]);
            // Backquoted names of other things (dialogs, controls) are not keys.
            if (!std::includes(configKeys.begin(), configKeys.end(), named.begin(), named.end())) continue;
            row.keys = named;
            if ((*m)[2].matched) row.value = (*m)[2];
        }
        rows.push_back(row);
    }
    return rows;
}

// A row that begins with a quoted text gives the control's caption: the
// caption a user sees names the control's item (option 1 "Right"), so a
// row that gives another item's caption describes another control.
TEST_F(ReferenceTest, EveryCaptionTheReferenceQuotesIsTheControls) {
    AddAll();
    long quoted = 0, unchecked = 0;
    for (const ControlRow& row : ReferenceControlRows()) {
        if (row.text.empty() || row.text[0] != '"') continue;
        const std::string said = row.text.substr(1, row.text.find('"', 1) - 1);
        const auto dialog = captions_.find(row.dialog);
        if (dialog == captions_.end() || dialog->second.count(row.control) == 0) {
            ADD_FAILURE() << row.dialog << " " << row.control << " has no caption; the reference gives \"" << said
                          << "\"";
            continue;
        }
        // A caption the dialog gives when it is shown (empty until then), or
        // one with the part the reference leaves open (" ... "), is not
        // checked here.
        const std::string& caption = dialog->second.at(row.control);
        if (caption.empty() || said.find(" ... ") != std::string::npos) {
            ++unchecked;
            continue;
        }
        ++quoted;
        EXPECT_EQ(said, caption) << row.dialog << " " << row.control;
    }
    EXPECT_GT(quoted, 80);
    EXPECT_LE(unchecked, 2);
}

// What the About dialog and the event-log viewer show, as the reference
// quotes it: the About box's title and version, the viewer's text for an
// empty log and the line before the end of a long one (its path as PATH).
TEST_F(ReferenceTest, TheAboutBoxAndTheEventLogViewerShowWhatTheReferenceQuotes) {
    const std::string doc = ReferenceText();
    const auto quoted = [](const std::string& section, const std::string& text) {
        EXPECT_NE(section.find("\"" + text + "\""), std::string::npos) << "not quoted: " << text;
    };
    const auto label = [](CDialogFrame& dialog, const std::string& name) {
        standin::UserDriver user(dynamic_cast<standin::Form&>(dialog.Form()));
        return dynamic_cast<ui::Label&>(user.Find(name).AsControl()).Caption();
    };
    const auto events = [](CDialogFrame& dialog) {
        standin::UserDriver user(dynamic_cast<standin::Form&>(dialog.Form()));
        return dynamic_cast<ui::TextBox&>(user.Find("txtEvents").AsControl()).Text();
    };
    const std::string about = Section(doc, "### `frmAbout` \"About Quillfen\"");
    {
        frmAbout dialog;
        quoted(about, label(dialog, "lblTitle"));
        quoted(about, label(dialog, "lblVersion"));
    }
    const std::string viewer = Section(doc, "### `frmEventViewer` \"  Quillfen Event Log\"");
    const std::string log = UserFolder() + "/error.log";
    std::filesystem::create_directories(UserFolder());
    WriteFile(log, "");
    {
        frmEventViewer dialog;
        quoted(viewer, events(dialog));
    }
    std::string lines;
    while (lines.size() <= MErrorHandler::kLogTextBytes) lines += "03/05/08 09:41:07 [Event]; M.P; a line; \r\n";
    WriteFile(log, lines);
    frmEventViewer dialog;
    std::string first = events(dialog);
    first = first.substr(0, first.find("\r\n"));
    ASSERT_NE(first.find(log), std::string::npos) << first;
    quoted(viewer, first.replace(first.find(log), log.size(), "PATH"));
    EXPECT_NE(viewer.find("1 MB (1,048,576 bytes)"), std::string::npos);
    EXPECT_EQ(MErrorHandler::kLogTextBytes, 1048576u);
}

// The reference's word for what a control sets is held against the add-in:
// each check box, text box, option and list of the dialogs that store the
// configuration is driven as a user drives it, OK is pressed, and the keys
// of quillfen.cfg that changed are the ones its row names (none when it
// names none).
class ReferenceKeysTest : public testing::StandinTest {
protected:
    using Config = std::map<std::string, std::string>;

    // How a dialog is reached and its choices stored: the command that
    // opens it and, for a dialog opened from another, that one's steps
    // around it.
    struct Route {
        std::string word;
        std::string parent;
        std::vector<std::string> parentSteps;
        // Steps that make hidden or disabled controls reachable, tried in
        // order until the control is.
        std::vector<std::string> reach;
    };

    Config Read() const {
        Config config;
        std::istringstream in(ReadFile(UserFolder() + "/quillfen.cfg"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t eq = line.find('=');
            if (eq != std::string::npos && line[0] != '[' && line[0] != ';') config[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return config;
    }

    // One visit of the dialog, from the install's configuration: the steps
    // `reach` (those of the route's that make `control` reachable when it
    // is "", all of them otherwise), then `act`, then OK. Answers the
    // configuration it leaves and the reach steps taken, or nothing when a
    // step failed (a failure is then added).
    struct Visited {
        Config config;
        std::vector<std::string> reached;
    };
    std::optional<Visited> Visit(const Route& route, const std::string& dialog, const std::string& control,
                                 const std::function<void(standin::UserDriver&)>& act) {
        std::filesystem::create_directories(UserFolder());
        std::filesystem::copy_file(InstallFolder() + "/quillfen.cfg", UserFolder() + "/quillfen.cfg",
                                   std::filesystem::copy_options::overwrite_existing);
        app().Workbooks().Add();
        auto& dialogs = standin::DialogsOf(host());
        if (!route.parent.empty()) dialogs.QueueSteps(route.parent, route.parentSteps);
        Visited visited;
        dialogs.Queue(dialog, [&](standin::UserDriver& user) {
            for (const std::string& step : route.reach) {
                if (!control.empty() && user.Find(control).Reachable()) break;
                user.Run(step);
                visited.reached.push_back(step);
            }
            act(user);
            user.Run("click cmdOK");
        });
        CEventHandler handler;
        try {
            CommandDispatch::Run(CommandWords::FindRibbon(route.word)->command, handler);
        } catch (const standin::ScriptFailure& e) {
            ADD_FAILURE() << dialog << " " << control << ": " << e.what();
            host().Failures().clear();
            return std::nullopt;
        }
        // A run the start began ends here, without the end terminator.
        handler.StopInteractiveFlowcharting(true);
        visited.config = Read();
        return visited;
    }
};

TEST_F(ReferenceKeysTest, EveryKeyAControlIsSaidToSetIsTheOneItSets) {
    const std::map<std::string, Route> routes = {
        {"frmSettings", {"quillfensettings", "", {}, {"click picTab(1)"}}},
        {"frmAdvancedSettings", {"quillfensettings", "frmSettings", {"click cmdAction(6)", "click cmdOK"}, {}}},
        {"frmStart", {"startflowcharting", "", {}, {"click optCustomLayout(1)", "click optGrid(2)"}}},
    };
    const std::set<std::string> driven = {"check box", "text box", "option button", "combo box"};
    long probed = 0;
    std::map<std::string, Config> withouts;
    for (const ControlRow& row : ReferenceControlRows()) {
        const auto route = routes.find(row.dialog);
        if (route == routes.end()) {
            // Only the dialogs that store the configuration set keys.
            EXPECT_TRUE(row.keys.empty()) << row.dialog << " " << row.control << " is said to set a key, but "
                                          << row.dialog << " stores none";
            continue;
        }
        if (driven.count(row.kind) == 0) continue;
        SCOPED_TRACE(row.dialog + " " + row.control);
        const std::string array = row.control.substr(0, row.control.find('('));
        // The visit with the control's change, and the same visit without
        // it (shared by the controls it serves for).
        std::function<void(standin::UserDriver&)> act;
        std::string before;
        if (row.kind == "check box") {
            act = [&](standin::UserDriver& u) { u.Click(row.control); };
        } else if (row.kind == "text box") {
            // A text each box takes: a cell, or for the template folder
            // another folder of the same templates.
            const std::string text = row.control == "txtFolder" ? InstallFolder() + "/Templates" : "E7";
            act = [&, text](standin::UserDriver& u) { u.Set(row.control, text); };
        } else if (row.kind == "option button") {
            // Another option of the array first, so that this one changes it.
            const long index = std::stol(row.control.substr(array.size() + 1));
            before = "click " + array + "(" + std::to_string(index == 0 ? 1 : 0) + ")";
            act = [&](standin::UserDriver& u) {
                u.Run(before);
                u.Click(row.control);
            };
        } else {
            act = [&](standin::UserDriver& u) {
                auto& box = dynamic_cast<standin::ComboBox&>(u.Find(row.control));
                ASSERT_GT(box.ListCount(), 1);
                u.Choose(row.control, box.List((box.ListIndex() + 1) % box.ListCount()));
            };
        }
        const auto with = Visit(route->second, row.dialog, row.control, act);
        if (!with) continue;
        Route plain = route->second;
        plain.reach = with->reached;
        plain.reach.insert(plain.reach.end(), before.empty() ? 0 : 1, before);
        std::string visit = row.dialog;
        for (const auto& step : plain.reach) visit += "; " + step;
        if (withouts.count(visit) == 0) {
            auto without = Visit(plain, row.dialog, "", [](standin::UserDriver&) {});
            if (!without) continue;
            withouts[visit] = without->config;
        }
        const Config& without = withouts[visit];
        ++probed;
        std::set<std::string> changed;
        for (const auto& [k, v] : with->config)
            if (without.count(k) == 0 || without.at(k) != v) changed.insert(k);
        if (row.kind == "combo box" && row.keys.size() > 1) {
            // A list that sets several keys changes some of them with one item.
            EXPECT_FALSE(changed.empty());
            EXPECT_TRUE(std::includes(row.keys.begin(), row.keys.end(), changed.begin(), changed.end()))
                << ::testing::PrintToString(changed);
        } else {
            EXPECT_EQ(changed, row.keys) << "the keys the control sets, then the keys its row names";
        }
        if (row.value && changed.size() == 1) {
            EXPECT_EQ(with->config.at(*changed.begin()), *row.value);
        }
    }
    EXPECT_GT(probed, 30);
}

}  // namespace
}  // namespace quillfen::app
