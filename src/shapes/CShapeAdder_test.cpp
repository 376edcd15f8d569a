/*
 * Tests CShapeAdder::AddShape on a scripted host: placement at the cell, size from the symbol list
 * in row units, text of any length on two host versions, blank texts, naming, and each way it can
 * fail. Add() passes the sheet from Sheet(), symbol 61 and cell C3 by default, so the active-sheet
 * path is taken only where a test passes a null pointer itself. Failures are injected with
 * host().Fail and cleared after the call; Log() and Logged() read what Trap wrote.
 */
#include "shapes/CShapeAdder.h"

#include <gtest/gtest.h>

#include "shapes/CShapeFormatter.h"
#include "shapes/ShapesTest.h"
#include "shapes/StyleColors.h"
#include "standin/Workbook.h"

namespace quillfen::testing {
namespace {

class CShapeAdderTest : public ShapesTest {
protected:
    std::shared_ptr<excel::Shape> Add(const std::string& text, std::int16_t id = 61, const std::string& name = "",
                                      const std::string& cell = "C3") {
        std::shared_ptr<excel::Worksheet> wks = Sheet();
        return adder.AddShape(wks, symbols, config, formatter, text, cell, id, name);
    }

    // Gives n lowercase letters cycling a to z, so texts of any length are predictable and have no
    // blanks to trim.
    static std::string Letters(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }

