#include "flowcharting/CInteractiveFlowcharter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MSpecialFolders.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Window.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/Worksheets.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBars.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextBox.h"
#include "shapes/BranchLabelPlacement.h"
#include "standin/Application.h"
#include "standin/Journal.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShapes.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using excel::Shape;

// Whole runs driven as the user drives them: the command layer's start and
// stop around typed and pasted entries, on both sides of version 12.
class FlowchartingRunTest : public testing::StandinTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string InitialVersion() const override { return GetParam(); }

    void SetUp() override {
        StandinTest::SetUp();
        MGlobalVariables::SetGlobalRowHeight();
        watched = app().Worksheets().Item(1);
        Sheet()->Activate();
        Sheet()->Cells().SetColumnWidth(MGlobalVariables::GlobalColumnWidth);
        config = std::make_shared<CConfig>();
        config->LoadConfigData();
    }

    void TearDown() override {
        run.reset();
        watched.reset();
        StandinTest::TearDown();
    }

    std::shared_ptr<excel::Worksheet> Sheet() { return watched; }
    excel::Shapes& Shapes() { return Sheet()->Shapes(); }
    float U() const { return MGlobalVariables::GlobalRowHeight; }
    bool V12() const { return MGlobalVariables::ExcelVersion >= 12; }
    standin::DialogHost& Dialogs() { return standin::DialogsOf(host()); }
    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        Dialogs().Queue(dialog, std::move(script));
    }

    // The command layer's start: events on, a new run on the active sheet.
    bool Start() {
        app().SetEnableEvents(true);
        run = std::make_unique<CInteractiveFlowcharter>();
        return run->StartFlowcharting(config);
    }
    void Restart() {
        app().SetEnableEvents(true);
        run = std::make_unique<CInteractiveFlowcharter>();
        run->RestartFlowcharting(config);
    }
    // The command layer's stop: the call, then both switches on and the run let go.
    void Stop(bool skip = false) {
        run->StopFlowcharting(skip);
        app().SetEnableEvents(true);
        app().SetScreenUpdating(true);
        run.reset();
    }

    std::string Active() { return app().ActiveCell().AddressLocal(false, false); }
    std::vector<std::shared_ptr<Shape>> Symbols() {
        std::vector<std::shared_ptr<Shape>> out;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            auto s = Shapes().Item(i);
            if (s->Type() == excel::msoGroup) {
                for (long k = 1; k <= s->GroupItems().Count(); ++k) {
                    auto m = s->GroupItems().Item(k);
                    if (m->Type() == excel::msoAutoShape) out.push_back(m);
                }
            } else if (s->Type() == excel::msoAutoShape && !s->Connector()) {
                out.push_back(s);
            }
        }
        return out;
    }
    struct Line {
        std::string from, to;
        long fromSite, toSite;
    };
    std::vector<Line> Lines() {
        std::vector<Line> out;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            auto s = Shapes().Item(i);
            if (!s->Connector()) continue;
            auto& c = s->ConnectorFormat();
            if (!c.BeginConnected() || !c.EndConnected()) continue;
            out.push_back({c.BeginConnectedShape()->Name(), c.EndConnectedShape()->Name(), c.BeginConnectionSite(),
                           c.EndConnectionSite()});
        }
        return out;
    }
    // Whether a flow line runs from one symbol to the other.
    bool Joined(Shape& from, Shape& to) {
        for (const auto& l : Lines())
            if (l.from == from.Name() && l.to == to.Name()) return true;
        return false;
    }
    static std::string TextOf(Shape& s) { return s.TextFrame().Characters()->Text(); }
    std::shared_ptr<Shape> SymbolWithText(const std::string& text) {
        for (auto& s : Symbols())
            if (TextOf(*s) == text) return s;
        return nullptr;
    }
    // The text box drawn last, as a label entry draws one.
    std::shared_ptr<Shape> LastTextBox() {
        std::shared_ptr<Shape> box;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Type() == excel::msoTextBox) box = Shapes().Item(i);
        return box;
    }
    // The entry cell the run chooses below a symbol.
    long RowBelow(Shape& s) {
        return s.BottomRightCell().Row() + 2 + ((s.AutoShapeType() == 63 || V12()) ? 1 : 0);
    }
    static std::string Log() {
        const std::string path = MErrorHandler::GetLogFilePath();
        return std::filesystem::exists(path) ? ReadFile(path) : "";
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
    // Every dialog shown so far ran with event delivery off and the screen on.
    void ExpectDialogsRanWithEventsOff(std::size_t expected) {
        const auto& shows = Dialogs().Shows();
        EXPECT_EQ(shows.size(), expected);
        for (const auto& show : shows) {
            EXPECT_FALSE(show.events) << show.dialog;
            EXPECT_TRUE(show.screenUpdating) << show.dialog;
        }
    }
    long Fill(const std::string& cell) { return Sheet()->Range(cell).Interior().ColorIndex().value_or(-1); }
    std::string TypeToTheSheetsEnd(const std::string& start, const std::string& where);
    // Types text at cell, or pastes the column there, where it is to stay
    // with an "Invalid Entry" message; the message boxes shown.
    std::vector<standin::JournalEntry> EnterKept(const std::string& cell,
                                                 const std::vector<std::vector<std::string>>& paste,
                                                 const std::string& text) {
        host().Journal().Clear();
        host().QueueMsgBox(ui::vbOK, "Invalid Entry");
        if (paste.empty()) host().UserEnter(cell, text);
        else host().UserPaste(cell, paste);
        EXPECT_FALSE(SymbolWithText(text)) << cell;
        EXPECT_EQ(Sheet()->Range(cell).Text(), text) << cell;
        return host().Journal().OfKind("msgbox");
    }

    std::shared_ptr<excel::Worksheet> watched;
    std::shared_ptr<CConfig> config;
    std::unique_ptr<CInteractiveFlowcharter> run;
};

TEST_P(FlowchartingRunTest, StartTerminatorThenProcessDecisionProcessDown) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(Shapes().Count(), 1);
    auto start = Shapes().Item(1);
    EXPECT_EQ(start->AutoShapeType(), 69);
    EXPECT_EQ(TextOf(*start), "Start");
    EXPECT_EQ(start->TopLeftCell().AddressLocal(false, false), "C3");
    // Two empty rows below the terminator, and one more from version 12 on.
    EXPECT_EQ(Active(), V12() ? "C8" : "C7");
    EXPECT_EQ(run->LastShapeName(), start->Name());
    EXPECT_FALSE(app().ActiveWindow()->DisplayGridlines());
    EXPECT_EQ(Fill("C40"), 15);
    EXPECT_EQ(Fill("Z3"), 15);
    EXPECT_EQ(Fill("D4"), excel::xlNone);

    const std::string first = Active();
    host().UserEnterActive("receive order");
    auto process = SymbolWithText("Receive order");
    ASSERT_TRUE(process);
    EXPECT_EQ(process->AutoShapeType(), 61);
    // Centred under the terminator.
    EXPECT_NEAR(process->Left() + process->Width() / 2, start->Left() + start->Width() / 2, 0.01);
    EXPECT_EQ(Sheet()->Range(first).Text(), "");
    EXPECT_EQ(Active(), "C" + std::to_string(RowBelow(*process)));

    host().UserEnterActive("Approved?");
    auto decision = SymbolWithText("Approved?");
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->AutoShapeType(), 63);
    // The decision carries its configured branch labels.
    EXPECT_TRUE(decision->ParentGroup());
    EXPECT_EQ(Active(), "C" + std::to_string(RowBelow(*decision)));

    host().UserEnterActive("Ship it");
    auto ship = SymbolWithText("Ship it");
    ASSERT_TRUE(ship);
    // Centred under the decision: the symbols line up down the column.
    EXPECT_NEAR(ship->Left() + ship->Width() / 2, process->Left() + process->Width() / 2, 0.01);

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> joined = {
        {start->Name(), process->Name()}, {process->Name(), decision->Name()}, {decision->Name(), ship->Name()}};
    for (const auto& j : joined) {
        bool seen = false;
        for (const auto& l : lines) seen = seen || (l.from == j.first && l.to == j.second);
        EXPECT_TRUE(seen) << j.first << " -> " << j.second;
    }
    // Lines lie behind the symbols.
    EXPECT_TRUE(Shapes().Item(1)->Connector());
    EXPECT_EQ(run->LastShapeName(), ship->Name());
    ExpectDialogsRanWithEventsOff(0);

    Answer("frmTerminator", [](standin::UserDriver& user) { user.Click("cmdOK"); });
    Stop();
    auto end = SymbolWithText("End");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->AutoShapeType(), 69);
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Fill("C40"), excel::xlNone);
    ExpectDialogsRanWithEventsOff(1);
}

TEST_P(FlowchartingRunTest, WithoutAStartTerminatorTheStartCellTakesTheFirstEntry) {
    config->StartTerminator = false;
    config->StartLocation = "E4";
    ASSERT_TRUE(Start());
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_EQ(Active(), "E4");
    EXPECT_EQ(run->LastShapeName(), "");
    EXPECT_EQ(Fill("E40"), excel::xlNone);

    host().UserEnterActive("Open the valve");
    auto first = SymbolWithText("Open the valve");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->TopLeftCell().AddressLocal(false, false), "E4");
    // Alone on the sheet: no line and no prompt, only the log line.
    EXPECT_EQ(Lines().size(), 0u);
    EXPECT_NE(Log().find("CInteractiveFlowcharter.AddFlowLineConnector; Shape count < 2"), std::string::npos);
    EXPECT_EQ(Active(), "E" + std::to_string(RowBelow(*first)));
    Stop(true);
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
}

