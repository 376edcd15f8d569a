#include "standin/shapes/StandinShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/drawing/FixedTextMeasurer.h"
#include "standin/drawing/ScopedTextMeasurer.h"
#include "standin/pictures/ShapePainter.h"
#include "support/AllocationCounter.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;
using testing::ErrorOf;

class StandinShapesTest : public testing::StandinTest {
protected:
    excel::Worksheet& Sheet() { return *app().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }
    StandinShapes& Layer() { return dynamic_cast<StandinShapes&>(Shapes()); }
    ShapePtr Process(float left, float top, float width = 120, float height = 30) {
        return Shapes().AddShape(61, left, top, width, height);
    }
    std::vector<std::string> ZNames() {
        std::vector<std::string> names;
        for (long i = 1; i <= Shapes().Count(); ++i) names.push_back(Shapes().Item(i)->Name());
        return names;
    }
};

class StandinShapesOldHostTest : public StandinShapesTest {
protected:
    std::string InitialVersion() const override { return "11.0"; }
};

TEST_F(StandinShapesTest, NewAutoShapesHaveTheHostsDefaults) {
    ShapePtr a = Process(10, 20);
    ShapePtr b = Shapes().AddShape(63, 10, 80, 60, 40);
    EXPECT_EQ(a->Name(), "Flowchart: Process 1");
    EXPECT_EQ(b->Name(), "Flowchart: Decision 2");
    EXPECT_EQ(a->Type(), excel::msoAutoShape);
    EXPECT_EQ(a->AutoShapeType(), 61);
    EXPECT_FALSE(a->Connector());
    EXPECT_EQ(Shapes().Item(2), b);  // new shapes go to the front
    EXPECT_FLOAT_EQ(a->Left(), 10);
    EXPECT_FLOAT_EQ(a->Height(), 30);
    EXPECT_EQ(a->Fill().Visible(), excel::msoTrue);
    EXPECT_EQ(a->Fill().ForeColor().RGB(), 0xFFFFFF);
    EXPECT_EQ(a->Line().ForeColor().RGB(), 0);
    EXPECT_FLOAT_EQ(a->Line().Weight(), 0.75f);
    EXPECT_EQ(a->Shadow().Visible(), excel::msoFalse);
    EXPECT_TRUE(a->TextFrame().AutoMargins());
    EXPECT_FLOAT_EQ(a->TextFrame().MarginLeft(), 7.2f);
    EXPECT_FLOAT_EQ(a->TextFrame().MarginTop(), 3.6f);
    EXPECT_FALSE(a->TextFrame().AutoSize());
    EXPECT_EQ(a->TextFrame2().WordWrap(), excel::msoTrue);
    EXPECT_EQ(a->ShapeStyle(), 0);
    EXPECT_EQ(a->TextFrame().Characters()->Font().Name(), "Calibri");
    EXPECT_EQ(a->TextFrame().Characters()->Count(), 0);
}

TEST_F(StandinShapesTest, OtherKindsReportTheirTypes) {
    ShapePtr c = Shapes().AddConnector(excel::msoConnectorElbow, 0, 0, 50, 50);
    ShapePtr t = Shapes().AddTextbox(excel::msoTextOrientationHorizontal, 5, 5, 40, 20);
    ShapePtr l = Shapes().AddLine(0, 0, 30, 0);
    EXPECT_EQ(c->Type(), 1);
    EXPECT_TRUE(c->Connector());
    EXPECT_EQ(c->AutoShapeType(), excel::msoShapeMixed);
    EXPECT_EQ(c->Name(), "Elbow Connector 1");
    EXPECT_EQ(t->Type(), excel::msoTextBox);
    EXPECT_EQ(t->Name(), "TextBox 2");
    EXPECT_EQ(l->Type(), excel::msoLine);
    EXPECT_THROW(c->TextFrame(), VbError);
    EXPECT_THROW(l->ConnectorFormat(), VbError);
    EXPECT_THROW(t->GroupItems(), VbError);
}

TEST_F(StandinShapesTest, BadArgumentsAreRefused) {
    EXPECT_THROW(Shapes().AddShape(0, 0, 0, 10, 10), VbError);
    EXPECT_THROW(Shapes().AddShape(138, 0, 0, 10, 10), VbError);
    EXPECT_THROW(Shapes().AddShape(61, 0, 0, -1, 10), VbError);
    EXPECT_THROW(Shapes().AddConnector(4, 0, 0, 1, 1), VbError);
    ShapePtr a = Process(0, 0);
    EXPECT_THROW(a->SetWidth(-5), VbError);
    EXPECT_THROW(a->SetHeight(-0.5f), VbError);
    EXPECT_FLOAT_EQ(a->Width(), 120);
    a->SetLeft(-12);  // the sheet ends at its edge
    EXPECT_FLOAT_EQ(a->Left(), 0);
    EXPECT_THROW(Shapes().Item(2), VbError);
    EXPECT_THROW(Shapes().Item("nothing like it"), VbError);
    EXPECT_EQ(Shapes().Count(), 1);
}

struct ZCase {
    const char* moved;
    long command;
    std::vector<std::string> order;
};

TEST_F(StandinShapesTest, ZOrderCommandsMoveAShapeAmongItsSiblings) {
    const ZCase cases[] = {
        {"B", excel::msoBringToFront, {"A", "C", "D", "B"}},
        {"C", excel::msoSendToBack, {"C", "A", "B", "D"}},
        {"B", excel::msoBringForward, {"A", "C", "B", "D"}},
        {"C", excel::msoSendBackward, {"A", "C", "B", "D"}},
        {"A", excel::msoSendBackward, {"A", "B", "C", "D"}},  // already at the back
        {"D", excel::msoBringForward, {"A", "B", "C", "D"}},
    };
    for (const ZCase& c : cases) {
        while (Shapes().Count() > 0) Shapes().Item(1)->Delete();
        for (const char* n : {"A", "B", "C", "D"}) Process(0, 0)->SetName(n);
        Shapes().Item(c.moved)->ZOrder(c.command);
        EXPECT_EQ(ZNames(), c.order) << c.moved << " " << c.command;
    }
    EXPECT_THROW(Shapes().Item("A")->ZOrder(7), VbError);
}

// Hundreds of changes of the order, at both ends and in between, on a sheet
// of dozens of shapes, each also made on a plain list of names: the sheet's
// order and every shape's position stay the list's.
TEST_F(StandinShapesTest, TheOrderFollowsEveryChangeAsAPlainListWould) {
    std::vector<std::string> list;
    std::map<std::string, std::vector<std::string>> groups;                   // their direct members
    std::vector<std::pair<std::string, std::vector<std::string>>> dissolved;  // oldest first
    std::mt19937 random(20260514);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto place = [&](const std::string& name) {
        return static_cast<size_t>(std::find(list.begin(), list.end(), name) - list.begin());
    };
    for (int i = 0; i < 40; ++i) list.push_back(Process(0, 0)->Name());
    for (int step = 1; step <= 600; ++step) {
        const std::string any = list.empty() ? "" : list[pick(list.size())];
        switch (list.size() < 3 ? 0 : pick(9)) {
            case 0:
                list.push_back(Process(0, 0)->Name());
                break;
            case 1: {
                ShapePtr line = Shapes().AddConnector(1, 0, 0, 10, 10);
                line->ZOrder(excel::msoSendToBack);
                list.insert(list.begin(), line->Name());
                break;
            }
            case 2: case 3: {
                const long command = static_cast<long>(pick(4));
                Shapes().Item(any)->ZOrder(command);
                const size_t i = place(any);
                if (command == excel::msoBringToFront) std::rotate(list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(i) + 1, list.end());
                if (command == excel::msoSendToBack) std::rotate(list.begin(), list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(i) + 1);
                if (command == excel::msoBringForward && i + 1 < list.size()) std::swap(list[i], list[i + 1]);
                if (command == excel::msoSendBackward && i > 0) std::swap(list[i], list[i - 1]);
                break;
            }
            case 4:
                Shapes().Item(any)->Delete();
                list.erase(list.begin() + static_cast<long>(place(any)));
                break;
            case 5: case 6: {
                std::vector<std::string> names{any};
                while (names.size() < 2 + pick(3)) {
                    const std::string other = list[pick(list.size())];
                    if (std::find(names.begin(), names.end(), other) == names.end()) names.push_back(other);
                }
                std::vector<size_t> places;
                for (const auto& n : names) places.push_back(place(n));
                std::sort(places.begin(), places.end());
                const std::string group = Shapes().Range(names)->Group()->Name();
                for (size_t p : places) groups[group].push_back(list[p]);
                const size_t front = places.back() - (places.size() - 1);
                for (size_t k = places.size(); k-- > 0;) list.erase(list.begin() + static_cast<long>(places[k]));
                list.insert(list.begin() + static_cast<long>(front), group);
                break;
            }
            case 7: {
                if (groups.count(any) == 0) break;
                const std::vector<std::string> members = groups[any];
                groups.erase(any);
                Shapes().Item(any)->Ungroup();
                const size_t at = place(any);
                list.erase(list.begin() + static_cast<long>(at));
                list.insert(list.begin() + static_cast<long>(at), members.begin(), members.end());
                dissolved.emplace_back(any, members);
                break;
            }
            default: {
                // The group last taken apart that held this shape comes
                // back, at its back-most member's place, when all its
                // members are still on the sheet's top level.
                auto record = std::find_if(dissolved.rbegin(), dissolved.rend(), [&](const auto& d) {
                    return std::find(d.second.begin(), d.second.end(), any) != d.second.end();
                });
                if (record == dissolved.rend()) break;
                const auto members = record->second;
                const bool whole = std::all_of(members.begin(), members.end(), [&](const auto& m) { return place(m) < list.size(); });
                if (!whole) {
                    EXPECT_THROW(Shapes().Range({any})->Regroup(), VbError) << "step " << step;
                    break;
                }
                Shapes().Range({any})->Regroup();
                size_t first = list.size();
                for (const auto& m : members) first = std::min(first, place(m));
                for (const auto& m : members) list.erase(list.begin() + static_cast<long>(place(m)));
                list.insert(list.begin() + static_cast<long>(first), record->first);
                groups[record->first] = members;
                dissolved.erase(std::next(record).base());
                break;
            }
        }
        ASSERT_EQ(ZNames(), list) << "step " << step;
        for (long i = 1; i <= Shapes().Count(); ++i) ASSERT_EQ(Shapes().Item(i)->ZOrderPosition(), i) << "step " << step;
    }
}

