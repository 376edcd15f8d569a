#include "Scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace quillfen::app {
namespace {

TEST(ScenarioTest, ReadsEveryActionOfTheLanguage) {
    auto actions = Scenario::Parse(
        "# an order\n"
        "\n"
        "version 12.0\n"
        "connect\n"
        "connect-late\n"
        "workbook new\n"
        "sheet Orders 2008\n"
        "put B3 Receive order\n"
        "type C4 \"  Check stock; again | \\\"now\\\"  \"\n"
        "enter Ship\n"
        "paste B2 One | \"Two | three\" |  Four \n"
        "clear B2:D4\n"
        "select Sheet2!A1\n"
        "edit on\n"
        "click startflowcharting\n"
        "save\n"
        "print\n"
        "close\n"
        "close cancel\n"
        "answer frmStart set txtCell C3; check chkStartTerminator; click cmdOK;\n"
        "msgbox Yes\n"
        "inputbox B7\n"
        "inputbox cancel\n"
        "savefile out/chart.png png\n"
        "savefile \"my chart.gif\"\n"
        "savefile cancel\n"
        "folder /tmp/x\n"
        "dump state.json\n"
        "disconnect\n");
    ASSERT_EQ(actions.size(), 27u);
    EXPECT_EQ(actions[0].line, 3);
    EXPECT_EQ(actions[0].words, std::vector<std::string>{"12.0"});
    EXPECT_EQ(actions[4].texts, std::vector<std::string>{"Orders 2008"});
    EXPECT_EQ(actions[5].words, std::vector<std::string>{"B3"});
    EXPECT_EQ(actions[5].texts, std::vector<std::string>{"Receive order"});
    EXPECT_EQ(actions[6].texts, std::vector<std::string>{"  Check stock; again | \"now\"  "});
    EXPECT_EQ(actions[8].texts, (std::vector<std::string>{"One", "Two | three", "Four"}));
    EXPECT_EQ(actions[16].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[17].texts,
              (std::vector<std::string>{"set txtCell C3", "check chkStartTerminator", "click cmdOK"}));
    EXPECT_EQ(actions[18].words, std::vector<std::string>{"Yes"});
    EXPECT_EQ(actions[19].texts, std::vector<std::string>{"B7"});
    EXPECT_EQ(actions[20].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[21].texts, (std::vector<std::string>{"out/chart.png", "png"}));
    EXPECT_EQ(actions[22].texts, (std::vector<std::string>{"my chart.gif", ""}));
    EXPECT_EQ(actions[23].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[26].verb, "disconnect");
}

TEST(ScenarioTest, DialogStepsKeepTheirQuotesForTheDialog) {
    auto actions = Scenario::Parse("answer frmStart set txtTerminator \"Begin; here\"; click cmdOK\n");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].texts, (std::vector<std::string>{"set txtTerminator \"Begin; here\"", "click cmdOK"}));
}

TEST(ScenarioTest, AnEmptyQuotedTextIsAText) {
    auto actions = Scenario::Parse("type B2 \"\"\n");
    EXPECT_EQ(actions[0].texts, std::vector<std::string>{""});
}

TEST(ScenarioTest, MalformedLinesNameTheirLine) {
    struct Case {
        const char* script;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"connect\nfly away\n", 2, "unknown action"},
        {"\n\ntype B3\n", 3, "text is missing"},
        {"type\n", 1, "cell is missing"},
        {"put B3 \"open\n", 1, "not closed"},
        {"put B3 \"done\" extra\n", 1, "follows a quoted text"},
        {"version 17.0\n", 1, "from 9.0 to 16.0"},
        {"version twelve\n", 1, "from 9.0 to 16.0"},
        {"version 12.0 now\n", 1, "unexpected"},
        {"connect now\n", 1, "unexpected"},
        {"close softly\n", 1, "close cancel"},
        {"workbook old\n", 1, "workbook new"},
        {"edit maybe\n", 1, "on"},
        {"msgbox Maybe\n", 1, "not one of"},
        {"answer frmStart\n", 1, "empty"},
        {"answer frmStart click cmdOK;; click cmdCancel\n", 1, "empty"},
        {"answer frmStart wave cmdOK\n", 1, "unknown dialog step"},
        {"answer frmStart cell iGrid 2\n", 1, "incomplete"},
        {"answer frmStart set txtCell\n", 1, "needs a text"},
        {"savefile chart.png svg\n", 1, "not a picture type"},
        {"paste B2\n", 1, "values are missing"},
        {"inputbox\n", 1, "missing"},
        {"dump\n", 1, "missing"},
        {"click\n", 1, "missing"},
    };
    for (const Case& c : cases) {
        try {
            Scenario::Parse(c.script);
            ADD_FAILURE() << "no error for: " << c.script;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.script;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.script << " -> " << e.what();
        }
    }
}

// The first cells of the reference's tables under a heading, each with its
// example (the row's last cell) checked to be written.
std::set<std::string> ReferenceForms(const std::string& doc, const std::string& heading, const std::string& until) {
    std::set<std::string> forms;
    size_t from = doc.find("\n" + heading + "\n");
    EXPECT_NE(from, std::string::npos) << heading;
    size_t to = until.empty() ? doc.size() : doc.find("\n" + until + "\n", from);
    std::istringstream in(doc.substr(from, to - from));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        size_t close = line.find('`', 3);
        forms.insert(line.substr(3, close - 3));
        size_t last = line.rfind(" | ");
        EXPECT_TRUE(last != std::string::npos && line.compare(last + 3, 1, "`") == 0) << "no example: " << line;
    }
    return forms;
}

TEST(ScenarioTest, TheReferenceListsEveryLineAndStepTheParserAccepts) {
    const char* src = std::getenv("QF_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : QF_RESOURCES_DIR "/..") + "/docs/scenarios.md");
    ASSERT_TRUE(in) << "docs/scenarios.md";
    std::stringstream doc;
    doc << in.rdbuf();
    auto lines = Scenario::LineForms(), steps = Scenario::StepForms();
    EXPECT_EQ(ReferenceForms(doc.str(), "## Lines", "## Command words"), std::set<std::string>(lines.begin(), lines.end()));
    EXPECT_EQ(ReferenceForms(doc.str(), "## Dialog steps", "## Lists in grids"),
              std::set<std::string>(steps.begin(), steps.end()));
    // And the parser knows each form it lists.
    for (const auto& form : lines) {
        try {
            Scenario::Parse(form + "\n");
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).find("unknown action"), std::string::npos) << form;
            EXPECT_EQ(std::string(e.what()).find("is not one of add"), std::string::npos) << form;
        }
    }
    for (const auto& step : steps) {
        try {
            Scenario::Parse("answer frmStart " + step + "\n");
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).find("unknown dialog step"), std::string::npos) << step;
        }
    }
}

TEST(ScenarioTest, BoxAnswersByName) {
    EXPECT_EQ(Scenario::BoxAnswer("OK"), 1);
    EXPECT_EQ(Scenario::BoxAnswer("No"), 7);
    EXPECT_EQ(Scenario::BoxAnswer("ok"), 0);
}

}  // namespace
}  // namespace quillfen::app
