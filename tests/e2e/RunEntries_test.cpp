// A flowcharting run started from the ribbon, with label entries and the
// command words typed into the sheet as a user types them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {


class RunEntriesTest : public testing::RibbonTest {
protected:
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }
    static std::string TextOf(excel::Shape& s) { return s.TextFrame().Characters()->Text(); }
    std::vector<std::shared_ptr<excel::Shape>> OfType(long type) {
        std::vector<std::shared_ptr<excel::Shape>> out;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Type() == type) out.push_back(Shapes().Item(i));
        return out;
    }
    std::shared_ptr<excel::Shape> Named(const std::string& text) {
        for (auto& s : OfType(excel::msoAutoShape))
            if (!s->Connector() && TextOf(*s) == text) return s;
        return nullptr;
    }
    bool Joined(const std::string& from, const std::string& to) {
        for (auto& s : OfType(excel::msoAutoShape)) {
            if (!s->Connector()) continue;
            auto& c = s->ConnectorFormat();
            if (c.BeginConnected() && c.EndConnected() && TextOf(*c.BeginConnectedShape()) == from &&
                TextOf(*c.EndConnectedShape()) == to)
                return true;
        }
        return false;
    }
    std::string ActiveText() { return app().ActiveCell().Text(); }
};

// A start cell the sheet does not have, typed into the start dialog: the
// page step reports it as the command's error (the critical box, and an
// entry point's line in the error log), then the run says it cannot start
// there. One too low on the sheet, or too near its last column, for the
// Start terminator gets only the run's "Invalid Entry" message. Either way
// C3 is selected, no run starts and nothing is left drawn or shaded.
TEST_F(RunEntriesTest, AStartCellTheSheetCannotTakeIsReportedAndRefused) {
    app().Worksheets().Add()->SetName("Sheet2");
    const char* const invalid = "An invalid cell location was entered for the Terminator.";
    const std::string further = ".\r\nPlease choose a start cell further left on the sheet.";
    const std::pair<const char*, std::string> cases[] = {
        {"AA0", invalid},
        {"B", invalid},
        {"3", invalid},
        {"Sheet2!C3", invalid},
        {"XFE1", invalid},
        {"A1048574", "There is no room below cell A1048574 for the Terminator and the first entry."},
        {"XFD3", "There is no room at cell XFD3 for the Terminator: it would reach beyond the worksheet's last "
                 "column (XFD)" + further},
        {"XFA3", "There is no room at cell XFA3 for the Terminator: it would reach beyond the worksheet's last "
                 "column (XFD)" + further}};
    const std::string logPath = UserFolder() + "/error.log";
    for (const auto& [cell, why] : cases) {
        host().App().ActiveBook()->Sheets().Item(1)->Activate();
        host().Journal().Clear();
        std::filesystem::remove(logPath);
        const bool reported = why == invalid;
        Answer("frmStart", {std::string("set txtCell ") + cell, "click cmdOK"});
        if (reported) host().QueueMsgBox(ui::vbOK, "Method 'Range' of object '_Worksheet' failed");
        host().QueueMsgBox(ui::vbOK, why);
        ASSERT_EQ(Press("StartFlowcharting"), Click::Done) << cell;
        // No guide shading (grey, colour index 15) of the start cell's row.
        EXPECT_NE(host().ActiveWorksheet()->Range("B1048574").Interior().ColorIndex(), std::optional<long>(15)) << cell;
        const auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), reported ? 2u : 1u) << cell;
        if (reported) {
            EXPECT_EQ(boxes[0].title, "Quillfen") << cell;
            EXPECT_EQ(boxes[0].Detail("icon"), "critical") << cell;
        }
        EXPECT_EQ(boxes.back().title, "Invalid Entry") << cell;
        EXPECT_TRUE(boxes.back().text.rfind(why, 0) == 0) << boxes.back().text;
        EXPECT_EQ(app().ActiveCell().Address(false, false), "C3") << cell;
        EXPECT_EQ(Shapes().Count(), 0) << cell;
        EXPECT_FALSE(addIn->EventHandler()->FlowchartingInProgress()) << cell;
        EXPECT_TRUE(app().EnableEvents() && app().ScreenUpdating()) << cell;
        const std::string log = std::filesystem::exists(logPath) ? ReadFile(logPath) : "";
        if (reported) {
            // One line, an entry point's, in the error convention.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find(" Entry point - [Error]; CEventHandler.SetPageLayout; Error 1004: "),
                      std::string::npos)
                << log;
        } else {
            EXPECT_EQ(log.find("SetPageLayout"), std::string::npos) << log;
        }
    }
}