// A run sends each new flow line to the back of a sheet that holds all the
// run's shapes: no other shape takes a new place for it, but for the room
// made in front now and then, as much room as there are shapes.
TEST_F(StandinShapesTest, SendingShapesToTheBackMovesNoOtherShape) {
    for (int i = 0; i < 2000; ++i) Process(0, 0);
    const size_t before = Layer().ZOrderMoves();
    for (int i = 0; i < 2000; ++i) Shapes().AddConnector(1, 0, 0, 10, 10)->ZOrder(excel::msoSendToBack);
    // Each line: put in at the front, then at the back; the room made.
    EXPECT_LE(Layer().ZOrderMoves() - before, 2 * 2000 + 2 * 4000u);
    EXPECT_EQ(Shapes().Item(1)->Name(), "Straight Connector 4000");
    EXPECT_EQ(Shapes().Item(2001)->Name(), "Flowchart: Process 1");
}

// A shape taken from the back half and put in front, over and over, leaves
// its old slot behind each time: the order uses those again instead of
// taking ever more memory.
TEST_F(StandinShapesTest, BringingShapesToTheFrontOverAndOverTakesNoMoreRoom) {
    for (int i = 0; i < 10; ++i) Process(0, 0);
    auto cycle = [&](int times) {
        for (int i = 0; i < times; ++i) Shapes().Item(1 + i % 3)->ZOrder(excel::msoBringToFront);
    };
    cycle(300);
    {
        testing::AllocationCounter allocations;
        cycle(30000);
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_EQ(ZNames().size(), 10u);
    for (long i = 1; i <= Shapes().Count(); ++i) EXPECT_EQ(Shapes().Item(i)->ZOrderPosition(), i);
}

TEST_F(StandinShapesTest, NamesAreFoundAtAnyDepthIgnoringCaseTopLevelFirst) {
    ShapePtr decision = Shapes().AddShape(63, 100, 100, 80, 40);
    ShapePtr yes = Shapes().AddTextbox(1, 190, 100, 30, 15);
    ShapePtr other = Process(0, 0);
    yes->SetName("Label");
    ShapePtr group = Shapes().Range({decision->Name(), "LABEL"})->Group();
    // A top-level shape of the same name wins over a group member.
    other->SetName("label");
    EXPECT_EQ(Shapes().Item("Label"), other);
    EXPECT_EQ(Shapes().Item("flowchart: decision 1"), decision);
    EXPECT_EQ(Shapes().Count(), 2);  // the group and the process
    auto range = Shapes().Range({"Flowchart: Decision 1", "Group 4"});
    EXPECT_EQ(range->Item(1), decision);
    EXPECT_EQ(range->Item(2), group);
    EXPECT_THROW(Shapes().Range({"Group 4", "missing"}), VbError);
    // Duplicate names may be set; the first in search order is found.
    Process(0, 50)->SetName("Label");
    EXPECT_EQ(Shapes().Item("label"), other);
}

// As the host does, in every script: Ärger is found as ärger, Σ as ς.
TEST_F(StandinShapesTest, NamesAreFoundIgnoringCaseInEveryScript) {
    ShapePtr a = Process(0, 0);
    ShapePtr b = Process(0, 50);
    a->SetName("\xC3\x84rger");           // Ärger
    b->SetName("\xCE\xA4\xCE\x95\xCE\x9B\xCE\x9F\xCE\xA3");  // ΤΕΛΟΣ
    EXPECT_EQ(Shapes().Item("\xC3\xA4RGER"), a);
    EXPECT_EQ(Shapes().Item("\xCF\x84\xCE\xB5\xCE\xBB\xCE\xBF\xCF\x82"), b);          // τελος
    EXPECT_THROW(Shapes().Item("\xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x82"), VbError);  // τέλος: the accent differs
}

TEST_F(StandinShapesTest, NamesFollowRenamingDeletionAndUngrouping) {
    ShapePtr a = Process(0, 0);
    ShapePtr b = Process(0, 50);
    ShapePtr c = Process(0, 100);
    a->SetName("Step");
    EXPECT_EQ(Shapes().Item("STEP"), a);
    EXPECT_THROW(Shapes().Item("Flowchart: Process 1"), VbError);  // its old name
    a->SetName("Start");
    EXPECT_THROW(Shapes().Item("step"), VbError);
    b->SetName("start");  // two of one name: the front-most of the top level
    EXPECT_EQ(Shapes().Item("Start"), a);
    a->Delete();
    EXPECT_EQ(Shapes().Item("Start"), b);
    ShapePtr group = Shapes().Range({"start", c->Name()})->Group();
    const std::string groupName = group->Name();
    EXPECT_EQ(Shapes().Item("start"), b);  // a member
    group->Ungroup();
    EXPECT_THROW(Shapes().Item(groupName), VbError);  // not on the sheet while ungrouped
    EXPECT_EQ(Shapes().Range({"start"})->Regroup(), group);
    EXPECT_EQ(Shapes().Item(groupName), group);
    group->Delete();
    EXPECT_THROW(Shapes().Item("start"), VbError);  // gone with its group
    EXPECT_THROW(Shapes().Item(groupName), VbError);
}

TEST_F(StandinShapesTest, GroupTakesTheFrontMostPlaceAndUngroupRegroupRestoreNestedGroups) {
    for (const char* n : {"A", "B", "C", "D", "E"}) Process(0, 0)->SetName(n);
    ShapePtr inner = Shapes().Range({"D", "B"})->Group();
    inner->SetName("Inner");
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"A", "C", "Inner", "E"}));
    EXPECT_EQ(inner->GroupItems().Item(1)->Name(), "B");  // members keep their z-order
    ShapePtr outer = Shapes().Range({"Inner", "A"})->Group();
    outer->SetName("Flowchart Key");
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"C", "Flowchart Key", "E"}));
    EXPECT_EQ(outer->GroupItems().Count(), 3);  // leaves: A, B, D
    EXPECT_EQ(outer->GroupItems().Item(3)->Name(), "D");
    EXPECT_EQ(Shapes().Item("B")->ParentGroup(), inner);

    // Ungroup everything, outer first, recording the names.
    std::vector<std::string> dissolved;
    while (true) {
        ShapePtr g;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            if (Shapes().Item(i)->Type() == excel::msoGroup) g = Shapes().Item(i);
        }
        if (!g) break;
        dissolved.push_back(g->GroupItems().Item(1)->Name());
        g->Ungroup();
    }
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"C", "A", "B", "D", "E"}));
    EXPECT_THROW(outer->Name(), VbError);  // a dissolved group's handle is dead

    // Replaying in reverse order gives the old tree, names and places back.
    for (auto it = dissolved.rbegin(); it != dissolved.rend(); ++it) Shapes().Range({*it})->Regroup();
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"C", "Flowchart Key", "E"}));
    EXPECT_EQ(Shapes().Item("Flowchart Key"), outer);
    EXPECT_EQ(Shapes().Item("Inner")->ParentGroup(), outer);
    EXPECT_EQ(outer->GroupItems().Count(), 3);
    EXPECT_THROW(Shapes().Range({"C"})->Regroup(), VbError);  // never in a group
}

TEST_F(StandinShapesTest, ARangeHoldingAGroupSinceTakenApartIsRefusedAndChangesNothing) {
    for (const char* n : {"A", "B", "C"}) Process(0, 0)->SetName(n);
    ShapePtr group = Shapes().Range({"A", "B"})->Group();
    auto stale = Shapes().Range({group->Name(), "C"});
    group->Ungroup();
    EXPECT_THROW(stale->Group(), VbError);
    EXPECT_THROW(stale->Select(true), VbError);
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Shapes().Item("C")->Name(), "C");
    // The members can still be grouped again, or the group rebuilt.
    EXPECT_EQ(Shapes().Range({"A"})->Regroup(), group);
    EXPECT_EQ(ZNames(), (std::vector<std::string>{group->Name(), "C"}));
}

