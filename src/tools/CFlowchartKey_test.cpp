/*
 * Checks CFlowchartKey against the host that StandinTest supplies, whose journal records each
 * message box and input box and whose queues hand back the user's answers in the order the command
 * asks for them. One table-driven test reaches the collector alone through the CFlowchartKeyAccess
 * friend; the rest run the whole command with Run() and then inspect the journal and the shapes
 * left on the sheet. Answers must be queued before Run(): a confirmation box answer when a key
 * already exists, then the cell for the prompt. The parameterised tests run under versions 11.0
 * and 16.0 so that both label-sizing paths are drawn.
 */
#include "tools/CFlowchartKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "platform/excel/Characters.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Worksheets.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShape.h"
#include "support/StandinTest.h"

namespace quillfen {

// Reaches the collector, as the command does after its questions.
class CFlowchartKeyAccess {
public:
    // Sets m_Worksheet first because the collector reads the sheet from that member; no prompt or
    // box is shown on this path.
    static void Collect(CFlowchartKey& key, std::shared_ptr<excel::Worksheet> sheet) {
        key.m_Worksheet = std::move(sheet);
        key.CollectSheetSymbols();
    }
    // Both return references into the key, so they stay valid only while that key lives, which
    // here is one loop pass.
    static const std::vector<std::int16_t>& Symbols(const CFlowchartKey& key) { return key.m_SymbolTypes; }
    static const std::vector<std::string>& Kinds(const CFlowchartKey& key) { return key.m_FlowLineKinds; }
};

namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;

// Every autoshape lands at the same spot and size; the collector looks only at its type, not its
// place.
ShapePtr Add(excel::Shapes& shapes, long type) { return shapes.AddShape(type, 10, 10, 40, 20); }
ShapePtr Line(excel::Shapes& shapes, long dash) {
    ShapePtr line = shapes.AddLine(0, 0, 50, 50);
    // The dash style is set after creation because the line's kind is read from it.
    line->Line().SetDashStyle(dash);
    return line;
}
ShapePtr Connector(excel::Shapes& shapes, long dash) {
    ShapePtr c = shapes.AddConnector(excel::msoConnectorStraight, 0, 0, 50, 50);
    c->Line().SetDashStyle(dash);
    return c;
}
// A shape that the host reports as another kind (a callout, a picture).
ShapePtr Reported(ShapePtr shape, long type) {
    // SetReportedType changes only what Type() reports, so the autoshape number stays and a case
    // can check that the collector filters by reported type.
    std::dynamic_pointer_cast<standin::StandinShape>(shape)->SetReportedType(type);
    return shape;
}
ShapePtr Group(excel::Shapes& shapes, const std::vector<ShapePtr>& members, const std::string& name = "") {
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m->Name());
    // Groups by member names through a ShapeRange; the name is set only when given, so the default
    // keeps the host's own group name.
    ShapePtr group = shapes.Range(names)->Group();
    if (!name.empty()) group->SetName(name);
    return group;
}

class CFlowchartKeyTest : public testing::StandinTest {
protected:
    std::shared_ptr<standin::Worksheet> Sheet() { return host().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet()->Shapes(); }
    // A fresh key per run, as the command expects; whatever answers are queued are consumed in
    // order.
    void Run() {
        CFlowchartKey key;
        key.CreateFlowchartKey();
    }
    // The top-level shapes named exactly as the key.
    std::vector<ShapePtr> Keys(excel::Worksheet& sheet) {
        // Shapes is indexed from 1 through Count inclusive, and the match uses ==, so only the
        // exact letter case counts.
        std::vector<ShapePtr> keys;
        for (long i = 1; i <= sheet.Shapes().Count(); ++i)
            if (sheet.Shapes().Item(i)->Name() == CFlowchartKey::kKeyName) keys.push_back(sheet.Shapes().Item(i));
        return keys;
    }
    ShapePtr Key() {
        auto keys = Keys(*Sheet());
        // Null for none and for more than one, so a duplicated key fails the same ASSERT_NE as a
        // missing one.
        return keys.size() == 1 ? keys.front() : nullptr;
    }
    static std::string Text(excel::Shape& shape) { return shape.TextFrame().Characters()->Text(); }
    // The journal keeps every entry since the last Clear, so a test that runs twice sees both
    // runs' boxes and prompts.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
    std::vector<standin::JournalEntry> Prompts() { return host().Journal().OfKind("inputbox"); }
    // A symbol list of its own in the per-user folder, in place of the
    // installed one.
    void UseSymbolList(const std::string& sections) { WriteFile(UserFolder() + "/symbols.ini", sections); }
    // One section with CRLF line ends and a trailing blank line; n serves as both section number
    // and order.
    static std::string Section(int n, int id, int style, const std::string& name) {
        return "[Shape " + std::to_string(n) + "]\r\nis_active=True\r\norder=" + std::to_string(n) +
               "\r\nsymbol_id=" + std::to_string(id) + "\r\nstyle_id=" + std::to_string(style) +
               "\r\ndisplay_name=" + name + "\r\nprefix=\r\nkeywords=\r\nwidth=8\r\nheight=2\r\n\r\n";
    }
};