// A block diagram starts no run: its refused start cell gets only the page
// step's report, the critical box and the entry point's log line. The sheet
// is inserted, snapping left as it was, and nothing runs.
TEST_F(RunEntriesTest, ABlockDiagramsRefusedStartCellIsReportedOnly) {
    const long sheets = app().ActiveBook()->Sheets().Count();
    const bool snapping = app().SnapToGrid();
    Answer("frmStart", {"click optGrid(2)", "pick iGridTemplates FileName BlockDiagram-Letter-Landscape.xlt",
                        "set txtCell AA0", "click cmdOK"});
    host().QueueMsgBox(ui::vbOK, "Method 'Range' of object '_Worksheet' failed");
    host().Journal().Clear();
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillfen");
    EXPECT_EQ(boxes[0].Detail("icon"), "critical");
    EXPECT_EQ(app().ActiveBook()->Sheets().Count(), sheets + 1);
    EXPECT_EQ(host().ActiveWorksheet()->Name(), "Block Diagram");
    EXPECT_EQ(app().SnapToGrid(), snapping);
    EXPECT_FALSE(addIn->EventHandler()->FlowchartingInProgress());
    EXPECT_NE(ReadFile(UserFolder() + "/error.log")
                  .find(" Entry point - [Error]; CEventHandler.SetPageLayout; Error 1004: "),
              std::string::npos);

    // A start cell the block diagram's sheet has is taken without a word.
    Answer("frmStart", {"click optGrid(2)", "pick iGridTemplates FileName BlockDiagram-Letter-Landscape.xlt",
                        "set txtCell E5", "click cmdOK"});
    host().Journal().Clear();
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    EXPECT_EQ(app().ActiveCell().Address(false, false), "E5");
    EXPECT_TRUE(app().SnapToGrid());
    EXPECT_FALSE(addIn->EventHandler()->FlowchartingInProgress());
}

// A run typed down to the sheet's last row, Enter after Enter: once the
// sheet has no cell below the symbol just drawn, the user is told, and
// nothing is stacked on that symbol; the entries typed under it stay in
// their cells. A branch there would run past the last row: it is refused,
// the user cancels, and the run goes on where there is room.
TEST_F(RunEntriesTest, ARunThatReachesTheLastRowStacksNothingAndSaysWhy) {
    Answer("frmStart", {"set txtCell C1048560", "click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    host().UserEnterActive("One");
    const std::string brAt = app().ActiveCell().Address(false, false);
    Answer("frmInsertTree", {"click optBranchType(1)", "set txtShapeText A", "click cmdAdd", "set txtShapeText B",
                             "click cmdAdd", "click cmdOK", "click cmdCancel"});
    host().QueueMsgBox(ui::vbOK, "Branch Too Large");
    host().UserEnterActive("br");
    EXPECT_EQ(app().ActiveCell().Address(false, false), brAt);
    host().UserEnterActive("Two");
    host().QueueMsgBox(ui::vbOK, "There is no room below the symbol at C1048573 for the next entry.");
    host().UserEnterActive("Three");
    host().QueueMsgBox(ui::vbOK, "The entry in cell C1048574 stays there");
    host().UserEnterActive("Four");
    std::vector<std::string> places;
    for (const char* text : {"Start", "One", "Two", "Three"}) {
        auto s = Named(text);
        ASSERT_TRUE(s) << text;
        places.push_back(s->TopLeftCell().Address(false, false));
    }
    EXPECT_EQ(places, (std::vector<std::string>{"C1048560", "C1048565", "C1048569", "C1048573"}));
    EXPECT_FALSE(Named("Four"));
    EXPECT_EQ(host().ActiveWorksheet()->Range("C1048574").Text(), "Four");
    EXPECT_TRUE(addIn->EventHandler()->FlowchartingInProgress());
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("[Error]"), std::string::npos);
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 3u);
}