TEST_F(StandinShapesTest, RegroupByTheFirstLeafRebuildsInnerThenOuter) {
    // The outer group's first leaf is inside the inner group, so both
    // recorded names are the same; the top-level ancestor tells them apart.
    for (const char* n : {"B", "D", "E"}) Process(0, 0)->SetName(n);
    ShapePtr inner = Shapes().Range({"B", "D"})->Group();
    ShapePtr outer = Shapes().Range({inner->Name(), "E"})->Group();
    std::vector<std::string> names;
    names.push_back(outer->GroupItems().Item(1)->Name());
    outer->Ungroup();
    names.push_back(inner->GroupItems().Item(1)->Name());
    inner->Ungroup();
    EXPECT_EQ(names, (std::vector<std::string>{"B", "B"}));
    for (auto it = names.rbegin(); it != names.rend(); ++it) Shapes().Range({*it})->Regroup();
    EXPECT_EQ(Shapes().Count(), 1);
    EXPECT_EQ(Shapes().Item(1), outer);
    EXPECT_EQ(inner->ParentGroup(), outer);
    EXPECT_EQ(outer->GroupItems().Count(), 3);
}

TEST_F(StandinShapesTest, AnIgnoredUngroupLeavesTheGroupWhole) {
    Process(0, 0)->SetName("A");
    Process(0, 50)->SetName("B");
    ShapePtr group = Shapes().Range({"A", "B"})->Group();
    Layer().TopLevel().front()->SetUngroupIgnored(true);
    EXPECT_EQ(group->Ungroup()->Count(), 0);
    EXPECT_EQ(Shapes().Count(), 1);
    EXPECT_EQ(group->GroupItems().Count(), 2);
}

TEST_F(StandinShapesTest, AConnectorCanBeReportedAsALine) {
    ShapePtr c = Shapes().AddConnector(1, 0, 0, 10, 10);
    Layer().TopLevel().front()->SetReportedType(excel::msoLine);
    EXPECT_EQ(c->Type(), excel::msoLine);
    EXPECT_TRUE(c->Connector());
}

TEST_F(StandinShapesTest, GroupingNeedsTwoTopLevelShapes) {
    Process(0, 0)->SetName("A");
    Process(0, 0)->SetName("B");
    EXPECT_THROW(Shapes().Range({"A"})->Group(), VbError);
    EXPECT_THROW(Shapes().Range({"A", "a"})->Group(), VbError);
    Shapes().Range({"A", "B"})->Group();
    Process(0, 0)->SetName("C");
    EXPECT_THROW(Shapes().Range({"A", "C"})->Group(), VbError);  // A is a member now
}

TEST_F(StandinShapesTest, AGroupMovesAndSizesItsMembers) {
    ShapePtr a = Process(10, 10, 100, 20);
    ShapePtr b = Process(10, 60, 50, 20);
    ShapePtr g = Shapes().Range({a->Name(), b->Name()})->Group();
    EXPECT_FLOAT_EQ(g->Width(), 100);
    EXPECT_FLOAT_EQ(g->Height(), 70);
    g->SetLeft(30);
    EXPECT_FLOAT_EQ(b->Left(), 30);
    g->SetWidth(200);
    EXPECT_FLOAT_EQ(a->Width(), 200);
    EXPECT_FLOAT_EQ(b->Width(), 100);
    g->Fill().ForeColor().SetRGB(255);
    EXPECT_EQ(b->Fill().ForeColor().RGB(), 255);
}

// Each group holds the group before it and one more rectangle, as a user
// who groups again and again makes them: fifty thousand levels (a chain of
// destructors or calls that deep runs out of stack) are walked, found, moved, formatted, painted, taken apart, rebuilt and let
// go of with the sheet, none by a recursion as deep as the nesting.
TEST_F(StandinShapesTest, FiftyThousandLevelsOfGroupsAreWalkedChangedPaintedAndLetGo) {
    constexpr int kLevels = 50000;
    std::vector<std::string> leaves;
    ShapePtr inner = Shapes().AddShape(1, 0, 0, 10, 10);
    leaves.push_back(inner->Name());
    std::vector<ShapePtr> groups{nullptr};  // groups[k] holds k + 1 leaves
    for (int k = 1; k <= kLevels; ++k) {
        ShapePtr more = Shapes().AddShape(1, static_cast<float>(k % 100) * 5, static_cast<float>(k / 100), 10, 10);
        leaves.push_back(more->Name());
        inner = Shapes().Range({inner->Name(), more->Name()})->Group();
        groups.push_back(inner);
    }
    ShapePtr outer = inner;
    ASSERT_EQ(Shapes().Count(), 1);

    // The leaves in order, by index and by a walk that starts anywhere.
    excel::GroupShapes& items = outer->GroupItems();
    ASSERT_EQ(items.Count(), kLevels + 1);
    for (long i = 1; i <= kLevels + 1; ++i) ASSERT_EQ(items.Item(i)->Name(), leaves[static_cast<size_t>(i - 1)]) << i;
    for (long i : {kLevels + 1L, 2L, kLevels / 2 + 1L, 1L, kLevels - 1L}) EXPECT_EQ(items.Item(i)->Name(), leaves[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(groups[5000]->GroupItems().Item(5001)->Name(), leaves[5000]);
    EXPECT_EQ(items.Item(leaves[0])->Name(), leaves[0]);

    // A name held twice is looked for in the sheet's order: the deepest
    // leaf comes before the outer group's own rectangle.
    Shapes().Item(leaves[0])->SetName("Twin");
    Shapes().Item(leaves.back())->SetName("twin");
    EXPECT_EQ(Shapes().Item("TWIN"), items.Item(1));
    items.Item(1)->SetName(leaves.front());
    items.Item(kLevels + 1)->SetName(leaves.back());

    // The box, moving, a format set on the group and read back.
    EXPECT_FLOAT_EQ(outer->Left(), 0);
    EXPECT_FLOAT_EQ(outer->Width(), 99 * 5 + 10);
    EXPECT_FLOAT_EQ(outer->Height(), kLevels / 100 + 10);
    outer->SetLeft(100);
    EXPECT_FLOAT_EQ(items.Item(1)->Left(), 100);
    EXPECT_FLOAT_EQ(items.Item(kLevels + 1)->Left(), 100);
    EXPECT_FLOAT_EQ(groups[1]->Left(), 100);
    outer->Fill().ForeColor().SetRGB(255);
    EXPECT_EQ(items.Item(kLevels / 2)->Fill().ForeColor().RGB(), 255);
    EXPECT_EQ(groups[7]->Fill().ForeColor().RGB(), 255);

    // Painted as a picture: its extent covers every leaf.
    const GeomRect extent = ShapePainter::Extent(dynamic_cast<StandinShape&>(*outer));
    EXPECT_LE(extent.left, 100);
    EXPECT_GE(extent.bottom, kLevels / 100 + 10);

    // Taken apart outer first, each group's first leaf named, and rebuilt
    // from those names in reverse.
    std::vector<std::string> names;
    for (size_t k = kLevels; k >= 1; --k) {
        ASSERT_EQ(Shapes().Item(1), groups[k]);
        names.push_back(groups[k]->GroupItems().Item(1)->Name());
        groups[k]->Ungroup();
    }
    EXPECT_EQ(Shapes().Count(), kLevels + 1);
    for (auto it = names.rbegin(); it != names.rend(); ++it) Shapes().Range({*it})->Regroup();
    ASSERT_EQ(Shapes().Count(), 1);
    EXPECT_EQ(Shapes().Item(1), outer);
    EXPECT_EQ(groups[1]->ParentGroup(), groups[2]);
    EXPECT_EQ(outer->GroupItems().Count(), kLevels + 1);

    // A member deep inside deleted, its group's leaves counted again; then
    // the whole nesting, and the sheet with it.
    groups[10]->Delete();
    EXPECT_EQ(outer->GroupItems().Count(), kLevels + 1 - 11);
    EXPECT_EQ(outer->GroupItems().Item(1)->Name(), leaves[11]);
    EXPECT_EQ(ErrorOf([&] { (void)groups[3]->Name(); }), vberr::kApplicationDefined);
    outer->Delete();
    EXPECT_EQ(Shapes().Count(), 0);
    EXPECT_THROW(Shapes().Item(leaves[500]), VbError);
}

// The walk by index keeps its place between calls: after each change of a
// group's members every index still gives the leaf a plain walk gives.
TEST_F(StandinShapesTest, GroupMembersByIndexFollowEveryChangeOfTheTree) {
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) Process(0, 0)->SetName(n);
    Shapes().Range({"A", "B"})->Group()->SetName("AB");
    Shapes().Range({"C", "D"})->Group()->SetName("CD");
    Shapes().Range({"AB", "CD"})->Group()->SetName("ABCD");
    ShapePtr outer = Shapes().Range({"E", "ABCD", "F"})->Group();
    std::function<void(excel::Shape&, std::vector<std::string>&)> plain = [&](excel::Shape& s, std::vector<std::string>& out) {
        for (const auto& m : dynamic_cast<StandinShape&>(s).Members()) {
            if (m->Kind() == ShapeKind::Group) plain(*m, out);
            else out.push_back(m->NameValue());
        }
    };
    const std::function<void()> changes[] = {
        [] {},
        [&] { Shapes().Item("AB")->ZOrder(excel::msoBringToFront); },
        [&] { Shapes().Item("E")->ZOrder(excel::msoBringForward); },
        [&] { Shapes().Item("A")->ZOrder(excel::msoSendToBack); },
        [&] { Shapes().Item("C")->Delete(); },
        [&] {
            outer->Ungroup();
            Shapes().Range({"F"})->Regroup();
        },
        [&] { Shapes().Item("CD")->Delete(); },
    };
    const long order[] = {1, 2, 3, 4, 3, 3, 1, 4, 2, 5, 6, 1};
    int step = 0;
    for (const auto& change : changes) {
        change();
        std::vector<std::string> expected;
        plain(*outer, expected);
        excel::GroupShapes& items = outer->GroupItems();
        ASSERT_EQ(items.Count(), static_cast<long>(expected.size())) << step;
        for (long i : order) {
            if (i > items.Count()) continue;
            EXPECT_EQ(items.Item(i)->Name(), expected[static_cast<size_t>(i - 1)]) << "step " << step << ", item " << i;
        }
        EXPECT_THROW(items.Item(items.Count() + 1), VbError);
        EXPECT_THROW(items.Item(0), VbError);
        ++step;
    }
}

TEST_F(StandinShapesTest, CornerCellsFollowTheBoundaryRules) {
    excel::Worksheet& ws = Sheet();
    const float c3 = static_cast<float>(ws.ColumnLeft(3));
    const float r3 = static_cast<float>(ws.RowTop(3));
    const float j5 = static_cast<float>(ws.ColumnLeft(11));  // right edge of J
    const float r5 = static_cast<float>(ws.RowTop(6));       // bottom edge of row 5
    // On the boundaries: the top-left corner belongs to the next cell, the
    // bottom-right corner to the previous one.
    ShapePtr s = Process(c3, r3, j5 - c3, r5 - r3);
    EXPECT_EQ(s->TopLeftCell().Address(false, false), "C3");
    EXPECT_EQ(s->BottomRightCell().Address(false, false), "J5");
    // Just inside the next cells.
    s->SetLeft(c3 - 0.5f);
    s->SetTop(r3 + 0.5f);
    EXPECT_EQ(s->TopLeftCell().Address(false, false), "B3");
    EXPECT_EQ(s->BottomRightCell().Address(false, false), "J6");
    ShapePtr corner = Process(0, 0, 1, 1);
    EXPECT_EQ(corner->TopLeftCell().Address(false, false), "A1");
    EXPECT_EQ(corner->BottomRightCell().Address(false, false), "A1");
}

// 10-point text: 5 points a character and 12 a line; margins 7.2 and 3.6.
class StandinShapesFixedMetricTest : public StandinShapesTest {
protected:
    ScopedTextMeasurer metric_{std::make_shared<FixedTextMeasurer>()};
    void Prepare(const ShapePtr& s, const std::string& text) {
        s->TextFrame().Characters()->Font().SetSize(10);
        s->TextFrame().Characters()->SetText(text);
    }
};

TEST_F(StandinShapesFixedMetricTest, AutoSizeWithWrapOffFitsTheUnwrappedText) {
    ShapePtr p = Process(50, 60, 200, 100);
    ShapePtr d = Shapes().AddShape(63, 50, 200, 200, 100);
    for (const ShapePtr& s : {p, d}) {
        Prepare(s, "aaa bbb ccc");
        s->TextFrame2().SetWordWrap(excel::msoFalse);
        s->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
    }
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(55 + 14.4));
    EXPECT_FLOAT_EQ(p->Height(), static_cast<float>(12 + 7.2));
    EXPECT_FLOAT_EQ(p->Left(), 50);  // the top-left corner stays
    // A Decision gives its text the middle half each way.
    EXPECT_FLOAT_EQ(d->Width(), static_cast<float>(2 * (55 + 14.4)));
    EXPECT_FLOAT_EQ(d->Height(), static_cast<float>(2 * (12 + 7.2)));
    EXPECT_TRUE(p->TextFrame().AutoSize());
    // Refits on a text change; an explicit size sticks until the next trigger.
    p->SetWidth(300);
    EXPECT_FLOAT_EQ(p->Width(), 300);
    p->TextFrame().Characters()->SetText("ab\nabcdef");
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(30 + 14.4));
    EXPECT_FLOAT_EQ(p->Height(), static_cast<float>(24 + 7.2));
    p->TextFrame().SetMarginLeft(0);
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(30 + 7.2));
    p->TextFrame().SetAutoSize(false);
    p->TextFrame().Characters()->SetText("x");
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(30 + 7.2));
}