// Each case fills a fresh sheet and compares the two collected lists, order included, against what
// the sheet should give.
TEST_F(CFlowchartKeyTest, CollectsSymbolsAndLineKindsByTheSheetsRules) {
    struct Case {
        const char* what;
        std::function<void(excel::Shapes&)> make;
        std::vector<std::int16_t> symbols;
        std::vector<std::string> kinds;
    };
    // The cases show the rules: symbols in order of first appearance, one entry per type; types
    // 125, 130 and 137, text boxes, and shapes reported as pictures (13) or freeforms (5) give
    // nothing; any dash other than solid counts as "dashed", for connectors and plain lines alike;
    // a callout counts at the top level but is dropped inside a group; a group's members are
    // listed where the group stands; and only an exact "Flowchart Key" group is skipped whole.
    const Case cases[] = {
        {"process then rectangle", [](auto& s) { Add(s, 61), Add(s, 1); }, {61, 1}, {}},
        {"rectangle then process", [](auto& s) { Add(s, 1), Add(s, 61); }, {1, 61}, {}},
        {"decision and diamond", [](auto& s) { Add(s, 63), Add(s, 3); }, {63, 3}, {}},
        {"alternate process and rounded", [](auto& s) { Add(s, 62), Add(s, 2); }, {62, 2}, {}},
        {"one entry per type", [](auto& s) { Add(s, 61), Add(s, 63), Add(s, 61); }, {61, 63}, {}},
        {"types beyond the symbols", [](auto& s) { Add(s, 125), Add(s, 137); }, {}, {}},
        {"text box", [](auto& s) { s.AddTextbox(1, 0, 0, 50, 20); }, {}, {}},
        {"picture and freeform", [](auto& s) { Reported(Add(s, 61), 13), Reported(Add(s, 63), 5); }, {}, {}},
        {"solid and dashed connectors",
         [](auto& s) { Connector(s, excel::msoLineSolid), Connector(s, excel::msoLineDash); },
         {},
         {"solid", "dashed"}},
        {"dotted line counts as dashed", [](auto& s) { Line(s, excel::msoLineRoundDot); }, {}, {"dashed"}},
        {"solid line", [](auto& s) { Line(s, excel::msoLineSolid), Line(s, excel::msoLineSolid); }, {}, {"solid"}},
        {"connector reported as a line", [](auto& s) { Reported(Connector(s, excel::msoLineSquareDot), 9); },
         {},
         {"dashed"}},
        {"callout at the top level", [](auto& s) { Reported(Add(s, 105), excel::msoCallout); }, {105}, {}},
        {"callout inside a group",
         [](auto& s) { Group(s, {Reported(Add(s, 105), excel::msoCallout), Add(s, 61)}); },
         {61},
         {}},
        {"group members at the group's place",
         [](auto& s) {
             // Rectangle, then the group, then decision: the expected 1, 61, 62, 63 shows members
             // coming between the shapes around the group.
             Add(s, 1);
             Group(s, {Add(s, 61), Connector(s, excel::msoLineDash), Line(s, excel::msoLineSolid), Add(s, 62)});
             Add(s, 63);
         },
         {1, 61, 62, 63},
         {"dashed", "solid"}},
        {"text box and big type in a group", [](auto& s) { Group(s, {s.AddTextbox(1, 0, 0, 9, 9), Add(s, 130)}); },
         {},
         {}},
        {"an existing key is skipped",
         [](auto& s) {
             // The skipped key holds a process and a solid connector, so neither 61 nor "solid"
             // appears in the result, only the decision after it.
             Group(s, {Add(s, 61), Connector(s, excel::msoLineSolid)}, "Flowchart Key");
             Add(s, 63);
         },
         {63},
         {}},
        {"a key name in other letters is not a key",
         [](auto& s) { Group(s, {Add(s, 61), Add(s, 64)}, "flowchart key"); },
         {61, 64},
         {}},
        {"template decoration counts",
         [](auto& s) { Add(s, 1)->SetName("TEMPLATE Lane 1"); },
         {1},
         {}},
    };
    // A new worksheet per case keeps earlier cases' shapes out, and a new key starts both lists
    // empty.
    for (const Case& c : cases) {
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(app().Worksheets().Add());
        c.make(sheet->Shapes());
        CFlowchartKey key;
        CFlowchartKeyAccess::Collect(key, sheet);
        EXPECT_EQ(CFlowchartKeyAccess::Symbols(key), c.symbols) << c.what;
        EXPECT_EQ(CFlowchartKeyAccess::Kinds(key), c.kinds) << c.what;
    }
}

