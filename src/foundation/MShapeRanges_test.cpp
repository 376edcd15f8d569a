/*
 * Tests the shape count, the template-name filter, the used-cells address and TakeGroupsApart on
 * the active worksheet of the host fixture. Helpers add named boxes, group shapes by name and list
 * the top-level names in collection order, so the expectations read as name lists. Call counts
 * from the host's fault tracker show how far the count walks the collection.
 */
#include "foundation/MShapeRanges.h"

#include <gtest/gtest.h>

#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShape.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class MShapeRangesTest : public testing::StandinTest {
protected:
    excel::Worksheet& Sheet() { return *app().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }
    void Named(std::shared_ptr<excel::Shape> s, const std::string& name) { s->SetName(name); }
    // Type 1 at a fixed spot; only the name matters to these tests.
    void Box(const std::string& name) { Named(Shapes().AddShape(1, 10, 10, 20, 20), name); }
    void Group(const std::vector<std::string>& members, const std::string& name) {
        Named(Shapes().Range(members)->Group(), name);
    }
    std::vector<std::string> TopLevel() {
        std::vector<std::string> names;
        for (long i = 1; i <= Shapes().Count(); ++i) names.push_back(Shapes().Item(i)->Name());
        return names;
    }
};

TEST_F(MShapeRangesTest, CountsSymbolsLinesTextBoxesAndGroupsOnceButNoTemplateDecoration) {
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 0);
    Shapes().AddShape(61, 10, 10, 100, 30);
    Shapes().AddLine(0, 0, 50, 50);
    Shapes().AddTextbox(1, 200, 10, 60, 20);
    auto a = Shapes().AddShape(63, 10, 100, 80, 40);
    auto b = Shapes().AddShape(69, 10, 200, 80, 40);
    Shapes().Range({a->Name(), b->Name()})->Group();
    Named(Shapes().AddShape(1, 0, 0, 500, 20), "TEMPLATE_Title");
    // AutoShape, line and text box count 1 each, the group of a and b counts once, and the
    // template title counts nothing: 4.
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 4);
    // Connectors are AutoShapes to the host: a flow line counts.
    Shapes().AddConnector(1, 0, 0, 10, 10);
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 5);
}

TEST_F(MShapeRangesTest, TheTemplateTestTrimsTheNameAndIgnoresCase) {
    struct Case {
        const char* name;
        bool isTemplate;
    } cases[] = {{"TEMPLATE_Title", true}, {" template frame", true}, {"Templates", true},
                 {"template", true},       {"Templ", false},          {"My TEMPLATE", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(MShapeRanges::IsTemplateShapeName(c.name), c.isTemplate) << c.name;
    Named(Shapes().AddShape(61, 0, 0, 10, 10), " template frame");
    Named(Shapes().AddShape(61, 0, 0, 10, 10), "Templates");
    Named(Shapes().AddShape(61, 0, 0, 10, 10), "Templ");
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 1);
}

TEST_F(MShapeRangesTest, AChartSheetHasNoSymbols) {
    Shapes().AddShape(61, 0, 0, 10, 10);
    // The chart sheet becomes active, so the shape on the worksheet is not counted and no box is
    // shown.
    app().ActiveWorkbook()->Sheets().Add(excel::SheetKind::Chart)->Activate();
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 0);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(MShapeRangesTest, AFailureIsShownAndCountsZero) {
    Shapes().AddShape(61, 0, 0, 10, 10);
    host().Fail("Shape.Type", 1004, "Type refused");
    host().QueueMsgBox(ui::vbOK);
    // A failure while counting is shown once and the count is 0.
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 0);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Type refused (GetNonTemplateShapeCount)"), std::string::npos);
}

// "Fewer than 2?" needs no more than two shapes counted: the count stops
// there, and the shapes behind them are not visited at all.
TEST_F(MShapeRangesTest, ACountAskedToStopEndsAtThatManyShapes) {
    Named(Shapes().AddShape(1, 0, 0, 500, 20), "TEMPLATE_Title");
    Shapes().AddShape(61, 10, 10, 100, 30);
    Named(Shapes().AddShape(1, 0, 30, 500, 20), " template frame");
    Shapes().AddLine(0, 0, 50, 50);
    Named(Shapes().AddShape(61, 10, 100, 100, 30), "Unreadable");
    Shapes().AddShape(61, 10, 200, 100, 30);
    // Only the shape named "Unreadable" refuses its Type.
    host().Fail("Shape.Type@Unreadable", 1004, "Type refused");
    struct Case {
        std::int32_t stopAt;
        std::int32_t count;
        long visited;
    } cases[] = {{1, 1, 2}, {2, 2, 4}};
    for (const Case& c : cases) {
        host().Faults().ResetCalls();
        EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(c.stopAt), c.count) << c.stopAt;
        EXPECT_EQ(host().Faults().CallsOf("Shapes.Item"), c.visited) << c.stopAt;
        EXPECT_EQ(host().Faults().CallsOf("Shapes.Count"), 1) << c.stopAt;
    }
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    // Asked for the whole count, it reaches the refusing shape.
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(MShapeRanges::GetNonTemplateShapeCount(), 0);
    EXPECT_EQ(host().Journal().OfKind("msgbox").size(), 1u);
}