TEST_F(StandinShapesFixedMetricTest, AutoSizeWithWrapOnKeepsTheWidthAndFitsTheHeight) {
    ShapePtr p = Process(0, 0, 50, 100);
    ShapePtr d = Shapes().AddShape(63, 0, 0, 100, 10);
    Prepare(p, "aaa bbb ccc");
    Prepare(d, "aaa bbb ccc");
    p->TextFrame().SetAutoSize(true);
    d->TextFrame().SetAutoSize(true);
    EXPECT_FLOAT_EQ(p->Width(), 50);
    EXPECT_FLOAT_EQ(p->Height(), static_cast<float>(24 + 7.2));  // "aaa bbb" / "ccc"
    EXPECT_FLOAT_EQ(d->Width(), 100);
    EXPECT_FLOAT_EQ(d->Height(), static_cast<float>(2 * (24 + 7.2)));
    // A new width refits the height while wrapping.
    p->SetWidth(200);
    EXPECT_FLOAT_EQ(p->Height(), static_cast<float>(12 + 7.2));
    // Switching wrap off refits to the unwrapped text.
    p->TextFrame2().SetWordWrap(excel::msoFalse);
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(55 + 14.4));
    EXPECT_EQ(p->TextFrame2().AutoSize(), excel::msoAutoSizeShapeToFitText);
}

TEST_F(StandinShapesTest, CharactersInsertReplacesFromItsStartToTheEnd) {
    ShapePtr p = Process(0, 0);
    excel::TextFrame& tf = p->TextFrame();
    std::string text;
    for (int i = 0; i < 501; ++i) text.push_back(static_cast<char>('a' + i % 26));
    // Pieces of 250 from 1, 251, 501 give exactly the whole text ...
    for (size_t start = 1; start <= text.size(); start += 250) tf.Characters(static_cast<long>(start))->Insert(text.substr(start - 1, 250));
    EXPECT_EQ(tf.Characters()->Text(), text);
    // ... also over a frame that already holds a longer text.
    tf.Characters()->SetText(text + "tail to be replaced");
    for (size_t start = 1; start <= text.size(); start += 250) tf.Characters(static_cast<long>(start))->Insert(text.substr(start - 1, 250));
    EXPECT_EQ(tf.Characters()->Text(), text);
    tf.Characters()->SetText("Hello world");
    EXPECT_EQ(tf.Characters(7)->Text(), "world");
    EXPECT_EQ(tf.Characters(7, 3)->Count(), 3);
    tf.Characters(1, 5)->Insert("Bye");
    EXPECT_EQ(tf.Characters()->Text(), "Bye world");
    tf.Characters(50)->Insert("!");  // beyond the end: appended
    EXPECT_EQ(tf.Characters()->Text(), "Bye world!");
    EXPECT_THROW(tf.Characters(0), VbError);
}

TEST_F(StandinShapesOldHostTest, BeforeVersion12LongTextsAndTheNewMembersAreRefused) {
    ShapePtr p = Process(0, 0);
    EXPECT_EQ(p->TextFrame().Characters()->Font().Name(), "Arial");
    EXPECT_THROW(p->TextFrame().Characters()->SetText(std::string(256, 'x')), VbError);
    EXPECT_THROW(p->TextFrame().Characters(1)->Insert(std::string(256, 'x')), VbError);
    p->TextFrame().Characters()->SetText(std::string(255, 'x'));
    p->TextFrame().Characters(256)->Insert(std::string(255, 'y'));
    EXPECT_EQ(p->TextFrame().Characters()->Count(), 510);
    try {
        p->TextFrame2();
        ADD_FAILURE() << "TextFrame2 exists before 12";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 438);
    }
    EXPECT_THROW(p->ShapeStyle(), VbError);
    EXPECT_THROW(p->SetShapeStyle(9), VbError);
}

TEST_F(StandinShapesFixedMetricTest, BeforeVersion12AutoSizeAlwaysFitsTheUnwrappedText) {
    RestartHost("9.0");
    ShapePtr p = Process(0, 0, 40, 40);
    Prepare(p, "aaa bbb ccc");
    p->TextFrame().SetAutoSize(true);
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(55 + 14.4));
    EXPECT_FLOAT_EQ(p->Height(), static_cast<float>(12 + 7.2));
}

TEST_F(StandinShapesTest, AStylePresetIsRecordedAndSurvivesDirectFormatting) {
    ShapePtr p = Process(0, 0);
    p->SetShapeStyle(9);
    EXPECT_EQ(p->ShapeStyle(), 9);
    EXPECT_NE(p->Fill().ForeColor().RGB(), 0xFFFFFF);
    p->Fill().ForeColor().SetRGB(0xFFFFFF);
    p->Line().SetWeight(0.75f);
    EXPECT_EQ(p->ShapeStyle(), 9);
    ShapePtr c = Shapes().AddConnector(1, 0, 0, 10, 10);
    c->SetShapeStyle(10021);
    EXPECT_EQ(c->ShapeStyle(), 10021);
    EXPECT_FLOAT_EQ(c->Line().Weight(), 3.0f);
    EXPECT_THROW(p->SetShapeStyle(43), VbError);
    EXPECT_THROW(p->SetShapeStyle(10022), VbError);
}