// The key as each version draws it: samples, labels, lines and the frame,
// grouped under the key's name.
class CFlowchartKeyVersionTest : public CFlowchartKeyTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Starts the host as the parameter's version, which then shows in
    // MGlobalVariables::ExcelVersion.
    std::string InitialVersion() const override { return GetParam(); }
};

TEST_P(CFlowchartKeyVersionTest, DrawsSamplesLabelsAndFrameGroupedAsTheKey) {
    // From version 12 the labels are checked through TextFrame2; before it through TextFrame's
    // AutoSize.
    const bool v12 = MGlobalVariables::ExcelVersion >= 12;
    // Terminator twice, a dotted connector, process, solid connector: the entries are Terminator,
    // Process, then "dashed" before "solid" because the dotted connector is met first.
    Add(Shapes(), 69);
    Connector(Shapes(), excel::msoLineRoundDot);
    Add(Shapes(), 61);
    Connector(Shapes(), excel::msoLineSolid);
    Add(Shapes(), 69);
    // The selection is C3, so the prompt proposes its absolute address "$C$3"; the queued answer
    // picks the same cell.
    host().UserSelect("C3");
    host().QueueInputBox("C3");
    Run();

    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].text, "Select the cell to place the Flowchart Symbol Key");
    EXPECT_EQ(Prompts()[0].title, "Quillfen - Symbol Key Placement");
    EXPECT_EQ(Prompts()[0].Detail("default"), "$C$3");
    EXPECT_TRUE(Boxes().empty());

    ShapePtr key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Type(), excel::msoGroup);
    excel::GroupShapes& items = key->GroupItems();
    // Nine items: the frame plus four entries of sample and label each.
    ASSERT_EQ(items.Count(), 9);
    // The frame went to the back before grouping; then the entries in order.
    ShapePtr frame = items.Item(1);
    const excel::Range anchor = Sheet()->Cells(3, 3);
    float right = 0, bottom = 0;
    const char* labels[] = {"Terminator", "Process", "Alternate Path", "Flow Line"};
    for (int k = 0; k < 4; ++k) {
        // Entry k sits in row 5 + 2k of column C, two rows below anchor row 3 and two rows apart:
        // k = 2 gives row 9.
        const excel::Range cell = Sheet()->Cells(5 + 2 * k, 3);
        const float left = static_cast<float>(cell.Left()), top = static_cast<float>(cell.Top());
        const float width = static_cast<float>(cell.Width()), height = static_cast<float>(cell.Height());
        ShapePtr sample = items.Item(2 + 2 * k);
        ShapePtr label = items.Item(3 + 2 * k);
        SCOPED_TRACE(labels[k]);
        // The terminator is half the cell's height and moved down by that half, so it fills the
        // cell's lower half; the process fills the whole cell.
        if (k == 0) {
            EXPECT_EQ(sample->AutoShapeType(), 69);
            EXPECT_FLOAT_EQ(sample->Top(), top + height / 2);
            EXPECT_FLOAT_EQ(sample->Height(), height / 2);
        } else if (k == 1) {
            EXPECT_EQ(sample->AutoShapeType(), 61);
            EXPECT_FLOAT_EQ(sample->Top(), top);
            EXPECT_FLOAT_EQ(sample->Height(), height);
        }
        if (k < 2) {
            // Shape samples are indented 12 points and one cell wide, with an outline of at most
            // one point.
            EXPECT_FLOAT_EQ(sample->Left(), left + 12);
            EXPECT_FLOAT_EQ(sample->Width(), width);
            EXPECT_LE(sample->Line().Weight(), 1.0f);
        } else {
            // Line samples run from the indented top-left of the cell to its bottom-right with a
            // triangle arrowhead; the dotted source line is drawn as msoLineDash.
            auto line = std::dynamic_pointer_cast<standin::StandinShape>(sample);
            EXPECT_TRUE(sample->Connector());
            EXPECT_FLOAT_EQ(line->BeginPoint().x, left + 12);
            EXPECT_FLOAT_EQ(line->BeginPoint().y, top);
            EXPECT_FLOAT_EQ(line->EndPoint().x, left + 12 + width);
            EXPECT_FLOAT_EQ(line->EndPoint().y, top + height);
            EXPECT_EQ(sample->Line().DashStyle(), k == 2 ? excel::msoLineDash : excel::msoLineSolid);
            EXPECT_EQ(sample->Line().EndArrowheadStyle(), excel::msoArrowheadTriangle);
        }
        EXPECT_EQ(label->Type(), excel::msoTextBox);
        EXPECT_EQ(Text(*label), labels[k]);
        // Label left is cell left + width + 24, which is 12 points past the sample's right edge at
        // left + 12 + width.
        EXPECT_FLOAT_EQ(label->Left(), left + width + 24);
        EXPECT_FLOAT_EQ(label->Top(), top);
        EXPECT_FLOAT_EQ(label->Fill().Transparency(), 1.0f);
        EXPECT_EQ(label->Line().Visible(), excel::msoFalse);
        if (v12) {
            EXPECT_EQ(label->TextFrame2().WordWrap(), excel::msoFalse);
            EXPECT_EQ(label->TextFrame2().AutoSize(), excel::msoAutoSizeShapeToFitText);
        } else {
            EXPECT_TRUE(label->TextFrame().AutoSize());
        }
        // The furthest right and bottom label edges set the frame's size below.
        right = std::max(right, label->Left() + label->Width());
        bottom = std::max(bottom, label->Top() + label->Height());
    }
    // Sized to their texts, one line each: the longer text, the wider label.
    EXPECT_GT(items.Item(7)->Width(), items.Item(9)->Width());
    EXPECT_FLOAT_EQ(items.Item(7)->Height(), items.Item(9)->Height());

    EXPECT_EQ(frame->AutoShapeType(), 61);
    EXPECT_EQ(Text(*frame), "Flowchart Key");
    EXPECT_FLOAT_EQ(frame->Left(), static_cast<float>(anchor.Left()));
    EXPECT_FLOAT_EQ(frame->Top(), static_cast<float>(anchor.Top()));
    // The frame starts at the anchor and reaches 12 points past the furthest label, both across
    // and down.
    EXPECT_FLOAT_EQ(frame->Width(), right - static_cast<float>(anchor.Left()) + 12);
    EXPECT_FLOAT_EQ(frame->Height(), bottom - static_cast<float>(anchor.Top()) + 12);
    EXPECT_EQ(frame->TextFrame().HorizontalAlignment(), excel::xlHAlignCenter);
    EXPECT_EQ(frame->TextFrame().VerticalAlignment(), excel::xlVAlignTop);
    EXPECT_EQ(frame->TextFrame().Characters()->Font().Color(), 0);
    EXPECT_FALSE(frame->TextFrame().Characters()->Font().Bold());
    // White fill under black, non-bold, centred top text.
    EXPECT_EQ(frame->Fill().ForeColor().RGB(), 0xFFFFFF);
    // The user's five shapes and the key.
    EXPECT_EQ(Shapes().Count(), 6);
}

