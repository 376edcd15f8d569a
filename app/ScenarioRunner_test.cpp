// The scenario lines through the program: what each does to the host, the
// add-in's files and the dump, and how a malformed use fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramRun.h"
#include "Scenario.h"
#include "ScenarioRunner.h"
#include "standin/decoding/PictureDecoder.h"
#include "support/ChildProcess.h"

namespace quillfen::app {
namespace {

using Json = nlohmann::json;
using namespace std::string_literals;
namespace fs = std::filesystem;

class ScenarioRunnerTest : public ProgramRun {
protected:
    // Runs the scenario with a dump at the end; the run must succeed.
    Json Dumped(const std::string& script) {
        auto r = RunScenario(script, {"--dump", Path("state.json")});
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(Read(Path("state.json")));
    }
    std::string ConfigFile() const { return Read(Path("home/.local/share/Dovrane/Quillfen/quillfen.cfg")); }
    // A runner in this process, on this test's home and output folders.
    RunOptions InProcess() const {
        RunOptions options;
        options.scenarioName = "scenario.qfs";
        options.home = Path("home");
        options.outFolder = Path("out");
        options.installFolder = QF_RESOURCES_DIR;
        return options;
    }
    static const Json& Sheet(const Json& dump, const std::string& name) {
        for (const auto& s : dump["workbooks"][0]["sheets"])
            if (s["name"] == name) return s;
        static const Json none;
        ADD_FAILURE() << "no sheet " << name;
        return none;
    }
    static const Json* ShapeNamed(const Json& shapes, const std::string& name) {
        for (const auto& s : shapes)
            if (s["name"] == name) return &s;
        return nullptr;
    }
    // A PNG of width x height pixels: its left half red, its right half blue.
    void WritePng(const std::string& path, int width, int height) const {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, width / 2.0, height);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, width / 2.0, 0, width / 2.0, height);
        cairo_fill(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
    }
    // Pixels of a PNG that are pure red and pure blue.
    static std::pair<int, int> RedAndBlue(const std::string& path) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
        std::pair<int, int> n{0, 0};
        const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
                n.first += (v & 0xFFFFFF) == 0xFF0000;
                n.second += (v & 0xFFFFFF) == 0x0000FF;
            }
        cairo_surface_destroy(surface);
        return n;
    }
};

TEST_F(ScenarioRunnerTest, ASettingChangesOnlyItsLineOfTheUsersConfiguration) {
    auto r = RunScenario("setting FlowDirection 2\nsetting fontname \"Arial Black\"\nsetting EndTerminatorText \"\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string cfg = ConfigFile();
    std::string shipped = Read(std::string(QF_RESOURCES_DIR) + "/quillfen.cfg");
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::string line;
        for (char c : text) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    };
    auto mine = lines(cfg), theirs = lines(shipped);
    for (const char* line : {"FlowDirection=2", "FontName=Arial Black", "EndTerminatorText="})
        EXPECT_NE(std::find(mine.begin(), mine.end(), line), mine.end()) << line << " in " << cfg;
    // Every other line is the shipped file's.
    ASSERT_EQ(mine.size(), theirs.size());
    int changed = 0;
    for (size_t i = 0; i < mine.size(); ++i) changed += mine[i] != theirs[i];
    EXPECT_EQ(changed, 3);
}

TEST_F(ScenarioRunnerTest, TheAddInReadsASettingAtItsNextCommand) {
    // Flowing left to right, the second symbol is beside the first.
    Json dump = Dumped(
        "setting FlowDirection 1\nsetting StartTerminator False\nconnect\n"
        "answer frmStart click cmdOK\nclick startflowcharting\nenter One\nenter Two\n"
        "answer frmTerminator click cmdCancel\nclick stopflowcharting\n");
    const Json& shapes = Sheet(dump, "Sheet1")["shapes"];
    std::vector<const Json*> symbols;
    for (const auto& s : shapes)
        if (s["text"] == "One" || s["text"] == "Two") symbols.push_back(&s);
    ASSERT_EQ(symbols.size(), 2u) << shapes.dump(1);
    EXPECT_EQ((*symbols[0])["top"], (*symbols[1])["top"]);
    EXPECT_LT((*symbols[0])["left"].get<double>(), (*symbols[1])["left"].get<double>());
}

TEST_F(ScenarioRunnerTest, TheUsersOwnShapesAreDrawnNamedGroupedAndDeleted) {
    Json dump = Dumped(
        "shape add 1 B2 Hello\n"
        "shape add 5 D4:F6 \"Round one\"\n"
        "shape textbox B8 A note\n"
        "shape line B2 D4\n"
        "shape add 61 H2\n"
        "shape group Rectangle 1 | Rounded Rectangle 2\n"
        "shape rename Group 6 | TEMPLATE Box\n"
        "shape rename Flowchart: Process 5 | Mine\n"
        "shape add 1 B12 gone\n"
        "shape delete Rectangle 7\n"
        "shape add 1 B14\nshape add 1 D14\nshape group Rectangle 8 | Rectangle 9\nshape ungroup Group 10\n");
    const Json& shapes = Sheet(dump, "Sheet1")["shapes"];
    std::vector<std::string> names;
    for (const auto& s : shapes) names.push_back(s["name"]);
    // The group takes the z-place of its front-most member.
    EXPECT_EQ(names, (std::vector<std::string>{"TEMPLATE Box", "TextBox 3", "Straight Connector 4", "Mine",
                                               "Rectangle 8", "Rectangle 9"}));
    const Json* group = ShapeNamed(shapes, "TEMPLATE Box");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ((*group)["items"].size(), 2u);
    const Json& rect = (*group)["items"][0];
    EXPECT_EQ(rect["autoshape"], 1);
    EXPECT_EQ(rect["text"], "Hello");
    EXPECT_EQ(rect["topleft"], "B2");
    EXPECT_EQ(rect["width"], 72.0);
    const Json& rounded = (*group)["items"][1];
    EXPECT_EQ(rounded["autoshape"], 5);
    EXPECT_EQ(rounded["topleft"], "D4");
    EXPECT_EQ(rounded["bottomright"], "F6");
    EXPECT_EQ((*ShapeNamed(shapes, "TextBox 3"))["text"], "A note");
    EXPECT_EQ((*ShapeNamed(shapes, "Mine"))["autoshape"], 61);
    EXPECT_EQ((*ShapeNamed(shapes, "Straight Connector 4"))["topleft"], "B2");
}