// A branch drawn down to the sheet's last rows leaves the run no entry cell;
// the cell where BR was typed stays active, and an entry typed there, whose
// symbol would lie over the branch, stays in its cell, the user told that the
// branch's item is in the way. One typed where there is room is drawn.
TEST_F(RunEntriesTest, AfterABranchAtTheLastRowsNothingIsDrawnOverIt) {
    Answer("frmStart", {"set txtCell C1048564", "click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    host().UserEnterActive("Receive order");
    Answer("frmInsertTree", {"click optBranchType(0)", "set txtShapeText North", "click cmdAdd", "click cmdOK"});
    host().QueueMsgBox(ui::vbOK, "There is no room below the symbol at C1048575 for the next entry.");
    host().UserEnterActive("BR");
    auto north = Named("North");
    ASSERT_TRUE(north);
    EXPECT_EQ(north->TopLeftCell().Address(false, false), "C1048575");
    const std::string brAt = app().ActiveCell().Address(false, false);
    EXPECT_EQ(brAt, "C1048574");
    host().Journal().Clear();
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    host().UserEnterActive("Next step");
    EXPECT_FALSE(Named("Next step"));
    EXPECT_EQ(host().ActiveWorksheet()->Range(brAt).Text(), "Next step");
    auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There is no room for the symbol at " + brAt +
                                 ": it would lie over the symbol at C1048575.\r\nThe entry in cell " + brAt +
                                 " stays there: please type it in another cell, or stop flowcharting.");
    // Beside the branch there is room.
    Answer("frmFlowLinePrompt", {"click cmdCancel"});
    host().UserEnter("M1048570", "Elsewhere");
    EXPECT_TRUE(Named("Elsewhere"));
    EXPECT_TRUE(addIn->EventHandler()->FlowchartingInProgress());
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("[Error]"), std::string::npos);
}

// At the start dialog's cell a left label wider than the columns left of
// it is pulled back to column A, over the Decision's corner: the Decision is
// drawn with it, grouped, without a message, and the run goes on below it.
TEST_F(RunEntriesTest, AWideLeftLabelPulledBackToColumnAIsDrawnOverItsDecision) {
    std::string config = ReadFile(InstallFolder() + "/quillfen.cfg");
    const std::string left = "LeftBranchText=";
    ASSERT_NE(config.find(left), std::string::npos);
    config.insert(config.find(left) + left.size(), "Reject");
    WriteFile(UserFolder() + "/quillfen.cfg", config);
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    host().UserEnterActive("Receive order");
    host().UserEnterActive("Approved?");
    // The Decision with its labels, grouped.
    const auto groups = OfType(excel::msoGroup);
    ASSERT_EQ(groups.size(), 1u);
    std::shared_ptr<excel::Shape> decision, reject;
    for (long k = 1; k <= groups[0]->GroupItems().Count(); ++k) {
        auto m = groups[0]->GroupItems().Item(k);
        if (TextOf(*m) == "Approved?") decision = m;
        if (m->Type() == excel::msoTextBox && TextOf(*m) == "Reject") reject = m;
    }
    ASSERT_TRUE(decision && reject);
    EXPECT_EQ(decision->TopLeftCell().Address(false, false), "C12");
    EXPECT_EQ(host().ActiveWorksheet()->Range("C12").Text(), "");
    EXPECT_FLOAT_EQ(reject->Left(), 0);
    EXPECT_GT(reject->Left() + reject->Width(), decision->Left());
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    host().UserEnterActive("Ship order");
    EXPECT_TRUE(Joined("Receive order", "Approved?"));
    EXPECT_TRUE(Joined("Approved?", "Ship order"));
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("[Error]"), std::string::npos);
}