TEST_P(FlowchartingRunTest, LeftToRightPlacesEachEntryBesideTheLast) {
    config->FlowDirection = 1;
    ASSERT_TRUE(Start());
    host().UserEnterActive("Collect");
    auto collect = SymbolWithText("Collect");
    ASSERT_TRUE(collect);
    const long row = collect->TopLeftCell().Row();
    EXPECT_EQ(app().ActiveCell().Row(), row);
    EXPECT_EQ(app().ActiveCell().Column(), collect->BottomRightCell().Column() + 2);
    host().UserEnterActive("Complete?");
    auto complete = SymbolWithText("Complete?");
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->AutoShapeType(), 63);
    EXPECT_TRUE(complete->ParentGroup());
    EXPECT_EQ(app().ActiveCell().Column(), complete->BottomRightCell().Column() + 2);
    host().UserEnterActive("Sort");
    auto sort = SymbolWithText("Sort");
    ASSERT_TRUE(sort);
    EXPECT_EQ(sort->AutoShapeType(), 80);  // a keyword of the symbol list
    // Centred on the row of the one before.
    EXPECT_NEAR(sort->Top() + sort->Height() / 2, complete->Top() + complete->Height() / 2, 0.01);
    EXPECT_NEAR(complete->Top() + complete->Height() / 2, collect->Top() + collect->Height() / 2, 0.01);
    EXPECT_GT(sort->Left(), complete->Left() + complete->Width());
    EXPECT_EQ(app().ActiveCell().Column(), sort->BottomRightCell().Column() + 2);
    const std::vector<std::pair<std::string, std::string>> joined = {{collect->Name(), complete->Name()},
                                                                     {complete->Name(), sort->Name()}};
    for (const auto& j : joined) {
        bool seen = false;
        for (const auto& l : Lines()) seen = seen || (l.from == j.first && l.to == j.second);
        EXPECT_TRUE(seen) << j.first << " -> " << j.second;
    }
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
    Stop(true);
}

// Each symbol of the install's list, in both flow directions, is joined to
// the symbol before it and to the one after it by a flow line glued at both
// ends (a Collate has no fourth site to take a line's end left to right).
TEST_P(FlowchartingRunTest, EverySymbolOfTheListIsJoinedBothWaysInBothDirections) {
    const struct {
        const char* prefix;
        long type;
    } symbols[] = {
        {"P", 61},   {"AP", 62},  {"D", 63},   {"IO", 64},  {"PP", 65},  {"IS", 66},  {"DOC", 67},
        {"MDOC", 68}, {"T", 69},  {"PREP", 70}, {"MI", 71},  {"MO", 72},  {"C", 73},   {"OPC", 74},
        {"CARD", 75}, {"PT", 76}, {"SJ", 77},  {"OR", 78},  {"COL", 79}, {"SORT", 80}, {"EXT", 81},
        {"MRG", 82}, {"SD", 83},  {"DLY", 84}, {"SAS", 85}, {"DB", 86},  {"DAS", 87}, {"DSP", 88},
    };
    for (long direction : {0L, 1L}) {
        config->FlowDirection = direction;
        for (const auto& s : symbols) {
            ASSERT_TRUE(Start());
            auto start = SymbolWithText("Start");
            host().UserEnterActive(std::string(s.prefix) + ": Step");
            host().UserEnterActive("After");
            auto step = SymbolWithText("Step");
            auto after = SymbolWithText("After");
            ASSERT_TRUE(start && step && after) << s.prefix << " direction " << direction;
            EXPECT_EQ(step->AutoShapeType(), s.type) << s.prefix;
            EXPECT_TRUE(Joined(*start, *step)) << s.prefix << " direction " << direction;
            EXPECT_TRUE(Joined(*step, *after)) << s.prefix << " direction " << direction;
            EXPECT_EQ(Dialogs().Shows().size(), 0u) << s.prefix;
            Stop(true);
            for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
        }
    }
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

TEST_P(FlowchartingRunTest, AnEntryOffTheAxisIsJoinedThroughThePrompt) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Check stock");
    auto check = SymbolWithText("Check stock");
    ASSERT_TRUE(check);
    const long below = check->BottomRightCell().Row() + 6;
    const std::string off = excel::Range::ColumnLetters(check->BottomRightCell().Column() + 12) + std::to_string(below);
    Answer("frmFlowLinePrompt", [&](standin::UserDriver& user) {
        auto& grid = dynamic_cast<ui::Grid&>(user.Find("iGridLastShape").AsControl());
        // Nearest first: the symbol typed last, then the Start terminator.
        ASSERT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.CellValue(1, "shapename").ToText(), check->Name());
        EXPECT_EQ(grid.CurRow(), 1);
        user.Click("lblTo(3)");
        user.Click("cmdOK");
    });
    host().UserEnter(off, "Reorder");
    auto reorder = SymbolWithText("Reorder");
    ASSERT_TRUE(reorder);
    EXPECT_EQ(reorder->TopLeftCell().AddressLocal(false, false), off);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == check->Name() && l.to == reorder->Name());
    EXPECT_TRUE(joined);
    ExpectDialogsRanWithEventsOff(1);
    EXPECT_EQ(Active(), excel::Range::ColumnLetters(reorder->TopLeftCell().Column()) +
                            std::to_string(RowBelow(*reorder)));
    Stop(true);
}

TEST_P(FlowchartingRunTest, APastedColumnBecomesAChainAndEveryPastedCellIsCleared) {
    ASSERT_TRUE(Start());
    const std::string at = Active();
    host().UserPaste(at, {{"One"}, {"Two"}, {"Three"}});
    auto one = SymbolWithText("One");
    auto two = SymbolWithText("Two");
    auto three = SymbolWithText("Three");
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(one->TopLeftCell().AddressLocal(false, false), at);
    EXPECT_EQ(two->TopLeftCell().Row(), RowBelow(*one));
    EXPECT_EQ(three->TopLeftCell().Row(), RowBelow(*two));
    const long top = Sheet()->Range(at).Row();
    for (long r = top; r < top + 3; ++r) EXPECT_EQ(Sheet()->Cells(r, 3).Text(), "") << r;
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(run->LastShapeName(), three->Name());
    Stop(true);
}

// A label pasted in a column goes where a symbol would have gone, at the
// entry cell the symbol before it chose; the next value goes on below the
// label, not over it. Only the pasted cells are cleared: the entry cell may
// hold a value of the same paste still to come ("Three" on version 12).
TEST_P(FlowchartingRunTest, ALabelInAPastedColumnTakesTheEntryCellAndTheChainGoesPastIt) {
    ASSERT_TRUE(Start());
    const std::string at = Active();
    const long top = Sheet()->Range(at).Row();
    Answer("frmFlowLineInsert", [&](standin::UserDriver& user) {
        EXPECT_EQ(Sheet()->Cells(top + 3, 3).Text(), "");
        user.Click("cmdCancel");
    });
    host().UserPaste(at, {{"One"}, {"lbl: note"}, {"Two"}, {"fl"}, {"Three"}});
    auto one = SymbolWithText("One");
    auto two = SymbolWithText("Two");
    auto three = SymbolWithText("Three");
    ASSERT_TRUE(one && two && three);
    for (long r = top; r < top + 5; ++r) EXPECT_EQ(Sheet()->Cells(r, 3).Text(), "") << r;
    std::shared_ptr<Shape> label = LastTextBox();
    ASSERT_TRUE(label);
    EXPECT_EQ(TextOf(*label), "Note");
    EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), "C" + std::to_string(RowBelow(*one)));
    EXPECT_FLOAT_EQ(label->Left(), static_cast<float>(Sheet()->Range("C1").Left()));
    EXPECT_EQ(two->TopLeftCell().Row(), label->BottomRightCell().Row() + 1);
    EXPECT_GE(two->Top(), label->Top() + label->Height());
    EXPECT_EQ(three->TopLeftCell().Row(), RowBelow(*two));
    EXPECT_TRUE(Joined(*one, *two));
    EXPECT_TRUE(Joined(*two, *three));
    EXPECT_EQ(Lines().size(), 3u);
    ExpectDialogsRanWithEventsOff(1);
    Stop(true);

    // Left to right the next value goes on to the right of the label.
    for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
    config->FlowDirection = 1;
    ASSERT_TRUE(Start());
    host().UserPaste(Active(), {{"One"}, {"lbl: note"}, {"Two"}});
    one = SymbolWithText("One");
    two = SymbolWithText("Two");
    ASSERT_TRUE(one && two);
    label = LastTextBox();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->TopLeftCell().Column(), one->BottomRightCell().Column() + 2);
    EXPECT_EQ(two->TopLeftCell().Column(), label->BottomRightCell().Column() + 1);
    EXPECT_GE(two->Left(), label->Left() + label->Width());
    EXPECT_TRUE(Joined(*one, *two));
    Stop(true);
}

// A label that is the top value of a pasted column is stepped past as one
// lower in the paste is, when it was pasted at the run's entry cell: the next
// value goes on just below it (left to right: just right of it), not over
// it. Pasted elsewhere, the next value goes to the entry cell as before.
TEST_P(FlowchartingRunTest, ALabelAtTheTopOfAPasteAtTheEntryCellIsSteppedPast) {
    const struct {
        long direction;
        bool atEntry;
    } cases[] = {{0, true}, {1, true}, {0, false}};
    for (const auto& c : cases) {
        config->FlowDirection = c.direction;
        ASSERT_TRUE(Start());
        host().UserEnterActive("One");
        auto one = SymbolWithText("One");
        ASSERT_TRUE(one);
        const std::string entry = Active();
        const std::string at = c.atEntry ? entry : "Z5";
        host().UserPaste(at, {{"lbl: top label"}, {"Two"}});
        auto two = SymbolWithText("Two");
        std::shared_ptr<Shape> label = LastTextBox();
        ASSERT_TRUE(two && label) << c.direction << c.atEntry;
        EXPECT_EQ(TextOf(*label), "Top label");
        EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), at);
        if (!c.atEntry) {
            EXPECT_EQ(two->TopLeftCell().AddressLocal(false, false), entry);
        } else if (c.direction == 1) {
            EXPECT_EQ(two->TopLeftCell().Column(), label->BottomRightCell().Column() + 1);
            EXPECT_GE(two->Left(), label->Left() + label->Width());
        } else {
            EXPECT_EQ(two->TopLeftCell().Row(), label->BottomRightCell().Row() + 1);
            EXPECT_GE(two->Top(), label->Top() + label->Height());
        }
        EXPECT_TRUE(Joined(*one, *two)) << c.direction << c.atEntry;
        EXPECT_EQ(Sheet()->Range(at).Text(), "");
        EXPECT_EQ(Sheet()->Range(at).Offset(1, 0).Text(), "");
        EXPECT_EQ(Dialogs().Shows().size(), 0u);
        Stop(true);
        for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
    }
}