TEST_F(ScenarioRunnerTest, TheUsersPictureHasItsOwnSizeAtACellFillsARangeAndIsExported) {
    WritePng(Path("logo.png"), 40, 20);
    Json dump = Dumped(
        "shape picture D4 logo.png\n"
        "shape picture F8:H10 \"logo.png\"\n"
        "shape add 1 B2\n"
        "shape group Picture 2 | Rectangle 3\n"
        "connect\nanswer frmExport click cmdSave\nsavefile shapes.png png\nclick savepicture\n");
    const Json& shapes = Sheet(dump, "Sheet1")["shapes"];
    const Json* own = ShapeNamed(shapes, "Picture 1");
    ASSERT_NE(own, nullptr) << shapes.dump(1);
    EXPECT_EQ((*own)["type"], 13);
    EXPECT_EQ((*own)["autoshape"], 1);
    EXPECT_EQ((*own)["topleft"], "D4");
    // 40 by 20 pixels at 96 an inch.
    EXPECT_EQ((*own)["width"], 30.0);
    EXPECT_EQ((*own)["height"], 15.0);
    EXPECT_EQ((*own)["text"], nullptr);
    EXPECT_EQ((*own)["fill"], nullptr);
    EXPECT_EQ((*own)["line"], nullptr);
    const Json* group = ShapeNamed(shapes, "Group 4");
    ASSERT_NE(group, nullptr) << shapes.dump(1);
    const Json& stretched = (*group)["items"][0];
    EXPECT_EQ(stretched["name"], "Picture 2");
    EXPECT_EQ(stretched["type"], 13);
    EXPECT_EQ(stretched["topleft"], "F8");
    EXPECT_EQ(stretched["bottomright"], "H10");
    // The exported picture of the shapes shows both halves of both pictures.
    auto [red, blue] = RedAndBlue(Path("shapes.png"));
    EXPECT_GT(red, 2 * 15 * 15);
    EXPECT_GT(blue, 2 * 15 * 15);
}

// The symbol key and the text extraction pass over a picture; the shape
// selection tool lists it under its own kind.
TEST_F(ScenarioRunnerTest, TheToolsTakeTheUsersPictureForAPicture) {
    WritePng(Path("logo.png"), 40, 20);
    Json dump = Dumped(
        "connect\nshape add 61 B2 Step\nshape picture B8 logo.png\n"
        "inputbox H2\nclick createkey\ninputbox N2\nclick extracttext\n"
        "answer frmSelectShapes check lstFilter Picture; click cmdApplyFilter; click cmdOK\n"
        "click shapeselectiontool\n");
    const Json& sheet = Sheet(dump, "Sheet1");
    const Json* key = ShapeNamed(sheet["shapes"], "Flowchart Key");
    ASSERT_NE(key, nullptr) << sheet["shapes"].dump(1);
    std::vector<std::string> labels;
    for (const auto& item : (*key)["items"])
        if (item["type"] == 17) labels.push_back(item["text"]);
    EXPECT_EQ(labels, std::vector<std::string>{"Process"});
    std::vector<std::string> extracted;
    for (const auto& c : sheet["cells"]) extracted.push_back(c["value"]);
    EXPECT_EQ(extracted, (std::vector<std::string>{"Process Steps", "Step"}));
    EXPECT_EQ(sheet["selection"], Json::parse(R"(["Picture 2"])"));
}

// A damaged template is left out of the start dialog's list: the program
// says which and why, and the compound-file library's own warnings stay
// out of what it prints.
TEST_F(ScenarioRunnerTest, ADamagedTemplateIsNamedAndTheLibrarysNoiseIsKeptOut) {
    fs::create_directories(Path("templates"));
    const std::string shipped = std::string(QF_RESOURCES_DIR) + "/Templates/Flowchart-A4-Portrait.xlt";
    fs::copy_file(shipped, Path("templates/Good.xlt"));
    Write(Path("templates/Damaged.xlt"), Read(shipped).substr(0, 1536));
    auto r = RunScenario("setting TemplateFolderPath \"" + Path("templates") + "\"\nconnect\n"
                         "answer frmStart click optGrid(2); pick iGridTemplates FileName Good.xlt; click cmdCancel\n"
                         "click startflowcharting\n",
                         {"--dump", Path("state.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string refusal = "'" + Path("templates/Damaged.xlt") + "' is not a readable template file: ";
    const Json dump = Json::parse(Read(Path("state.json")));
    Json entries = Json::array();
    for (const auto& e : dump["journal"])
        if (e["kind"] == "template") entries.push_back(e);
    ASSERT_EQ(entries.size(), 1u) << r.out;
    EXPECT_EQ(entries[0]["title"], Path("templates/Damaged.xlt"));
    const std::string text = entries[0]["text"];
    EXPECT_EQ(text.substr(0, refusal.size()), refusal);
    EXPECT_NE(text.find("libgsf:msole: "), std::string::npos) << text;
    EXPECT_NE(r.out.find("  template left out: " + text + "\n"), std::string::npos) << r.out;
}

TEST_F(ScenarioRunnerTest, AFontStyleSetsBoldAndItalicTogether) {
    Json dump = Dumped(
        "put B2 plain\nput B3 slanted\nput B4 both\nput C4 both too\nput B5 was both\nput B6 was italic\n"
        "select A1\n"
        "format B3 italic\nformat B4:C4 bold italic\nformat B5 italic bold\nformat B5 regular\n"
        "format B6 italic\nformat B6 bold\nformat B8 italic\n");
    const Json& sheet = Sheet(dump, "Sheet1");
    std::vector<std::tuple<std::string, bool, bool>> got;
    for (const auto& c : sheet["cells"]) got.emplace_back(c["address"], c["bold"], c["italic"]);
    // An empty italic cell is not listed; the selection stays where it was.
    EXPECT_EQ(got, (std::vector<std::tuple<std::string, bool, bool>>{{"B2", false, false},
                                                                      {"B3", false, true},
                                                                      {"B4", true, true},
                                                                      {"C4", true, true},
                                                                      {"B5", false, false},
                                                                      {"B6", true, false}}));
    EXPECT_EQ(sheet["selection"], "A1");
}

TEST_F(ScenarioRunnerTest, APastedBlockFillsRowsAndColumns) {
    Json dump = Dumped("paste-block H2 a; b; \"c; d\" | 1 | ; x\n");
    Json cells = Sheet(dump, "Sheet1")["cells"];
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& c : cells) got.emplace_back(c["address"], c["value"].dump());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"H2", "\"a\""}, {"I2", "\"b\""}, {"J2", "\"c; d\""}, {"H3", "1.0"}, {"I4", "\"x\""}}));
}

