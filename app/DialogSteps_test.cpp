// Dialog steps through the program: where the pointer lands, and what a
// step that cannot be taken says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ProgramRun.h"

namespace quillfen::app {
namespace {

using Json = nlohmann::json;

class DialogStepsTest : public ProgramRun {};

// Before version 12 the style picker covers the last row of themed styles
// with a mask: a press there lands on the mask and picks nothing, so the
// style wizard keeps the style the picker opened with (43: white, black
// line). A row above the mask picks its style.
TEST_F(DialogStepsTest, APressUnderTheStylePickersMaskPicksNothing) {
    struct Case {
        const char* point;
        bool restyled;
    };
    for (const Case& c : {Case{"86 310", false}, Case{"86 254", true}}) {
        const std::string press = std::string("picPanel(0) ") + c.point;
        auto r = RunScenario(
            "version 11.0\nconnect\nanswer frmStart click cmdOK\nclick startflowcharting\nenter Receive order\n"
            "answer frmTerminator click cmdCancel\nclick stopflowcharting\n"
            "answer frmStyles click picTab(0); mousemove picMask 10 10; mousedown " + press + "; mouseup " + press +
                "; click optApplyStyle(1); click cmdOK\n"
                "answer frmStyleWizard click cmdChangeStyle; click cmdOK\nclick stylewizard\n",
            {"--dump", Path("state.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        const Json shapes = Json::parse(Read(Path("state.json")))["workbooks"][0]["sheets"][0]["shapes"];
        int symbols = 0;
        for (const auto& s : shapes) {
            if (s["autoshape"] != 69 && s["autoshape"] != 61) continue;
            ++symbols;
            EXPECT_EQ(s["fill"] != "#FFFFFF" || s["line"] != "#000000", c.restyled) << c.point << ": " << s.dump();
        }
        EXPECT_EQ(symbols, 2) << c.point;
    }
}

// A step that fails at run time names itself and the line of its answer,
// with what there is to choose from.
TEST_F(DialogStepsTest, AFailingStepSaysWhichItWasAndWhatTheControlTakes) {
    struct Case {
        const char* script;
        const char* says;
        const char* alsoSays = "";  // the rest, where its order is the install's
    };
    const Case cases[] = {
        {"connect\nanswer frmStart click cmdOK; click cmdCancel\nclick startflowcharting\n",
         "scenario.qfs:3: dialog step \"click cmdCancel\" (answer on line 2): frmStart is not shown; the step "
         "before, \"click cmdOK\", closed it\n"},
        {"connect\nanswer frmStart click optGrid(2); pick iGridTemplates FileName Flowchart-A5.xlt; click cmdOK\n"
         "click startflowcharting\n",
         "scenario.qfs:3: dialog step \"pick iGridTemplates FileName Flowchart-A5.xlt\" (answer on line 2): "
         "iGridTemplates has no row showing \"Flowchart-A5.xlt\" in column FileName, which shows: ",
         "Flowchart-A4-Portrait.xlt"},
        // The settings dialog's symbol column shows the symbol's picture and
        // takes nothing: the symbols are chosen with Edit Symbol List.
        {"connect\nanswer frmSettings cell iGridShapes 2 symbol_id Rhombus; click cmdOK\nclick quillfensettings\n",
         "scenario.qfs:3: dialog step \"cell iGridShapes 2 symbol_id Rhombus\" (answer on line 2): iGridShapes row "
         "2, column symbol_id shows only a picture (Terminator) and takes no value; the columns that take one are "
         "style_id, display_name, prefix, keywords, width and height\n"},
    };
    for (const Case& c : cases) {
        auto r = RunScenario(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        if (*c.alsoSays == '\0') {
            EXPECT_EQ(r.err, c.says);
        } else {
            EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.alsoSays), std::string::npos) << r.err;
        }
    }
}

}  // namespace
}  // namespace quillfen::app