// A label pasted alone at the entry cell is stepped past as one at the top
// of a longer paste is: the run selects the cell just past it in the flow,
// and the next entry typed there is drawn clear of it. Typed there with
// Enter, or pasted elsewhere, it leaves the run's entry cell alone.
TEST_P(FlowchartingRunTest, ALonePastedLabelAtTheEntryCellIsSteppedPast) {
    enum How { PastedAtEntry, PastedElsewhere, TypedAtEntry };
    const struct {
        long direction;
        How how;
    } cases[] = {{0, PastedAtEntry}, {1, PastedAtEntry}, {0, PastedElsewhere}, {1, PastedElsewhere},
                 {0, TypedAtEntry},  {1, TypedAtEntry}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.how));
        config->FlowDirection = c.direction;
        ASSERT_TRUE(Start());
        host().UserEnterActive("One");
        auto one = SymbolWithText("One");
        ASSERT_TRUE(one);
        const std::string entry = Active();
        const std::string at = c.how == PastedElsewhere ? "Z5" : entry;
        if (c.how == TypedAtEntry) host().UserEnter(at, "lbl: a label");
        else host().UserPaste(at, {{"lbl: a label"}});
        std::shared_ptr<Shape> label = LastTextBox();
        ASSERT_TRUE(label);
        EXPECT_EQ(TextOf(*label), "A label");
        EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), at);
        EXPECT_EQ(Sheet()->Range(at).Text(), "");
        EXPECT_EQ(run->LastShapeName(), one->Name());
        const excel::Range end = label->BottomRightCell();
        const excel::Range active = app().ActiveCell();
        if (c.how == PastedAtEntry && c.direction == 1) {
            EXPECT_EQ(active.Row(), label->TopLeftCell().Row());
            EXPECT_EQ(active.Column(), end.Column() + 1);
        } else if (c.how == PastedAtEntry) {
            EXPECT_EQ(active.Row(), end.Row() + 1);
            EXPECT_EQ(active.Column(), label->TopLeftCell().Column());
        } else if (c.how == PastedElsewhere) {
            // The run selects nothing: the paste is still selected.
            EXPECT_EQ(Active(), at);
        } else {
            // Only the host's Enter has moved down a row.
            EXPECT_EQ(active.Row(), Sheet()->Range(entry).Row() + 1);
            EXPECT_EQ(active.Column(), Sheet()->Range(entry).Column());
        }
        if (c.how != TypedAtEntry) {
            // The next entry goes on from "One", clear of the label.
            const std::string next = c.how == PastedElsewhere ? entry : Active();
            host().UserEnter(next, "Two");
            auto two = SymbolWithText("Two");
            ASSERT_TRUE(two);
            EXPECT_EQ(two->TopLeftCell().AddressLocal(false, false), next);
            EXPECT_FALSE(LiesOver(BoxOf(*two), BoxOf(*label)));
            EXPECT_TRUE(Joined(*one, *two));
        }
        EXPECT_EQ(Dialogs().Shows().size(), 0u);
        Stop(true);
        for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
    }
}

// In the sheet's last row Enter cannot move the active cell, so a label
// typed at the entry cell there leaves the same cell active as a paste
// does; typed (by Enter, by selecting the cell, or through the LBL word's
// dialog) it still leaves the run's entry cell as it was, with no message.
// Pasted there, it is stepped past, and the sheet having no room below it
// the user is told.
TEST_P(FlowchartingRunTest, ALabelTypedAtTheEntryCellInTheLastRowsIsNotTakenForAPastedOne) {
    enum How { Enter, TypeAt, Word, Paste };
    const long last = Sheet()->MaxRows();
    for (const long row : {last, last - 1})
        for (const How how : {Enter, TypeAt, Word, Paste}) {
            SCOPED_TRACE(std::to_string(row) + " " + std::to_string(how));
            config->StartTerminator = false;
            config->StartLocation = "C" + std::to_string(row - (V12() ? 4 : 3));
            ASSERT_TRUE(Start());
            host().UserEnterActive("One");
            auto one = SymbolWithText("One");
            ASSERT_TRUE(one);
            const std::string at = Active();
            ASSERT_EQ(at, "C" + std::to_string(row));
            host().Journal().Clear();
            switch (how) {
                case Enter: host().UserEnterActive("lbl: a note"); break;
                case TypeAt: host().UserEnter(at, "LBL: a note"); break;
                case Word:
                    Answer("frmTextBox", [](standin::UserDriver& user) {
                        user.Set("txtContent", "A note");
                        user.Click("cmdOK");
                    });
                    host().UserEnterActive("lbl");
                    break;
                case Paste:
                    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
                    host().UserPaste(at, {{"lbl: a note"}});
                    break;
            }
            std::shared_ptr<Shape> label = LastTextBox();
            ASSERT_TRUE(label);
            EXPECT_EQ(TextOf(*label), "A note");
            EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), at);
            EXPECT_EQ(Sheet()->Range(at).Text(), "");
            EXPECT_EQ(run->LastShapeName(), one->Name());
            const auto boxes = host().Journal().OfKind("msgbox");
            if (how == Paste) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, "There is no room below the label at " + at +
                                             " for the next entry.\r\nPlease type the next entry in another cell, "
                                             "or stop flowcharting.");
                EXPECT_EQ(Active(), at);
            } else {
                EXPECT_TRUE(boxes.empty()) << boxes.front().text;
                // Only the host's Enter has moved, down a row where there is one.
                EXPECT_EQ(Active(), "C" + std::to_string(std::min(row + 1, last)));
            }
            EXPECT_TRUE(host().Failures().empty()) << host().Failures().front();
            Stop(true);
            for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
        }
}

// A host whose Undo list cannot be read tells a paste by the cell it left
// active, as a paste selects its cells and Enter moves on.
TEST_P(FlowchartingRunTest, WithoutTheUndoListALabelPastedAtTheEntryCellIsToldByTheActiveCell) {
    app().CommandBars().FindControl(128)->Delete();
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted);
        ASSERT_TRUE(Start());
        host().UserEnterActive("One");
        const std::string at = Active();
        if (pasted) host().UserPaste(at, {{"lbl: a note"}});
        else host().UserEnterActive("lbl: a note");
        std::shared_ptr<Shape> label = LastTextBox();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->TopLeftCell().AddressLocal(false, false), at);
        // Stepped past the label, or moved a row by Enter.
        const long below = pasted ? label->BottomRightCell().Row() + 1 : Sheet()->Range(at).Row() + 1;
        EXPECT_EQ(Active(), "C" + std::to_string(below));
        Stop(true);
        for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
    }
}

// A blank top cell is the column's first cell all the same: the entries
// under it go on at the run's entry cells, joined by the default flow line.
TEST_P(FlowchartingRunTest, APastedColumnWithABlankTopCellGoesOnAtTheEntryCells) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("One");
    auto one = SymbolWithText("One");
    ASSERT_TRUE(one);
    const std::string entry = Active();
    host().UserPaste("P5", {{""}, {"Alpha"}, {"Beta"}});
    auto alpha = SymbolWithText("Alpha");
    auto beta = SymbolWithText("Beta");
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->TopLeftCell().AddressLocal(false, false), entry);
    EXPECT_EQ(beta->TopLeftCell().Row(), RowBelow(*alpha));
    EXPECT_EQ(beta->TopLeftCell().Column(), alpha->TopLeftCell().Column());
    for (const char* cell : {"P6", "P7"}) EXPECT_EQ(Sheet()->Range(cell).Text(), "") << cell;
    EXPECT_EQ(Dialogs().Shows().size(), 0u);  // no flow-line prompt
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == one->Name() && l.to == alpha->Name());
    EXPECT_TRUE(joined);
    EXPECT_EQ(run->LastShapeName(), beta->Name());
    Stop(true);
}

// A block pasted at the entry cell draws the chart its entries typed there
// one by one draw: where each symbol goes and its size, the groups of the
// decisions, the symbols' order, what each flow line joins. (Only the flow
// lines' own order differs: they are sent back once for each change.)
TEST_P(FlowchartingRunTest, APastedBlockDrawsTheChartOfItsEntriesTypedOneByOne) {
    // Under a blank top row every entry goes on at the run's entry cells,
    // column by column, each from the top.
    const std::vector<std::vector<std::string>> block = {
        {}, {"Receive", "Pack", "Bill"}, {"Check stock?", "", "Paid?"}, {"Store", "Ship?"}, {"", "Done", "File"}};
    std::map<std::string, std::string> textOf;
    std::function<std::string(Shape&)> describe = [&](Shape& s) {
        std::ostringstream out;
        if (s.Type() == excel::msoGroup) {
            out << "group(";
            for (long k = 1; k <= s.GroupItems().Count(); ++k) out << describe(*s.GroupItems().Item(k)) << "; ";
            out << ")";
        } else {
            out << TextOf(s) << " at " << s.TopLeftCell().AddressLocal(false, false);
        }
        out << " " << s.Left() << "," << s.Top() << " " << s.Width() << "x" << s.Height();
        return out.str();
    };
    auto chart = [&] {
        std::vector<std::string> out;
        for (auto& s : Symbols()) textOf[s->Name()] = TextOf(*s);
        for (long i = 1; i <= Shapes().Count(); ++i) {
            auto s = Shapes().Item(i);
            if (!s->Connector() && s->Type() != excel::msoLine) out.push_back(describe(*s));
        }
        std::vector<std::string> lines;
        for (const auto& l : Lines())
            lines.push_back(textOf[l.from] + " " + std::to_string(l.fromSite) + " -> " + textOf[l.to] + " " + std::to_string(l.toSite));
        std::sort(lines.begin(), lines.end());
        out.insert(out.end(), lines.begin(), lines.end());
        return out;
    };

    ASSERT_TRUE(Start());
    for (size_t c = 0; c < 3; ++c)
        for (const auto& row : block)
            if (c < row.size() && !row[c].empty()) host().UserEnterActive(row[c]);
    const std::vector<std::string> typed = chart();
    Stop(true);
    ASSERT_EQ(std::count_if(typed.begin(), typed.end(), [](const std::string& d) { return d.find(" -> ") != std::string::npos; }), 9);

    while (Shapes().Count() > 0) Shapes().Item(1)->Delete();
    ASSERT_TRUE(Start());
    host().UserPaste(Active(), block);
    EXPECT_EQ(chart(), typed);
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
    Stop(true);
}

