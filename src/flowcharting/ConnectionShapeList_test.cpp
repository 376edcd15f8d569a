/*
 * Exercises ConnectionShapeList on a worksheet built afresh for each test. It checks which shapes
 * Populate passes to its callback and in what order, and how grouped symbols are listed member by
 * member. It also checks that those groups are put back afterwards, even when a step fails, the
 * host refuses to regroup or a group will not come apart. It covers the Distance and
 * IsTemplateName rules too. Faults are injected through host().Fail, keyed by operation and shape
 * name.
 */
#include "flowcharting/ConnectionShapeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/shapes/StandinShape.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class ConnectionShapeListTest : public testing::StandinTest {
protected:
    excel::Worksheet& Sheet() { return dynamic_cast<excel::Worksheet&>(*app().ActiveSheet()); }
    // Every added shape is 60 by 30 at the given place, 20,20 by default, and its text is its name
    // plus " text", so a listed item's text can be traced back to its shape.
    std::shared_ptr<excel::Shape> Add(long type, const std::string& name, float left = 20, float top = 20) {
        auto s = Sheet().Shapes().AddShape(type, left, top, 60, 30);
        s->SetName(name);
        s->TextFrame().Characters()->SetText(name + " text");
        return s;
    }
    // Populate is called straight on the active sheet and each callback appends one name, so the
    // vector keeps the order in which Populate delivers items.
    std::vector<std::string> Listed(const std::string& excluded = "") {
        std::vector<std::string> names;
        ConnectionShapeList::Populate(Sheet(), excluded,
                                      [&](const ConnectionShapeList::Item& item) { names.push_back(item.name); });
        return names;
    }
};

