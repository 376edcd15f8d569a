// The flowchart wizard driven as the host drives it: steps typed into the
// sheet, the ribbon's Flowchart Wizard answered as a user answers it, and
// the drawing read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/MessageBoxes.h"
#include "shapes/CShapeFormatter.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/ui/UserDriver.h"
#include "support/DrawnFlowchart.h"

namespace quillfen {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;

class WizardTest : public testing::RibbonTest {
protected:
    excel::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }
    void Put(const std::vector<std::pair<std::string, std::string>>& cells) {
        for (const auto& [cell, text] : cells) Sheet().Range(cell).SetValue(text.c_str());
    }
    static std::string Text(const ShapePtr& s) { return s->TextFrame().Characters()->Text(); }
    std::map<std::string, ShapePtr> SymbolsByText() {
        std::map<std::string, ShapePtr> out;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            ShapePtr s = Shapes().Item(i);
            if (s->Type() == 1 && !s->Connector()) out[Text(s)] = s;
        }
        return out;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Connector()) out.push_back(testing::EndsOf(*Shapes().Item(i)));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string ErrorLog() {
        std::ifstream in(UserFolder() + "/error.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Type() == 17) out.push_back(Text(Shapes().Item(i)));
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A order-handling procedure written down in two columns: the main line
// with a check, and the reorder line beside it.
TEST_F(WizardTest, TwoColumnsOfStepsBecomeAFlowchartWithTheUsersEdits) {
    Put({{"B2", "Start"},
         {"B3", "Receive order"},
         {"B4", "D: Is the item in stock"},
         {"B5", "Pick and pack"},
         {"B6", "Ship order"},
         {"B7", "T: End"},
         {"D2", "Reorder from supplier"},
         {"D3", "Wait for delivery"}});
    Answer("frmFlowchartWizard", {
                                     // Receive order becomes an Alternate Process in style 5.
                                     "row iGridShapes 2",
                                     "cell iGridShapes 2 symbol_id 61",
                                     "cell iGridShapes 2 style_id 128",
                                     // The check branches right to the reorder line ...
                                     "row iGridShapes 3",
                                     "set txtRightBranchLabel Out of stock",
                                     "set txtBottomBranchLabel In stock",
                                     "cell iGridShapes 3 connect2 7",
                                     // ... which leads back to Pick and pack.
                                     "cell iGridShapes 8 connect1 4",
                                     "cell iGridShapes 8 entry \"  Wait for the delivery \"",
                                     "click cmdOK",
                                 });
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);

    const float u = MGlobalVariables::GlobalRowHeight;
    auto symbols = SymbolsByText();
    ASSERT_EQ(symbols.size(), 8u);
    struct Expected {
        const char* text;
        long type;
        const char* cell;
        int height;
    };
    const Expected expected[] = {{"Start", 69, "C3", 2},
                                 {"Receive order", 62, "C8", 2},
                                 {"Is the item in stock", 63, "C13", 4},
                                 {"Pick and pack", 61, "C20", 2},
                                 {"Ship order", 61, "C25", 2},
                                 {"End", 69, "C30", 2},
                                 {"Reorder from supplier", 61, "O3", 2},
                                 // Narrower than the symbol above it, so centred under it.
                                 {"Wait for the delivery", 84, "P8", 2}};
    CShapeFormatter formatter;
    for (const Expected& e : expected) {
        ASSERT_TRUE(symbols.count(e.text)) << e.text;
        const ShapePtr& s = symbols[e.text];
        EXPECT_EQ(s->AutoShapeType(), e.type) << e.text;
        EXPECT_EQ(s->TopLeftCell().Address(false, false), e.cell) << e.text;
        EXPECT_NEAR(s->Height(), e.height * u, 0.01) << e.text;
        EXPECT_EQ(formatter.GetShapeStyle(s), std::string(e.text) == "Receive order" ? 5 : 43) << e.text;
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Is the item in stock/bottom -> Pick and pack/top",
                           "Is the item in stock/right -> Reorder from supplier/left",
                           "Pick and pack/bottom -> Ship order/top",
                           "Receive order/bottom -> Is the item in stock/top",
                           "Reorder from supplier/bottom -> Wait for the delivery/top",
                           "Ship order/bottom -> End/top",
                           "Start/bottom -> Receive order/top",
                           "Wait for the delivery/left -> Pick and pack/right",
                       }));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"In stock", "Out of stock"}));
    for (const char* cell : {"B2", "B3", "B4", "B5", "B6", "B7", "D2", "D3"})
        EXPECT_EQ(Sheet().Range(cell).Text(), "") << cell;
    const auto shown = host().Journal().OfKind("dialog");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Detail("name"), "frmFlowchartWizard");
    EXPECT_NE(shown.front().Detail("ownerHwnd"), "0");
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