// The host's own work for a pasted column (putting each flow line at the
// back, grouping each decision with its labels, clearing each entry cell,
// the flow lines' order at the end) grows with the entries, not with the
// entries times the shapes already there. (The adjacency walk over the
// sheet for each new symbol is the add-in's, counted in host calls.)
TEST_P(FlowchartingRunTest, APastedColumnCostsTheHostWorkInProportionToItsEntries) {
    auto& layer = dynamic_cast<standin::StandinShapes&>(Shapes());
    auto& cells = dynamic_cast<standin::Worksheet&>(*Sheet());
    ASSERT_TRUE(Start());
    std::vector<std::vector<std::string>> column;
    for (int k = 1; k <= 400; ++k) column.push_back({k % 5 == 0 ? "Step " + std::to_string(k) + " done?" : "Step " + std::to_string(k)});
    const std::string at = Active();
    host().UserEnterActive("Before");
    // A value already on the sheet, below where the block goes: kept.
    cells.Put(cells.Range(at).Offset(500, 0).Area(), excel::CellValue(std::string("kept")));
    const size_t moves = layer.ZOrderMoves();
    const long visited = cells.CellsVisited();
    host().UserPaste(Active(), column);
    EXPECT_EQ(Symbols().size(), 402u);
    EXPECT_LE(layer.ZOrderMoves() - moves, 12 * column.size());
    EXPECT_LE(cells.CellsVisited() - visited, 3 * static_cast<long>(column.size()));
    EXPECT_EQ(cells.Range(at).Offset(500, 0).Text(), "kept");
    Stop(true);
}

TEST_P(FlowchartingRunTest, AfterARestartAPastedColumnWithABlankTopCellBecomesSymbols) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Earlier");
    Stop(true);
    auto earlier = SymbolWithText("Earlier");
    ASSERT_TRUE(earlier);

    Restart();
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdOK"); });
    host().UserPaste("K3", {{""}, {"Later"}, {""}, {"Last"}});
    auto later = SymbolWithText("Later");
    auto last = SymbolWithText("Last");
    ASSERT_TRUE(later && last);
    EXPECT_EQ(later->TopLeftCell().AddressLocal(false, false), "K4");
    EXPECT_EQ(last->TopLeftCell().Row(), RowBelow(*later));
    for (const char* cell : {"K4", "K6"}) EXPECT_EQ(Sheet()->Range(cell).Text(), "") << cell;
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == later->Name() && l.to == last->Name());
    EXPECT_TRUE(joined);
    EXPECT_EQ(Log(), "");
    Stop(true);
}

TEST_P(FlowchartingRunTest, ACalloutGetsNoFlowLineAndNeitherDoesTheSymbolAfterIt) {
    // The user's list makes the rounded callout active with a prefix of its own.
    const std::string list = MSpecialFolders::GetIniFilePath();  // copied on first use
    std::string text = ReadFile(list);
    const std::size_t section = text.find("[Shape 106]");
    ASSERT_NE(section, std::string::npos);
    text.replace(text.find("is_active=False", section), 15, "is_active=True");
    text.replace(text.find("prefix=", section), 7, "prefix=CO");
    WriteFile(list, text);

    ASSERT_TRUE(Start());
    host().UserEnterActive("Weigh parcel");
    host().UserEnterActive("co: heavy ones first");
    auto callout = SymbolWithText("Heavy ones first");
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->AutoShapeType(), 106);
    host().UserEnterActive("Label parcel");
    ASSERT_TRUE(SymbolWithText("Label parcel"));
    // Start to the first process only.
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
    Stop(true);
}

TEST_P(FlowchartingRunTest, AfterTheLastSymbolIsDeletedTheNextEntryAsksWhereToJoin) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Temporary");
    auto temporary = SymbolWithText("Temporary");
    ASSERT_TRUE(temporary);
    const std::string next = Active();
    temporary->Delete();
    EXPECT_EQ(run->LastShapeName(), "");
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().UserEnter(next, "Kept");
    auto kept = SymbolWithText("Kept");
    ASSERT_TRUE(kept);
    // Cancelled: nothing ends at the new symbol.
    for (const auto& l : Lines()) EXPECT_NE(l.to, kept->Name());
    EXPECT_EQ(run->LastShapeName(), kept->Name());
    // No previous symbol: down from the new one.
    EXPECT_EQ(Active(), "C" + std::to_string(RowBelow(*kept)));
    ExpectDialogsRanWithEventsOff(1);
    Stop(true);
}

TEST_P(FlowchartingRunTest, StopFindsAnExistingEndTerminatorAndAsksNothing) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Work");
    host().UserEnterActive("t: the end");
    ASSERT_TRUE(SymbolWithText("The end"));
    const long before = Shapes().Count();
    Stop();
    EXPECT_EQ(Shapes().Count(), before);
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
    EXPECT_EQ(Fill("C40"), excel::xlNone);
}

TEST_P(FlowchartingRunTest, StopAddsTheEndTerminatorWhereTheUserSays) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Work");
    auto work = SymbolWithText("Work");
    const std::string proposed = Active();
    Answer("frmTerminator", [&](standin::UserDriver& user) {
        auto& cell = dynamic_cast<ui::TextBox&>(user.Find("txtCell").AsControl());
        EXPECT_EQ(cell.Text(), proposed);
        user.Set("txtTerminator", "Finished");
        user.Click("cmdOK");
    });
    Stop();
    auto end = SymbolWithText("Finished");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->TopLeftCell().AddressLocal(false, false), proposed);
    EXPECT_GE(end->Height(), 2 * U() - 0.01f);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == work->Name() && l.to == end->Name());
    EXPECT_TRUE(joined);
    EXPECT_EQ(app().ActiveCell().Row(), end->BottomRightCell().Row() + 1);
    ExpectDialogsRanWithEventsOff(1);
}

TEST_P(FlowchartingRunTest, TerminatorsKeepTheirWidthAndWrapALongText) {
    config->StartTerminatorText = "Receive the signed purchase order from the customer and file it";
    ASSERT_TRUE(Start());
    host().UserEnterActive("Work");
    Answer("frmTerminator", [&](standin::UserDriver& user) {
        user.Set("txtTerminator", "Archive every document of the order and then close the case file");
        user.Click("cmdOK");
    });
    Stop();
    for (const auto& terminator : {SymbolWithText(config->StartTerminatorText),
                                     SymbolWithText("Archive every document of the order and then close the case file")}) {
        ASSERT_TRUE(terminator);
        const std::string name = terminator->Name();
        EXPECT_FLOAT_EQ(terminator->Width(), 8 * U()) << name;
        // Sized for more than one row of text, and drawn that way.
        EXPECT_GT(terminator->Height(), 2 * U() + 0.01f) << name;
        if (V12()) {
            EXPECT_EQ(terminator->TextFrame2().WordWrap(), excel::msoTrue) << name;
            EXPECT_EQ(terminator->TextFrame2().AutoSize(), excel::msoAutoSizeNone) << name;
        }
    }
}

TEST_P(FlowchartingRunTest, StopFromAnotherSheetAddsTheEndTerminatorOnTheRunsSheet) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Work");
    auto work = SymbolWithText("Work");
    ASSERT_TRUE(work);
    const std::string next = Active();
    auto other = app().Worksheets().Add();
    other->Activate();
    Answer("frmTerminator", [&](standin::UserDriver& user) {
        user.Set("txtCell", next);
        user.Click("cmdOK");
    });
    Stop();
    EXPECT_EQ(other->Shapes().Count(), 0);
    auto end = SymbolWithText("End");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->TopLeftCell().AddressLocal(false, false), next);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == work->Name() && l.to == end->Name());
    EXPECT_TRUE(joined);
    EXPECT_EQ(app().ActiveSheet().get(), Sheet().get());
    EXPECT_EQ(Log(), "");
}

TEST_P(FlowchartingRunTest, ABlankEndTextStillLetsTheEndBeOffered) {
    config->EndTerminatorText = "";
    ASSERT_TRUE(Start());  // the Start terminator holds a text
    host().UserEnterActive("Work");
    Answer("frmTerminator", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    Stop();
    EXPECT_EQ(Dialogs().Shows().size(), 1u);
    // The usual end words still count with a blank text.
    Restart();
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().UserEnter("K3", "t: all done");
    Stop();
    EXPECT_EQ(Dialogs().Shows().size(), 2u);
    EXPECT_EQ(Dialogs().Shows().back().dialog, "frmFlowLinePrompt");
}

TEST_P(FlowchartingRunTest, ARestartedRunJoinsItsFirstEntryThroughThePrompt) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Earlier");
    Stop(true);
    auto earlier = SymbolWithText("Earlier");
    ASSERT_TRUE(earlier);
    const std::size_t linesBefore = Lines().size();

    Restart();
    EXPECT_EQ(run->LastShapeName(), "");
    Answer("frmFlowLinePrompt", [&](standin::UserDriver& user) {
        auto& grid = dynamic_cast<ui::Grid&>(user.Find("iGridLastShape").AsControl());
        EXPECT_EQ(grid.CellValue(grid.CurRow(), "shapename").ToText(), earlier->Name());
        user.Click("cmdOK");
    });
    const std::string cell = "C" + std::to_string(RowBelow(*earlier));
    host().UserEnter(cell, "Later");
    auto later = SymbolWithText("Later");
    ASSERT_TRUE(later);
    EXPECT_EQ(Lines().size(), linesBefore + 1);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == earlier->Name() && l.to == later->Name());
    EXPECT_TRUE(joined);
    ExpectDialogsRanWithEventsOff(1);
    Stop(true);
}

