/*
 * Tests CStyleWizard::ApplyDefaultStyles on a worksheet built afresh in each test from symbols,
 * connectors, lines, text boxes and groups. A symbol list written in SetUp supplies the styles the
 * tests expect. Each test builds shapes with Add, Group or the sheet's own Add calls, runs the
 * wizard once, then reads fills, presets, group members, parent groups and the top-level order.
 * The error log is checked too: it stays empty on success, and failures forced through host().Fail
 * must be logged while every group still comes back whole.
 */
#include "shapes/CStyleWizard.h"

#include <gtest/gtest.h>

#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/ShapeRange.h"
#include "shapes/ShapesTest.h"
#include "standin/Workbook.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen {
namespace {

class CStyleWizardTest : public testing::ShapesTest {
protected:
    void SetUp() override {
        ShapesTest::SetUp();
        // The user's symbol list: Process styled 12 but not active,
        // Alternate Process 44, Decision 50.
        std::string ini;
        int section = 0;
        // Each tuple is symbol id, style id and active flag; section counts from 1, so the first
        // entry becomes "[Shape 1]" with is_active=False, order=1, symbol_id=61 and style_id=12.
        for (auto [id, style, active] : {std::tuple{61, 12, false}, {62, 44, true}, {63, 50, true}}) {
            ++section;
            // Lines end in \r\n and a blank line closes each section before the next one starts.
            ini += "[Shape " + std::to_string(section) + "]\r\nis_active=" + (active ? "True" : "False") +
                   "\r\norder=" + std::to_string(section) + "\r\nsymbol_id=" + std::to_string(id) +
                   "\r\nstyle_id=" + std::to_string(style) + "\r\ndisplay_name=S" + std::to_string(id) +
                   "\r\nprefix=\r\nkeywords=\r\nwidth=8\r\nheight=2\r\n\r\n";
        }
        WriteFile(UserFolder() + "/symbols.ini", ini);
    }