TEST_F(StandinShapesTest, GluedEndsFollowTheirShapesAndRerouteTakesTheClosestSites) {
    ShapePtr upper = Process(100, 50, 120, 30);
    ShapePtr lower = Process(100, 150, 120, 30);
    ShapePtr line = Shapes().AddConnector(1, 160, 80, 160, 150);
    line->ConnectorFormat().BeginConnect(upper, 3);
    line->ConnectorFormat().EndConnect(lower, 1);
    line->RerouteConnections();
    EXPECT_EQ(line->ConnectorFormat().BeginConnectionSite(), 3);
    EXPECT_EQ(line->ConnectorFormat().EndConnectionSite(), 1);
    EXPECT_EQ(line->ConnectorFormat().BeginConnectedShape(), upper);
    EXPECT_FLOAT_EQ(line->Top(), 80);
    EXPECT_FLOAT_EQ(line->Height(), 70);
    // Moved: the end follows and the box is the path's.
    lower->SetTop(250);
    EXPECT_FLOAT_EQ(line->Height(), 170);

    // Side by side, glued as a left-to-right run glues them (begin at 2 of
    // the left shape, end at 4 of the right one): reroute turns them to the
    // facing sides.
    ShapePtr left = Process(100, 400, 80, 30);
    ShapePtr right = Process(300, 400, 80, 30);
    ShapePtr run = Shapes().AddConnector(2, 140, 430, 340, 400);
    run->ConnectorFormat().BeginConnect(left, 2);
    run->ConnectorFormat().EndConnect(right, 4);
    run->RerouteConnections();
    EXPECT_EQ(run->ConnectorFormat().BeginConnectionSite(), 4);
    EXPECT_EQ(run->ConnectorFormat().EndConnectionSite(), 2);
    EXPECT_FLOAT_EQ(run->Left(), 180);
    EXPECT_FLOAT_EQ(run->Width(), 120);
    EXPECT_FLOAT_EQ(run->Height(), 0);
}

TEST_F(StandinShapesTest, ElbowConnectorsRunOutAndBackWhereTheSitesFaceAway) {
    ShapePtr a = Process(0, 0, 100, 20);
    ShapePtr b = Process(200, 0, 100, 20);
    ShapePtr c = Shapes().AddConnector(2, 0, 0, 1, 1);
    c->ConnectorFormat().BeginConnect(a, 3);  // bottom of a
    c->ConnectorFormat().EndConnect(b, 3);    // bottom of b
    EXPECT_FLOAT_EQ(c->Top(), 20);
    EXPECT_FLOAT_EQ(c->Height(), 18);  // down, across and back up
    EXPECT_FLOAT_EQ(c->Width(), 200);
}

TEST_F(StandinShapesTest, CurvedConnectorsBulgeAlongTheirSiteDirections) {
    ShapePtr a = Process(0, 0, 100, 20);
    ShapePtr b = Process(200, 0, 100, 20);
    ShapePtr c = Shapes().AddConnector(excel::msoConnectorCurve, 0, 0, 1, 1);
    c->ConnectorFormat().BeginConnect(a, 3);
    c->ConnectorFormat().EndConnect(b, 3);
    // Controls 100 points below both ends: the curve's lowest point is 75
    // below them.
    EXPECT_FLOAT_EQ(c->Top(), 20);
    EXPECT_FLOAT_EQ(c->Height(), 75);
    const auto outline = dynamic_cast<StandinShape&>(*c).Outline();
    ASSERT_EQ(outline.size(), 1u);
    ASSERT_EQ(outline[0].commands.size(), 2u);
    EXPECT_EQ(outline[0].commands[1].kind, PathCommand::Kind::CubicTo);
    EXPECT_DOUBLE_EQ(outline[0].commands[1].pts[0].y, 120);
    EXPECT_DOUBLE_EQ(outline[0].commands[1].pts[2].x, 250);
}

TEST_F(StandinShapesTest, GluingChecksTheSiteAndDeletedShapesLetGo) {
    ShapePtr p = Process(0, 0);
    ShapePtr t = Shapes().AddShape(73, 200, 0, 40, 40);
    ShapePtr c = Shapes().AddConnector(1, 0, 0, 10, 10);
    EXPECT_EQ(p->ConnectionSiteCount(), 4);
    EXPECT_EQ(t->ConnectionSiteCount(), 8);
    EXPECT_THROW(c->ConnectorFormat().BeginConnect(p, 5), VbError);
    EXPECT_THROW(c->ConnectorFormat().BeginConnect(p, 0), VbError);
    EXPECT_THROW(c->ConnectorFormat().BeginConnect(c, 1), VbError);
    EXPECT_FALSE(c->ConnectorFormat().BeginConnected());
    EXPECT_THROW(c->ConnectorFormat().BeginConnectedShape(), VbError);
    c->ConnectorFormat().BeginConnect(p, 4);
    c->ConnectorFormat().EndConnect(t, 3);
    EXPECT_TRUE(c->ConnectorFormat().EndConnected());
    t->Delete();
    EXPECT_FALSE(c->ConnectorFormat().EndConnected());
    EXPECT_FLOAT_EQ(c->Left() + c->Width(), 200);  // the end stayed where it was
    EXPECT_THROW(t->Left(), VbError);
    EXPECT_EQ(Shapes().Count(), 2);
}

TEST_F(StandinShapesTest, ADecisionGroupedWithItsLabelsIsFoundByNameAndGluedTo) {
    ShapePtr decision = Shapes().AddShape(63, 100, 100, 120, 60);
    ShapePtr yes = Shapes().AddTextbox(1, 170, 160, 30, 15);
    ShapePtr no = Shapes().AddTextbox(1, 225, 110, 30, 15);
    const std::string name = decision->Name();
    ShapePtr group = Shapes().Range({name, yes->Name(), no->Name()})->Group();
    ShapePtr next = Process(100, 250, 120, 30);
    ShapePtr found = Shapes().Item(name);
    EXPECT_EQ(found, decision);
    EXPECT_FLOAT_EQ(found->Top() + found->Height(), 160);
    ShapePtr line = Shapes().AddConnector(1, 160, 160, 160, 250);
    line->ConnectorFormat().BeginConnect(found, 3);
    line->ConnectorFormat().EndConnect(next, 1);
    group->SetTop(120);  // moving the group moves the glued end with it
    EXPECT_FLOAT_EQ(line->Top(), 180);
    EXPECT_EQ(line->ConnectorFormat().BeginConnectedShape()->Name(), name);
}

TEST_F(StandinShapesTest, InjectedFaultsHitTheNamedMemberOrShape) {
    host().Fail("Shapes.AddShape", 1004, "refused", 1);
    EXPECT_THROW(Process(0, 0), VbError);
    ShapePtr a = Process(0, 0);
    ShapePtr b = Process(0, 50);
    host().Fail("Shape.Left@" + b->Name(), 1004, "cannot read");
    EXPECT_FLOAT_EQ(a->Left(), 0);
    EXPECT_THROW(b->Left(), VbError);
    host().Fail("Shape.Name", 1004, "name refused");
    EXPECT_THROW(a->SetName("Mine"), VbError);
    EXPECT_EQ(a->Name(), "Flowchart: Process 1");  // a refused shape takes no number
    host().Fail("Shape.Shadow", 438, "no shadow");
    EXPECT_THROW(a->Shadow(), VbError);
    host().Fail("Shape.TextFrame2", 438, "absent");
    EXPECT_THROW(a->TextFrame2(), VbError);
    host().Fail("Characters.Text", 1004, "refused");
    EXPECT_THROW(a->TextFrame().Characters()->SetText("x"), VbError);
    host().Faults().ClearAll();
    a->TextFrame().Characters()->SetText("x");
    EXPECT_EQ(a->TextFrame().Characters()->Text(), "x");
}

TEST_F(StandinShapesTest, SelectionFollowsSelectGroupAndUngroup) {
    ShapePtr a = Process(0, 0);
    ShapePtr b = Process(0, 50);
    Shapes().SelectAll();
    EXPECT_EQ(Layer().Selection().size(), 2u);
    ShapePtr g = Shapes().Range({a->Name(), b->Name()})->Group();
    ASSERT_EQ(Layer().Selection().size(), 1u);
    EXPECT_EQ(Layer().Selection().front(), g);
    g->Ungroup();
    EXPECT_EQ(Layer().Selection().size(), 2u);
    a->Select(true);
    EXPECT_EQ(Layer().Selection().size(), 1u);
    b->Select(false);
    EXPECT_EQ(Layer().Selection().size(), 2u);
    a->Delete();
    EXPECT_EQ(Layer().Selection().size(), 1u);
}

// Grouping members scattered among other shapes, given in any order: every
// other shape keeps its place, the group takes the front-most member's, and
// the selection goes to the group only when every member was selected;
// ungrouped, a selected group's members join what else is selected, once.
TEST_F(StandinShapesTest, AGroupOfScatteredMembersKeepsEveryOtherPlaceAndTheSelection) {
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G"}) Process(0, 0)->SetName(n);
    const auto names = [](const auto& shapes) {
        std::vector<std::string> out;
        for (const auto& s : shapes) out.push_back(s->Name());
        return out;
    };
    Shapes().Range({"B"})->Select(true);
    Shapes().Range({"F", "D"})->Select(false);
    ShapePtr partial = Shapes().Range({"F", "B", "D", "C"})->Group();
    partial->SetName("Partial");
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"A", "E", "Partial", "G"}));
    EXPECT_EQ(names(Layer().Selection()), (std::vector<std::string>{"B", "F", "D"}));
    partial->Ungroup();
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"A", "E", "B", "C", "D", "F", "G"}));

    Shapes().Range({"G"})->Select(true);
    Shapes().Range({"E", "A"})->Select(false);
    ShapePtr whole = Shapes().Range({"E", "G", "A"})->Group();
    whole->SetName("Whole");
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"B", "C", "D", "F", "Whole"}));
    EXPECT_EQ(names(Layer().Selection()), std::vector<std::string>{"Whole"});
    Shapes().Range({"C"})->Select(false);
    whole->Ungroup();
    EXPECT_EQ(ZNames(), (std::vector<std::string>{"B", "C", "D", "F", "A", "E", "G"}));
    EXPECT_EQ(names(Layer().Selection()), (std::vector<std::string>{"C", "A", "E", "G"}));
}