// The key is drawn where asked, or not at all: a cell too near the last row
// or column for its entries, or for its labels and frame, gets a message
// that says which edge, and the sheet keeps only the user's shapes. A cell
// with just enough room gets the whole key.
TEST_P(CFlowchartKeyVersionTest, AKeyThatWouldRunOffTheSheetIsRefusedAndOneThatFitsIsDrawn) {
    // Process, decision and a solid connector give three entries, so a drawn key has 7 items.
    Add(Shapes(), 61);
    Add(Shapes(), 63);
    Connector(Shapes(), excel::msoLineSolid);
    const long rows = Sheet()->MaxRows();
    const long cols = Sheet()->MaxColumns();
    const std::string lastColumn = excel::Range::ColumnLetters(cols);
    // The row message quotes the last row number; the column message quotes the last column's
    // letters.
    const std::string rowWords = "last row (" + std::to_string(rows) + ").\r\nNothing was drawn. Please choose a cell higher up.";
    const std::string columnWords =
        "last column (" + lastColumn + ").\r\nNothing was drawn. Please choose a cell further left.";
    const struct {
        std::string cell;
        std::string words;
    } refused[] = {
        {lastColumn + std::to_string(rows), rowWords},  // the corner: the rows come first
        {"A" + std::to_string(rows - 5), rowWords},     // the third entry would be below the last row
        {"B" + std::to_string(rows - 6), rowWords},     // the entries fit, the last label and the frame not
        {lastColumn + "1", columnWords},                // no room for a label beside the samples
        {excel::Range::ColumnLetters(cols - 1) + "1", columnWords},  // the labels are longer than the room left
    };
    // The journal is cleared each pass so the single refusal box belongs to that cell; the queued
    // OK answers it, and a count of three shows no piece of the key was left behind.
    for (const auto& c : refused) {
        host().Journal().Clear();
        host().QueueInputBox(c.cell);
        host().QueueMsgBox(ui::vbOK);
        Run();
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.cell;
        EXPECT_EQ(boxes[0].title, "Flowchart Key Too Large");
        EXPECT_EQ(boxes[0].text,
                  "The Flowchart Key does not fit at cell " + c.cell + ": it would reach beyond the worksheet's " + c.words);
        EXPECT_EQ(boxes[0].Detail("icon"), "none");
        EXPECT_EQ(Shapes().Count(), 3) << c.cell;
    }
    // Room for the three entries two rows apart, the last label and the frame's margin.
    host().Journal().Clear();
    // From anchor row rows - 9 the entries fall in rows rows - 7, rows - 5 and rows - 3, leaving
    // room below for the last label and the frame.
    host().QueueInputBox("B" + std::to_string(rows - 9));
    Run();
    EXPECT_TRUE(Boxes().empty());
    ShapePtr key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GroupItems().Count(), 7);
    const excel::Range corner = Sheet()->Cells(rows, cols);
    // The key's bottom must stay within the bottom of the sheet's last cell.
    EXPECT_LE(key->Top() + key->Height(), static_cast<float>(corner.Top() + corner.Height()));
    EXPECT_EQ(key->TopLeftCell().Address(false, false), "B" + std::to_string(rows - 9));
}