    CShapeAdder adder;
    CShapeFormatter formatter;
    CSymbolData symbols = Symbols();
    CConfig config = Config();
};

TEST_F(CShapeAdderTest, PlacesTheSymbolAtTheCellWithListSizeTextAndFormat) {
    auto shape = Add("Receive order", 63);
    ASSERT_TRUE(shape);
    const excel::Range cell = Sheet()->Range("C3");
    EXPECT_EQ(shape->AutoShapeType(), 63);
    EXPECT_FLOAT_EQ(shape->Left(), static_cast<float>(cell.Left()));
    EXPECT_FLOAT_EQ(shape->Top(), static_cast<float>(cell.Top()));
    // The test list gives symbol 63 8 by 4 row units.
    EXPECT_FLOAT_EQ(shape->Width(), 8 * U());
    EXPECT_FLOAT_EQ(shape->Height(), 4 * U());
    EXPECT_EQ(TextOf(*shape), "Receive order");
    EXPECT_EQ(shape->TextFrame().Characters()->Font().Name(), "Tahoma");
    EXPECT_EQ(shape->Fill().ForeColor().RGB(), Rgb(242, 220, 219));  // the list's style 45
    EXPECT_EQ(SheetShapes().Count(), 1);
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeAdderTest, LongTextsEndUpCompleteOnEveryVersion) {
    for (const char* version : {"11.0", "16.0"}) {
        UseVersion(version);
        // Lengths on either side of 250, 255 and 500 reach the short path and the piece path at
        // their edges.
        for (std::size_t n : {250u, 251u, 255u, 256u, 500u, 501u, 751u}) {
            const std::string text = Letters(n);
            auto shape = Add(text);
            ASSERT_TRUE(shape) << version << " " << n;
            EXPECT_EQ(TextOf(*shape), text) << version << " " << n;
        }
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeAdderTest, BlanksAroundTheTextStay) {
    // Only the trimmed length picks the path; the blanks must still show, because the untrimmed
    // text is written.
    const std::string text = "  " + Letters(248) + "  ";  // 252 with its blanks
    auto shape = Add(text);
    ASSERT_TRUE(shape);
    EXPECT_EQ(TextOf(*shape), text);
}

TEST_F(CShapeAdderTest, EmptyAndBlankTextsLeaveOneBlankAndTheFont) {
    config.FontName = "Arial";
    config.FontSize = 12.75f;
    for (const char* text : {"", "    "}) {
        // Both texts trim to nothing, take the placeholder and end as one blank; the font is read
        // after that swap.
        auto shape = Add(text);
        ASSERT_TRUE(shape);
        EXPECT_EQ(TextOf(*shape), " ") << '"' << text << '"';
        EXPECT_EQ(shape->TextFrame().Characters()->Font().Name(), "Arial");
        EXPECT_EQ(shape->TextFrame().Characters()->Font().Size(), 12.0f);
    }
}

TEST_F(CShapeAdderTest, UnknownSymbolGetsTheDefaultSizeAndStyle) {
    // Symbol 80 gets CSymbolData's defaults: 8 by 2 units, white fill and a 0.75 line weight.
    auto shape = Add("Sort", 80);
    ASSERT_TRUE(shape);
    EXPECT_FLOAT_EQ(shape->Width(), 8 * U());
    EXPECT_FLOAT_EQ(shape->Height(), 2 * U());
    EXPECT_EQ(shape->Fill().ForeColor().RGB(), kWhite);
    EXPECT_EQ(shape->Line().Weight(), 0.75f);
}

TEST_F(CShapeAdderTest, NamesGivenRefusedOrNone) {
    auto named = Add("A", 61, "Start here");
    EXPECT_EQ(named->Name(), "Start here");
    auto automatic = Add("B", 61, "");
    EXPECT_NE(automatic->Name(), "");
    EXPECT_NE(automatic->Name(), named->Name());

    // A refused name is swallowed: the shape keeps a host name and its text, and nothing is
    // logged.
    host().Fail("Shape.Name", 1004, "Application-defined or object-defined error");
    auto refused = Add("C", 61, "Refused");
    host().Faults().ClearAll();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->Name(), "Refused");
    EXPECT_EQ(TextOf(*refused), "C");
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeAdderTest, RefusedShapeGivesNothingAndNoReport) {
    // The refusal returns null from inside the lambda, so Trap logs nothing and no shape remains.
    host().Fail("Shapes.AddShape", 1004, "Application-defined or object-defined error");
    EXPECT_FALSE(Add("Check"));
    host().Faults().ClearAll();
    EXPECT_EQ(SheetShapes().Count(), 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(CShapeAdderTest, WithoutWorksheetTheActiveSheetIsUsedAndHandedBack) {
    std::shared_ptr<excel::Worksheet> wks;
    // A null pointer makes AddShape use the active sheet and hand it back through wks.
    auto shape = adder.AddShape(wks, symbols, config, formatter, "Go", "B2", 61, "");
    ASSERT_TRUE(shape);
    ASSERT_TRUE(wks);
    EXPECT_EQ(wks->Name(), Sheet()->Name());
    EXPECT_EQ(Sheet()->Shapes().Count(), 1);
}

TEST_F(CShapeAdderTest, ActiveChartSheetGivesNothingAndIsLogged) {
    const auto sheet = Sheet();
    app().ActiveBook()->AddSheet(excel::SheetKind::Chart);
    std::shared_ptr<excel::Worksheet> wks;
    // With the chart sheet active, the cast throws Type mismatch, which Trap logs, and wks stays
    // null.
    EXPECT_FALSE(adder.AddShape(wks, symbols, config, formatter, "Go", "B2", 61, ""));
    EXPECT_FALSE(wks);
    EXPECT_EQ(sheet->Shapes().Count(), 0);
    EXPECT_TRUE(Logged("CShapeAdder", "AddShape")) << Log();
}

TEST_F(CShapeAdderTest, BadAddressIsLogged) {
    // Range throws on the address before any shape exists, so the error is logged with the
    // procedure suffix and there is nothing to delete.
    EXPECT_FALSE(Add("Go", 61, "", "not a cell"));
    EXPECT_EQ(SheetShapes().Count(), 0);
    EXPECT_TRUE(Logged("CShapeAdder", "AddShape")) << Log();
    EXPECT_NE(Log().find(" (AddShape)"), std::string::npos) << Log();
}

TEST_F(CShapeAdderTest, FailureAfterAddingRemovesTheHalfMadeShape) {
    // Writing the text fails after the shape was added, so Trap logs and returns null, and the
    // cleanup deletes the shape, leaving the count at 0.
    host().Fail("Characters.Text", 1004, "Unable to set the Text property of the Characters class");
    EXPECT_FALSE(Add("Check stock"));
    host().Faults().ClearAll();
    EXPECT_EQ(SheetShapes().Count(), 0);
    EXPECT_TRUE(Logged("CShapeAdder", "AddShape")) << Log();
    EXPECT_NE(Log().find(" (AddShape)"), std::string::npos) << Log();
}

}  // namespace
}  // namespace quillfen::testing