TEST_P(FlowchartingRunTest, TypingWhileEventsAreOffDoesNothing) {
    ASSERT_TRUE(Start());
    const std::string at = Active();
    app().SetEnableEvents(false);
    host().UserEnter(at, "Unseen");
    app().SetEnableEvents(true);
    EXPECT_EQ(Shapes().Count(), 1);
    EXPECT_EQ(Sheet()->Range(at).Text(), "Unseen");
    Stop(true);
}

TEST_P(FlowchartingRunTest, AChangeOnAnotherSheetIsIgnored) {
    ASSERT_TRUE(Start());
    auto other = app().Worksheets().Add();
    other->Activate();
    host().UserEnter("C9", "Elsewhere");
    EXPECT_EQ(other->Shapes().Count(), 0);
    EXPECT_EQ(other->Range("C9").Text(), "Elsewhere");
    EXPECT_EQ(Shapes().Count(), 1);
    Sheet()->Activate();
    Stop(true);
}

TEST_P(FlowchartingRunTest, ALabelEntryPutsAFreeLabelAtItsCellAndAddsNoSymbol) {
    config->BranchesUseDefaultFont = true;  // plays no part for labels
    config->BranchFontName = "Courier New";
    config->BranchFontBold = true;
    config->BranchFontItalic = true;
    config->BranchFontSize = 9;
    config->BranchFontColor = 0x0000FF;
    ASSERT_TRUE(Start());
    const std::string start = run->LastShapeName();
    const std::string at = Active();
    host().UserEnter(at, "lbl: note");
    EXPECT_EQ(Sheet()->Range(at).Text(), "");
    // The run selects nothing: only the host's Enter has moved down a row.
    EXPECT_EQ(app().ActiveCell().Row(), Sheet()->Range(at).Row() + 1);
    EXPECT_EQ(run->LastShapeName(), start);
    ASSERT_EQ(Shapes().Count(), 2);
    auto label = Shapes().Item(2);
    EXPECT_EQ(label->Type(), excel::msoTextBox);
    EXPECT_EQ(TextOf(*label), "Note");
    EXPECT_FLOAT_EQ(label->Left(), static_cast<float>(Sheet()->Range(at).Left()));
    EXPECT_FLOAT_EQ(label->Top(), static_cast<float>(Sheet()->Range(at).Top()));
    auto& font = label->TextFrame().Characters()->Font();
    EXPECT_EQ(font.Name(), "Courier New");
    EXPECT_TRUE(font.Bold());
    EXPECT_TRUE(font.Italic());
    EXPECT_FLOAT_EQ(font.Size(), 9);
    EXPECT_EQ(font.Color(), 0x0000FF);
    EXPECT_EQ(label->Line().Visible(), excel::msoFalse);
    EXPECT_EQ(label->Placement(), excel::xlMove);
    EXPECT_EQ(label->ZOrderPosition(), Shapes().Count());
    if (V12()) {
        EXPECT_EQ(label->TextFrame2().WordWrap(), excel::msoFalse);
        EXPECT_EQ(label->TextFrame2().AutoSize(), excel::msoAutoSizeShapeToFitText);
    } else {
        EXPECT_TRUE(label->TextFrame().AutoSize());
    }
    EXPECT_NE(label->Width(), 100.0F);  // fitted to its text

    // A label wins over a command word, and is left as typed without capitalising.
    config->Capitalize = false;
    host().UserEnter(at, "LBL: fl");
    ASSERT_EQ(Shapes().Count(), 3);
    EXPECT_EQ(TextOf(*Shapes().Item(3)), "fl");
    EXPECT_EQ(Dialogs().Shows().size(), 0u);

    // The next entry still joins the symbol before the labels.
    host().UserEnterActive("Next step");
    auto next = SymbolWithText("Next step");
    ASSERT_TRUE(next);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == start && l.to == next->Name());
    EXPECT_TRUE(joined);
    Stop(true);
}

TEST_P(FlowchartingRunTest, FlOpensTheInsertFlowLineDialogWithTheCellCleared) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Receive order");
    const std::string at = Active();
    for (const char* entry : {"fl", " Fl ", "x: FL"}) {
        Answer("frmFlowLineInsert", [&](standin::UserDriver& user) {
            EXPECT_EQ(Sheet()->Range(at).Text(), "") << entry;
            user.Click("cmdCancel");
        });
        host().UserEnter(at, entry);
        EXPECT_EQ(Sheet()->Range(at).Text(), "") << entry;
        EXPECT_EQ(app().ActiveCell().Row(), Sheet()->Range(at).Row() + 1) << entry;
    }
    EXPECT_EQ(Shapes().Count(), 3);  // terminator, symbol, their line
    ExpectDialogsRanWithEventsOff(3);
    EXPECT_EQ(Dialogs().Shows()[0].dialog, "frmFlowLineInsert");
    Stop(true);
}

TEST_P(FlowchartingRunTest, LblAsksForTheLabelText) {
    ASSERT_TRUE(Start());
    const std::string at = Active();
    struct Step {
        const char* script;
        const char* typed;
        long shapes;
    };
    const Step steps[] = {
        {"click cmdCancel", "ignored", 1},
        {"click cmdOK", "   ", 1},
        {"click cmdOK", " first line\r\nsecond line ", 2},
    };
    for (const Step& step : steps) {
        Answer("frmTextBox", [&](standin::UserDriver& user) {
            EXPECT_EQ(Sheet()->Range(at).Text(), "");
            user.Set("txtContent", step.typed);
            user.Run(step.script);
        });
        host().UserEnter(at, "lbl");
        EXPECT_EQ(Sheet()->Range(at).Text(), "") << step.typed;
        EXPECT_EQ(Shapes().Count(), step.shapes) << step.typed;
    }
    // The typed text is used as it is: line breaks kept, not capitalised.
    EXPECT_EQ(TextOf(*Shapes().Item(2)), "first line\r\nsecond line");
    EXPECT_EQ(Shapes().Item(2)->Type(), excel::msoTextBox);
    ExpectDialogsRanWithEventsOff(3);
    Stop(true);
}

TEST_P(FlowchartingRunTest, BrCancelledGoesOnBelowThePreviousSymbol) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Receive order");
    auto receive = SymbolWithText("Receive order");
    ASSERT_TRUE(receive);
    const std::string at = Active();
    Answer("frmInsertTree", [&](standin::UserDriver& user) {
        EXPECT_EQ(Sheet()->Range(at).Text(), "");
        user.Click("cmdCancel");
    });
    host().UserEnter(at, "x: br");
    EXPECT_EQ(Sheet()->Range(at).Text(), "");
    EXPECT_EQ(run->LastShapeName(), receive->Name());
    EXPECT_EQ(app().ActiveCell().Column(), receive->TopLeftCell().Column());
    EXPECT_EQ(app().ActiveCell().Row(), RowBelow(*receive));
    ExpectDialogsRanWithEventsOff(1);
    // The next entry joins the symbol the branch dialog was offered.
    host().UserEnterActive("Ship order");
    auto ship = SymbolWithText("Ship order");
    ASSERT_TRUE(ship);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == receive->Name() && l.to == ship->Name());
    EXPECT_TRUE(joined);
    Stop(true);
}

// A Decision is grouped with its labels, and a branch dialog that builds
// nothing names no shape after it: the entry cell below the Decision is
// selected again, and the next entry goes there, joined to the Decision.
TEST_P(FlowchartingRunTest, BrThatBuildsNothingAfterAGroupedDecisionChoosesTheEntryCellAgain) {
    ASSERT_TRUE(config->GroupBranchLabels);
    ASSERT_TRUE(Start());
    host().UserEnterActive("Receive order");
    host().UserEnterActive("Is it ok?");
    auto decision = SymbolWithText("Is it ok?");
    ASSERT_TRUE(decision);
    const std::string at = Active();
    ASSERT_EQ(Sheet()->Range(at).Row(), RowBelow(*decision));
    const char* const closings[] = {"cmdCancel", "cmdOK"};  // OK with no items builds nothing either
    for (const char* closing : closings) {
        Answer("frmInsertTree", [&](standin::UserDriver& user) { user.Click(closing); });
        host().UserEnter(at, "br");
        EXPECT_EQ(Active(), at) << closing;
        EXPECT_EQ(run->LastShapeName(), decision->Name()) << closing;
    }
    host().UserEnterActive("After cancel");
    auto after = SymbolWithText("After cancel");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->TopLeftCell().AddressLocal(false, false), at);
    EXPECT_TRUE(Joined(*decision, *after));
    ExpectDialogsRanWithEventsOff(2);
    Stop(true);
}

TEST_P(FlowchartingRunTest, BrConfirmedGoesOnBelowTheBranch) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("Receive order");
    const std::string at = Active();
    Answer("frmInsertTree", [&](standin::UserDriver& user) {
        user.Set("txtShapeText", "Branch step");
        user.Click("cmdAdd");
        user.Click("cmdOK");
    });
    host().UserEnter(at, "BR");
    auto branch = SymbolWithText("Branch step");
    ASSERT_TRUE(branch);
    EXPECT_EQ(run->LastShapeName(), branch->Name());
    EXPECT_EQ(app().ActiveCell().Column(), branch->TopLeftCell().Column());
    EXPECT_EQ(app().ActiveCell().Row(), RowBelow(*branch));
    host().UserEnterActive("After branch");
    auto after = SymbolWithText("After branch");
    ASSERT_TRUE(after);
    bool joined = false;
    for (const auto& l : Lines()) joined = joined || (l.from == branch->Name() && l.to == after->Name());
    EXPECT_TRUE(joined);
    Stop(true);
}