// Each TEST_P above runs once per version listed.
INSTANTIATE_TEST_SUITE_P(Versions, CFlowchartKeyVersionTest, ::testing::Values("11.0", "16.0"));

// Only the box answer is queued, and an empty prompt list shows the cell is never asked for.
TEST_F(CFlowchartKeyTest, WithoutShapesItSaysSoAndChangesNothing) {
    host().QueueMsgBox(ui::vbOK);
    Run();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "There are no shapes on the current sheet.");
    EXPECT_EQ(Boxes()[0].title, "No shapes found");
    EXPECT_EQ(Boxes()[0].Detail("buttons"), "OK");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "none");
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(Shapes().Count(), 0);
}

TEST_F(CFlowchartKeyTest, AChartSheetHasNoShapesToKey) {
    // The shape stays on the worksheet; the chart sheet made active has none, so the command stops
    // at the box.
    Add(Shapes(), 61);
    app().ActiveBook()->AddSheet(excel::SheetKind::Chart)->Activate();
    host().QueueMsgBox(ui::vbOK);
    Run();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "No shapes found");
    EXPECT_TRUE(Prompts().empty());
}

// The first run draws a one-entry key of three items; the second is cancelled at the confirmation,
// so the prompt count stays at the first run's one.
TEST_F(CFlowchartKeyTest, AnExistingKeyStaysWhenTheUserCancels) {
    Add(Shapes(), 61);
    host().QueueInputBox("B2");
    Run();
    ASSERT_NE(Key(), nullptr);
    const std::string before = Key()->Name();
    const long count = Shapes().Count();

    host().QueueMsgBox(ui::vbCancel);
    Run();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "Flowchart Key Already Exists");
    EXPECT_EQ(Boxes()[0].text,
              "A Flowchart Key already exists on this worksheet.\r\n\r\nClick OK to Delete the existing Flowchart "
              "Key\r\nClick Cancel to cancel this operation");
    EXPECT_EQ(Boxes()[0].Detail("buttons"), "OKCancel");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "none");
    EXPECT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Shapes().Count(), count);
    ASSERT_NE(Key(), nullptr);
    EXPECT_EQ(Key()->GroupItems().Count(), 3);
}

