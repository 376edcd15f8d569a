// The settings dialog opened from the ribbon as the user opens it: a symbol
// list edit confirmed with OK reaches the next flowcharting run; Cancel
// leaves both settings files as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/RibbonTest.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "runtime/VbError.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class SettingsTest : public testing::RibbonTest {
protected:
    std::string ConfigPath() const { return UserFolder() + "/quillfen.cfg"; }
    std::string SymbolsPath() const { return UserFolder() + "/symbols.ini"; }
    // The AutoShape type of the symbol that shows the text.
    long TypeOf(const std::string& text) {
        excel::Shapes& shapes = host().ActiveWorksheet()->Shapes();
        for (long i = 1; i <= shapes.Count(); ++i) {
            std::shared_ptr<excel::Shape> s = shapes.Item(i);
            if (s->Connector()) continue;
            try {
                if (s->TextFrame().Characters()->Text() == text) return s->AutoShapeType();
            } catch (const VbError&) {
            }
        }
        return 0;
    }
};

TEST_F(SettingsTest, AKeywordAddedInTheSettingsDialogChoosesTheSymbolOfTheNextRun) {
    // Row 9 of the installed list is the Document symbol.
    Answer("frmSettings", {"cell iGridShapes 9 keywords DOCUMENT,REPORT,FORM,INVOICE,LETTER,SHIP",
                           "click picTab(1)", "click optFlowLineType(2)", "click cmdOK"});
    ASSERT_EQ(Press("QuillfenSettings"), Click::Done);
    DrawFlowchart();
    EXPECT_EQ(TypeOf("Ship order"), 67);
    EXPECT_EQ(TypeOf("Check credit"), 61);
    const std::string config = ReadFile(ConfigPath());
    EXPECT_NE(config.find("FlowLineType=3\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(SymbolsPath()).find("keywords=DOCUMENT,REPORT,FORM,INVOICE,LETTER,SHIP\r\n"), std::string::npos);
}

TEST_F(SettingsTest, CancelLeavesBothFilesByteForByte) {
    // The files as an earlier command left them.
    Answer("frmSettings", {"click cmdOK"});
    ASSERT_EQ(Press("QuillfenSettings"), Click::Done);
    const std::string config = ReadFile(ConfigPath());
    const std::string symbols = ReadFile(SymbolsPath());
    Answer("frmSettings", {"cell iGridShapes 9 keywords SHIP", "row iGridShapes 3", "click cmdMove(1)",
                           "choose cboActiveSymbolList Common Symbols", "click picTab(1)",
                           "uncheck chkAddFlowLine", "set txtBranchLabel(1) Left", "click cmdCancel"});
    ASSERT_EQ(Press("QuillfenSettings"), Click::Done);
    EXPECT_EQ(ReadFile(ConfigPath()), config);
    EXPECT_EQ(ReadFile(SymbolsPath()), symbols);
    DrawFlowchart();
    EXPECT_EQ(TypeOf("Ship order"), 61);
}

}  // namespace
}  // namespace quillfen
