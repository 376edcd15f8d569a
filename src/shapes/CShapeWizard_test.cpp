/*
 * Checks CShapeWizard on a ShapesTest sheet: text insertion per Excel version, sizing with and
 * without auto-size, both kinds of connector sizing, and branch label placement and layering.
 * Blank adds a shape, RowsFor measures a text exactly as the sizing does, and LabelWith finds a
 * label by its text. Expected sizes are built from the same measurement rather than fixed numbers.
 */
#include "shapes/CShapeWizard.h"

#include <gtest/gtest.h>

#include "platform/excel/TextFrame2.h"
#include "platform/excel/TextRange2.h"
#include "shapes/CShapeDimensions.h"
#include "shapes/ShapesTest.h"

namespace quillfen {
namespace {

class CShapeWizardTest : public testing::ShapesTest {
protected:
    std::shared_ptr<excel::Shape> Blank(long type, float cols, float rows) {
        // The shape's corner is at 4 by 4 units, and its size is cols by rows units.
        return SheetShapes().AddShape(type, 4 * U(), 4 * U(), cols * U(), rows * U());
    }
    // The rows a text needs in a shape of the type at the width, measured as the sizing does.
    std::int32_t RowsFor(long type, const std::string& text, std::int32_t cols) {
        // The probe is deleted after measuring, so shape counts in later checks are unaffected.
        auto probe = Blank(type, static_cast<float>(cols), 2);
        probe->TextFrame().Characters()->SetText(text);
        const auto rows = CShapeDimensions().GetWrappedTextRowCount(text, probe, cols);
        probe->Delete();
        return rows;
    }
    std::shared_ptr<excel::Shape> LabelWith(const std::string& text) {
        // Item is one-based. nullptr is returned when no text box holds exactly this text.
        for (long i = 1; i <= SheetShapes().Count(); ++i) {
            auto s = SheetShapes().Item(i);
            if (s->Type() == excel::msoTextBox && TextOf(*s) == text) return s;
        }
        return nullptr;
    }
};

TEST_F(CShapeWizardTest, LongTextsArriveWholeInPiecesOf250) {
    UseVersion("11.0");
    // The lengths straddle multiples of 250 (one over, exact, one over, and a part piece), so the
    // final short or empty piece is exercised.
    for (std::size_t length : {251u, 500u, 501u, 760u}) {
        std::string text;
        // Cycling letters make any misplaced or doubled piece change the result.
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        auto shape = Blank(61, 8, 2);
        CShapeWizard().AddTextToShape(*shape, text);
        EXPECT_EQ(TextOf(*shape), text) << length;
    }
}

// The fixture's default version is tried first, then 11.0. There the call must leave the text
// empty and write nothing to the log.
TEST_F(CShapeWizardTest, TheSecondGenerationFrameTakesTheWholeTextFromVersion12) {
    const std::string text(300, 'x');
    auto shape = Blank(61, 8, 2);
    CShapeWizard().AddTextToXL2007Shape(*shape, text);
    EXPECT_EQ(TextOf(*shape), text);

    UseVersion("11.0");
    auto old = Blank(61, 8, 2);
    CShapeWizard().AddTextToXL2007Shape(*old, text);  // no such frame: nothing happens
    EXPECT_EQ(TextOf(*old), "");
    EXPECT_EQ(Log(), "");
}

// The long text would need many rows, yet the list size of 8 by 2 wins. The second call checks
// that a null shape is not logged as an error.
TEST_F(CShapeWizardTest, WithoutAutoSizeTheListSizeHoldsWhateverTheText) {
    CConfig config = Config();
    config.AutoSizeHeight = false;
    auto shape = Blank(61, 3, 1);
    shape->TextFrame().Characters()->SetText("A rather long text that would need many rows");
    CShapeWizard().SetShapeDimensions(shape, 61, TextOf(*shape), 2, 8, config);
    EXPECT_FLOAT_EQ(shape->Width(), 8 * U());
    EXPECT_FLOAT_EQ(shape->Height(), 2 * U());
    CShapeWizard().SetShapeDimensions(nullptr, 61, "x", 2, 8, config);
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeWizardTest, ProcessesGrowToTheirTextFromTheirMinimumHeight) {
    const std::string longText = "Check the order against the stock list and the customer's credit limit";
    const std::int32_t needed = RowsFor(61, longText, 8);
    // Guarantees the long text really needs more than the 2-row minimum, so the second case tests
    // growth.
    ASSERT_GT(needed, 2);
    struct Case {
        std::string text;
        std::int32_t minRows, rows;
    };
    // Cases: a short text keeps its minimum, a long text grows to its measured rows, and a minimum
    // above the measurement wins.
    const Case cases[] = {{"Ship", 2, 2}, {longText, 2, needed}, {longText, needed + 3, needed + 3}};
    for (const Case& c : cases) {
        auto shape = Blank(61, 8, 2);
        const float left = shape->Left(), top = shape->Top();
        shape->TextFrame().Characters()->SetText(c.text);
        CShapeWizard().SetShapeDimensions(shape, 61, c.text, c.minRows, 8, Config());
        EXPECT_FLOAT_EQ(shape->Height(), static_cast<float>(c.rows) * U()) << c.text;
        EXPECT_FLOAT_EQ(shape->Width(), 8 * U());
        EXPECT_FLOAT_EQ(shape->Left(), left);
        EXPECT_FLOAT_EQ(shape->Top(), top);
        // Wrapping is on again and the shape keeps the size it was given.
        EXPECT_EQ(shape->TextFrame2().WordWrap(), excel::msoTrue);
        EXPECT_EQ(shape->TextFrame2().AutoSize(), excel::msoAutoSizeNone);
    }
}

TEST_F(CShapeWizardTest, SmartSizedConnectorsAreSquaresCentredOnTheirWidth) {
    auto shape = Blank(73, 3, 3);
    const float left = shape->Left();
    shape->TextFrame().Characters()->SetText("A");
    // The text "A" fits at 2 units, so the result is a 2 by 2 square. It is shifted (3 - 2) / 2 =
    // 0.5 units right, and the minimum of 7 plays no part.
    CShapeWizard().SetShapeDimensions(shape, 73, "A", 7, 3, Config());
    EXPECT_FLOAT_EQ(shape->Width(), 2 * U());
    EXPECT_FLOAT_EQ(shape->Height(), 2 * U());
    EXPECT_FLOAT_EQ(shape->Left(), left + 0.5f * U());
}

TEST_F(CShapeWizardTest, OtherConnectorsTakeEvenRowsAtLeastTheirMinimum) {
    CConfig config = Config();
    config.SmartSizing = false;
    std::string text = "Go";
    // A text that needs an odd number of rows at two row units.
    for (const char* candidate : {"Go on to page", "Go on to page five", "See the next page then", "Continue A B C D E F"}) {
        // RowsFor makes and deletes a fresh probe on each call. The fallback "Go" only serves to
        // make the assertion below fail when no candidate gives an odd count.
        if (RowsFor(74, candidate, 2) % 2 == 1 && RowsFor(74, candidate, 2) > 1) {
            text = candidate;
            break;
        }
    }
    const std::int32_t needed = RowsFor(74, text, 2);
    ASSERT_EQ(needed % 2, 1) << "no odd-row text found";
    // Minimum 1 checks rounding up to needed + 1. needed + 4 is odd and above that, so it checks
    // that the minimum is kept as given.
    for (std::int32_t minRows : {1, needed + 4}) {
        auto shape = Blank(74, 2, 3);
        shape->TextFrame().Characters()->SetText(text);
        CShapeWizard().SetShapeDimensions(shape, 74, text, minRows, 2, config);
        EXPECT_FLOAT_EQ(shape->Height(), static_cast<float>(std::max(needed + 1, minRows)) * U()) << minRows;
        EXPECT_FLOAT_EQ(shape->Width(), 2 * U());
    }
}

TEST_F(CShapeWizardTest, WizardLabelsAreMadeWhateverTheLabelOptionAndNeverGrouped) {
    struct Case {
        std::int32_t position;
        bool offset, front;
    };
    // Unlike the flowcharter's labels, a position other than 0 and 1 comes to the front.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, true}};
    for (const Case& c : cases) {
        UseVersion("16.0");
        CConfig config = Config();
        // The label option and grouping are set to values the wizard ignores. The count must still
        // be the decision plus three loose labels, with the empty right text skipped.
        config.BranchLabelOption = 2;
        config.GroupBranchLabels = true;
        config.BranchPosition = c.position;
        auto decision = SheetShapes().AddShape(63, 6 * U(), 6 * U(), 8 * U(), 4 * U());
        CShapeWizard().AddBranchLabels(*Sheet(), decision, config, "Up", "", "Down", "Back");
        EXPECT_EQ(SheetShapes().Count(), 4) << c.position;
        auto up = LabelWith("Up");
        auto down = LabelWith("Down");
        auto back = LabelWith("Back");
        ASSERT_TRUE(up && down && back);
        const float cx = decision->Left() + decision->Width() / 2;
        const float cy = decision->Top() + decision->Height() / 2;
        // Offset places the top label one unit right of the centre line; otherwise it is centred
        // on it.
        EXPECT_FLOAT_EQ(up->Left(), c.offset ? cx + U() : cx - up->Width() / 2);
        EXPECT_FLOAT_EQ(down->Top(), decision->Top() + decision->Height() + U());
        EXPECT_FLOAT_EQ(back->Top(), c.offset ? cy - (back->Height() + U()) : cy - back->Height() / 2);
        EXPECT_EQ(up->Line().Visible(), excel::msoFalse);
        EXPECT_EQ(up->Fill().ForeColor().RGB(), 16777215);
        for (const auto& label : {up, down, back})
            EXPECT_EQ(label->ZOrderPosition() > decision->ZOrderPosition(), c.front) << c.position;
    }
}

TEST_F(CShapeWizardTest, ADecisionWithoutTextsGetsNoLabel) {
    // With every text empty, only the decision itself stays on the sheet.
    auto decision = SheetShapes().AddShape(63, 0, 0, 8 * U(), 4 * U());
    CShapeWizard().AddBranchLabels(*Sheet(), decision, Config(), "", "", "", "");
    EXPECT_EQ(SheetShapes().Count(), 1);
}

}  // namespace
}  // namespace quillfen