// After replacement the process and decision give two entries, five items, and three shapes on the
// sheet: the two user shapes and a new key object.
TEST_F(CFlowchartKeyTest, AConfirmedReplacementBuildsTheKeyAfresh) {
    Add(Shapes(), 61);
    host().QueueInputBox("B2");
    Run();
    ShapePtr old = Key();
    ASSERT_NE(old, nullptr);
    // A shape added since: the new key lists it too.
    Add(Shapes(), 63);

    host().QueueMsgBox(ui::vbOK);
    host().QueueInputBox("H2");
    Run();
    ShapePtr key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_NE(key, old);
    EXPECT_EQ(key->GroupItems().Count(), 5);
    EXPECT_EQ(Shapes().Count(), 3);
    EXPECT_FLOAT_EQ(key->Left(), static_cast<float>(Sheet()->Cells(2, 8).Left()));
}

// OK deletes the old key before the cell prompt, so cancelling the prompt leaves only the user's
// process.
TEST_F(CFlowchartKeyTest, ConfirmingAndThenCancellingTheCellLeavesNoKey) {
    Add(Shapes(), 61);
    host().QueueInputBox("B2");
    Run();
    host().QueueMsgBox(ui::vbOK);
    host().QueueInputBox(std::nullopt);
    Run();
    EXPECT_EQ(Keys(*Sheet()).size(), 0u);
    EXPECT_EQ(Shapes().Count(), 1);
}

// The rectangle is added first so it is Item(1); it survives, and as a type-1 shape it still gives
// an entry, making five items.
TEST_F(CFlowchartKeyTest, TheReplacementDeletesTheKeyNotAShapeNamedLikeItInOtherLetters) {
    // Behind the key, so a lookup that ignores case would meet it first.
    Add(Shapes(), 1)->SetName("FLOWCHART KEY");
    Add(Shapes(), 61);
    host().QueueInputBox("D2");
    Run();
    ASSERT_NE(Key(), nullptr);
    host().QueueMsgBox(ui::vbOK);
    host().QueueInputBox("D2");
    Run();
    ASSERT_NE(Key(), nullptr);
    EXPECT_EQ(Shapes().Item(1)->Name(), "FLOWCHART KEY");
    EXPECT_EQ(Shapes().Count(), 3);
    EXPECT_EQ(Key()->GroupItems().Count(), 5);
}

TEST_F(CFlowchartKeyTest, CancellingTheCellPromptDrawsNothing) {
    Add(Shapes(), 61);
    Connector(Shapes(), excel::msoLineSolid);
    // An empty answer is the prompt being cancelled.
    host().QueueInputBox(std::nullopt);
    Run();
    EXPECT_EQ(Shapes().Count(), 2);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CFlowchartKeyTest, WithShapesSelectedTheCellProposedIsA1) {
    // With a shape selected instead of cells, the proposed address is "A1".
    Add(Shapes(), 61)->Select();
    host().QueueInputBox(std::nullopt);
    Run();
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].Detail("default"), "A1");
}