    // Every symbol is 8 x 2 row units at top 0 with text "x"; callers pass distinct left offsets
    // so shapes do not overlap, and the rename lets expectations find them by name.
    std::shared_ptr<excel::Shape> Add(long type, const std::string& name, float left = 0) {
        auto shape = AddSymbol(type, left, 0, 8 * U(), 2 * U(), "x");
        shape->SetName(name);
        return shape;
    }
    // The new group is renamed so that later lookups and expected member lists can refer to it by
    // a fixed name.
    std::shared_ptr<excel::Shape> Group(const std::vector<std::string>& names, const std::string& name) {
        auto group = SheetShapes().Range(names)->Group();
        group->SetName(name);
        return group;
    }
    std::shared_ptr<excel::Shape> Find(const std::string& name) { return SheetShapes().Item(name); }
    // The style a symbol got: its preset, or 43 + n for the solid fills by colour.
    long PresetOf(const std::string& name) { return Find(name)->ShapeStyle(); }
    long FillOf(const std::string& name) { return Find(name)->Fill().ForeColor().RGB(); }
    // GroupItems holds the leaf shapes with nested groups flattened, as the expectation that
    // "Outer" holds A, B and C (not "Inner") shows.
    std::vector<std::string> Members(const std::string& group) {
        std::vector<std::string> names;
        auto items = Find(group);
        for (long i = 1; i <= items->GroupItems().Count(); ++i) names.push_back(items->GroupItems().Item(i)->Name());
        return names;
    }
    // Top-level names in index order, used to check that rebuilt groups return to the position
    // they held before.
    std::vector<std::string> TopLevel() {
        std::vector<std::string> names;
        for (long i = 1; i <= SheetShapes().Count(); ++i) names.push_back(SheetShapes().Item(i)->Name());
        return names;
    }
};

// Colours packed as red + 256 x green + 65536 x blue, the fills expected for styles 44 and 50 of
// the symbol list.
constexpr long kStyle44Fill = 220 + 256 * 230 + 65536 * 242;
constexpr long kStyle50Fill = 242 + 256 * 242 + 65536 * 242;

// With no shapes nothing is taken apart or restyled, and an empty log means no log file was
// written.
TEST_F(CStyleWizardTest, ASheetWithoutShapesIsLeftAsItIs) {
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(SheetShapes().Count(), 0);
    EXPECT_EQ(Log(), "");
}

// Process takes style 12 even though its entry is inactive; Data (64) is not listed and gets the
// default white fill 16777215; type 130 fails the AutoShapeType range check, so its fill 255
// stays.
TEST_F(CStyleWizardTest, SymbolsTakeTheirListStyleActiveOrNotAndUnlistedTypesTheDefault) {
    Add(61, "Process");
    Add(62, "Alt");
    Add(64, "Data");  // not in the list: style 43
    Add(130, "Action");  // an action button is not touched
    Find("Data")->Fill().ForeColor().SetRGB(255);
    Find("Action")->Fill().ForeColor().SetRGB(255);
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(PresetOf("Process"), 12);
    EXPECT_EQ(FillOf("Alt"), kStyle44Fill);
    EXPECT_EQ(FillOf("Data"), 16777215);
    EXPECT_EQ(FillOf("Action"), 255);
    EXPECT_EQ(Log(), "");
}

// Inner is taken apart after Outer, so rebuilding from the end restores Inner first and then Outer
// around it; D, outside any group, is restyled as well.
TEST_F(CStyleWizardTest, NestedGroupsAreTakenApartRestyledAndRebuiltWithTheirNames) {
    Add(62, "A");
    Add(63, "B", 200);
    Add(62, "C", 400);
    Add(63, "D", 600);
    Group({"A", "B"}, "Inner");
    Group({"Inner", "C"}, "Outer");
    // The order is captured before the run so a rebuild that lands at another index would fail the
    // comparison.
    const auto before = TopLevel();
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(TopLevel(), before);
    EXPECT_EQ(Members("Outer"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Find("A")->ParentGroup()->Name(), "Inner");
    EXPECT_EQ(Find("Inner")->ParentGroup()->Name(), "Outer");
    for (const char* name : {"A", "C"}) EXPECT_EQ(FillOf(name), kStyle44Fill) << name;
    for (const char* name : {"B", "D"}) EXPECT_EQ(FillOf(name), kStyle50Fill) << name;
}

// Each group holds the group before it and one more symbol, twenty
// thousand levels deep: every level is taken apart, every symbol restyled
// and every level rebuilt where it was.
TEST_F(CStyleWizardTest, GroupsNestedTwentyThousandDeepAreTakenApartRestyledAndRebuilt) {
    // Level k groups level k-1 (the first leaf when k is 1) with leaf k; odd k adds type 63 and
    // even k type 62, which is why leaf i expects kStyle50Fill when i is odd.
    constexpr size_t kLevels = 20000;
    std::vector<std::shared_ptr<excel::Shape>> leaves{SheetShapes().AddShape(62, 0, 0, 40, 20)};
    // A null first entry lets groups[k] be level k, so groups[k + 1] is always the parent of
    // groups[k].
    std::vector<std::shared_ptr<excel::Shape>> groups{nullptr};
    leaves.back()->Fill().ForeColor().SetRGB(255);
    for (size_t k = 1; k <= kLevels; ++k) {
        leaves.push_back(SheetShapes().AddShape(k % 2 ? 63 : 62, static_cast<float>(k % 40) * 50, 50, 40, 20));
        leaves.back()->Fill().ForeColor().SetRGB(255);
        const std::string inner = k == 1 ? leaves.front()->Name() : groups.back()->Name();
        groups.push_back(SheetShapes().Range({inner, leaves.back()->Name()})->Group());
    }
    groups.back()->SetName("Outer");

    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"Outer"}));
    EXPECT_EQ(leaves.front()->ParentGroup(), groups[1]);
    for (size_t k = 1; k < kLevels; ++k) ASSERT_EQ(groups[k]->ParentGroup(), groups[k + 1]) << k;
    excel::GroupShapes& items = Find("Outer")->GroupItems();
    // The outermost group holds every leaf, kLevels + 1 in all, in the order they were created.
    ASSERT_EQ(items.Count(), static_cast<long>(kLevels + 1));
    for (size_t i = 0; i <= kLevels; ++i) {
        const auto leaf = items.Item(static_cast<long>(i + 1));
        ASSERT_EQ(leaf, leaves[i]) << i;
        ASSERT_EQ(leaf->Fill().ForeColor().RGB(), i % 2 ? kStyle50Fill : kStyle44Fill) << i;
    }
}

