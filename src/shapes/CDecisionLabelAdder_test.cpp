/*
 * Exercises CDecisionLabelAdder on a host sheet: the grouping and order of the shipped No and Yes
 * labels, which options make labels, centred and offset placement with the drawing order each
 * BranchPosition gives, clamping at the sheet edge, blank texts, the prompt path with its screen
 * updating, and how placement and grouping failures are logged. Each test builds a Decision 8 by 4
 * row units, runs a fresh adder over it, then reads the sheet's shapes back by position, name or
 * text.
 */
#include "shapes/CDecisionLabelAdder.h"

#include <gtest/gtest.h>

#include "platform/excel/GroupShapes.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/ShapesTest.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"

namespace quillfen {
namespace {

// Tests with several cases restart the host and reset the row unit for each case, so every case
// starts on an empty sheet.
class CDecisionLabelAdderTest : public testing::ShapesTest {
protected:
    // The shipped label settings.
    static CConfig LabelConfig() {
        CConfig c = Config();
        // Option 0 takes the configured texts, so only right "No" and bottom "Yes" make labels.
        c.BranchLabelOption = 0;
        c.TopBranchText = "";
        c.RightBranchText = "No";
        c.BottomBranchText = "Yes";
        c.LeftBranchText = "";
        c.BranchPosition = 1;
        c.GroupBranchLabels = true;
        c.BranchesUseDefaultFont = true;
        return c;
    }
    std::shared_ptr<excel::Shape> Decision(float leftUnits = 6, float topUnits = 4) {
        // Left and top are given in row units, so by default the Decision sits at 6 and 4 units.
        return AddSymbol(63, leftUnits * U(), topUnits * U(), 8 * U(), 4 * U(), "Stock?");
    }
    void Label(const CConfig& config, const std::shared_ptr<excel::Shape>& decision) {
        CShapeFormatter formatter;
        // A new adder and formatter are made for each call, so no state carries between runs.
        CDecisionLabelAdder().AddBranchLabels(*Sheet(), decision, config, formatter);
    }
    // The top-level shapes of the sheet, back to front, by name.
    std::vector<std::string> TopLevel() {
        std::vector<std::string> names;
        for (long i = 1; i <= SheetShapes().Count(); ++i) names.push_back(SheetShapes().Item(i)->Name());
        return names;
    }
    // Returns the first text box whose text matches exactly, or null when none does.
    std::shared_ptr<excel::Shape> LabelWith(const std::string& text) {
        for (long i = 1; i <= SheetShapes().Count(); ++i) {
            auto s = SheetShapes().Item(i);
            if (s->Type() == excel::msoTextBox && TextOf(*s) == text) return s;
        }
        return nullptr;
    }
};

// The group keeps the order in which the names were collected: the Decision, then right before
// bottom, so No is item 2 and Yes is item 3.
TEST_F(CDecisionLabelAdderTest, TheShippedSettingsGroupACentredNoAndYesWithTheDecision) {
    auto decision = Decision();
    const std::string decisionName = decision->Name();
    Label(LabelConfig(), decision);

    ASSERT_EQ(SheetShapes().Count(), 1);
    auto group = SheetShapes().Item(1);
    EXPECT_EQ(group->Type(), excel::msoGroup);
    EXPECT_EQ(group->Placement(), excel::xlMove);
    ASSERT_EQ(group->GroupItems().Count(), 3);
    EXPECT_EQ(group->GroupItems().Item(1)->Name(), decisionName);
    auto no = group->GroupItems().Item(2);
    auto yes = group->GroupItems().Item(3);
    EXPECT_EQ(TextOf(*no), "No");
    EXPECT_EQ(TextOf(*yes), "Yes");

    const float cx = decision->Left() + decision->Width() / 2;
    const float cy = decision->Top() + decision->Height() / 2;
    // BranchPosition 1 centres the labels: No sits one unit right of the Decision, centred
    // vertically, and Yes sits one unit below it, centred horizontally.
    EXPECT_FLOAT_EQ(no->Left(), decision->Left() + decision->Width() + U());
    EXPECT_FLOAT_EQ(no->Top(), cy - no->Height() / 2);
    EXPECT_FLOAT_EQ(yes->Left(), cx - yes->Width() / 2);
    EXPECT_FLOAT_EQ(yes->Top(), decision->Top() + decision->Height() + U());
    for (const auto& label : {no, yes}) {
        EXPECT_EQ(label->Line().Visible(), excel::msoFalse);
        // The value the fill must read back after the box is filled with kWhite.
        EXPECT_EQ(label->Fill().ForeColor().RGB(), 16777215);
        // Sized to its text: narrower than the three row units it started with.
        EXPECT_LT(label->Width(), 3 * U());
    }
    // Nothing failed, so the adder's trap logged nothing.
    EXPECT_FALSE(Logged("CDecisionLabelAdder", "AddBranchLabels"));
}

TEST_F(CDecisionLabelAdderTest, OptionsZeroToThree) {
    struct Case {
        std::int32_t option;
        std::size_t shapes;  // top-level shapes afterwards (labels not grouped)
    };
    // 1 would ask; any value but 1 and 2 takes the configured texts.
    const Case cases[] = {{0, 3}, {2, 1}, {3, 3}, {-4, 3}};
    for (const Case& c : cases) {
        RestartHost("16.0");
        UseRowUnit();
        CConfig config = LabelConfig();
        config.BranchLabelOption = c.option;
        config.GroupBranchLabels = false;
        Label(config, Decision());
        EXPECT_EQ(TopLevel().size(), c.shapes) << "option " << c.option;
        // None of these options may show the prompt.
        EXPECT_TRUE(standin::DialogsOf(host()).Shows().empty());
    }
}

TEST_F(CDecisionLabelAdderTest, OffsetAndCentredPlacesAndTheirDrawingOrder) {
    struct Case {
        std::int32_t position;
        bool offset, front;
    };
    // Position 0 is offset and behind the Decision, 1 is centred and in front, and 2 is centred
    // and behind.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        RestartHost("16.0");
        UseRowUnit();
        CConfig config = LabelConfig();
        config.TopBranchText = "Up";
        config.LeftBranchText = "Back";
        config.GroupBranchLabels = false;
        config.BranchPosition = c.position;
        auto decision = Decision();
        Label(config, decision);
        const float cx = decision->Left() + decision->Width() / 2;
        const float cy = decision->Top() + decision->Height() / 2;
        // A top label and a left label are added so that both the horizontal and the vertical
        // offsets are checked.
        auto top = LabelWith("Up");
        auto left = LabelWith("Back");
        ASSERT_TRUE(top && left);
        if (c.offset) {
            EXPECT_FLOAT_EQ(top->Left(), cx + U());
            EXPECT_FLOAT_EQ(left->Top(), cy - (left->Height() + U()));
        } else {
            EXPECT_FLOAT_EQ(top->Left(), cx - top->Width() / 2);
            EXPECT_FLOAT_EQ(left->Top(), cy - left->Height() / 2);
        }
        // The gap from the Decision's side is one unit whatever the position.
        EXPECT_FLOAT_EQ(top->Top(), decision->Top() - top->Height() - U());
        EXPECT_FLOAT_EQ(left->Left(), decision->Left() - left->Width() - U());
        // Labels come to the front only for the centred position 1.
        const long decisionPlace = decision->ZOrderPosition();
        for (const auto& label : {top, left}) {
            EXPECT_EQ(label->ZOrderPosition() > decisionPlace, c.front) << "position " << c.position;
        }
    }
}

TEST_F(CDecisionLabelAdderTest, LabelsBeyondTheSheetsEdgeArePulledBackToIt) {
    CConfig config = LabelConfig();
    config.TopBranchText = "Up";
    config.LeftBranchText = "Back";
    config.GroupBranchLabels = false;
    // With the Decision at the corner, the top label's top and the left label's left would be
    // negative, so both are clamped to 0.
    Label(config, Decision(0, 0));
    EXPECT_FLOAT_EQ(LabelWith("Up")->Top(), 0);
    EXPECT_FLOAT_EQ(LabelWith("Back")->Left(), 0);
}

TEST_F(CDecisionLabelAdderTest, ConfiguredBlanksMakeALabelAndOneLabelMakesAGroupOfTwo) {
    CConfig config = LabelConfig();
    config.RightBranchText = "";
    // Spaces are not an empty string, so this makes a label; with top, right and left empty it is
    // the only label, and the group holds two shapes.
    config.BottomBranchText = "   ";
    Label(config, Decision());
    ASSERT_EQ(SheetShapes().Count(), 1);
    auto group = SheetShapes().Item(1);
    ASSERT_EQ(group->GroupItems().Count(), 2);
    EXPECT_EQ(TextOf(*group->GroupItems().Item(2)), "   ");
}

TEST_F(CDecisionLabelAdderTest, NoPresentTextMakesNoLabelAndNoGroup) {
    CConfig config = LabelConfig();
    config.RightBranchText = "";
    config.BottomBranchText = "";
    auto decision = Decision();
    Label(config, decision);
    // With no label made, the Decision stays the only shape and is not grouped.
    EXPECT_EQ(TopLevel(), std::vector<std::string>{decision->Name()});
}

TEST_F(CDecisionLabelAdderTest, ThePromptIsShownWithTheScreenUpdatingAndItsAnswerLabels) {
    CConfig config = LabelConfig();
    config.BranchLabelOption = 1;
    auto decision = Decision();
    // Turned off beforehand to show that it is turned on for the prompt and off again afterwards.
    app().SetScreenUpdating(false);
    standin::DialogsOf(host()).Queue("frmBranchLabelPrompt", [](standin::UserDriver& user) {
        user.Set("txtTop", "  Up ");
        // Only top and right are typed; bottom keeps the configured "Yes" that the form was filled
        // with.
        user.Set("txtRight", "   ");
        user.Click("cmdOK");
    });
    Label(config, decision);
    EXPECT_FALSE(app().ScreenUpdating());
    app().SetScreenUpdating(true);

    const auto& shows = standin::DialogsOf(host()).Shows();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_TRUE(shows[0].screenUpdating);
    EXPECT_NE(shows[0].ownerHwnd, 0);
    // Typed texts are trimmed: blanks make no label.
    ASSERT_EQ(SheetShapes().Count(), 1);
    auto group = SheetShapes().Item(1);
    ASSERT_EQ(group->GroupItems().Count(), 3);
    // "  Up " arrives as "Up", and top comes before bottom in the group.
    EXPECT_EQ(TextOf(*group->GroupItems().Item(2)), "Up");
    EXPECT_EQ(TextOf(*group->GroupItems().Item(3)), "Yes");
}

TEST_F(CDecisionLabelAdderTest, CancelOrBlankAnswersInThePromptAddNothing) {
    for (const char* button : {"cmdCancel", "cmdOK"}) {
        RestartHost("16.0");
        UseRowUnit();
        CConfig config = LabelConfig();
        config.BranchLabelOption = 1;
        auto decision = Decision();
        const std::string clicked = button;
        standin::DialogsOf(host()).Queue("frmBranchLabelPrompt", [clicked](standin::UserDriver& user) {
            // Cancel adds nothing; OK with the two configured texts blanked leaves no text either,
            // since top and left start empty.
            if (clicked == "cmdOK") {
                user.Set("txtRight", "");
                user.Set("txtBottom", " ");
            }
            user.Click(clicked);
        });
        app().SetScreenUpdating(false);
        Label(config, decision);
        EXPECT_FALSE(app().ScreenUpdating()) << button;
        app().SetScreenUpdating(true);
        EXPECT_EQ(TopLevel(), std::vector<std::string>{decision->Name()}) << button;
    }
}

TEST_F(CDecisionLabelAdderTest, AFailingPlacementLeavesItsLabelAndTheOthersAreStillMade) {
    auto decision = Decision();
    // Reading the Decision's Left fails, so each placement fails inside its own trap.
    host().Fail("Shape.Left@" + decision->Name(), 1004, "Application-defined or object-defined error");
    Label(LabelConfig(), decision);
    EXPECT_TRUE(Logged("CDecisionLabelAdder", "SetBranchLabelPosition"));
    EXPECT_FALSE(Logged("CDecisionLabelAdder", "AddBranchLabels"));
    host().Faults().ClearAll();
    ASSERT_EQ(SheetShapes().Count(), 1);
    auto group = SheetShapes().Item(1);
    ASSERT_EQ(group->GroupItems().Count(), 3);
    // The label stays at the corner where AddBranchLabelBox made it, yet grouping still goes
    // ahead.
    EXPECT_FLOAT_EQ(group->GroupItems().Item(2)->Left(), 0);
    EXPECT_FLOAT_EQ(group->GroupItems().Item(2)->Top(), 0);
}

TEST_F(CDecisionLabelAdderTest, AFailureWhileLabellingIsLoggedAndNothingIsGrouped) {
    auto decision = Decision();
    // A refused Group leaves the Decision and both labels as three separate shapes.
    host().Fail("ShapeRange.Group", 1004, "Group refused");
    Label(LabelConfig(), decision);
    EXPECT_TRUE(Logged("CDecisionLabelAdder", "AddBranchLabels"));
    EXPECT_EQ(SheetShapes().Count(), 3);

    RestartHost("16.0");
    UseRowUnit();
    auto other = Decision();
    CConfig config = LabelConfig();
    config.BranchLabelOption = 1;
    // The first label box fails after OK, so the trap stops before any label is made and nothing
    // is grouped.
    host().Fail("Shapes.AddTextbox", 1004, "AddTextbox refused");
    standin::DialogsOf(host()).Queue("frmBranchLabelPrompt", [](standin::UserDriver& user) { user.Click("cmdOK"); });
    Label(config, other);
    EXPECT_TRUE(Logged("CDecisionLabelAdder", "AddBranchLabels"));
    EXPECT_EQ(TopLevel(), std::vector<std::string>{other->Name()});
}

}  // namespace
}  // namespace quillfen