// A text box gives no entries, so nothing is drawn, yet the chosen cell still becomes the
// selection.
TEST_F(CFlowchartKeyTest, ShapesWithoutEntriesStillTakeTheCellAndDrawNothing) {
    Shapes().AddTextbox(1, 0, 0, 60, 20);
    host().QueueInputBox("E4");
    Run();
    EXPECT_EQ(Shapes().Count(), 1);
    EXPECT_EQ(Sheet()->SelectionRange().AddressLocal(false, false), "E4");
}

TEST_F(CFlowchartKeyTest, ARangeAnchorsAtItsTopLeftCellAndStaysSelected) {
    Add(Shapes(), 61);
    // The whole range stays selected while the key anchors at C3, its top-left cell.
    host().QueueInputBox("C3:E6");
    Run();
    ASSERT_NE(Key(), nullptr);
    EXPECT_EQ(Sheet()->SelectionRange().AddressLocal(false, false), "C3:E6");
    EXPECT_FLOAT_EQ(Key()->Left(), static_cast<float>(Sheet()->Cells(3, 3).Left()));
    EXPECT_FLOAT_EQ(Key()->Top(), static_cast<float>(Sheet()->Cells(3, 3).Top()));
    // The first entry two rows below the anchor.
    EXPECT_FLOAT_EQ(Key()->GroupItems().Item(2)->Top(), static_cast<float>(Sheet()->Cells(5, 3).Top()));
}

// The symbols come from the active sheet, but a sheet-qualified address places the key on the
// other sheet.
TEST_F(CFlowchartKeyTest, ACellOnAnotherSheetTakesTheKeyOfThisSheetsSymbols) {
    auto first = Sheet();
    Add(first->Shapes(), 64);
    auto other = app().Worksheets().Add();
    first->Activate();
    host().QueueInputBox(other->Name() + "!B2");
    Run();
    EXPECT_EQ(Keys(*first).size(), 0u);
    auto keys = Keys(*other);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]->GroupItems().Item(2)->AutoShapeType(), 64);
    // Type 64's label comes from the symbol list in use.
    EXPECT_EQ(Text(*keys[0]->GroupItems().Item(3)), "Data");
}

TEST_F(CFlowchartKeyTest, SymbolsMissingFromTheListGetNoLabelAndHeavyOutlinesAreThinned) {
    // Version 11.0 with a one-section list: 61 is named "Step", type 1 is absent.
    RestartHost("11.0");
    // Style 1 gives a 2-point outline before version 12.
    UseSymbolList(Section(1, 61, 1, "Step"));
    Add(Shapes(), 61);
    Add(Shapes(), 1);
    host().QueueInputBox("B2");
    Run();
    ASSERT_NE(Key(), nullptr);
    excel::GroupShapes& items = Key()->GroupItems();
    ASSERT_EQ(items.Count(), 5);
    EXPECT_EQ(Text(*items.Item(3)), "Step");
    EXPECT_FLOAT_EQ(items.Item(2)->Line().Weight(), 1.0f);
    // A type missing from the list still gets its sample and an empty label.
    EXPECT_EQ(Text(*items.Item(5)), "");
    EXPECT_EQ(items.Item(4)->AutoShapeType(), 1);
    EXPECT_LE(items.Item(4)->Line().Weight(), 1.0f);
}

// One AddShape call fails; the expected count of four shows the process sample is the one lost,
// while the rest is still grouped as the key.
TEST_F(CFlowchartKeyTest, AFailedSampleStillLeavesTheRestGroupedAsTheKey) {
    Add(Shapes(), 61);
    Add(Shapes(), 63);
    host().Fail("Shapes.AddShape", 1004, "AddShape failed", 1);
    host().QueueInputBox("B2");
    Run();
    ShapePtr key = Key();
    ASSERT_NE(key, nullptr);
    // Labels of both entries, the Decision's sample and the frame.
    EXPECT_EQ(key->GroupItems().Count(), 4);
    // Passes when the log is absent or does not name CFlowchartKey, so the failed sample is not
    // logged.
    EXPECT_FALSE(std::ifstream(UserFolder() + "/error.log").good() &&
                 ReadFile(UserFolder() + "/error.log").find("CFlowchartKey") != std::string::npos);
}

}  // namespace
}  // namespace quillfen