// A host that leaves a group whole when asked to take it apart would have
// the scan find that group again and again: the command ends, logged, and
// restyles nothing.
TEST_F(CStyleWizardTest, AGroupTheHostDoesNotTakeApartEndsTheCommandInsteadOfLooping) {
    Add(62, "A");
    Add(62, "B", 200);
    Group({"A", "B"}, "G");
    Find("A")->Fill().ForeColor().SetRGB(255);
    // The host now leaves G whole on Ungroup; the run must stop with a logged message rather than
    // scan for G forever, and A keeps fill 255.
    dynamic_cast<standin::StandinShape&>(*Find("G")).SetUngroupIgnored(true);
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_TRUE(Logged("CStyleWizard", "ApplyDefaultStyles"));
    EXPECT_NE(Log().find("Ungroup did not take the group \"G\" apart (ApplyDefaultStyles)"), std::string::npos);
    EXPECT_EQ(Members("G"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(FillOf("A"), 255);
}

// A group left with one member (the other deleted) is taken apart, which
// leaves as many shapes as before, and rebuilt like any other.
TEST_F(CStyleWizardTest, AGroupOfOneMemberIsTakenApartRestyledAndRebuilt) {
    Add(62, "A");
    Add(62, "B", 200);
    Group({"A", "B"}, "G");
    // Deleting B leaves G with one member; taking G apart then leaves the shape count unchanged,
    // which must not stop the rebuild.
    Find("B")->Delete();
    Find("A")->Fill().ForeColor().SetRGB(255);
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(FillOf("A"), kStyle44Fill);
    EXPECT_EQ(Members("G"), (std::vector<std::string>{"A"}));
}

// The key group is never taken apart; "template lane" matches because the prefix is upper-cased, "
// TEMPLATE spaced" does not because of its leading blank, and "Member" is restyled inside a
// TEMPLATE group, which is taken apart and rebuilt like any other.
TEST_F(CStyleWizardTest, TheSymbolKeyAndTemplateShapesAreLeftAlone) {
    Add(62, "Key symbol");
    Add(62, "Key other", 200);
    Group({"Key symbol", "Key other"}, "Flowchart Key");
    Add(62, "TEMPLATE title", 400);
    Add(62, "template lane", 600);
    Add(62, " TEMPLATE spaced", 800);
    Add(62, "Member", 1000);
    Group({"template lane", "Member"}, "TEMPLATE group");
    for (const char* name : {"Key symbol", "Key other", "TEMPLATE title", "template lane", " TEMPLATE spaced", "Member"})
        Find(name)->Fill().ForeColor().SetRGB(255);

    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(Members("Flowchart Key"), (std::vector<std::string>{"Key symbol", "Key other"}));
    EXPECT_EQ(Members("TEMPLATE group"), (std::vector<std::string>{"template lane", "Member"}));
    for (const char* name : {"Key symbol", "Key other", "TEMPLATE title", "template lane"})
        EXPECT_EQ(FillOf(name), 255) << name;
    for (const char* name : {" TEMPLATE spaced", "Member"}) EXPECT_EQ(FillOf(name), kStyle44Fill) << name;
}

// The dash set on a connector survives formatting, a connector ending at an Alternate Process is
// dashed, connectors and plain lines both get shape style 10001, and a text box loses its outline.
TEST_F(CStyleWizardTest, FlowLinesKeepTheirDashAndLinesAtAnAlternateProcessAreDashed) {
    auto a = Add(61, "P1");
    auto b = Add(61, "P2", 300);
    auto alt = Add(62, "Alt", 600);
    auto dashed = SheetShapes().AddConnector(excel::msoConnectorElbow, 0, 0, 10, 10);
    dashed->ConnectorFormat().BeginConnect(a, 4);
    dashed->ConnectorFormat().EndConnect(b, 2);
    dashed->Line().SetDashStyle(excel::msoLineDash);
    auto toAlt = SheetShapes().AddConnector(excel::msoConnectorElbow, 0, 0, 10, 10);
    toAlt->ConnectorFormat().BeginConnect(b, 4);
    toAlt->ConnectorFormat().EndConnect(alt, 2);
    auto line = SheetShapes().AddLine(0, 300, 100, 300);
    auto label = SheetShapes().AddTextbox(excel::msoTextOrientationHorizontal, 0, 400, 50, 20);
    label->Line().SetVisible(excel::msoTrue);

    CStyleWizard().ApplyDefaultStyles();
    EXPECT_EQ(dashed->Line().DashStyle(), excel::msoLineDash);
    EXPECT_EQ(toAlt->Line().DashStyle(), excel::msoLineDash);
    EXPECT_EQ(dashed->ShapeStyle(), 10001);
    EXPECT_EQ(line->ShapeStyle(), 10001);
    EXPECT_EQ(label->Line().Visible(), excel::msoFalse);
}

// If the walk used live indices, formatting "yes" would bring it to the front and shift "After
// yes" down, so the next index would skip it.
TEST_F(CStyleWizardTest, TheShapeAfterEachTextBoxIsStyledToo) {
    // A branch label is brought to the front when formatted: the shapes
    // behind it must not be skipped.
    Add(63, "Question");
    auto yes = SheetShapes().AddTextbox(excel::msoTextOrientationHorizontal, 0, 100, 30, 15);
    Add(62, "After yes", 200);
    auto no = SheetShapes().AddTextbox(excel::msoTextOrientationHorizontal, 0, 300, 30, 15);
    Add(62, "After no", 400);
    Add(63, "Last", 600);
    for (const auto& label : {yes, no}) label->Line().SetVisible(excel::msoTrue);
    for (const char* name : {"Question", "After yes", "After no", "Last"}) Find(name)->Fill().ForeColor().SetRGB(255);

    CStyleWizard().ApplyDefaultStyles();
    for (const char* name : {"After yes", "After no"}) EXPECT_EQ(FillOf(name), kStyle44Fill) << name;
    for (const char* name : {"Question", "Last"}) EXPECT_EQ(FillOf(name), kStyle50Fill) << name;
    for (const auto& label : {yes, no}) EXPECT_EQ(label->Line().Visible(), excel::msoFalse);
    EXPECT_EQ(Log(), "");
}

// The failure on X's AutoShapeType ends the Trap: A, reached before X, is restyled, Y after it is
// not, yet the loop after the Trap still rebuilds G and H in their old places.
TEST_F(CStyleWizardTest, AFailureStopsTheRestylingButEveryGroupIsRebuilt) {
    Add(62, "A");
    Add(62, "B", 200);
    Group({"A", "B"}, "G");
    Add(62, "C", 400);
    Add(62, "D", 600);
    Group({"C", "D"}, "H");
    Add(62, "X", 800);
    Add(62, "Y", 1000);
    for (const char* name : {"A", "B", "C", "D", "X", "Y"}) Find(name)->Fill().ForeColor().SetRGB(255);
    host().Fail("Shape.AutoShapeType@X", 1004, "Application-defined or object-defined error");

    CStyleWizard().ApplyDefaultStyles();
    EXPECT_TRUE(Logged("CStyleWizard", "ApplyDefaultStyles"));
    EXPECT_NE(Log().find("(ApplyDefaultStyles)"), std::string::npos);
    EXPECT_EQ(FillOf("A"), kStyle44Fill);
    EXPECT_EQ(FillOf("Y"), 255);
    EXPECT_EQ(Members("G"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Members("H"), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"G", "H", "X", "Y"}));
}

// The failure fires once: H was taken apart last, so its Regroup runs first and fails, C stays
// ungrouped, and G's separate Trap still rebuilds it.
TEST_F(CStyleWizardTest, AGroupThatCannotBeRebuiltKeepsNoOtherBroken) {
    Add(62, "A");
    Add(62, "B", 200);
    Group({"A", "B"}, "G");
    Add(62, "C", 400);
    Add(62, "D", 600);
    Group({"C", "D"}, "H");
    // Groups are rebuilt last first: H's rebuild fails once, G's still runs.
    host().Fail("ShapeRange.Regroup", 1004, "Regroup refused", 1);
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_TRUE(Logged("CStyleWizard", "ApplyDefaultStyles"));
    EXPECT_EQ(Members("G"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Find("C")->ParentGroup(), nullptr);
}

// The chart sheet fails the cast to a worksheet, so error 13 is raised inside the Trap and logged;
// nothing was taken apart, so the rebuild loop never uses the null sheet.
TEST_F(CStyleWizardTest, AChartSheetIsLoggedAndLeftAlone) {
    app().ActiveBook()->AddSheet(excel::SheetKind::Chart)->Activate();
    CStyleWizard().ApplyDefaultStyles();
    EXPECT_TRUE(Logged("CStyleWizard", "ApplyDefaultStyles"));
}

}  // namespace
}  // namespace quillfen