// Selecting a range adds its shapes in the range's order after those
// already selected, each once: a shape already selected keeps its place,
// one named twice is selected once; replacing starts afresh, and a deleted
// shape's place is no hindrance to a new one.
TEST_F(StandinShapesTest, ARangeIsSelectedInItsOrderEachShapeOnce) {
    for (const char* n : {"A", "B", "C", "D"}) Process(0, 0)->SetName(n);
    const auto selected = [&] {
        std::vector<std::string> out;
        for (const auto& s : Layer().Selection()) out.push_back(s->Name());
        return out;
    };
    Shapes().Range({"C", "A", "C"})->Select(true);
    EXPECT_EQ(selected(), (std::vector<std::string>{"C", "A"}));
    Shapes().Range({"B", "A", "D", "B"})->Select(false);
    EXPECT_EQ(selected(), (std::vector<std::string>{"C", "A", "B", "D"}));
    Shapes().Range({"D", "B", "D"})->Select(true);
    EXPECT_EQ(selected(), (std::vector<std::string>{"D", "B"}));
    Shapes().Item("D")->Delete();
    Process(0, 0)->SetName("E");
    Shapes().Range({"E", "B", "A"})->Select(false);
    EXPECT_EQ(selected(), (std::vector<std::string>{"B", "E", "A"}));
    Shapes().Item("A")->Select(false);
    Shapes().Item("C")->Select(false);
    EXPECT_EQ(selected(), (std::vector<std::string>{"B", "E", "A", "C"}));
}

TEST_F(StandinShapesTest, AutoSizeMeasuresWithTheRealFontOfTheText) {
    ShapePtr p = Process(0, 0);
    excel::Font& font = p->TextFrame().Characters()->Font();
    font.SetName("Tahoma");
    font.SetSize(10);
    p->TextFrame().Characters()->SetText("Receive order");
    p->TextFrame2().SetWordWrap(excel::msoFalse);
    p->TextFrame().SetAutoSize(true);
    const FontSpec tahoma{"Tahoma", 10};
    const TextMeasurer& real = TextMeasurer::Current();
    EXPECT_FLOAT_EQ(p->Width(), static_cast<float>(real.TextWidth("Receive order", tahoma) + 14.4));
    EXPECT_FLOAT_EQ(p->Height(), static_cast<float>(real.LineHeight(tahoma) + 7.2));
    const float oneLine = p->Width();
    font.SetBold(true);  // a font change refits
    EXPECT_GT(p->Width(), oneLine);
}

TEST_F(StandinShapesTest, AutomaticNamesFollowTheHostsShapeNames) {
    const std::pair<long, const char*> cases[] = {
        {1, "Rectangle 1"}, {5, "Rounded Rectangle 2"}, {62, "Flowchart: Alternate Process 3"},
        {69, "Flowchart: Terminator 4"}, {74, "Flowchart: Off-page Connector 5"}, {91, "4-Point Star 6"},
    };
    for (const auto& [type, name] : cases) EXPECT_EQ(Shapes().AddShape(type, 0, 0, 10, 10)->Name(), name);
    EXPECT_EQ(Shapes().AddConnector(3, 0, 0, 5, 5)->Name(), "Curved Connector 7");
    EXPECT_EQ(Shapes().AddLine(0, 0, 5, 5)->Name(), "Straight Connector 8");
}

TEST_F(StandinShapesTest, ShapesMoveAndSizeWithTheirCellsByPlacement) {
    excel::Worksheet& ws = Sheet();
    const float c3 = static_cast<float>(ws.ColumnLeft(3)), r3 = static_cast<float>(ws.RowTop(3));
    const float f3 = static_cast<float>(ws.ColumnLeft(6));
    ShapePtr sized = Process(c3, r3, f3 - c3, 30);  // C3 to the end of E
    ShapePtr moved = Process(c3, r3, f3 - c3, 30);
    ShapePtr fixed = Process(c3, r3, f3 - c3, 30);
    moved->SetPlacement(excel::xlMove);
    fixed->SetPlacement(excel::xlFreeFloating);
    const double before = ws.ColumnLeft(2);
    Layer().FollowCells([&] {
        ws.Columns(1).SetColumnWidth(20);  // column A wider: everything right of it moves
        ws.Columns(4).SetColumnWidth(20);  // column D wider: spanned by the shapes
    });
    const float shift = static_cast<float>(ws.ColumnLeft(2) - before);
    ASSERT_GT(shift, 0);
    EXPECT_FLOAT_EQ(sized->Left(), c3 + shift);
    EXPECT_FLOAT_EQ(sized->Left() + sized->Width(), static_cast<float>(ws.ColumnLeft(6)));
    EXPECT_FLOAT_EQ(moved->Left(), c3 + shift);
    EXPECT_FLOAT_EQ(moved->Width(), f3 - c3);
    EXPECT_FLOAT_EQ(fixed->Left(), c3);
    EXPECT_FLOAT_EQ(sized->Height(), 30);
}

TEST_F(StandinShapesTest, OutlinesAreInSheetCoordinatesAtTheCurrentSize) {
    auto* p = dynamic_cast<StandinShape*>(Process(10, 20, 100, 40).get());
    const auto paths = p->Outline();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_DOUBLE_EQ(paths[0].commands[2].pts[0].x, 110);
    EXPECT_DOUBLE_EQ(paths[0].commands[2].pts[0].y, 60);
}

}  // namespace
}  // namespace quillfen::standin

