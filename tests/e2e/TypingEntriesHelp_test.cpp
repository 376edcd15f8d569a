// The help page on typing entries, followed as a user follows it: each row
// of its table of examples is typed into a run, after changing the setting
// the row names in the settings dialogs by the caption the page gives it,
// and the symbol and text the page promises are what the sheet gets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Workbooks.h"
#include "platform/ui/CheckBox.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"

namespace quillfen {
namespace {

struct Example {
    std::string typed;
    std::string symbol;
    std::string text;
    std::string setting;
};

class TypingEntriesHelpTest : public testing::RibbonTest {
protected:
    std::vector<Example> Examples() {
        const std::string page = ReadFile(InstallFolder() + "/help/typing-entries.html");
        const size_t from = page.find("<table class=\"examples\">");
        EXPECT_NE(from, std::string::npos);
        const std::string table = page.substr(from, page.find("</table>", from) - from);
        const std::regex row(
            R"(<tr><td><code>(.*?)</code></td><td>(.*?)</td><td>(.*?)</td><td>(.*?)</td></tr>)");
        std::vector<Example> examples;
        for (auto m = std::sregex_iterator(table.begin(), table.end(), row); m != std::sregex_iterator(); ++m)
            examples.push_back({(*m)[1], (*m)[2], (*m)[3], (*m)[4]});
        return examples;
    }

    // The symbol ids of the install's symbol list, by display name.
    std::map<std::string, long> SymbolIds() {
        std::map<std::string, long> ids;
        const std::string list = ReadFile(InstallFolder() + "/symbols.ini");
        const std::regex section(R"(symbol_id=(\d+)[\s\S]*?display_name=([^\r\n]*))");
        for (auto m = std::sregex_iterator(list.begin(), list.end(), section); m != std::sregex_iterator(); ++m)
            ids[(*m)[2]] = std::stol((*m)[1]);
        return ids;
    }

    // Unticks the check box with this caption, if the dialog has one.
    static bool Untick(standin::UserDriver& user, const std::string& caption) {
        for (const std::string& name : standin::UserDriver::Controls(user.GetForm())) {
            auto* box = dynamic_cast<ui::CheckBox*>(&user.Find(name).AsControl());
            if (box == nullptr || box->Caption() != caption) continue;
            user.Uncheck(name);
            return true;
        }
        return false;
    }

    // The setting as the page names it, changed in the settings dialogs:
    // "CAPTION unticked" on either tab or in Advanced Settings, or the
    // active symbol list's name.
    void Change(const std::string& setting) {
        const std::string unticked = " unticked";
        const bool box = setting.ends_with(unticked);
        const std::string caption = box ? setting.substr(0, setting.size() - unticked.size()) : setting;
        bool found = false;
        Answer("frmSettings", [&](standin::UserDriver& user) {
            if (!box) {
                user.Choose("cboActiveSymbolList", caption);
                found = true;
            } else {
                user.Click("picTab(1)");
                found = Untick(user, caption);
                if (!found) {
                    Answer("frmAdvancedSettings", [&](standin::UserDriver& advanced) {
                        found = Untick(advanced, caption);
                        advanced.Click("cmdOK");
                    });
                    user.Click("cmdAction(6)");
                }
            }
            user.Click("cmdOK");
        });
        ASSERT_EQ(Press("QuillfenSettings"), Click::Done);
        EXPECT_TRUE(found) << "no setting \"" << caption << "\"";
    }
};

TEST_F(TypingEntriesHelpTest, EveryExampleOfThePageIsWhatTheRunDoes) {
    const auto ids = SymbolIds();
    const auto examples = Examples();
    ASSERT_GE(examples.size(), 20u);
    std::string config = ReadFile(InstallFolder() + "/quillfen.cfg");
    const std::string offer = "EndTerminator=True";
    ASSERT_NE(config.find(offer), std::string::npos);
    config.replace(config.find(offer), offer.size(), "EndTerminator=False");
    for (const Example& example : examples) {
        SCOPED_TRACE(example.typed + " (" + example.setting + ")");
        // As installed, without the end terminator's offer at the stop.
        WriteFile(UserFolder() + "/quillfen.cfg", config);
        if (!example.setting.empty()) Change(example.setting);
        app().Workbooks().Add();
        Answer("frmStart", {"click cmdOK"});
        ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
        host().UserEnterActive(example.typed);
        // The entry's symbol: the last one added that is not a flow line, a
        // decision's in the group with its branch labels.
        std::shared_ptr<excel::Shape> symbol;
        excel::Shapes& shapes = host().ActiveWorksheet()->Shapes();
        for (long i = 1; i <= shapes.Count(); ++i) {
            auto shape = shapes.Item(i);
            if (shape->Type() == excel::msoGroup) shape = shape->GroupItems().Item(1);
            if (shape->Type() == excel::msoAutoShape && !shape->Connector()) symbol = shape;
        }
        ASSERT_NE(symbol, nullptr);
        ASSERT_EQ(ids.count(example.symbol), 1u) << example.symbol;
        EXPECT_EQ(symbol->AutoShapeType(), ids.at(example.symbol));
        EXPECT_EQ(symbol->TextFrame().Characters()->Text(), example.text);
        ASSERT_EQ(Press("StopFlowcharting"), Click::Done);
    }
}

}  // namespace
}  // namespace quillfen