TEST_F(ScenarioRunnerTest, WithEventsOffTheAddInDoesNotSeeTypedEntries) {
    Json dump = Dumped(
        "connect\nanswer frmStart click cmdOK\nclick startflowcharting\n"
        "events off\nenter Unseen\nevents on\nenter Seen\n"
        "answer frmTerminator click cmdCancel\nclick stopflowcharting\n");
    std::vector<std::string> texts;
    for (const auto& s : Sheet(dump, "Sheet1")["shapes"])
        if (s["text"].is_string()) texts.push_back(s["text"]);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Seen"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unseen"), 0);
}

// A label typed at the run's entry cell in the sheet's last row (65536
// before version 12), where Enter cannot move on, by enter, by type or
// through the LBL word: the run goes on with no message, the label at the
// cell, which stays active.
TEST_F(ScenarioRunnerTest, ALabelTypedAtTheEntryCellInTheLastRowIsKeptWithoutAMessage) {
    for (const std::string& version : {"11.0"s, "16.0"s}) {
        const long last = version == "11.0" ? 65536 : 1048576;
        // The Start terminator, then "Receive order" leave the entry cell at
        // the last row.
        const std::string start = "C" + std::to_string(last - (version == "11.0" ? 7 : 9));
        const std::string at = "C" + std::to_string(last);
        for (const std::string& label :
             {"enter LBL: a note\n"s, "type " + at + " LBL: a note\n",
              "answer frmTextBox set txtContent a note; click cmdOK\nenter LBL\n"s}) {
            SCOPED_TRACE(version + " " + label);
            fs::remove_all(Path("home"));
            Json dump = Dumped("version " + version + "\nconnect\nanswer frmStart set txtCell " + start +
                               "; click cmdOK\nclick startflowcharting\nenter Receive order\n" + label);
            std::vector<std::string> labels;
            for (const auto& s : Sheet(dump, "Sheet1")["shapes"])
                if (s["type"] == 17) labels.push_back(s["topleft"]);
            EXPECT_EQ(labels, std::vector<std::string>{at});
            EXPECT_EQ(dump["active"]["cell"], at);
            for (const auto& e : dump["journal"]) EXPECT_NE(e["kind"], "msgbox") << e.dump();
        }
    }
}