struct UsedCase {
    std::vector<const char*> cells;
    const char* address;
};

TEST_F(MShapeRangesTest, UsedCellsAddressIsTheBlockOfNonEmptyCells) {
    const UsedCase cases[] = {
        {{}, ""},
        {{"B3"}, "B3"},
        {{"B3", "F20"}, "B3:F20"},
        {{"D2", "B9"}, "B2:D9"},
    };
    for (const UsedCase& c : cases) {
        Sheet().Cells().Clear();
        for (const char* cell : c.cells) Sheet().Range(cell).SetValue("x");
        EXPECT_EQ(MShapeRanges::GetUsedCellsAddress(Sheet()), c.address);
    }
}

TEST_F(MShapeRangesTest, FormattedEmptyCellsDoNotWidenTheBlock) {
    Sheet().Range("B3").SetValue("x");
    Sheet().Range("F20").SetValue(3.0);
    // The coloured A1 and H30 widen UsedRange but hold no value.
    Sheet().Range("A1").Interior().SetColor(255);
    Sheet().Range("H30").Interior().SetColor(255);
    EXPECT_EQ(MShapeRanges::GetUsedCellsAddress(Sheet()), "B3:F20");
    // A failing step leaves the answer empty.
    host().Fail("Range.Find", 1004, "refused");
    EXPECT_EQ(MShapeRanges::GetUsedCellsAddress(Sheet()), "");
}

// Outer groups go first, the groups they held as they come to the top, each
// in its place; a group passed over stays whole, and one the host leaves
// whole raises instead of being found again and again.
TEST_F(MShapeRangesTest, EveryGroupIsTakenApartOuterFirstInItsPlace) {
    for (const char* name : {"A", "B", "C", "D", "E", "K1", "K2", "F"}) Box(name);
    Group({"A", "B"}, "Inner");
    Group({"Inner", "C"}, "Outer");
    Group({"K1", "K2"}, "Key");
    Group({"D", "E"}, "Pair");
    // Grouping leaves Outer, Pair, Key and F at the top level, in this order.
    ASSERT_EQ(TopLevel(), (std::vector<std::string>{"Outer", "Pair", "Key", "F"}));

    std::vector<std::string> asked, taken;
    MShapeRanges::TakeGroupsApart(
        Shapes(),
        [&](excel::Shape& group) {
            asked.push_back(group.Name());
            return group.Name() != "Key";
        },
        [&](const MShapeRanges::GroupTakenApart& t) {
            taken.push_back(t.firstMember + "/" + std::to_string(t.members->Count()));
        });
    // Inner is asked right after Outer, because it takes Outer's place. Key is asked and refused,
    // so it stays whole.
    EXPECT_EQ(asked, (std::vector<std::string>{"Outer", "Inner", "Pair", "Key"}));
    // Outer and Inner both report A as first member with 2 members each; Key is absent because it
    // was passed over.
    EXPECT_EQ(taken, (std::vector<std::string>{"A/2", "A/2", "D/2"}));
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"A", "B", "C", "D", "E", "Key", "F"}));

    // Key now ignores Ungroup, and with `take` null every group is taken, so Key must raise.
    dynamic_cast<standin::StandinShape&>(*Shapes().Item("Key")).SetUngroupIgnored(true);
    taken.clear();
    try {
        MShapeRanges::TakeGroupsApart(Shapes(), nullptr, [&](const auto& t) { taken.push_back(t.firstMember); });
        ADD_FAILURE() << "a group left whole was not reported";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Description(), "Ungroup did not take the group \"Key\" apart");
    }
    // The check raises before `taken` is called, so nothing was heard for Key.
    EXPECT_TRUE(taken.empty());
}

}  // namespace
}  // namespace quillfen