TEST_P(FlowchartingRunTest, BrOnASheetWithoutSymbolsIsRefused) {
    config->StartTerminator = false;
    ASSERT_TRUE(Start());
    // Template decoration does not count.
    Shapes().AddShape(1, 500, 500, 20, 20)->SetName("TEMPLATE Frame");
    const std::string at = Active();
    host().QueueMsgBox(ui::vbOK, "Cannot Insert Branch");
    host().UserEnter(at, "br");
    EXPECT_EQ(Sheet()->Range(at).Text(), "");
    EXPECT_EQ(Shapes().Count(), 1);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There must be at least 1 shape on the current worksheet\r\nto use the Insert Branch feature.");
    // The run goes on: the next entry becomes the first symbol.
    host().UserEnter(at, "First");
    EXPECT_TRUE(SymbolWithText("First"));
    Stop(true);
}

TEST_P(FlowchartingRunTest, AFailingLabelStillAddsNoSymbol) {
    ASSERT_TRUE(Start());
    const std::string at = Active();
    host().Fail("Shapes.AddTextbox", 1004, "Application-defined or object-defined error", 1);
    host().UserEnter(at, "lbl: lost");
    EXPECT_EQ(Sheet()->Range(at).Text(), "");
    EXPECT_EQ(Shapes().Count(), 1);
    EXPECT_NE(Log().find("CParseText.IsPowerStringEntry"), std::string::npos);
    Stop(true);
}

TEST_P(FlowchartingRunTest, AnEntryWhoseSymbolIsRefusedKeepsItsText) {
    ASSERT_TRUE(Start());
    const std::string at = Active();
    host().Fail("Shapes.AddShape", 1004, "Application-defined or object-defined error", 1);
    host().UserEnter(at, "Refused");
    EXPECT_EQ(Sheet()->Range(at).Text(), "Refused");
    EXPECT_EQ(Shapes().Count(), 1);
    EXPECT_NE(Log().find("CInteractiveFlowcharter.m_ws_Change; No symbol added"), std::string::npos);
    // The run goes on with the next entry.
    host().UserEnter(at, "Accepted");
    EXPECT_TRUE(SymbolWithText("Accepted"));
    Stop(true);
}

TEST_P(FlowchartingRunTest, AnInvalidStartCellIsRefused) {
    config->StartLocation = "C0";
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    EXPECT_FALSE(Start());
    EXPECT_EQ(Active(), "C3");
    EXPECT_EQ(Shapes().Count(), 0);
    run.reset();
    app().SetScreenUpdating(true);
}

// A start cell so low on the sheet that the Start terminator and the first
// entry cell below it do not fit, or a terminator text so long that its
// terminator reaches the sheet's end: the user is told, C3 is selected, and
// neither the terminator nor the guide shading is left behind.
TEST_P(FlowchartingRunTest, AStartTooLowOnTheSheetIsRefusedAndLeavesNothing) {
    const long last = Sheet()->MaxRows();
    std::string longText = "Start";
    for (int i = 0; i < 25; ++i) longText += " and then";  // within the 255 characters hosts before 12 take
    struct Case {
        long row;
        std::string text;
    } cases[] = {{last - 2, "Start"}, {last - 8, longText}};  // "Start" would fit there
    for (const Case& c : cases) {
        config->StartLocation = "D" + std::to_string(c.row);
        config->StartTerminatorText = c.text;
        config->ShowGuides = true;
        host().QueueMsgBox(ui::vbOK, "There is no room below cell " + config->StartLocation +
                                         " for the Terminator and the first entry.");
        EXPECT_FALSE(Start()) << c.row;
        EXPECT_EQ(Active(), "C3") << c.row;
        EXPECT_EQ(Shapes().Count(), 0) << c.row;
        EXPECT_NE(Sheet()->Cells(c.row, 1).Interior().ColorIndex(), std::optional<long>(15)) << c.row;
        EXPECT_NE(Sheet()->Cells(1, 4).Interior().ColorIndex(), std::optional<long>(15)) << c.row;
        EXPECT_TRUE(app().ScreenUpdating()) << c.row;
        EXPECT_EQ(run->LastShapeName(), "") << c.row;
        run.reset();
    }
    // A start that fails on the way for another reason is only logged, and
    // takes its terminator away too.
    config->StartLocation = "D5";
    config->StartTerminatorText = "Start";
    host().Fail("Shape.BottomRightCell", 1004, "Refused", 1);
    EXPECT_FALSE(Start());
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_NE(Log().find("CInteractiveFlowcharter.StartFlowcharting"), std::string::npos) << Log();
    EXPECT_TRUE(app().ScreenUpdating());
    run.reset();
    // A start cell with just enough room starts the run: a two-row
    // terminator, two free rows (and from 12 on one more), the entry row.
    config->StartLocation = "D" + std::to_string(last - (V12() ? 5 : 4));
    config->StartTerminatorText = "Start";
    EXPECT_TRUE(Start());
    EXPECT_EQ(Shapes().Count(), 1);
    Stop(true);
}

// When the sheet ends below the symbol just drawn there is no cell for the
// next entry: the run keeps none (rather than the one the symbol covers),
// and says so with the start's "Invalid Entry" warning. An entry that then
// lands under that symbol, or a pasted one with no entry cell to go to,
// stays in its cell, and the user is told; an entry typed where there is
// room carries the run on.
// Types "One" at the start cell and "Two" at the entry cell after it, after
// which the sheet ends: "Two" is drawn and the user told; its cell.
std::string FlowchartingRunTest::TypeToTheSheetsEnd(const std::string& start, const std::string& where) {
    config->StartTerminator = false;
    config->StartLocation = start;
    EXPECT_TRUE(Start());
    host().UserEnterActive("One");
    const std::string twoAt = Active();
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    host().UserEnterActive("Two");
    auto two = SymbolWithText("Two");
    EXPECT_TRUE(two);
    if (two) {
        EXPECT_EQ(two->TopLeftCell().AddressLocal(false, false), twoAt);
    }
    const auto boxes = host().Journal().OfKind("msgbox");
    EXPECT_EQ(boxes.size(), 1u);
    if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].text, "There is no room " + where + " the symbol at " + twoAt +
                                     " for the next entry.\r\nPlease type the next entry in another cell, or stop "
                                     "flowcharting.");
        EXPECT_EQ(boxes[0].Detail("icon"), "exclamation");
    }
    return twoAt;
}

TEST_P(FlowchartingRunTest, AtTheSheetsLastRowTheNextEntryGetsNoCellAndTheUserIsTold) {
    const long last = Sheet()->MaxRows();
    const std::string twoAt = TypeToTheSheetsEnd("C" + std::to_string(last - 5), "below");
    auto two = SymbolWithText("Two");
    ASSERT_TRUE(two);
    auto boxes = host().Journal().OfKind("msgbox");

    // Typed on where the host moved to, under "Two": it stays in its cell.
    const std::string under = Active();
    ASSERT_EQ(Sheet()->Range(under).Row(), two->TopLeftCell().Row() + 1);
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    host().UserEnterActive("Three");
    EXPECT_FALSE(SymbolWithText("Three"));
    EXPECT_EQ(Sheet()->Range(under).Text(), "Three");
    boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "There is no room below the symbol at " + twoAt + " for the next entry.\r\nThe entry in cell " +
                                 under + " stays there: please type it in another cell, or stop flowcharting.");
    EXPECT_EQ(run->LastShapeName(), two->Name());

    // Typed where there is room, an entry carries the run on.
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().UserEnter("M5", "Elsewhere");
    auto elsewhere = SymbolWithText("Elsewhere");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(Active(), "M" + std::to_string(RowBelow(*elsewhere)));

    // A pasted column whose chain reaches the last row: what follows stays.
    const std::string paste = "W" + std::to_string(last - 5);
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    host().UserPaste(paste, {{"First"}, {"Second"}, {"Third"}, {"Fourth"}});
    auto second = SymbolWithText("Second");
    ASSERT_TRUE(SymbolWithText("First") && second);
    EXPECT_FALSE(SymbolWithText("Third"));
    EXPECT_EQ(Sheet()->Cells(last - 3, 23).Text(), "Third");
    EXPECT_EQ(Sheet()->Cells(last - 2, 23).Text(), "Fourth");
    EXPECT_EQ(Sheet()->Range(paste).Text(), "");
    boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "There is no room below the symbol at " +
                                 second->TopLeftCell().AddressLocal(false, false) +
                                 " for the next entry.\r\nThe 2 entries from cell W" + std::to_string(last - 3) +
                                 " on stay in their cells: please type them in other cells, or stop flowcharting.");
    ExpectDialogsRanWithEventsOff(2);
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
    // The End terminator goes where the user says, with no cell below it.
    Answer("frmTerminator", [&](standin::UserDriver& user) {
        user.Set("txtCell", "AG" + std::to_string(last - 1));
        user.Click("cmdOK");
    });
    Stop(false);
    EXPECT_TRUE(SymbolWithText("End"));
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

// Left to right the sheet ends at its last column (XFD, or IV before
// version 12) in the same way.
TEST_P(FlowchartingRunTest, AtTheSheetsLastColumnTheNextEntryGetsNoCellAndTheUserIsTold) {
    config->FlowDirection = 1;
    TypeToTheSheetsEnd(excel::Range::ColumnLetters(Sheet()->MaxColumns() - 17) + "5", "to the right of");
    auto two = SymbolWithText("Two");
    ASSERT_TRUE(two);
    // The host moved down a row, still under "Two".
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    host().UserEnterActive("Three");
    EXPECT_FALSE(SymbolWithText("Three"));
    ASSERT_EQ(host().Journal().OfKind("msgbox").size(), 2u);
    // A cell further down has room; "Four" goes there, in line with "Two".
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    host().UserEnter(excel::Range::ColumnLetters(two->TopLeftCell().Column()) + "12", "Four");
    auto four = SymbolWithText("Four");
    ASSERT_TRUE(four);
    EXPECT_TRUE(Joined(*two, *four));
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 3u);
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
    Stop(true);
}

