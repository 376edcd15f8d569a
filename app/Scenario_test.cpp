/*
 * Checks the scenario parser through Scenario::Parse and its helpers. Each test feeds script text
 * and either compares the returned actions' verb, line, words and texts, or catches the
 * ScenarioError and checks its line and a fragment of its message. Words hold bare tokens such as
 * cells, versions and cancel. Texts hold free or quoted text after unquoting. One test ties the
 * parser to docs/scenarios.md by comparing the forms in its tables with LineForms and StepForms,
 * so a form added to only one side fails. Other tests cover byte order marks, control characters,
 * and reporting several bad lines from one parse.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace quillfen::app {
namespace {

using namespace std::string_literals;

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
    // The script has twenty-nine lines, and the comment and blank line drop out, leaving
    // twenty-seven actions indexed from 0 (version) to 26 (disconnect).
    ASSERT_EQ(actions.size(), 27u);
    EXPECT_EQ(actions[0].line, 3);
    EXPECT_EQ(actions[0].words, std::vector<std::string>{"12.0"});
    // An unquoted text runs to the end of the line with its inner spaces kept, so sheet takes
    // Orders 2008 whole as one text.
    EXPECT_EQ(actions[4].texts, std::vector<std::string>{"Orders 2008"});
    EXPECT_EQ(actions[5].words, std::vector<std::string>{"B3"});
    EXPECT_EQ(actions[5].texts, std::vector<std::string>{"Receive order"});
    // A quoted text keeps its leading and trailing spaces, semicolons and bars, and loses only its
    // outer quotes and the backslashes before inner quotes.
    EXPECT_EQ(actions[6].texts, std::vector<std::string>{"  Check stock; again | \"now\"  "});
    // paste splits on bars outside quotes and trims each unquoted value, so the space after Four
    // goes while the quoted value keeps its bar.
    EXPECT_EQ(actions[8].texts, (std::vector<std::string>{"One", "Two | three", "Four"}));
    // A cancel form puts cancel in words, not texts, which tells it from a value: inputbox B7
    // gives a text, inputbox cancel a word.
    EXPECT_EQ(actions[16].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[17].texts,
              (std::vector<std::string>{"set txtCell C3", "check chkStartTerminator", "click cmdOK"}));
    EXPECT_EQ(actions[18].words, std::vector<std::string>{"Yes"});
    EXPECT_EQ(actions[19].texts, std::vector<std::string>{"B7"});
    EXPECT_EQ(actions[20].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[21].texts, (std::vector<std::string>{"out/chart.png", "png"}));
    // A savefile without a type still gives two texts, the second one empty.
    EXPECT_EQ(actions[22].texts, (std::vector<std::string>{"my chart.gif", ""}));
    EXPECT_EQ(actions[23].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[26].verb, "disconnect");
}

// What stops a scenario before it runs names the close ones of what was
// meant: the steps, the dialog's own controls, the configuration keys and
// the picture types.
TEST(ScenarioTest, AMisspeltWordIsNamedWithTheCloseOnesWhenTheLineIsRead) {
    struct Case {
        const char* script;
        const char* says;
    };
    // The suggestion comes from the kind of word at fault: step verbs, the named dialog's own
    // controls, configuration keys or picture types. When nothing is close, the whole list is
    // given instead, as for cmdYes and svg. An index past a control array's end suggests each item
    // of the array. A fragment ending in a comma fixes only the start of a list.
    const Case cases[] = {
        {"answer frmStart clik cmdOK\n", "unknown dialog step \"clik cmdOK\"; did you mean click?"},
        {"answer frmStart click cmdOKK\n",
         "dialog step \"click cmdOKK\": frmStart has no control cmdOKK; did you mean cmdOK? its controls are "
         "chkStartTerminator, txtTerminator, "},
        {"answer frmTerminator set txtCel C3; click cmdOK\n", "frmTerminator has no control txtCel; did you mean txtCell?"},
        {"answer frmStart click optGrid(3)\n",
         "frmStart has no control optGrid(3); did you mean optGrid(0), optGrid(1) or optGrid(2)?"},
        {"answer frmTerminator click cmdYes\n",
         "frmTerminator has no control cmdYes; its controls are txtTerminator, chkSetDefaultTerminatorText, txtCell, "
         "cmdSelectRange, cmdOK and cmdCancel"},
        {"setting FlowDirectoin 1\n", "setting: \"FlowDirectoin\" is not a configuration key; did you mean FlowDirection?"},
        {"setting Colour Blue\n", "setting: \"Colour\" is not a configuration key; the keys are AddFlowLine, "},
        {"setting FlowDirection left\n", "setting: FlowDirection takes a whole number from -32768 to 32767, not \"left\""},
        {"savefile chart.jpg jpeg\n", "savefile: \"jpeg\" is not a picture type; did you mean jpg?"},
        {"savefile chart svg\n", "savefile: \"svg\" is not a picture type; the types are bmp, emf, gif, jpg, png and tif"},
    };
    // Parse must throw for every case; returning normally is itself a failure.
    for (const Case& c : cases) {
        try {
            Scenario::Parse(c.script);
            ADD_FAILURE() << "no error for: " << c.script;
        } catch (const ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.script << " -> " << e.what();
        }
    }
    // An item of a control array is found however its index is written.
    EXPECT_NO_THROW(Scenario::Parse("answer frmStart click optGrid(02); click cmdOK\n"));
}

// A control the dialog has but that nothing listens to (a picture, a
// label) is said to be there, and what a step can act on is listed.
TEST(ScenarioTest, AStepOnAControlThatAnswersNothingSaysTheControlIsThere) {
    struct Case {
        const char* step;
        const char* says;
    };
    // The refusal names what the control does not answer: a click, the mouse, or any step at all.
    // A name the dialog lacks lists only the controls a step can act on.
    const Case cases[] = {
        {"click Image1", "dialog step \"click Image1\": frmAbout has Image1, but it does not answer a click; the "
                         "controls a step can act on are cmdWebLink and cmdOK"},
        {"mousedown lblTitle 5 5", "frmAbout has lblTitle, but it does not answer the mouse;"},
        {"set lblVersion 2.0", "frmAbout has lblVersion, but it answers no step;"},
        {"click Image2", "frmAbout has no control Image2; its controls are cmdWebLink and cmdOK"},
    };
    for (const Case& c : cases) {
        try {
            // Each step sits in a full answer line closed by click cmdOK, so the error can only
            // come from the step under test.
            Scenario::Parse("answer frmAbout " + std::string(c.step) + "; click cmdOK\n");
            ADD_FAILURE() << "no error for: " << c.step;
        } catch (const ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.step << " -> " << e.what();
        }
    }
}

// A control character is written out, and the message goes on after it.
TEST(ScenarioTest, AControlCharacterInALineIsShownWrittenOut) {
    try {
        // The s suffix makes a std::string so the embedded NUL is kept; a plain literal would end
        // the script after fly.
        Scenario::Parse("fly\0away\x1B[2J now\n"s);
        ADD_FAILURE() << "no error";
    } catch (const ScenarioError& e) {
        // All() pairs each line number with its message; NUL and ESC appear as \x escapes, and the
        // characters after them stay in the message.
        EXPECT_EQ(e.All().at(0).second, "unknown action \"fly\\x00away\\x1B[2J\"");
        EXPECT_STREQ(e.what(), "unknown action \"fly\\x00away\\x1B[2J\"");
    }
    // Visible escapes NUL and DEL but leaves a tab as it is.
    EXPECT_EQ(Scenario::Visible("a\0b\tc\x7F"s), "a\\x00b\tc\\x7F");
}

TEST(ScenarioTest, DialogStepsKeepTheirQuotesForTheDialog) {
    // Inside answer, the quotes around a step's text pass on to the dialog, and a semicolon
    // between them does not end the step.
    auto actions = Scenario::Parse("answer frmStart set txtTerminator \"Begin; here\"; click cmdOK\n");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].texts, (std::vector<std::string>{"set txtTerminator \"Begin; here\"", "click cmdOK"}));
}

TEST(ScenarioTest, AnEmptyQuotedTextIsAText) {
    // Two quotes with nothing between make one empty text, so type does not report its text as
    // missing.
    auto actions = Scenario::Parse("type B2 \"\"\n");
    EXPECT_EQ(actions[0].texts, std::vector<std::string>{""});
}

TEST(ScenarioTest, MalformedLinesNameTheirLine) {
    struct Case {
        const char* script;
        int line;
        const char* says;
    };
    // Each fragment is checked together with a line number, so blank lines before a fault still
    // count. Numbers too large for any integer are echoed as written, not as an overflowed value.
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
        {"click startflowchartin\n", 1, "\"startflowchartin\" is not a command word; did you mean startflowcharting?"},
        {"click go\n", 1, "is not a command word; the command words are checkforupdates, helpcontents"},
        {"answer frmStrat click cmdOK\n", 1,
         "the add-in has no dialog \"frmStrat\"; did you mean frmStart? its dialogs are frmAbout, "},
        {"put AA0 x\n", 1, "put: \"AA0\" has no row 0: rows go from 1 to 1048576"},
        {"type XFE3 x\n", 1, "type: \"XFE3\" is past the last column, XFD"},
        {"type B2:C3 x\n", 1, "type: \"B2:C3\" is a range; a cell is wanted here"},
        {"put B2:C0 x\n", 1, "has no row 0"},
        {"paste 3B x\n", 1, "paste: \"3B\" is not a cell address such as B3 or Sheet2!B3"},
        {"paste B1048576 a | b\n", 1, "paste B1048576: the block of 2 rows by 1 column does not fit on the sheet"},
        {"paste-block XFC1 a; b; c; d\n", 1,
         "paste-block XFC1: the block of 1 row by 4 columns does not fit on the sheet there (its last column would "
         "be past XFD)"},
        {"answer frmStart click optGrid(99999999999999999999)\n", 1,
         "dialog step \"click optGrid(99999999999999999999)\": the index 99999999999999999999 of optGrid is not a "
         "number from 0 to 32767"},
        {"answer frmStart click optGrid(x)\n", 1, "the index x of optGrid is not a number"},
        {"answer frmStart key F99999999999999999999\n", 1,
         "\"F99999999999999999999\" is not a key; the keys are ENTER, ESC, TAB and F1 to F12"},
        {"answer frmStart key F13\n", 1, "is not a key"},
        {"answer frmSettings row iGridShapes 99999999999999999999\n", 1,
         "the row 99999999999999999999 is not a number from 1 to 2147483647"},
        {"answer frmSettings cell iGridShapes 0 prefix P\n", 1, "the row 0 is not a number from 1"},
        {"answer frmSettings rows iGridShapes 1 99999999999999999999\n", 1, "the row 99999999999999999999"},
        {"answer frmInsertTree scroll scrSpacing 99999\n", 1, "the value 99999 is not a whole number from -32768"},
        {"font Arial\n", 1, "font: write font NAME SIZE [bold] [italic], or font cancel"},
        {"font 12\n", 1, "font: write font NAME SIZE"},
        {"font Arial 0\n", 1, "font: the size 0 is not from 1 to 1638 points"},
        {"font Arial 99999999999999999999\n", 1, "is not from 1 to 1638 points"},
        {"font Arial 10 bold bold\n", 1, "font: \"bold\" is written twice"},
        {"colour red\n", 1, "colour: \"red\" is not a colour written #RRGGBB"},
        {"colour #12345\n", 1, "is not a colour written #RRGGBB"},
        {"colour\n", 1, "the colour is missing"},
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
    // The heading is matched with a newline on each side, so a longer heading with the same start
    // does not match; the section starts at the newline before it.
    size_t from = doc.find("\n" + heading + "\n");
    EXPECT_NE(from, std::string::npos) << heading;
    // An empty until reads to the end of the document. If until is not found, to is npos and
    // substr takes the rest.
    size_t to = until.empty() ? doc.size() : doc.find("\n" + until + "\n", from);
    std::istringstream in(doc.substr(from, to - from));
    for (std::string line; std::getline(in, line);) {
        // Only rows whose first cell opens with a backquote count as forms; every other line is
        // skipped.
        if (line.rfind("| `", 0) != 0) continue;
        size_t close = line.find('`', 3);
        // The form is the text between the backquote at index 2 and the next one, so a row
        // beginning | `put CELL TEXT` gives put CELL TEXT.
        forms.insert(line.substr(3, close - 3));
        // The last cell begins after the last " | " and must open with a backquote, so every
        // listed form has a written example.
        size_t last = line.rfind(" | ");
        EXPECT_TRUE(last != std::string::npos && line.compare(last + 3, 1, "`") == 0) << "no example: " << line;
    }
    return forms;
}

TEST(ScenarioTest, TheReferenceListsEveryLineAndStepTheParserAccepts) {
    // QF_SOURCE_DIR, when set, names the source tree; otherwise the path is the parent of the
    // compile-time QF_RESOURCES_DIR.
    const char* src = std::getenv("QF_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : QF_RESOURCES_DIR "/..") + "/docs/scenarios.md");
    ASSERT_TRUE(in) << "docs/scenarios.md";
    std::stringstream doc;
    doc << in.rdbuf();
    auto lines = Scenario::LineForms(), steps = Scenario::StepForms();
    // Comparing sets checks both directions at once: a form documented but not accepted, or
    // accepted but not documented, fails. Order and duplicates do not matter.
    EXPECT_EQ(ReferenceForms(doc.str(), "## Lines", "## Command words"), std::set<std::string>(lines.begin(), lines.end()));
    EXPECT_EQ(ReferenceForms(doc.str(), "## Dialog steps", "## Lists in grids"),
              std::set<std::string>(steps.begin(), steps.end()));
    // And the parser knows each form it lists.
    for (const auto& form : lines) {
        // A listed form may still fail on its placeholders, so only an error saying the action
        // itself is unknown counts against it.
        try {
            Scenario::Parse(form + "\n");
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).find("unknown action"), std::string::npos) << form;
            EXPECT_EQ(std::string(e.what()).find("is not one of add"), std::string::npos) << form;
        }
    }
    for (const auto& step : steps) {
        try {
            // Each step is tried on frmStart, which may lack the control it names, so only an
            // unknown-step error fails.
            Scenario::Parse("answer frmStart " + step + "\n");
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).find("unknown dialog step"), std::string::npos) << step;
        }
    }
}

TEST(ScenarioTest, AByteOrderMarkAtTheStartIsSkipped) {
    // The mark is split from the next text with adjacent literals, because a hex escape would
    // swallow following hex letters such as the c of connect below.
    auto actions = Scenario::Parse("\xEF\xBB\xBF" "version 12.0\nput B3 x\n");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].verb, "version");
    // Elsewhere it is no blank.
    EXPECT_THROW(Scenario::Parse("put B3 x\n\xEF\xBB\xBF" "connect\n"), ScenarioError);
}

TEST(ScenarioTest, SeveralByteOrderMarksAtTheStartAreSkippedAsOne) {
    for (const char* text : {"\xEF\xBB\xBF\xEF\xBB\xBF" "version 12.0\nput B3 x\n",
                             "\xEF\xBB\xBF \xEF\xBB\xBF" "version 12.0\nput B3 x\n"}) {
        // Repeated marks, even with a space between, are all dropped before the first line, so
        // version is still the first action.
        auto actions = Scenario::Parse(text);
        ASSERT_EQ(actions.size(), 2u) << text;
        EXPECT_EQ(actions[0].verb, "version") << text;
    }
}

TEST(ScenarioTest, EveryMalformedLineIsReported) {
    try {
        // Parsing goes on past a bad line, so fly, the textless put B3 and click go are all
        // collected. The blank fourth line only advances the count, and the good last line adds
        // nothing.
        Scenario::Parse("connect\nfly\nput B3\n\nclick go\nput B4 fine\n");
        ADD_FAILURE() << "no error";
    } catch (const ScenarioError& e) {
        ASSERT_EQ(e.All().size(), 3u);
        // Line() is the line of the first error collected.
        EXPECT_EQ(e.Line(), 2);
        EXPECT_EQ(e.All()[1].first, 3);
        EXPECT_EQ(e.All()[2].first, 5);
        EXPECT_NE(e.All()[2].second.find("is not a command word"), std::string::npos);
    }
}

TEST(ScenarioTest, FontAndColourAnswersAreRead) {
    // A font name may be quoted or run over several words and ends before the size. The flags come
    // out in a fixed order, bold before italic, whatever order they were written in. Cell
    // addresses with a sheet, with $ signs, or written as a range are accepted.
    auto actions = Scenario::Parse(
        "font \"Arial Black\" 11 bold\nfont Times New Roman 9.5 italic bold\nfont cancel\n"
        "colour #C00000\ncolour cancel\nput Sheet2!$B$3 x\nput B2:D4 x\n");
    ASSERT_EQ(actions.size(), 7u);
    EXPECT_EQ(actions[0].texts, std::vector<std::string>{"Arial Black"});
    EXPECT_EQ(actions[0].words, (std::vector<std::string>{"11", "bold"}));
    EXPECT_EQ(actions[1].texts, std::vector<std::string>{"Times New Roman"});
    EXPECT_EQ(actions[1].words, (std::vector<std::string>{"9.5", "bold", "italic"}));
    EXPECT_EQ(actions[2].words, std::vector<std::string>{"cancel"});
    EXPECT_EQ(actions[3].words, std::vector<std::string>{"#C00000"});
    // The host keeps red in the low byte.
    EXPECT_EQ(Scenario::Colour("#C00000"), 0x0000C0);
    // Blue lands in the high byte and lower-case hex digits are read. Without the leading # the
    // result is -1.
    EXPECT_EQ(Scenario::Colour("#0000ff"), 0xFF0000);
    EXPECT_EQ(Scenario::Colour("C00000"), -1);
}

TEST(ScenarioTest, BoxAnswersByName) {
    // Names are matched exactly, case included, so an unknown name such as ok gives 0.
    EXPECT_EQ(Scenario::BoxAnswer("OK"), 1);
    EXPECT_EQ(Scenario::BoxAnswer("No"), 7);
    EXPECT_EQ(Scenario::BoxAnswer("ok"), 0);
}

}  // namespace
}  // namespace quillfen::app