namespace quillfen::standin {
namespace {

// Where a site of the shape is, from the shape's geometry evaluated afresh.
GeomPoint FreshSite(excel::Shape& s, long site) {
    const auto g = AutoShapeGeometry::Instance().Evaluate(static_cast<int>(s.AutoShapeType()), s.Width(), s.Height());
    const GeomPoint at = g.sites.at(static_cast<size_t>(site - 1)).pos;
    return {at.x + s.Left(), at.y + s.Top()};
}

TEST_F(StandinShapesFixedMetricTest, GluedEndsFollowEveryChangeOfTheirShapesSizeTypeAndPlace) {
    struct Change {
        const char* what;
        std::function<void(const ShapePtr& target, const ShapePtr& other)> apply;
    };
    const Change changes[] = {
        {"width", [](const ShapePtr& t, const ShapePtr&) { t->SetWidth(200); }},
        {"height", [](const ShapePtr& t, const ShapePtr&) { t->SetHeight(64); }},
        {"left", [](const ShapePtr& t, const ShapePtr&) { t->SetLeft(35); }},
        {"top", [](const ShapePtr& t, const ShapePtr&) { t->SetTop(12); }},
        {"type", [](const ShapePtr& t, const ShapePtr&) { t->SetAutoShapeType(63); }},
        {"autosize", [](const ShapePtr& t, const ShapePtr&) {
             t->TextFrame().SetAutoSize(true);
             t->TextFrame().Characters()->SetText("A much longer text than before, over lines");
         }},
        {"group scaled", [this](const ShapePtr& t, const ShapePtr& o) {
             ShapePtr g = Shapes().Range({t->Name(), o->Name()})->Group();
             g->SetHeight(g->Height() * 1.5f);
             g->SetWidth(g->Width() / 2);
         }},
        {"group moved", [this](const ShapePtr& t, const ShapePtr& o) {
             ShapePtr g = Shapes().Range({t->Name(), o->Name()})->Group();
             g->SetLeft(g->Left() + 40);
             g->SetTop(g->Top() + 25);
         }},
        {"rows resized", [this](const ShapePtr&, const ShapePtr&) { Sheet().Range("A1:A20").SetRowHeight(22.5); }},
    };
    for (const Change& c : changes) {
        while (Shapes().Count() > 0) Shapes().Item(1)->Delete();
        ShapePtr upper = Process(100, 50, 120, 30);
        ShapePtr lower = Process(100, 150, 120, 30);
        ShapePtr line = Shapes().AddConnector(2, 0, 0, 10, 10);
        line->ConnectorFormat().BeginConnect(upper, 3);
        line->ConnectorFormat().EndConnect(lower, 1);
        auto& connector = dynamic_cast<StandinShape&>(*line);
        (void)line->Top();  // read once, so a stale copy would show
        c.apply(lower, upper);
        const GeomPoint expected = FreshSite(*lower, 1);
        EXPECT_NEAR(connector.EndPoint().x, expected.x, 1e-3) << c.what;
        EXPECT_NEAR(connector.EndPoint().y, expected.y, 1e-3) << c.what;
        EXPECT_NEAR(connector.BeginPoint().x, FreshSite(*upper, 3).x, 1e-3) << c.what;
        EXPECT_NEAR(connector.BeginPoint().y, FreshSite(*upper, 3).y, 1e-3) << c.what;
        EXPECT_EQ(lower->ConnectionSiteCount(), AutoShapeGeometry::Instance().ConnectionSiteCount(static_cast<int>(lower->AutoShapeType())))
            << c.what;
        // Its box too: the same as a connector glued afresh.
        ShapePtr fresh = Shapes().AddConnector(2, 0, 0, 10, 10);
        fresh->ConnectorFormat().BeginConnect(upper, 3);
        fresh->ConnectorFormat().EndConnect(lower, 1);
        EXPECT_EQ(line->Left(), fresh->Left()) << c.what;
        EXPECT_EQ(line->Top(), fresh->Top()) << c.what;
        EXPECT_EQ(line->Width(), fresh->Width()) << c.what;
        EXPECT_EQ(line->Height(), fresh->Height()) << c.what;
    }
}

// A connector's box, read through its members, follows every change of its
// own: its kind, its ends let go or moved, its sites rerouted. Each is
// compared with a connector drawn afresh the same way.
TEST_F(StandinShapesFixedMetricTest, AConnectorsBoxFollowsEveryChangeOfItsOwn) {
    struct Change {
        const char* what;
        std::function<void(const ShapePtr& line)> apply;
    };
    const Change changes[] = {
        {"curved", [](const ShapePtr& l) { l->ConnectorFormat().SetType(excel::msoConnectorCurve); }},
        {"straight", [](const ShapePtr& l) { l->ConnectorFormat().SetType(excel::msoConnectorStraight); }},
        {"begin let go", [](const ShapePtr& l) { l->ConnectorFormat().BeginDisconnect(); }},
        {"end let go and moved", [](const ShapePtr& l) {
             l->ConnectorFormat().EndDisconnect();
             l->SetLeft(l->Left() + 30);
         }},
        {"rerouted", [](const ShapePtr& l) { l->RerouteConnections(); }},
    };
    for (const Change& c : changes) {
        while (Shapes().Count() > 0) Shapes().Item(1)->Delete();
        ShapePtr upper = Process(100, 50, 120, 30);
        ShapePtr lower = Process(300, 150, 120, 30);
        ShapePtr line = Shapes().AddConnector(excel::msoConnectorElbow, 0, 0, 10, 10);
        line->ConnectorFormat().BeginConnect(upper, 2);
        line->ConnectorFormat().EndConnect(lower, 1);
        (void)line->Top();  // read once, so a stale copy would show
        c.apply(line);
        auto& connector = dynamic_cast<StandinShape&>(*line);
        excel::ConnectorFormat& f = line->ConnectorFormat();
        const GeomPoint b = connector.BeginPoint(), e = connector.EndPoint();
        ShapePtr fresh = Shapes().AddConnector(f.Type(), static_cast<float>(b.x), static_cast<float>(b.y),
                                               static_cast<float>(e.x), static_cast<float>(e.y));
        if (f.BeginConnected()) fresh->ConnectorFormat().BeginConnect(upper, f.BeginConnectionSite());
        if (f.EndConnected()) fresh->ConnectorFormat().EndConnect(lower, f.EndConnectionSite());
        EXPECT_EQ(line->Left(), fresh->Left()) << c.what;
        EXPECT_EQ(line->Top(), fresh->Top()) << c.what;
        EXPECT_EQ(line->Width(), fresh->Width()) << c.what;
        EXPECT_EQ(line->Height(), fresh->Height()) << c.what;
    }
}

// A group's box, read through its members, follows every change below it:
// of a member, of a member of a group inside it, of a shape outside it that
// a member line is glued to, of its members themselves. Each is compared
// with the box around the group's shapes read one by one.
TEST_F(StandinShapesFixedMetricTest, AGroupsBoxFollowsEveryChangeBelowIt) {
    struct Change {
        const char* what;
        std::function<void(const ShapePtr& a, const ShapePtr& b, const ShapePtr& c, const ShapePtr& line)> apply;
    };
    const Change changes[] = {
        {"member moved", [](auto& a, auto&, auto&, auto&) { a->SetLeft(10); }},
        {"member sized", [](auto&, auto& b, auto&, auto&) { b->SetHeight(200); }},
        {"member refitted to its text", [](auto& a, auto&, auto&, auto&) {
             a->TextFrame().SetAutoSize(true);
             a->TextFrame().Characters()->SetText("a text far wider than the symbol was");
         }},
        {"shape a member line is glued to moved", [](auto&, auto&, auto& c, auto&) { c->SetTop(600); }},
        {"member line made curved", [](auto&, auto&, auto&, auto& line) { line->ConnectorFormat().SetType(excel::msoConnectorCurve); }},
        {"glued shape deleted, its line let go", [](auto&, auto&, auto& c, auto&) { c->Delete(); }},
        {"member deleted", [](auto&, auto& b, auto&, auto&) { b->Delete(); }},
        {"group taken apart, a member moved, put back", [&](auto&, auto& b, auto&, auto&) {
             b->ParentGroup()->Ungroup();
             b->SetTop(b->Top() + 500);
             Shapes().Range({b->Name()})->Regroup();
         }},
    };
    for (const Change& c : changes) {
        while (Shapes().Count() > 0) Shapes().Item(1)->Delete();
        ShapePtr a = Process(100, 50, 120, 30);
        ShapePtr b = Process(100, 150, 60, 30);
        ShapePtr outside = Process(400, 300, 50, 20);
        Prepare(a, "Step");
        ShapePtr line = Shapes().AddConnector(excel::msoConnectorElbow, 0, 0, 10, 10);
        line->ConnectorFormat().BeginConnect(a, 3);
        line->ConnectorFormat().EndConnect(outside, 1);
        Shapes().Range({a->Name(), line->Name()})->Group()->SetName("inner");
        ShapePtr outer = Shapes().Range({"inner", b->Name()})->Group();
        // Read once, so a box kept from before the change would show.
        (void)outer->Width();
        (void)Shapes().Item("inner")->Width();
        c.apply(a, b, outside, line);
        for (const ShapePtr& group : {outer, Shapes().Item("inner")}) {
            double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
            excel::GroupShapes& items = group->GroupItems();
            for (long i = 1; i <= items.Count(); ++i) {
                const ShapePtr m = items.Item(i);
                left = std::min<double>(left, m->Left());
                top = std::min<double>(top, m->Top());
                right = std::max<double>(right, static_cast<double>(m->Left()) + m->Width());
                bottom = std::max<double>(bottom, static_cast<double>(m->Top()) + m->Height());
            }
            const std::string which = std::string(c.what) + ": " + group->Name();
            EXPECT_NEAR(group->Left(), left, 1e-3) << which;
            EXPECT_NEAR(group->Top(), top, 1e-3) << which;
            EXPECT_NEAR(group->Width(), right - left, 1e-3) << which;
            EXPECT_NEAR(group->Height(), bottom - top, 1e-3) << which;
        }
    }
}

// Handles from Item(index) keep the shape they name usable for as long as
// they live: after the shape, or its whole sheet, is gone they raise.
TEST_F(StandinShapesTest, HandlesFromItemRaiseOnceTheirShapeOrSheetIsGone) {
    ShapePtr kept, deleted;
    {
        std::shared_ptr<excel::Worksheet> sheet = app().Worksheets().Add();
        sheet->Shapes().AddShape(61, 0, 0, 10, 10);
        sheet->Shapes().AddShape(61, 0, 20, 10, 10);
        kept = sheet->Shapes().Item(1);
        deleted = sheet->Shapes().Item(2);
        deleted->Delete();
        EXPECT_EQ(ErrorOf([&] { (void)deleted->Left(); }), vberr::kApplicationDefined);
        EXPECT_EQ(kept->Top(), 0.0f);
        app().SetDisplayAlerts(false);
        sheet->Delete();
        app().SetDisplayAlerts(true);
    }
    EXPECT_EQ(ErrorOf([&] { (void)kept->Left(); }), vberr::kApplicationDefined);
    EXPECT_EQ(ErrorOf([&] { (void)deleted->Name(); }), vberr::kApplicationDefined);
}

TEST_F(StandinShapesTest, ZOrderPositionsFollowEveryChangeOfTheOrder) {
    const std::function<void()> steps[] = {
        [&] { Shapes().Item("B")->ZOrder(excel::msoBringToFront); },
        [&] { Shapes().Item("D")->ZOrder(excel::msoSendToBack); },
        [&] { Shapes().Item("A")->ZOrder(excel::msoBringForward); },
        [&] { Shapes().Item("C")->Delete(); },
        [&] { Process(0, 0)->SetName("E"); },
        [&] { Shapes().Range({"E", "A"})->Group()->SetName("G"); },
        [&] { Shapes().Item("E")->ZOrder(excel::msoSendToBack); },  // inside its group
        [&] { Shapes().Item("G")->Ungroup(); },
        [&] { Shapes().Item("E")->ZOrder(excel::msoSendBackward); },
    };
    for (const char* n : {"A", "B", "C", "D"}) Process(0, 0)->SetName(n);
    auto check = [&](size_t step) {
        for (long i = 1; i <= Shapes().Count(); ++i) {
            ShapePtr s = Shapes().Item(i);
            EXPECT_EQ(s->ZOrderPosition(), i) << "after step " << step << ": " << s->Name();
            if (s->Type() != excel::msoGroup) continue;
            for (long m = 1; m <= s->GroupItems().Count(); ++m)
                EXPECT_EQ(s->GroupItems().Item(m)->ZOrderPosition(), m) << "after step " << step;
        }
    };
    check(0);
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i]();
        check(i + 1);
    }
}