// With the run out of entry cells, an entry whose symbol would lie over a
// symbol already drawn stays in its cell, and the user is told which symbol
// is in the way, by its cell: a symbol of the run, a Decision grouped with
// its labels (named by the Decision, also where only its label is in the
// way), a shape of the user's own; a pasted column says it for its top value.
TEST_P(FlowchartingRunTest, AnEntryOverASymbolWithTheRunOutOfRoomNamesThatSymbol) {
    const long last = Sheet()->MaxRows();
    config->TopBranchText = "Up";
    ASSERT_TRUE(Start());
    auto start = SymbolWithText("Start");
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().UserEnter("M20", "Is it ok?");
    std::shared_ptr<Shape> up;
    for (long i = 1; i <= Shapes().Count(); ++i)
        if (Shapes().Item(i)->Type() == excel::msoGroup)
            for (long k = 1; k <= Shapes().Item(i)->GroupItems().Count(); ++k)
                if (auto m = Shapes().Item(i)->GroupItems().Item(k); m->Type() == excel::msoTextBox && TextOf(*m) == "Up")
                    up = m;
    ASSERT_TRUE(start && up);
    // Left of the label, a Process covers the label and ends above the Decision.
    const std::string overLabel = excel::Range::ColumnLetters(up->TopLeftCell().Column() - 5) +
                                  std::to_string(up->TopLeftCell().Row());
    auto own = Shapes().AddShape(1, static_cast<float>(Sheet()->Range("X30").Left()),
                                 static_cast<float>(Sheet()->Range("X30").Top()), 60, 30);
    ASSERT_TRUE(own);
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().QueueMsgBox(ui::vbOK, "There is no room below the symbol at C" + std::to_string(last - 1));
    host().UserEnter("C" + std::to_string(last - 1), "Last step");
    auto lastStep = SymbolWithText("Last step");
    ASSERT_TRUE(lastStep);
    const long count = Shapes().Count();
    const struct {
        std::string cell;
        std::vector<std::vector<std::string>> paste;  // typed when empty
        std::string over;
    } cases[] = {
        {"D4", {}, "C3"},
        {"N21", {}, "M20"},
        {overLabel, {}, "M20"},
        {"W29", {}, "X30"},
        {"Y31", {{"Over it"}, {"Next"}}, "X30"},
    };
    for (const auto& c : cases) {
        const auto boxes = EnterKept(c.cell, c.paste, "Over it");
        EXPECT_EQ(Shapes().Count(), count) << c.cell;
        ASSERT_EQ(boxes.size(), 1u) << c.cell;
        const std::string kept = c.paste.empty()
                                     ? "The entry in cell " + c.cell +
                                           " stays there: please type it in another cell, or stop flowcharting."
                                     : "The 2 entries from cell " + c.cell +
                                           " on stay in their cells: please type them in other cells, or stop "
                                           "flowcharting.";
        EXPECT_EQ(boxes[0].text, "There is no room for the symbol at " + c.cell + ": it would lie over the symbol at " +
                                     c.over + ".\r\n" + kept);
        EXPECT_EQ(run->LastShapeName(), lastStep->Name()) << c.cell;
        Sheet()->Range(c.cell).Resize(2, 1).ClearContents();
    }
    ExpectDialogsRanWithEventsOff(2);
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
    Stop(true);
}

TEST_P(FlowchartingRunTest, DeletingCellsAddsNothing) {
    ASSERT_TRUE(Start());
    host().UserClear("A1:F20");
    EXPECT_EQ(Shapes().Count(), 1);
    Stop(true);
}

TEST_P(FlowchartingRunTest, AutomaticDirectionTurnsOneEntryLate) {
    config->FlowDirection = 2;
    config->StartTerminator = false;
    ASSERT_TRUE(Start());
    host().UserEnterActive("First");
    host().UserEnterActive("Second");
    auto second = SymbolWithText("Second");
    ASSERT_TRUE(second);
    // The third goes to the right of the second ...
    const std::string right = excel::Range::ColumnLetters(second->BottomRightCell().Column() + 2) +
                              std::to_string(second->TopLeftCell().Row());
    host().UserEnter(right, "Third");
    auto third = SymbolWithText("Third");
    ASSERT_TRUE(third);
    // ... yet the cell after it is still below it,
    EXPECT_EQ(app().ActiveCell().Row(), RowBelow(*third));
    EXPECT_EQ(app().ActiveCell().Column(), Sheet()->Range(right).Column());
    // and only the cell after the fourth lies to its right.
    host().UserEnterActive("Fourth");
    auto fourth = SymbolWithText("Fourth");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(app().ActiveCell().Row(), fourth->TopLeftCell().Row());
    EXPECT_EQ(app().ActiveCell().Column(), fourth->BottomRightCell().Column() + 2);
    EXPECT_EQ(Dialogs().Shows().size(), 0u);
    Stop(true);
}

TEST_P(FlowchartingRunTest, AutomaticDirectionUpOrLeftStaysOnTheSheet) {
    config->FlowDirection = 2;
    config->StartTerminator = false;
    config->StartLocation = "C20";
    ASSERT_TRUE(Start());
    host().UserEnterActive("Bottom");
    host().UserEnter("C10", "Middle");
    host().UserEnter("C3", "Top");
    // Up remembered from the entry before: four rows above row 3 is off the sheet.
    EXPECT_EQ(Active(), "A1");
    Stop(true);

    config->StartLocation = "Z30";
    ASSERT_TRUE(Start());
    // A new run on a sheet with symbols asks where its first entry joins.
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().UserEnterActive("Right");
    host().UserEnter("M30", "Centre");
    host().UserEnter("B30", "Left");
    auto left = SymbolWithText("Left");
    ASSERT_TRUE(left);
    // Left remembered: the widest symbol and two more columns do not fit.
    EXPECT_EQ(app().ActiveCell().Column(), 1);
    EXPECT_EQ(app().ActiveCell().Row(), left->TopLeftCell().Row());
    ExpectDialogsRanWithEventsOff(1);
    Stop(true);
}

TEST_P(FlowchartingRunTest, GuidesWipeCellFillsOnlyWhenTheyAreWanted) {
    for (bool guides : {false, true}) {
        config->ShowGuides = guides;
        Sheet()->Range("H9").Interior().SetColorIndex(6);
        ASSERT_TRUE(Start());
        host().UserEnterActive(guides ? "Shaded" : "Plain");
        EXPECT_EQ(Fill("H9"), guides ? excel::xlNone : 6) << guides;
        EXPECT_FALSE(app().ActiveWindow()->DisplayGridlines());
        Sheet()->Range("H9").Interior().SetColorIndex(6);
        Stop(true);
        EXPECT_EQ(Fill("H9"), guides ? excel::xlNone : 6) << guides;
    }
}

// A start cell too near the sheet's last column for the Start terminator's
// width is refused, as one too near its last row is: nothing is drawn and
// the user is told which edge the terminator would pass.
TEST_P(FlowchartingRunTest, AStartCellTooNearTheLastColumnIsRefused) {
    const long lastColumn = Sheet()->MaxColumns();
    const std::string letters = excel::Range::ColumnLetters(lastColumn);
    // The terminator is eight columns wide.
    for (long column : {lastColumn, lastColumn - 3, lastColumn - 6}) {
        config->StartLocation = excel::Range::ColumnLetters(column) + "3";
        host().Journal().Clear();
        host().QueueMsgBox(ui::vbOK, "Invalid Entry");
        EXPECT_FALSE(Start()) << column;
        const auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u) << column;
        EXPECT_EQ(boxes[0].text, "There is no room at cell " + config->StartLocation +
                                     " for the Terminator: it would reach beyond the worksheet's last column (" +
                                     letters + ").\r\nPlease choose a start cell further left on the sheet.");
        EXPECT_EQ(Active(), "C3") << column;
        EXPECT_EQ(Shapes().Count(), 0) << column;
        EXPECT_EQ(run->LastShapeName(), "") << column;
        run.reset();
    }
    // Eight columns from the end it just fits.
    config->StartLocation = excel::Range::ColumnLetters(lastColumn - 7) + "3";
    ASSERT_TRUE(Start());
    auto start = SymbolWithText("Start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->BottomRightCell().Column(), lastColumn);
    Stop(true);
}

// A symbol that would not lie wholly on the sheet is not drawn: its text
// stays in its cell, the user is told which edge it would pass, and the run
// goes on from the symbol before. So do the values pasted below it, which
// would have followed it.
TEST_P(FlowchartingRunTest, ASymbolPastTheSheetsEdgeIsNotDrawnAndItsTextStays) {
    const long last = Sheet()->MaxRows();
    const long lastColumn = Sheet()->MaxColumns();
    const std::string rowEdge = "the worksheet's last row (" + std::to_string(last) + ")";
    const std::string columnEdge = "the worksheet's last column (" + excel::Range::ColumnLetters(lastColumn) + ")";
    ASSERT_TRUE(Start());
    auto start = SymbolWithText("Start");
    ASSERT_TRUE(start);
    const std::string entry = Active();
    struct Case {
        std::string cell;
        std::vector<std::vector<std::string>> paste;  // typed when empty
        std::string edge;
        std::string kept;
    } cases[] = {
        {"C" + std::to_string(last), {}, rowEdge, ""},
        {excel::Range::ColumnLetters(lastColumn) + "20", {}, columnEdge, ""},
        {excel::Range::ColumnLetters(lastColumn - 6) + "20", {{"Bottom row entry"}, {"Next"}, {"Last"}}, columnEdge,
         "The 3 entries from cell " + excel::Range::ColumnLetters(lastColumn - 6) + "20 on stay in their cells"},
    };
    for (const Case& c : cases) {
        const auto boxes = EnterKept(c.cell, c.paste, "Bottom row entry");
        EXPECT_EQ(Shapes().Count(), 1) << c.cell;
        ASSERT_EQ(boxes.size(), 1u) << c.cell;
        EXPECT_EQ(boxes[0].title, "Invalid Entry");
        const std::string kept = c.kept.empty() ? "The entry in cell " + c.cell + " stays there" : c.kept;
        EXPECT_EQ(boxes[0].text, "There is no room for the symbol at " + c.cell + ": it would reach beyond " + c.edge +
                                     ".\r\n" + kept + (c.paste.size() > 1 ? ": please type them in other cells"
                                                                          : ": please type it in another cell") +
                                     ", or stop flowcharting.");
        for (std::size_t r = 1; r < c.paste.size(); ++r)
            EXPECT_EQ(Sheet()->Range(c.cell).Offset(static_cast<long>(r), 0).Text(), c.paste[r][0]);
        EXPECT_EQ(run->LastShapeName(), start->Name()) << c.cell;
        Sheet()->Range(c.cell).Resize(static_cast<long>(std::max<std::size_t>(c.paste.size(), 1)), 1).ClearContents();
    }
    // The run's entry cell is still there, below the Start terminator: a
    // value pasted under a blank top cell goes there.
    host().UserPaste("P5", {{""}, {"Receive order"}});
    auto receive = SymbolWithText("Receive order");
    ASSERT_TRUE(receive);
    EXPECT_EQ(receive->TopLeftCell().AddressLocal(false, false), entry);
    EXPECT_TRUE(Joined(*start, *receive));
    // A symbol that just reaches the last row is drawn.
    Answer("frmFlowLinePrompt", [](standin::UserDriver& user) { user.Click("cmdCancel"); });
    host().QueueMsgBox(ui::vbOK, "There is no room below the symbol at H" + std::to_string(last - 1));
    host().UserEnter("H" + std::to_string(last - 1), "Just fits");
    auto fits = SymbolWithText("Just fits");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->BottomRightCell().Row(), last);
    EXPECT_EQ(Dialogs().Shows().size(), 1u);
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
    Stop(true);
}