// A failing line ends the run: the lines after it are not played (its
// `dump` neither), an answer still queued is not reported, and --dump
// writes what the lines before it made.
TEST_F(ScenarioRunnerTest, ARunStopsAtItsFirstFailingLineAndStillWritesItsDump) {
    auto r = RunScenario("connect\nmsgbox OK\nput B2 before\nshape picture C3 missing.png\nput B3 after\n"
                         "dump later.json\nclick aboutquillfen\n",
                         {"--dump", Path("state.json"), "--out", Path("out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "scenario.qfs:4: shape picture \"missing.png\": " + Path("out/missing.png") +
                         ": The specified file wasn't found.\n");
    EXPECT_EQ(r.out.find("put B3 after"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(Path("out/later.json")));
    Json dump = Json::parse(Read(Path("state.json")));
    std::vector<std::string> cells;
    for (const auto& c : Sheet(dump, "Sheet1")["cells"]) cells.push_back(c["address"]);
    EXPECT_EQ(cells, std::vector<std::string>{"B2"});
    EXPECT_TRUE(Sheet(dump, "Sheet1")["shapes"].empty());
    EXPECT_TRUE(dump["journal"].empty()) << dump["journal"].dump();
}

TEST_F(ScenarioRunnerTest, AChartSheetIsAddedAndShownAsAChart) {
    Json dump = Dumped("chartsheet Sales chart\nsheet Sheet1\n");
    EXPECT_EQ(Sheet(dump, "Sales chart")["kind"], "chart");
    EXPECT_EQ(dump["active"]["sheet"], "Sheet1");
}

// A name the host refuses fails the line, which leaves the workbook as it
// was: no sheet added, the same sheet active. So does `sheet` naming a chart
// sheet (in any case): it activates worksheets only.
TEST_F(ScenarioRunnerTest, ASheetNameTheHostRefusesAddsNoSheet) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"sheet a/b", "You typed an invalid name for a sheet or chart."},
        {"sheet 'quoted'", "You typed an invalid name for a sheet or chart."},
        {"sheet History", "'History' is a reserved name."},
        {"sheet 12345678901234567890123456789012", "You typed an invalid name for a sheet or chart."},
        {"chartsheet a[1]", "You typed an invalid name for a sheet or chart."},
        {"sheet Chart A", "sheet: \"Chart A\" is a chart sheet, not a worksheet"},
        {"sheet chart a", "sheet: \"Chart A\" is a chart sheet, not a worksheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = RunScenario("sheet Two\nchartsheet Chart A\nsheet Sheet1\n"s + c.line + "\n",
                             {"--dump", Path("state.json")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("scenario.qfs:4: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        const Json dump = Json::parse(Read(Path("state.json")));
        std::vector<std::string> names;
        for (const auto& s : dump["workbooks"][0]["sheets"]) names.push_back(s["name"]);
        EXPECT_EQ(names, (std::vector<std::string>{"Chart A", "Two", "Sheet1"}));
        EXPECT_EQ(dump["active"]["sheet"], "Sheet1");
    }
}

// A file the user made where a folder of the per-user data belongs stops
// the run at its first line, naming that file, as a folder where the
// settings store's file belongs does; the file stays the user's.
TEST_F(ScenarioRunnerTest, AFileWhereThePerUserFolderBelongsIsNamed) {
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"home/.local/share/Dovrane", " is a file, not a folder"},
        {"home/.local/share/Dovrane/Quillfen", " is a file, not a folder"},
        {"home/.local/share", " is a file, not a folder"},
        {"home/.local/share/Dovrane/Quillfen/registry.ini", " is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(Path("home"));
        fs::create_directories(fs::path(Path(c.file)).parent_path());
        if (std::string(c.says).find("a folder, not") != std::string::npos) fs::create_directory(Path(c.file));
        else Write(Path(c.file), "the user's own");
        auto r = RunScenario("connect\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "scenario.qfs:1: " + Path(c.file) + c.says + "\n");
        if (!fs::is_directory(Path(c.file))) {
            EXPECT_EQ(Read(Path(c.file)), "the user's own");
        }
    }
}

// Whatever in the per-user folder stops the run, it is told once, at its
// line, and --dump still writes the state the run ended in. A blocked folder
// or settings store keeps the host from starting: the dump holds the version
// asked for and nothing open; a blocked quillfen.cfg stops the first command
// at the add-in's message; a blocked error.log loses only the log.
TEST_F(ScenarioRunnerTest, ARunStoppedByTheUsersFolderStillWritesItsDumpAndTellsItOnce) {
    const std::string quillfen = "home/.local/share/Dovrane/Quillfen/";
    const std::string run = "version 11.0\nconnect\nanswer frmStart click cmdOK\nclick startflowcharting\n";
    const std::string badStart = "version 11.0\nconnect\nanswer frmStart set txtCell XFE1; click cmdOK\n"
                                 "msgbox OK\nmsgbox OK\nclick startflowcharting\n";
    const struct {
        std::string blocked;
        bool folder;  // a folder where a file belongs, else a file where a folder does
        std::string script;
        int status;
        std::string told;  // the start of the one failure line; "" for none
        bool started;      // the host started: the dump has its workbook
        const char* shown; // the journal's first message box, if any
    } cases[] = {
        {"home/.local/share/Dovrane", false, run, 1,
         "scenario.qfs:2: " + Path("home/.local/share/Dovrane") + " is a file, not a folder\n", false, nullptr},
        {quillfen + "registry.ini", true, run, 1,
         "scenario.qfs:2: " + Path(quillfen + "registry.ini") + " is a folder, not a file\n", false, nullptr},
        // No line needed the host: only the dump finds that it cannot start.
        {"home/.local/share/Dovrane", false, "version 11.0\n", 1,
         "scenario.qfs: " + Path("home/.local/share/Dovrane") + " is a file, not a folder\n", false, nullptr},
        {quillfen + "quillfen.cfg", true, run, 1, "scenario.qfs:4: message box \"Cannot Create Critical File\"", true,
         "Cannot Create Critical File"},
        {quillfen + "error.log", true, badStart, 0, "", true, "Quillfen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked + " in " + c.script);
        fs::remove_all(Path("home"));
        fs::remove(Path("state.json"));
        fs::create_directories(fs::path(Path(c.blocked)).parent_path());
        if (c.folder) fs::create_directory(Path(c.blocked));
        else Write(Path(c.blocked), "the user's own");
        auto r = RunScenario(c.script, {"--dump", Path("state.json")});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.compare(0, c.told.size(), c.told), 0) << r.err;
        std::size_t told = 0;
        for (std::size_t at = r.err.find("scenario.qfs"); at != std::string::npos; at = r.err.find("scenario.qfs", at + 1))
            ++told;
        EXPECT_EQ(told, c.told.empty() ? 0u : 1u) << r.err;
        if (!fs::is_regular_file(Path("state.json"))) {
            ADD_FAILURE() << "no dump";
            continue;
        }
        const Json dump = Json::parse(Read(Path("state.json")));
        EXPECT_EQ(dump["version"], "11.0");
        EXPECT_EQ(dump["workbooks"].size(), c.started ? 1u : 0u);
        EXPECT_EQ(dump["active"]["workbook"], c.started ? Json("Book1") : Json(nullptr));
        if (c.shown == nullptr) {
            EXPECT_EQ(dump["journal"], Json::array());
        } else {
            Json first;
            for (const auto& e : dump["journal"])
                if (e["kind"] == "msgbox" && first.is_null()) first = e;
            EXPECT_EQ(first["title"], c.shown) << dump["journal"].dump();
        }
        if (!c.folder) {
            EXPECT_EQ(Read(Path(c.blocked)), "the user's own");
        }
    }
}

TEST_F(ScenarioRunnerTest, PickSelectsATemplateByItsFileName) {
    Json dump = Dumped(
        "connect\n"
        "answer frmStart click optGrid(2); pick iGridTemplates FileName Flowchart-A4-Portrait.xlt; click cmdOK\n"
        "click startflowcharting\nenter One\n"
        "answer frmTerminator click cmdCancel\nclick stopflowcharting\n");
    // The A4 portrait template's sheet, not the first template's.
    const Json& chart = Sheet(dump, "Flowchart");
    EXPECT_EQ(chart["page"]["paper_size"], 9);
    EXPECT_EQ(chart["page"]["orientation"], 1);
}

TEST_F(ScenarioRunnerTest, TheDumpShowsTheSelectionAsCellsOrShapeNames) {
    Json dump = Dumped("select B2:D4\nsheet Two\nshape add 1 B2\nshape add 1 D2\nshape add 1 F2\n"
                       "shape select Rectangle 3 | Rectangle 1\n");
    EXPECT_EQ(Sheet(dump, "Sheet1")["selection"], "B2:D4");
    EXPECT_EQ(Sheet(dump, "Two")["selection"], Json::parse(R"(["Rectangle 3", "Rectangle 1"])"));
}

TEST_F(ScenarioRunnerTest, ThePrintersPaperSizesDecideThePageSetUp) {
    const std::string start =
        "setting CustomLayout True\nsetting Orientation 2\nsetting Margins 1\n";
    const std::string run = "connect\nanswer frmStart click cmdOK\nclick startflowcharting\n";
    // 11 by 17 inches under its other number when the printer lacks size 3.
    Json dump = Dumped(start + "setting PaperSize 3\nprinter 1 17\n" + run);
    Json page = Sheet(dump, "Sheet1")["page"];
    EXPECT_EQ(page["paper_size"], 17);
    EXPECT_EQ(page["orientation"], 2);
    EXPECT_NE(page["margins"]["left"], 50.4);
    // A size the printer refuses: the message, and the page left as it was.
    dump = Dumped(start + "setting PaperSize 9\nprinter 1 17\nmsgbox OK\n" + run);
    page = Sheet(dump, "Sheet1")["page"];
    EXPECT_EQ(page["paper_size"], 1);
    EXPECT_EQ(page["orientation"], 1);
    EXPECT_EQ(page["margins"]["left"], 50.4);
    bool told = false;
    for (const auto& e : dump["journal"])
        told = told || (e["kind"] == "msgbox" && e["text"].get<std::string>().find("not supported by your current printer") !=
                                                    std::string::npos);
    EXPECT_TRUE(told) << dump["journal"].dump(1);
    // The square grid of a run is a column width of the whole sheet.
    EXPECT_EQ(Sheet(dump, "Sheet1")["columns"], Json::parse(R"([{"range": "A:XFD", "width": 15.0}])"));
}

TEST_F(ScenarioRunnerTest, TheStylePickerIsWorkedByMouse) {
    auto look = [&](const std::string& picker) {
        Json dump = Dumped(
            "connect\nanswer frmStart click cmdOK\nclick startflowcharting\nenter Receive order\n"
            "answer frmTerminator click cmdCancel\nclick stopflowcharting\n" +
            picker + "answer frmStyleWizard click cmdChangeStyle; click cmdOK\nclick stylewizard\n");
        for (const auto& s : Sheet(dump, "Sheet1")["shapes"])
            if (s["text"] == "Receive order") return s["fill"].dump() + s["line"].dump();
        ADD_FAILURE() << "no symbol";
        return std::string();
    };
    const std::string before = look("answer frmStyles click cmdCancel\n");
    // Pressed and released on style 52 of the second tab, after passing over others.
    const std::string picked = look(
        "answer frmStyles click picTab(1); mousemove picPanel(1) 30 30; mousedown picPanel(1) 142 86; "
        "mouseup picPanel(1) 142 86; click optApplyStyle(1); click cmdOK\n");
    EXPECT_NE(picked, before);
    // Only a press picks: moving over the palette and releasing leaves the style.
    const std::string hovered = look(
        "answer frmStyles click picTab(1); mousemove picPanel(1) 142 86; mouseup picPanel(1) 142 86; "
        "click optApplyStyle(1); click cmdOK\n");
    EXPECT_EQ(hovered, before);
}

TEST_F(ScenarioRunnerTest, TheFontAndColourDialogsAreAnsweredByLinesQueuedBeforeTheClick) {
    auto r = RunScenario(
        "connect\nfont \"Arial Black\" 11 bold\nanswer frmSettings click cmdAction(4); click cmdOK\n"
        "click quillfensettings\n"
        "font Georgia 9 italic\ncolour #C00000\n"
        "answer frmAdvancedSettings uncheck chkBranchesUseDefaultFont; click cmdBranchLabelFont; "
        "click cmdBranchLabelColor; click cmdOK\n"
        "answer frmSettings click cmdAction(6); click cmdOK\nclick quillfensettings\n"
        // Cancelled: the font and colour stay.
        "font cancel\ncolour cancel\n"
        "answer frmAdvancedSettings click cmdBranchLabelFont; click cmdBranchLabelColor; click cmdOK\n"
        "answer frmSettings click cmdAction(6); click cmdOK\nclick quillfensettings\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cfg = ConfigFile();
    for (const char* line : {"FontName=Arial Black", "FontSize=11", "FontBold=True", "FontItalic=False",
                             "BranchFontName=Georgia", "BranchFontSize=9", "BranchFontItalic=True",
                             "BranchFontColor=192", "BranchesUseDefaultFont=False"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << " in " << cfg;
    for (const char* said : {"  font dialog: Arial Black 11 bold\n", "  colour dialog: #C00000\n",
                             "  font dialog: cancel\n", "  colour dialog: cancel\n"})
        EXPECT_NE(r.out.find(said), std::string::npos) << said;
    // Unanswered, the dialog stops the scenario at the click.
    r = RunScenario("connect\nanswer frmSettings click cmdAction(4); click cmdOK\nclick quillfensettings\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:3: dialog step \"click cmdAction(4)\" (answer on line 2): the font dialog "
                         "was shown but no answer was queued"),
              std::string::npos)
        << r.err;
}

// The wizard's symbol list is pictures whose values are the symbol id less
// one: a name says what it means, a number is the item's value.
TEST_F(ScenarioRunnerTest, AListCellTakesAnItemByNameAndANumberIsItsValue) {
    auto symbolOf = [&](const std::string& steps) {
        Json dump = Dumped("connect\nput B2 Receive order\nput B3 Ship order\nanswer frmFlowchartWizard " + steps +
                           "; click cmdOK\nclick flowchartwizard\n");
        std::pair<long, std::string> got{0, ""};
        for (const auto& shape : Sheet(dump, "Sheet1")["shapes"])
            if (shape["text"] == "Receive order") got = {shape["autoshape"].get<long>(), shape["line"].dump()};
        return got;
    };
    EXPECT_EQ(symbolOf("cell iGridShapes 1 symbol_id Decision").first, 63);
    EXPECT_EQ(symbolOf("cell iGridShapes 1 symbol_id process").first, 61);
    EXPECT_EQ(symbolOf("cell iGridShapes 1 symbol_id 61").first, 62);
    EXPECT_EQ(symbolOf("cell iGridShapes 1 style_id Style 5"), symbolOf("cell iGridShapes 1 style_id 128"));
    EXPECT_NE(symbolOf("cell iGridShapes 1 style_id Style 5").second, symbolOf("cell iGridShapes 1 style_id Style 50").second);
    auto r = RunScenario("connect\nput B2 One\nanswer frmFlowchartWizard cell iGridShapes 1 symbol_id Proces; "
                         "click cmdOK\nclick flowchartwizard\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has no item \"Proces\" (its items: Process, Alternate Process, Decision"), std::string::npos)
        << r.err;
}

// The dialogs' controls are known before anything runs: a misspelt one stops
// the scenario at its answer, before the run it would have spoilt.
TEST_F(ScenarioRunnerTest, AControlTheDialogDoesNotHaveStopsTheScenarioBeforeItRuns) {
    auto r = RunScenario(
        "connect\nanswer frmStart click cmdOK\nclick startflowcharting\nenter One\n"
        "answer frmTerminator click cmdYes\nclick stopflowcharting\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:5: dialog step \"click cmdYes\": frmTerminator has no control cmdYes; its "
                         "controls are txtTerminator, chkSetDefaultTerminatorText, txtCell, cmdSelectRange, cmdOK and "
                         "cmdCancel"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// Each answer never used is named at the line that queued it: of answers
// queued for one dialog or box, the first ones are used first.
TEST_F(ScenarioRunnerTest, AnAnswerLeftUnusedIsNamedAtItsOwnLine) {
    auto r = RunScenario(
        "msgbox OK\n"
        "answer frmStart click cmdOK\n"
        "answer frmStart click cmdCancel\n"
        "connect\n"
        "click startflowcharting\n"
        "inputbox B2\n"
        "font Arial 10\n"
        "savefile chart.png\n"
        "put A1 last\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:1: left unused at the end: unused message box answer OK\n"
                         "scenario.qfs:3: left unused at the end: an unused answer for frmStart\n"
                         "scenario.qfs:6: left unused at the end: unused input box answer: B2\n"
                         "scenario.qfs:7: left unused at the end: an unused font dialog answer\n"
                         "scenario.qfs:8: left unused at the end: an unused save file answer"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("scenario.qfs:9:"), std::string::npos) << r.err;
}

// A NUL byte in a name is shown written out, with what follows it.
TEST_F(ScenarioRunnerTest, ALineWithANulByteIsShownWhole) {
    Write(Path("scenario.qfs"), "shape add 1 B2\nshape delete Oval\0 9\n"s);
    auto r = RunProgram({"run", "scenario.qfs", "--home", Path("home")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("shape delete Oval\\x00 9\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("scenario.qfs:2: shape delete \"Oval\\x00 9\": The item with the specified name wasn't found."),
              std::string::npos)
        << r.err;
}

TEST_F(ScenarioRunnerTest, ACommandOfTheOtherSurfaceIsNamedWithItsWordThere) {
    struct Case {
        const char* version;
        const char* word;
        const char* says;
    };
    const Case cases[] = {
        {"11.0", "helpcontents",
         "click helpcontents: the command bar (host version 11.0) has no such control; there the command's word is "
         "quillfenhelp"},
        {"16.0", "quillfenhelp", "click quillfenhelp: the ribbon (host version 16.0) has no such control; there the command's word is helpcontents"},
        {"16.0", "symboltoolbars",
         "click symboltoolbars: the ribbon (host version 16.0) has no such control; it is on the command bar of "
         "versions 9 to 11"},
    };
    for (const Case& c : cases) {
        fs::remove_all(Path("home"));
        auto r = RunScenario(std::string("version ") + c.version + "\nconnect\nclick " + c.word + "\n");
        EXPECT_EQ(r.status, 1) << c.word;
        EXPECT_NE(r.err.find(std::string("scenario.qfs:3: ") + c.says), std::string::npos) << r.err;
    }
}

// A click on a command the add-in has switched off says why: a run is
// active (the commands a run switches off, on either surface), or, for
// Stop, none is.
TEST_F(ScenarioRunnerTest, AClickOnACommandSwitchedOffSaysWhy) {
    const std::string during = " is disabled while a flowcharting run is active, until the run is stopped (click "
                               "stopflowcharting)";
    const std::string idle = "stopflowcharting is disabled: no flowcharting run is active (click startflowcharting "
                             "to start one)";
    struct Case {
        const char* version;
        bool run;
        const char* word;
    };
    const Case cases[] = {{"16.0", true, "savepicture"},      {"16.0", true, "stylewizard"},
                          {"16.0", true, "quillfensettings"}, {"16.0", true, "flowchartwizard"},
                          {"16.0", true, "createkey"},        {"11.0", true, "quillfensettings"},
                          {"11.0", true, "extracttext"},      {"16.0", false, "stopflowcharting"},
                          {"11.0", false, "stopflowcharting"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.word);
        fs::remove_all(Path("home"));
        const std::string start = c.run ? "answer frmStart click cmdOK\nclick startflowcharting\n" : "";
        auto r = RunScenario("version "s + c.version + "\nconnect\n" + start + "click " + c.word + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "scenario.qfs:" + std::to_string(c.run ? 5 : 3) + ": " +
                             (c.run ? std::string(c.word) + during : idle) + "\n");
    }
}

// A ribbon description the host refused whole leaves no control for any
// command: a click of the ribbon's own word says so, where it named that
// same word as the command's word there.
TEST_F(ScenarioRunnerTest, AClickOnARibbonTheHostRefusedSaysItHasNoControlForTheCommand) {
    const std::string program = InstallCopy("damaged");
    const std::string ribbon = Path("damaged/share/quillfen/ribbon/quillfen_ribbon.xml");
    std::string xml = Read(ribbon);
    const std::string tools = "<group id=\"grpTools\"";
    xml.replace(xml.find(tools), tools.size(), "<group id=\"\"");
    Write(ribbon, xml);
    Write(Path("scenario.qfs"), "msgbox OK\nconnect\nclick aboutquillfen\n");
    auto r = RunProgram({"run", "scenario.qfs", "--home", Path("home")}, {}, "", program);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is damaged: one of its controls has an empty id"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("scenario.qfs:3: click aboutquillfen: the ribbon (host version 16.0) has no control for "
                         "that command\n"),
              std::string::npos)
        << r.err;
}

// A folder is called a folder, a pipe or a device (a link to one) no file,
// neither of them opened, and a file that is no picture is called so, with
// the host's own words.
TEST_F(ScenarioRunnerTest, AFolderOrAFileThatIsNoPictureIsNamedAsSuch) {
    fs::create_directories(Path("pictures"));
    ASSERT_EQ(::mkfifo(Path("pipe.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Path("zero.png"));
    fs::create_symlink("/dev/urandom", Path("noise.png"));
    struct Case {
        const char* script;
        std::string says;
    };
    const Case cases[] = {
        {"shape picture B2 pictures\n", "scenario.qfs:1: shape picture \"pictures\": " + Path("pictures") +
                                            " is a folder, not a picture file"},
        {"shape picture B2 pipe.png\n", "scenario.qfs:1: shape picture \"pipe.png\": " + Path("pipe.png") +
                                            " is a named pipe, not a picture file"},
        {"shape picture B2 zero.png\n", "scenario.qfs:1: shape picture \"zero.png\": " + Path("zero.png") +
                                            " is a device, not a picture file"},
        {"shape picture B2 noise.png\n", "scenario.qfs:1: shape picture \"noise.png\": " + Path("noise.png") +
                                             " is a device, not a picture file"},
        {"shape picture B2 scenario.qfs\n",
         "scenario.qfs:1: shape picture \"scenario.qfs\": the file is not a picture or is damaged; the host inserts PNG, "
         "JPEG, GIF, BMP, TIFF, ICO and WebP files (Unable to get the AddPicture property of the Shapes class)"},
        {"put A1 x\ndump pictures\n", "scenario.qfs:2: dump: " + Path("pictures") + " is a folder; a dump is written "
                                                                                   "to a file, such as state.json"},
    };
    for (const Case& c : cases) {
        auto r = RunScenario(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.script << " -> " << r.err;
    }
    auto r = RunScenario("put A1 x\n", {"--dump", Path("pictures")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--dump " + Path("pictures") + " is a folder"), std::string::npos) << r.err;
}

// A picture file the user may not read is named with the system's reason
// (a superuser reads any file: the program runs without the privilege).
TEST_F(ScenarioRunnerTest, APictureFileTheUserMayNotReadIsNamedWithTheSystemsReason) {
    WritePng(Path("secret.png"), 4, 2);
    ASSERT_EQ(::chmod(Path("secret.png").c_str(), 0), 0);
    const int status = quillfen::testing::InChildProcess([&] {
        if (!quillfen::testing::DropCapabilities()) return 2;
        return RunScenario("put A1 kept\nshape picture B2 secret.png\n").status;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Read(Path("stderr.txt")),
              "scenario.qfs:2: shape picture \"secret.png\": " + Path("secret.png") + ": Permission denied\n");
}

// A picture file the host refuses from its header as too large is refused
// in the host's words alone, and nothing of it is decoded (a 100-byte PGM
// that says 100,000 x 100,000 is 10 GB decoded). A missing file is named by
// the path looked for.
TEST_F(ScenarioRunnerTest, APictureRefusedAsTooLargeIsNeverDecodedAndKeepsTheHostsReason) {
    fs::create_directories(Path("out"));
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(Path("out/" + name), std::ios::binary) << bytes;
    };
    // A bitmap of 40,000 x 40,000, its headers alone.
    write("huge.bmp", std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x40\x9c\0\0\x40\x9c\0\0\1\0\x18\0", 30) +
                          std::string(24, '\0'));
    // A GIF whose screen and image are 65,535 x 65,535.
    write("huge.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\0\0\0\x2C\0\0\0\0\xFF\xFF\xFF\xFF\0\2\2\x4C\0\0\x3B", 28));
    // A picture of A1:XFD1: over a million pixels wide, 20 high.
    write("wide.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x10\0\0\0\0\0\x14\x08\x02\0\0\0", 29) +
                          std::string(40, '\0'));
    struct Case {
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {"wide.png", "shape picture \"wide.png\": The picture is too large to insert."},
        {"huge.bmp", "shape picture \"huge.bmp\": The picture is too large to insert."},
        {"huge.gif", "shape picture \"huge.gif\": The picture is too large to insert."},
        {"logo.png", "shape picture \"logo.png\": " + Path("out/logo.png") + ": The specified file wasn't found."},
    };
    for (const Case& c : cases) {
        const RunOptions options = InProcess();
        std::ostringstream out, err;
        const unsigned long decodes = standin::PictureDecoder::Decodes();
        {
            ScenarioRunner runner(options, out, err);
            EXPECT_EQ(runner.Run(Scenario::Parse("workbook new\nshape picture B2 " + c.file + "\n")), 1);
        }
        EXPECT_EQ(err.str(), "scenario.qfs:2: " + c.says + "\n");
        EXPECT_EQ(standin::PictureDecoder::Decodes(), decodes) << c.file;
    }
}

// A picture whose decode uses up its processor time fails its line told so,
// with the seconds the decode had; the sheet stays as it was.
TEST_F(ScenarioRunnerTest, APictureWhoseDecodeUsesUpItsProcessorTimeIsToldSo) {
    fs::create_directories(Path("out"));
    WritePng(Path("out/slow.png"), 4, 2);
    standin::PictureDecoder::SetDecoder([](const standin::PictureFile&, const standin::PictureHeader&,
                                           const standin::PixelCanvas&) -> standin::ReadOutcome {
        volatile unsigned long n = 0;
        while (true) n = n + 1;
    });
    standin::Limits::SetDecodeTimes(1, 10);
    const RunOptions options = InProcess();
    std::ostringstream out, err;
    {
        ScenarioRunner runner(options, out, err);
        EXPECT_EQ(runner.Run(Scenario::Parse("workbook new\nshape picture B2 slow.png\n")), 1);
    }
    standin::PictureDecoder::SetDecoder(nullptr);
    standin::Limits::SetDecodeTimes(30, 60);
    EXPECT_EQ(err.str(), "scenario.qfs:2: shape picture \"slow.png\": The picture took more than 1 s of processor time to "
                         "decode.\n");
}

// Files that crashed the program, hung it or swelled it, each the whole
// file: of types the host does not insert (TGA, PSD, OpenEXR, WBMP, PGM,
// PPM), or headers whose pixels are missing. Each fails its own line,
// naming the file, before any decoder sees it; the cell written before
// stays and no shape is added.
TEST_F(ScenarioRunnerTest, HostileFilesFailTheirLineAndLeaveTheSheetAsItWas) {
    auto hex = [](const std::string& digits) {
        std::string bytes;
        for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
        return bytes;
    };
    auto le = [](uint32_t v, int n) {
        std::string b;
        for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    auto be = [](uint32_t v, int n) {
        std::string b;
        for (int i = n - 1; i >= 0; --i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    const std::string tga = std::string("\0\0\0", 3) + le(0, 2) + le(0, 2) + std::string(1, '\0') + le(0, 2) + le(0, 2) +
                            le(8192, 2) + le(8192, 2) + "\x20\x08";
    const std::pair<const char*, std::string> files[] = {
        {"crash32.tga", hex("40000a0047000000000000000d00070020088c000000fe0c00070eff151c23ff")},
        {"crash151.psd",
         hex("3842505300010000000000000003000000070000000d0008000300000000000000363842494d03ed000000000010004800000001"
             "000100480000000100013842494d03ef00000000000e00000000000000000000006400000000000800000000000000000001000e"
             "000e000e000e000e000e0002000e000e000e000e000e000e0002000e000e000e000e000e000e00020c54d250ce4cca")},
        {"hang68.exr", hex("762f3101020000006368616e6e656c730063686c697374003700000042000100000000000000010000000100"
                           "000047000100000000000000010000000100da0052000100")},
        {"hang2.wbmp", std::string("\0\xFF", 2)},
        {"t.tga", tga.substr(0, 2) + '\2' + tga.substr(3)},
        {"r.tga", tga.substr(0, 2) + '\x0A' + tga.substr(3) + "\xFF\x01\x02\x03\x04"},
        {"b.bmp", "BM" + le(54, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(8192, 4) + le(8192, 4) + le(1, 2) + le(24, 2) +
                      le(0, 4) + le(0, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4)},
        {"channels.psd", "8BPS" + be(1, 2) + std::string(6, '\0') + be(56, 2) + be(8192, 4) + be(8192, 4) + be(16, 2) +
                             be(3, 2) + std::string(14, '\0')},
        {"negative.pgm", "P5\n-5 -5\n255\n"},
        {"wide.ppm", "P6\n4294967297 1\n255\n\0\0\0"s},
        {"nodata.png", hex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000049454e44ae426082")},
    };
    for (const auto& [file, bytes] : files) {
        Write(Path(file), bytes);
        auto r = RunScenario(std::string("version 16.0\nconnect\nput B2 kept\nshape picture C4 ") + file + "\ndump d.json\n",
                             {"--dump", Path("end.json")});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_NE(r.err.find("scenario.qfs:4: shape picture \"" + std::string(file) +
                             "\": the file is not a picture or is damaged; the host inserts PNG, JPEG, GIF, BMP, TIFF, "
                             "ICO and WebP files (Unable to get the AddPicture property of the Shapes class)"),
                  std::string::npos)
            << file << ": " << r.err;
        const Json dump = Json::parse(Read(Path("end.json")));
        const Json& sheet = Sheet(dump, "Sheet1");
        EXPECT_TRUE(sheet["shapes"].empty()) << file;
        ASSERT_EQ(sheet["cells"].size(), 1u) << file;
        EXPECT_EQ(sheet["cells"][0]["value"], "kept") << file;
        EXPECT_EQ(Read(Path(file)), bytes) << file;
    }
}

// Each malformed or impossible use fails its line, names it, and exits 1.
TEST_F(ScenarioRunnerTest, MalformedUsesFailTheirLine) {
    struct Case {
        const char* script;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"put A1 x\nsetting Colour Blue\n", 2, "\"Colour\" is not a configuration key"},
        {"setting FlowDirection left\n", 1, "FlowDirection takes a whole number from -32768 to 32767, not \"left\""},
        {"setting FlowDirection 70000\n", 1, "FlowDirection takes a whole number"},
        {"setting SmartSizing maybe\n", 1, "SmartSizing takes True or False"},
        {"setting FontSize big\n", 1, "FontSize takes a number"},
        {"setting FontSize\n", 1, "setting: the value is missing"},
        {"shape\n", 1, "shape: what to do is missing"},
        {"shape draw B2\n", 1, "\"draw\" is not one of add"},
        {"shape add B2\n", 1, "\"B2\" is not an AutoShape type number"},
        {"shape add 1\n", 1, "the cell is missing"},
        {"shape add 999 B2\n", 1, "shape add 999: The specified value is out of range"},
        {"shape line B2\n", 1, "the end cell is missing"},
        {"shape line B2 C3 D4\n", 1, "unexpected \"D4\""},
        {"shape group Rectangle 1\n", 1, "name two shapes or more"},
        {"shape rename Rectangle 1\n", 1, "OLD NAME | NEW NAME"},
        {"shape delete\n", 1, "the shape name is missing"},
        {"shape delete A | B\n", 1, "name one shape"},
        {"shape select A | \n", 1, "a shape name is empty"},
        {"shape add 1 B2\nshape group Rectangle 1 | Oval 9\n", 2, "shape group \"Rectangle 1\" | \"Oval 9\": The item"},
        {"shape add 1 B2\nshape delete Oval 9\n", 2, "shape delete \"Oval 9\": The item with the specified name"},
        {"shape add 1 B2\nshape ungroup Rectangle 1\n", 2, "shape ungroup \"Rectangle 1\": This member can only"},
        {"shape add 1 NotACell\n", 1, "shape add NotACell: Method 'Range'"},
        {"chartsheet\n", 1, "the text is missing"},
        {"chartsheet Sheet1\n", 1, "already has a sheet \"Sheet1\""},
        {"paste-block B2\n", 1, "the values are missing"},
        {"paste-block B2 \"a; b\n", 1, "not closed"},
        {"events maybe\n", 1, "events: say \"on\" or \"off\""},
        {"events\n", 1, "on or off is missing"},
        {"printer\n", 1, "the paper sizes are missing"},
        {"printer A4\n", 1, "\"A4\" is not a paper size number"},
        {"answer frmStyles mousedown picPanel(0) 10\n", 1, "\"mousedown picPanel(0) 10\" is incomplete"},
        {"answer frmStyles mouseup picPanel(0) ten 5\n", 1, "needs a control and two numbers X Y"},
        {"answer frmStyles mousemove picPanel(0) 1 2 3\n", 1, "needs a control and two numbers X Y"},
        {"shape picture\n", 1, "shape: the cell is missing"},
        {"shape picture B2\n", 1, "shape picture: the picture file is missing"},
        {"shape picture B2 \"\"\n", 1, "shape picture: the picture file is missing"},
        {"put A1 x\nshape picture B2 missing.png\n", 2, "/missing.png: The specified file wasn't found."},
        {"shape picture B2 home\n", 1, "shape picture \"home\": " },
        {"shape picture B2 scenario.qfs\n", 1, "shape picture \"scenario.qfs\": "},
        {"shape picture NotACell logo.png\n", 1, "shape picture NotACell: Method 'Range'"},
        {"chartsheet Chart\nshape picture B2 x.png\n", 2, "shape picture B2: The reference is not on a worksheet"},
        {"format\n", 1, "format: the range is missing"},
        {"format B2\n", 1, "format: say regular, bold, italic or bold italic"},
        {"format B2 underline\n", 1, "\"underline\" is not a font style"},
        {"format B2 regular italic\n", 1, "format: say regular, bold, italic or bold italic"},
        {"format B2 bold bold\n", 1, "format: \"bold\" is written twice"},
        {"format NotACell bold\n", 1, "format NotACell: Method 'Range'"},
        {"answer frmStart pick iGridTemplates\n", 1, "dialog step \"pick iGridTemplates\" is incomplete"},
        {"connect\nanswer frmStart click optGrid(2); pick iGridTemplates FileName Nope.xlt; click cmdOK\n"
         "click startflowcharting\n",
         3, "iGridTemplates has no row showing \"Nope.xlt\""},
        {"connect\nanswer frmStart click optGrid(2); pick iGridTemplates Colour A.xlt; click cmdOK\n"
         "click startflowcharting\n",
         3, "iGridTemplates has no column Colour"},
    };
    for (const Case& c : cases) {
        auto r = RunScenario(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        std::string where = "scenario.qfs:" + std::to_string(c.line) + ": ";
        EXPECT_NE(r.err.find(where), std::string::npos) << c.script << " -> " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.script << " -> " << r.err;
    }
}

}  // namespace
}  // namespace quillfen::app