// A link between symbols that are not aligned takes its sides from the
// angle between them: whether anything stands between them does not change
// the line, so the sheet's shapes are not searched for it.
TEST_F(WizardTest, ALinkBetweenSymbolsNotAlignedDoesNotLookForShapesInTheWay) {
    Put({{"B2", "Take the order"}, {"D9", "Send the invoice"}});
    Shapes().AddShape(1, 900, 900, 20, 20)->SetName("Fence");
    host().Fail("Shape.Type@Fence", 1004, "Type refused");
    Answer("frmFlowchartWizard", {"cell iGridShapes 1 connect1 2", "click cmdOK"});
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);
    host().Faults().ClearAll();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Take the order/right -> Send the invoice/left"}));
    EXPECT_EQ(ErrorLog().find("IsAdjacent"), std::string::npos) << ErrorLog();
}

// Creation capitalises the first letter of every symbol's text, accented
// and Cyrillic ones too.
TEST_F(WizardTest, SymbolTextsBeginWithACapitalInAnyScript) {
    Put({{"B2", "\xC3\xBC" "ber pr\xC3\xBC" "fen"}, {"B3", "\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5"}});
    Answer("frmFlowchartWizard", {"click cmdOK"});
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);
    const auto symbols = SymbolsByText();
    EXPECT_EQ(symbols.count("\xC3\x9C" "ber pr\xC3\xBC" "fen"), 1u);                 // Über prüfen
    EXPECT_EQ(symbols.count("\xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5"), 1u);  // Далее
    EXPECT_EQ(symbols.size(), 2u);
}

// A short lower-case word of any script has an upper case of its own: a
// Process showing it capitalised; "ὅτι ς" is capitalised too.
TEST_F(WizardTest, ShortLowerCaseWordsOfEveryScriptBecomeCapitalisedProcesses) {
    Put({{"B2", "\xC8\x99"}, {"B5", "\xCE\xAC"}, {"B8", "\xE1\xBD\x85\xCF\x84\xCE\xB9 \xCF\x82"}});
    Answer("frmFlowchartWizard", {"click cmdOK"});
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);
    const auto symbols = SymbolsByText();
    for (const char* shown : {"\xC8\x98", "\xCE\x86", "\xE1\xBD\x8D\xCF\x84\xCE\xB9 \xCF\x82"}) {  // Ș Ά Ὅτι ς
        ASSERT_EQ(symbols.count(shown), 1u) << shown;
        EXPECT_EQ(symbols.at(shown)->AutoShapeType(), 61) << shown;
    }
    EXPECT_EQ(symbols.size(), 3u);
}

// A prefix of the symbol list beyond ASCII matches in any case: the wizard
// and a typed entry make "ä: prüfen" the same Decision.
TEST_F(WizardTest, APrefixMatchesInAnyCaseInTheWizardAsInATypedEntry) {
    std::string list = ReadFile(InstallFolder() + "/symbols.ini");
    const std::string decision = "display_name=Decision\r\nprefix=D\r\n";
    ASSERT_NE(list.find(decision), std::string::npos);
    list.replace(list.find(decision), decision.size(), "display_name=Decision\r\nprefix=\xC3\x84\r\n");  // Ä
    WriteFile(UserFolder() + "/symbols.ini", list);

    // The Decisions showing "Prüfen" on the active sheet, grouped with their
    // branch labels or not.
    const auto decisions = [&] {
        long n = 0;
        const auto count = [&](const ShapePtr& s) { n += s->AutoShapeType() == 63 && Text(s) == "Pr\xC3\xBC" "fen"; };
        for (long i = 1; i <= Shapes().Count(); ++i) {
            ShapePtr s = Shapes().Item(i);
            if (s->Type() == excel::msoGroup)
                for (long k = 1; k <= s->GroupItems().Count(); ++k) count(s->GroupItems().Item(k));
            else if (s->Type() == excel::msoAutoShape && !s->Connector())
                count(s);
        }
        return n;
    };
    Put({{"B2", "\xC3\xA4: pr\xC3\xBC" "fen"}});
    Answer("frmFlowchartWizard", {"click cmdOK"});
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);
    EXPECT_EQ(decisions(), 1);

    app().Worksheets().Add()->Activate();
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    host().UserEnterActive("\xC3\xA4: pr\xC3\xBC" "fen");
    EXPECT_EQ(decisions(), 1);
}

TEST_F(WizardTest, CancelLeavesTheSheetAsItWas) {
    Put({{"B2", "Start"}, {"B3", "Check stock"}});
    const double width = Sheet().Range("A1").ColumnWidth();
    Answer("frmFlowchartWizard", {"cell iGridShapes 1 symbol_id 62", "click cmdCancel"});
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_EQ(Sheet().Range("B2").Text(), "Start");
    EXPECT_EQ(Sheet().Range("B3").Text(), "Check stock");
    EXPECT_EQ(Sheet().Range("A1").ColumnWidth(), width);
}

TEST_F(WizardTest, ASheetWithOnlyFormatsHasNoTextForTheWizard) {
    Sheet().Range("C4").Interior().SetColor(255);
    host().QueueMsgBox(ui::vbOK, "Run this wizard after the text has been entered on the sheet.");
    ASSERT_EQ(Press("FlowchartWizard"), Click::Done);
    const auto box = host().Journal().OfKind("msgbox").back();
    EXPECT_EQ(box.title, "No Text Found");
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
}

}  // namespace
}  // namespace quillfen