// Typed entries are capitalised in any script: a short lower-case one
// becomes a short upper-case one, a Connector showing it.
TEST_F(RunEntriesTest, TypedEntriesOfEveryScriptAreCapitalised) {
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    const struct {
        const char* typed;
        const char* shown;
        long type;
    } cases[] = {
        {"\xC8\x99", "\xC8\x98", 73},                                                        // ș -> Ș
        {"\xCE\xAC", "\xCE\x86", 73},                                                        // ά -> Ά
        {"\xE1\xBD\x85\xCF\x84\xCE\xB9 \xCF\x82", "\xE1\xBD\x8D\xCF\x84\xCE\xB9 \xCF\x82", 61},  // ὅτι ς -> Ὅτι ς
    };
    for (const auto& c : cases) host().UserEnterActive(c.typed);
    for (const auto& c : cases) {
        auto shape = Named(c.shown);
        ASSERT_NE(shape, nullptr) << c.shown;
        EXPECT_EQ(shape->AutoShapeType(), c.type) << c.shown;
    }
}

TEST_F(RunEntriesTest, ARunWithLabelsFlowLinesAndABranch) {
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    host().UserEnterActive("receive order");
    host().UserEnterActive("check credit");

    // A label entry: a free label, no symbol, the chain unbroken.
    const auto labelCell = app().ActiveCell().AddressLocal(false, false);
    host().UserEnter(labelCell, "LBL: credit team");
    ASSERT_EQ(OfType(excel::msoTextBox).size(), 1u);
    EXPECT_EQ(TextOf(*OfType(excel::msoTextBox)[0]), "Credit team");
    EXPECT_EQ(host().ActiveWorksheet()->Range(labelCell).Text(), "");

    // "lbl" asks for the text and uses it as typed.
    Answer("frmTextBox", {"set txtContent \"see policy 4\"", "click cmdOK"});
    host().UserEnter(labelCell, "lbl");
    ASSERT_EQ(OfType(excel::msoTextBox).size(), 2u);
    EXPECT_EQ(TextOf(*OfType(excel::msoTextBox)[1]), "see policy 4");

    // "fl" joins two symbols through the Insert Flow Line dialog.
    Answer("frmFlowLineInsert", {"pick iGridLastShape shapetext Start",
                                 "pick iGridCurShape shapetext \"Check credit\"", "click cmdOK"});
    EXPECT_FALSE(Joined("Start", "Check credit"));
    host().UserEnter(labelCell, "fl");
    EXPECT_TRUE(Joined("Start", "Check credit"));
    EXPECT_EQ(host().ActiveWorksheet()->Range(labelCell).Text(), "");

    // "br" branches below the last symbol; the run goes on below the branch.
    Answer("frmInsertTree", {"set txtShapeText \"Ask for deposit\"", "click cmdAdd", "click cmdOK"});
    host().UserEnter(labelCell, "br");
    ASSERT_TRUE(Named("Ask for deposit"));
    host().UserEnterActive("Ship order");
    EXPECT_TRUE(Joined("Ask for deposit", "Ship order"));

    Answer("frmTerminator", {"click cmdOK"});
    ASSERT_EQ(Press("StopFlowcharting"), Click::Done);
    EXPECT_TRUE(Named("End"));
    std::vector<std::string> shown;
    for (const auto& show : standin::DialogsOf(host()).Shows()) shown.push_back(show.dialog);
    EXPECT_EQ(shown, (std::vector<std::string>{"frmStart", "frmTextBox", "frmFlowLineInsert", "frmInsertTree",
                                               "frmTerminator"}));
}

}  // namespace
}  // namespace quillfen