// A Decision whose branch labels would reach past the sheet's edge is not
// drawn either: the Decision, its flow line and its labels go again, grouped
// or not, its text stays in its cell, and the run is as it was before it.
TEST_P(FlowchartingRunTest, ADecisionWhoseLabelsWouldPassTheEdgeIsTakenAway) {
    const long last = Sheet()->MaxRows();
    const long lastColumn = Sheet()->MaxColumns();
    for (bool grouped : {true, false}) {
        config->GroupBranchLabels = grouped;
        // The Decision, eight columns wide, fits below a terminator that just
        // fits; "No" to its right would not.
        config->StartLocation = excel::Range::ColumnLetters(lastColumn - 7) + "5";
        ASSERT_TRUE(Start());
        auto start = SymbolWithText("Start");
        ASSERT_TRUE(start);
        const std::string entry = Active();
        host().Journal().Clear();
        host().QueueMsgBox(ui::vbOK, "Invalid Entry");
        host().UserEnterActive("Ready?");
        EXPECT_FALSE(SymbolWithText("Ready?")) << grouped;
        EXPECT_EQ(Shapes().Count(), 1) << grouped;
        EXPECT_EQ(Sheet()->Range(entry).Text(), "Ready?") << grouped;
        auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "There is no room for the branch labels of the Decision at " + entry +
                                     ": they would reach beyond the worksheet's last column (" +
                                     excel::Range::ColumnLetters(lastColumn) + ").\r\nThe entry in cell " + entry +
                                     " stays there: please type it in another cell, or stop flowcharting.");
        EXPECT_EQ(Active(), entry);
        EXPECT_EQ(run->LastShapeName(), start->Name());
        // The run goes on from the terminator.
        Sheet()->Range(entry).ClearContents();
        host().UserEnter(entry, "Ready");
        auto ready = SymbolWithText("Ready");
        ASSERT_TRUE(ready);
        EXPECT_TRUE(Joined(*start, *ready));
        Stop(true);
        for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();

        // Near the last row, "Yes" below it would pass that edge, and the
        // message is about the labels, not the next entry cell.
        config->StartLocation = "C3";
        ASSERT_TRUE(Start());
        start = SymbolWithText("Start");
        const std::string at = "C" + std::to_string(last - 3);
        host().Journal().Clear();
        host().QueueMsgBox(ui::vbOK, "Invalid Entry");
        host().UserEnter(at, "Ready?");
        EXPECT_FALSE(SymbolWithText("Ready?")) << grouped;
        EXPECT_EQ(Shapes().Count(), 1) << grouped;
        EXPECT_TRUE(Lines().empty()) << grouped;
        boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "There is no room for the branch labels of the Decision at " + at +
                                     ": they would reach beyond the worksheet's last row (" + std::to_string(last) +
                                     ").\r\nThe entry in cell " + at +
                                     " stays there: please type it in another cell, or stop flowcharting.");
        EXPECT_EQ(Active(), V12() ? "C8" : "C7");
        EXPECT_EQ(Fill("Z3"), 15);
        EXPECT_NE(Fill("Z" + std::to_string(last - 3)), 15);
        host().UserEnterActive("Receive order");
        auto receive = SymbolWithText("Receive order");
        ASSERT_TRUE(receive);
        EXPECT_TRUE(Joined(*start, *receive));
        EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
        Stop(true);
        for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
        Sheet()->Range(at).ClearContents();
    }
}

// At the sheet's first column or row a left or top label is pulled back to
// 0 and drawn there, also where it then lies over its Decision, grouped or
// not, without a word; the run goes on below the Decision.
TEST_P(FlowchartingRunTest, ADecisionWhoseLabelsThePulledBackFirstColumnOrRowLeavesOverItIsDrawn) {
    struct Case {
        const char* start;
        bool terminator;
        const char* before;  // an entry typed before the Decision, if any
        long direction;
        long position;  // BranchPosition: 1 centred, 0 offset
        const char* top;
        const char* left;
        bool over;  // a pulled label lies over the Decision
    } cases[] = {
        {"A1", false, nullptr, 0, 1, "Up", "Left", true},
        {"A1", false, nullptr, 0, 1, "", "Left", true},
        {"A3", true, nullptr, 0, 1, "", "Left", true},
        {"F2", false, nullptr, 0, 1, "Up", "", true},
        // The start dialog's cell: a left label wider than the columns A and B.
        {"C3", true, "Receive order", 0, 1, "", "Reject", true},
        {"C3", true, "Receive order", 2, 1, "", "Retry", true},
        // Offset, where it covers only the corner of the Decision's box.
        {"C3", true, "Receive order", 0, 0, "", "Deny", true},
        // Left to right, the Decision as the first entry; a top label at row 1.
        {"C3", false, nullptr, 1, 1, "", "Reject", true},
        {"E1", false, nullptr, 1, 1, "A top label", "", true},
        // Pulled back, yet short of the Decision.
        {"C3", false, nullptr, 0, 1, "Up", "Go", false},
    };
    for (bool grouped : {true, false}) {
        config->GroupBranchLabels = grouped;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.start) + " " + c.top + "/" + c.left + (grouped ? " grouped" : " apart"));
            config->StartLocation = c.start;
            config->StartTerminator = c.terminator;
            config->FlowDirection = c.direction;
            config->BranchPosition = c.position;
            config->TopBranchText = c.top;
            config->LeftBranchText = c.left;
            ASSERT_TRUE(Start());
            if (c.before) host().UserEnterActive(c.before);
            const std::string entry = Active();
            host().Journal().Clear();
            host().UserEnterActive("Is it ok?");
            auto decision = SymbolWithText("Is it ok?");
            ASSERT_TRUE(decision);
            EXPECT_EQ(decision->TopLeftCell().AddressLocal(false, false), entry);
            EXPECT_EQ(Sheet()->Range(entry).Text(), "");
            EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
            EXPECT_EQ(decision->ParentGroup() != nullptr, grouped);
            std::map<std::string, std::shared_ptr<Shape>> labels;
            for (long i = 1; i <= Shapes().Count(); ++i) {
                auto s = Shapes().Item(i);
                if (s->Type() == excel::msoTextBox) labels[TextOf(*s)] = s;
                if (s->Type() != excel::msoGroup) continue;
                for (long k = 1; k <= s->GroupItems().Count(); ++k)
                    if (auto m = s->GroupItems().Item(k); m->Type() == excel::msoTextBox) labels[TextOf(*m)] = m;
            }
            bool over = false;
            for (const std::string& text : {std::string(c.top), std::string(c.left)}) {
                if (text.empty()) continue;
                ASSERT_EQ(labels.count(text), 1u) << text;
                const auto& label = labels[text];
                EXPECT_FLOAT_EQ(text == c.top ? label->Top() : label->Left(), 0) << text;
                over = over || LiesOver(BoxOf(*label), BoxOf(*decision));
            }
            EXPECT_EQ(over, c.over);
            // The run goes on below (or beside) the Decision, joined to it.
            host().UserEnterActive("Ready");
            auto ready = SymbolWithText("Ready");
            ASSERT_TRUE(ready);
            EXPECT_TRUE(Joined(*decision, *ready));
            EXPECT_EQ(run->LastShapeName(), ready->Name());
            EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
            Stop(true);
            for (long i = Shapes().Count(); i >= 1; --i) Shapes().Item(i)->Delete();
        }
    }
}

// An End terminator where the user puts it past the sheet's edge is not
// drawn; the run ends without it, and the user is told.
TEST_P(FlowchartingRunTest, AnEndTerminatorPastTheEdgeIsNotDrawn) {
    ASSERT_TRUE(Start());
    host().UserEnterActive("One");
    const std::string at = excel::Range::ColumnLetters(Sheet()->MaxColumns() - 2) + "7";
    Answer("frmTerminator", [&](standin::UserDriver& user) {
        user.Set("txtCell", at);
        user.Click("cmdOK");
    });
    host().QueueMsgBox(ui::vbOK, "Invalid Entry");
    Stop(false);
    EXPECT_FALSE(SymbolWithText("End"));
    EXPECT_EQ(Shapes().Count(), 3);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There is no room at cell " + at +
                                 " for the End terminator: it would reach beyond the worksheet's last column (" +
                                 excel::Range::ColumnLetters(Sheet()->MaxColumns()) +
                                 ").\r\nNo End terminator was added.");
    EXPECT_TRUE(app().EnableEvents());
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Versions, FlowchartingRunTest, ::testing::Values("11.0", "12.0"),
                         [](const auto& info) { return std::string("V") + (info.param[1] == '1' ? "11" : "12"); });

}  // namespace
}  // namespace quillfen