TEST_F(StandinShapesTest, ReadingShapesIsCountedPerMemberAndAllocatesNothing) {
    ShapePtr upper = Process(100, 50, 120, 30);
    ShapePtr lower = Shapes().AddShape(63, 100, 150, 120, 60);
    ShapePtr line = Shapes().AddConnector(2, 0, 0, 10, 10);
    line->ConnectorFormat().BeginConnect(upper, 3);
    line->ConnectorFormat().EndConnect(lower, 1);
    auto readAll = [&] {
        double sum = 0;
        for (const ShapePtr& s : {upper, lower, line}) {
            sum += s->Left() + s->Top() + s->Width() + s->Height() + static_cast<double>(s->ZOrderPosition());
            sum += static_cast<double>(s->Type() + s->AutoShapeType() + s->Fill().Visible() + s->Line().Visible());
        }
        return sum + static_cast<double>(upper->ConnectionSiteCount() + Shapes().Count());
    };
    const double first = readAll();
    host().Faults().ResetCalls();
    {
        testing::AllocationCounter allocations;
        double sum = 0;
        for (int i = 0; i < 10; ++i) sum += readAll();
        EXPECT_EQ(allocations.Count(), 0u);
        EXPECT_EQ(sum, first * 10);
    }
    const auto& calls = host().Faults();
    for (const char* member : {"Shape.Left", "Shape.Top", "Shape.Width", "Shape.Height", "Shape.ZOrderPosition", "Shape.Type",
                               "Shape.AutoShapeType", "Shape.Fill", "Shape.Line", "Fill.Visible", "Line.Visible"})
        EXPECT_EQ(calls.CallsOf(member), 30) << member;
    EXPECT_EQ(calls.CallsOf("Shape.ConnectionSiteCount"), 10);
    EXPECT_EQ(calls.CallsOf("Shapes.Count"), 10);
    EXPECT_EQ(calls.TotalCalls(), 11 * 30 + 20);
}

// A walk over a sheet reads one cache line a shape: the shapes it reads
// are that line each, made one after another, the flow lines (sent to the
// back, so walked apart from the rest) in a stretch of their own.
TEST_F(StandinShapesTest, ShapesLieSideBySideALineEachAndFlowLinesApartFromTheRest) {
    ShapePtr first = Process(0, 0);
    ShapePtr line = Shapes().AddConnector(1, 0, 0, 10, 10);
    ShapePtr box = Shapes().AddTextbox(1, 0, 40, 30, 15);
    ShapePtr next = Shapes().AddLine(0, 0, 10, 10);
    const auto at = [](const ShapePtr& s) { return reinterpret_cast<std::uintptr_t>(s.get()); };
    EXPECT_EQ(at(first) % 64, 0u);
    EXPECT_EQ(at(box), at(first) + 64);
    EXPECT_EQ(at(line) % 64, 0u);
    EXPECT_EQ(at(next), at(line) + 64);
}

TEST_F(StandinShapesTest, ForEachHandsEveryTopLevelShapeInOrderUntilTheVisitStops) {
    for (int i = 0; i < 40; ++i) Process(0, static_cast<float>(40 * i))->SetName("S" + std::to_string(i));
    Shapes().Range({"S3", "S4"})->Group()->SetName("G");
    Shapes().Item("S39")->ZOrder(excel::msoSendToBack);
    Shapes().Item("S7")->Delete();
    host().Faults().ResetCalls();
    std::vector<std::string> seen;
    Shapes().ForEach([&](excel::Shape& s) {
        seen.push_back(s.Name());
        return true;
    });
    EXPECT_EQ(seen, ZNames());
    ASSERT_EQ(seen.size(), 38u);
    // The enumerator, then a fetch for each sixteen shapes: the last one,
    // short of sixteen, tells the end.
    EXPECT_EQ(host().Faults().CallsOf("Shapes._NewEnum"), 1);
    EXPECT_EQ(host().Faults().CallsOf("Shapes._NewEnum.Next"), 3);

    host().Faults().ResetCalls();
    seen.clear();
    Shapes().ForEach([&](excel::Shape& s) {
        seen.push_back(s.Name());
        return seen.size() < 20;  // Exit For at the twentieth
    });
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(host().Faults().CallsOf("Shapes._NewEnum.Next"), 2);

    // Sixteen shapes exactly: the end takes a fetch of its own.
    for (long i = Shapes().Count(); i > 16; --i) Shapes().Item(i)->Delete();
    host().Faults().ResetCalls();
    long visited = 0;
    Shapes().ForEach([&](excel::Shape&) { return ++visited > 0; });
    EXPECT_EQ(visited, 16);
    EXPECT_EQ(host().Faults().CallsOf("Shapes._NewEnum.Next"), 2);
}

TEST_F(StandinShapesTest, AWalkSeesTheShapesAsTheyStandAndItsEnumeratorCanBeRefused) {
    ShapePtr a = Process(0, 0);
    ShapePtr b = Process(0, 50);
    // A shape deleted after its fetch is still handed, and raises as any
    // deleted shape does.
    std::vector<long> errors;
    Shapes().ForEach([&](excel::Shape& s) {
        if (&s == a.get()) b->Delete();
        errors.push_back(ErrorOf([&] { (void)s.Top(); }));
        return true;
    });
    EXPECT_EQ(errors, (std::vector<long>{0, vberr::kApplicationDefined}));
    Process(0, 100);
    host().Fail("Shapes._NewEnum", 1004, "no enumerator");
    EXPECT_EQ(ErrorOf([&] { Shapes().ForEach([](excel::Shape&) { return true; }); }), 1004);
    host().Faults().ClearAll();
    host().Fail("Shapes._NewEnum.Next", 1004, "no next", 1);
    EXPECT_EQ(ErrorOf([&] { Shapes().ForEach([](excel::Shape&) { return true; }); }), 1004);
    std::unique_ptr<excel::ShapeEnumerator> shapes = Shapes().NewEnum();
    excel::Shape* got[4] = {};
    EXPECT_EQ(ErrorOf([&] { (void)shapes->Next(-1, got); }), vberr::kApplicationDefined);
    EXPECT_EQ(shapes->Next(4, got), 2);
    EXPECT_EQ(got[1]->Top(), 100.0f);
    EXPECT_EQ(shapes->Next(4, got), 0);
}

// The members a scan asks of every shape take a short way when nothing is
// armed and calls are counted; either way they raise and count as every
// other member does.
TEST_F(StandinShapesTest, TheMembersAScanReadsRaiseAndCountAsEveryOtherMember) {
    const std::pair<const char*, std::function<void(excel::Shape&)>> members[] = {
        {"Shape.Type", [](excel::Shape& s) { (void)s.Type(); }},
        {"Shape.Connector", [](excel::Shape& s) { (void)s.Connector(); }},
        {"Shape.Left", [](excel::Shape& s) { (void)s.Left(); }},
        {"Shape.Top", [](excel::Shape& s) { (void)s.Top(); }},
        {"Shape.Width", [](excel::Shape& s) { (void)s.Width(); }},
        {"Shape.Height", [](excel::Shape& s) { (void)s.Height(); }},
    };
    ShapePtr plain = Process(0, 0);
    plain->SetName("Plain");
    ShapePtr other = Process(0, 50);
    ShapePtr gone = Process(0, 100);
    gone->Delete();
    ShapePtr group = Shapes().Range({other->Name(), Process(0, 150)->Name()})->Group();
    ShapePtr ungrouped = Shapes().AddShape(61, 200, 0, 10, 10);
    ShapePtr member = Shapes().AddShape(61, 200, 20, 10, 10);
    ShapePtr dissolved = Shapes().Range({ungrouped->Name(), member->Name()})->Group();
    dissolved->Ungroup();
    for (const auto& m : members) {
        const std::string member = m.first;
        const std::function<void(excel::Shape&)>& call = m.second;
        host().Faults().ResetCalls();
        call(*plain);
        call(*group);
        EXPECT_EQ(host().Faults().CallsOf(member), 2) << member;
        EXPECT_EQ(ErrorOf([&] { call(*gone); }), vberr::kApplicationDefined) << member;
        EXPECT_EQ(ErrorOf([&] { call(*dissolved); }), vberr::kApplicationDefined) << member;
        {
            Faults::Quiet quiet(host().Faults());
            call(*plain);
        }
        EXPECT_EQ(host().Faults().CallsOf(member), 2) << member << " counted while quiet";
        host().Fail(member + "@Plain", 1004, "refused");
        EXPECT_EQ(ErrorOf([&] { call(*plain); }), 1004) << member;
        EXPECT_EQ(ErrorOf([&] { call(*group); }), 0) << member;
        host().Faults().ClearAll();
        host().Fail(member, 1005, "refused", 1);
        EXPECT_EQ(ErrorOf([&] { call(*group); }), 1005) << member;
        EXPECT_EQ(ErrorOf([&] { call(*group); }), 0) << member << " once only";
        // A refused call is a call; one on a deleted shape never reached it.
        EXPECT_EQ(host().Faults().CallsOf(member), 6) << member;
    }
}

}  // namespace
}  // namespace quillfen::standin