TEST_F(ConnectionShapeListTest, ListsSymbolsOnlyInCollectionOrder) {
    // Only the type 61 and 69 shapes with ordinary names are expected. "template frame" is dropped
    // for its name even though its case differs, while the leading blank keeps " TEMPLATE but
    // blank first" listed. The connector and the text box never appear.
    Add(61, "Step");
    Add(63, "template frame");
    Add(61, " TEMPLATE but blank first");
    Add(69, "New");
    auto a = Add(61, "A", 200, 200);
    auto line = Sheet().Shapes().AddConnector(excel::msoConnectorStraight, 0, 0, 50, 50);
    line->SetName("Joint");
    Sheet().Shapes().AddTextbox(1, 300, 300, 50, 20)->SetName("Label");
    // Excluding "New" removes only that name, and "A", added last though placed far down at
    // 200,200, still comes last, so the order follows the collection.
    EXPECT_EQ(Listed("New"), (std::vector<std::string>{"Step", " TEMPLATE but blank first", "A"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Step", " TEMPLATE but blank first", "New", "A"}));
}

TEST_F(ConnectionShapeListTest, GroupsAreListedMemberByMemberAndRestoredUnderTheirNames) {
    Add(61, "Outside");
    Add(63, "D1");
    Add(61, "L1");
    Add(61, "L2");
    // D1 and L1 form Inner, and Inner with L2 forms "Decision group", so the sheet holds two
    // top-level shapes and three symbols inside groups.
    auto inner = Sheet().Shapes().Range({"D1", "L1"})->Group();
    inner->SetName("Inner");
    auto outer = Sheet().Shapes().Range({"Inner", "L2"})->Group();
    outer->SetName("Decision group");
    // All four symbols are listed, the three grouped ones as separate items.
    const auto listed = Listed();
    EXPECT_EQ(listed.size(), 4u);
    // Afterwards the sheet again holds just Outside and the outer group, at index 2 under its own
    // name with three members, and D1 sits in a rebuilt Inner.
    ASSERT_EQ(Sheet().Shapes().Count(), 2);
    auto back = Sheet().Shapes().Item(2);
    EXPECT_EQ(back->Name(), "Decision group");
    EXPECT_EQ(back->GroupItems().Count(), 3);
    EXPECT_EQ(Sheet().Shapes().Item("D1")->ParentGroup()->Name(), "Inner");
}

TEST_F(ConnectionShapeListTest, AFailureHalfWayStillPutsTheGroupsBack) {
    Add(61, "G1");
    Add(61, "G2");
    Sheet().Shapes().Range({"G1", "G2"})->Group()->SetName("Pair");
    // Broken comes after the group in the collection, so the pair's members are reported before
    // TopLeftCell fails for Broken.
    Add(61, "Broken", 100, 100);
    host().Fail("Shape.TopLeftCell@Broken", 1004, "Application-defined or object-defined error");
    std::vector<std::string> names;
    EXPECT_THROW(ConnectionShapeList::Populate(
                     Sheet(), "", [&](const ConnectionShapeList::Item& item) { names.push_back(item.name); }),
                 VbError);
    // Items already delivered stay delivered, and once the error has come out the pair is a group
    // at index 1 again.
    EXPECT_EQ(names, (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(Sheet().Shapes().Item(1)->Name(), "Pair");
    EXPECT_EQ(Sheet().Shapes().Item(1)->Type(), excel::msoGroup);
}

TEST_F(ConnectionShapeListTest, GroupsComeBackWholeWhenTheHostRefusesToRegroup) {
    struct Case {
        const char* refused;
        bool nested;
    };
    // Regroup is refused both with and without an inner group, and Shapes.Range is refused for a
    // one-level group; in every case all four symbols must still be listed and the group must come
    // back whole.
    for (const Case c : {Case{"ShapeRange.Regroup", true}, Case{"ShapeRange.Regroup", false},
                         Case{"Shapes.Range", false}}) {
        SCOPED_TRACE(c.refused);
        while (Sheet().Shapes().Count() > 0) Sheet().Shapes().Item(1)->Delete();
        // Each case starts from an empty sheet, so the same names can be used again.
        Add(61, "Outside");
        Add(63, "D1");
        Add(61, "L1");
        Add(61, "L2");
        if (c.nested) {
            Sheet().Shapes().Range({"D1", "L1"})->Group()->SetName("Inner");
            Sheet().Shapes().Range({"Inner", "L2"})->Group()->SetName("Decision group");
        } else {
            Sheet().Shapes().Range({"D1", "L1", "L2"})->Group()->SetName("Decision group");
        }
        host().Fail(c.refused, 1004, "Application-defined or object-defined error");
        EXPECT_EQ(Listed().size(), 4u);
        // Faults are cleared before the checks so that reading the sheet is not refused.
        host().Faults().ClearAll();
        ASSERT_EQ(Sheet().Shapes().Count(), 2);
        auto back = Sheet().Shapes().Item("Decision group");
        EXPECT_EQ(back->Type(), excel::msoGroup);
        EXPECT_EQ(back->GroupItems().Count(), 3);
        if (c.nested) {
            EXPECT_EQ(Sheet().Shapes().Item("D1")->ParentGroup()->Name(), "Inner");
        }
    }
}

// Each group holds the group before it and one more symbol, twenty
// thousand levels deep: every symbol is listed in order and the nesting is
// whole again afterwards.
TEST_F(ConnectionShapeListTest, GroupsNestedTwentyThousandDeepAreListedInOrderAndRebuilt) {
    constexpr int kLevels = 20000;
    std::vector<std::string> symbols{"Leaf 0"};
    Add(61, symbols.front());
    std::vector<std::shared_ptr<excel::Shape>> groups;
    for (int k = 1; k <= kLevels; ++k) {
        symbols.push_back("Leaf " + std::to_string(k));
        // Leaves are spread over 40 columns 70 apart and rows 40 apart; Leaf 41, for example, sits
        // at 90,60.
        Add(61, symbols.back(), 20.0f + static_cast<float>(k % 40) * 70, 20.0f + static_cast<float>(k / 40) * 40);
        // Level 1 joins Leaf 0 and Leaf 1, and each later level joins the previous level's group
        // with the new leaf.
        const std::string inner = k == 1 ? symbols.front() : groups.back()->Name();
        groups.push_back(Sheet().Shapes().Range({inner, symbols.back()})->Group());
        groups.back()->SetName("Level " + std::to_string(k));
    }
    // Leaf 0, the innermost, comes first and Leaf 20000 comes last.
    EXPECT_EQ(Listed(), symbols);
    ASSERT_EQ(Sheet().Shapes().Count(), 1);
    // The outermost group is the very same object as before, not just one with the same name, and
    // each level's parent group is the next level.
    EXPECT_EQ(Sheet().Shapes().Item(1), groups.back());
    for (size_t k = 0; k + 1 < groups.size(); ++k) ASSERT_EQ(groups[k]->ParentGroup(), groups[k + 1]) << k;
}

// A host that leaves a group whole when asked to take it apart ends the
// listing with an error instead of finding the same group for ever.
TEST_F(ConnectionShapeListTest, AGroupTheHostDoesNotTakeApartEndsTheListing) {
    Add(61, "Outside");
    Add(63, "D1");
    Add(61, "L1");
    Add(61, "L2");
    Sheet().Shapes().Range({"D1", "L1"})->Group()->SetName("Inner");
    Sheet().Shapes().Range({"Inner", "L2"})->Group()->SetName("Decision group");
    // Only Inner ignores being ungrouped, so the outer group comes apart while Inner stays whole.
    dynamic_cast<standin::StandinShape&>(*Sheet().Shapes().Item("Inner")).SetUngroupIgnored(true);
    EXPECT_THROW(Listed(), VbError);
    // Even after that error, both the outer and the inner group are restored.
    ASSERT_EQ(Sheet().Shapes().Count(), 2);
    auto back = Sheet().Shapes().Item("Decision group");
    EXPECT_EQ(back->Type(), excel::msoGroup);
    EXPECT_EQ(back->GroupItems().Count(), 3);
    EXPECT_EQ(Sheet().Shapes().Item("D1")->ParentGroup()->Name(), "Inner");
}

TEST_F(ConnectionShapeListTest, UnreadableTextShowsAsNoText) {
    Add(61, "Quiet");
    // Reading Quiet's text fails, yet its item still arrives with "<no text>" as its text and A2
    // as the cell under its top-left corner at 20,20.
    host().Fail("TextFrame.Characters@Quiet", 1004, "Application-defined or object-defined error");
    std::string text, cell;
    ConnectionShapeList::Populate(Sheet(), "", [&](const ConnectionShapeList::Item& item) {
        text = item.text;
        cell = item.cell;
    });
    EXPECT_EQ(text, "<no text>");
    EXPECT_EQ(cell, "A2");
}

// Distance rounds half to even, so 12.5 gives 12 and 13.5 gives 14, and a 3,4 offset gives exactly
// 5. A name with a leading blank, or one as short as "TEMP", is not a template name.
TEST(ConnectionShapeListRules, DistancesRoundHalfToEvenAndTemplatesAreUntrimmed) {
    EXPECT_EQ(ConnectionShapeList::Distance(0, 0, 12.5, 0), 12);
    EXPECT_EQ(ConnectionShapeList::Distance(0, 0, 0, 13.5), 14);
    EXPECT_EQ(ConnectionShapeList::Distance(0, 0, 3, 4), 5);
    EXPECT_TRUE(ConnectionShapeList::IsTemplateName("TemplateBox 1"));
    EXPECT_FALSE(ConnectionShapeList::IsTemplateName(" TEMPLATE"));
    EXPECT_FALSE(ConnectionShapeList::IsTemplateName("TEMP"));
}

}  // namespace
}  // namespace quillfen
