/*
 * Tests TemplateSheet::Apply through Sheets().AddFromTemplate. Each test writes a TemplateFile
 * whose title is its file name and whose sheet stream holds the JSON under test, then inserts it
 * into the active workbook and inspects the new worksheet. Accepted templates are checked cell by
 * cell, shape by shape and for sheet numbering. Refused ones must raise kApplicationDefined, name
 * the offending key, and leave the sheet count and active sheet unchanged. The last test inserts
 * every template shipped in the install folder.
 */
#include "standin/templates/TemplateSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/PageSetup.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Window.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/templates/TemplateFile.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

// Write builds a template with only a title and the given sheet JSON, no properties, and returns
// its path in the test's temp folder.
class TemplateSheetTest : public testing::StandinTest {
protected:
    std::string Write(const std::string& name, const std::string& sheet) {
        TemplateFile file;
        file.title = name;
        file.sheet = sheet;
        std::string path = TempFolder() + "/" + name;
        file.Write(path);
        return path;
    }
    excel::Sheets& Sheets() { return app().ActiveWorkbook()->Sheets(); }
};

// Mixes a whole-column width with a later single-column one, a whole-row fill and a cell with a
// null fill.
const char* kLanes = R"({
  "name": "Lanes", "gridlines": false,
  "page_setup": {"paper_size": 9, "orientation": 2},
  "columns": [{"range": "A:IV", "width": 2.14}, {"range": "C:C", "width": 10}],
  "rows": [{"range": "1:300", "height": 15}],
  "cells": [{"address": "B2", "value": "Lane 1", "fill": "#DCE6F1"},
            {"address": "D4", "value": 12, "fill": null},
            {"range": "3:3", "fill": "#FF0000"}],
  "shapes": []
})";

TEST_F(TemplateSheetTest, InsertingATemplateLaysOutItsSheetAndMakesItActive) {
    const long before = Sheets().Count();
    auto path = Write("lanes.xlt", kLanes);
    auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(Sheets().AddFromTemplate(path));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Sheets().Count(), before + 1);
    EXPECT_EQ(app().ActiveSheet(), sheet);
    EXPECT_EQ(sheet->Name(), "Lanes");
    EXPECT_NEAR(sheet->Range("A1").ColumnWidth(), 2.14, 0.01);
    EXPECT_NEAR(sheet->Range("IV1").ColumnWidth(), 2.14, 0.01);
    EXPECT_NEAR(sheet->Range("C1").ColumnWidth(), 10, 0.15);
    EXPECT_DOUBLE_EQ(sheet->Range("A300").RowHeight(), 15);
    EXPECT_EQ(sheet->Range("B2").Text(), "Lane 1");
    EXPECT_EQ(sheet->Range("B2").Interior().Color(), 0xF1E6DC);  // blue in the high byte
    EXPECT_EQ(sheet->Range("D4").Value(), excel::CellValue(12.0));
    // The "3:3" fill reaches Z3, far from any listed cell, and red "#FF0000" comes back as
    // 0x0000FF.
    EXPECT_EQ(sheet->Range("Z3").Interior().Color(), 0x0000FF);
    EXPECT_EQ(sheet->PageSetup().PaperSize(), 9);
    EXPECT_EQ(sheet->PageSetup().Orientation(), 2);
    EXPECT_FALSE(app().ActiveWindow()->DisplayGridlines());

    // The same template again: the name is taken, so the sheet is numbered.
    auto again = Sheets().AddFromTemplate(path);
    EXPECT_EQ(again->Name(), "Lanes (2)");
}

TEST_F(TemplateSheetTest, WholeSheetRowAndColumnRangesAreLaidOutAsTheHostDoes) {
    // Uses the largest ranges, up to XFD and row 1048576, with overlapping fills applied in order:
    // the whole-row blue replaces the sheet-wide green, C:D then turns red, and the null fill on
    // 5:7 changes nothing.
    auto path = Write("whole.xlt", R"({
      "name": "Whole",
      "columns": [{"range": "A:XFD", "width": 3}, {"range": "B:B", "width": 9}],
      "rows": [{"range": "1:1048576", "height": 18}, {"range": "2:2", "height": 30}],
      "cells": [{"range": "A1:XFD1048576", "fill": "#00FF00"},
                {"range": "1:1048576", "fill": "#0000FF"},
                {"range": "C:D", "fill": "#FF0000"},
                {"range": "5:7", "fill": null},
                {"address": "A1", "value": "kept"}]
    })");
    auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(Sheets().AddFromTemplate(path));
    ASSERT_NE(sheet, nullptr);
    EXPECT_NEAR(sheet->Range("XFD1").ColumnWidth(), 3, 0.15);
    EXPECT_NEAR(sheet->Range("B1").ColumnWidth(), 9, 0.15);
    EXPECT_DOUBLE_EQ(sheet->Range("A1048576").RowHeight(), 18);
    EXPECT_DOUBLE_EQ(sheet->Range("A2").RowHeight(), 30);
    EXPECT_EQ(sheet->Range("XFD1048576").Interior().Color(), 0xFF0000);
    EXPECT_EQ(sheet->Range("C9").Interior().Color(), 0x0000FF);
    EXPECT_EQ(sheet->Range("A1").Text(), "kept");
}

TEST_F(TemplateSheetTest, ShapeSizesAndPlacesMustBeFiniteAndWithinTheSheet) {
    const long before = Sheets().Count();
    // Each value breaks a bound: 1e300 and -1e300 lie far outside ±1e6, 1e39 would overflow a
    // float, -5 is below 0 for a non-line shape, and 5000000 exceeds kMaxShapeExtent.
    const char* values[] = {"1e300", "-1e300", "1e39", "-5", "5000000"};
    for (const char* key : {"left", "top", "width", "height"}) {
        for (const char* value : values) {
            std::string shape = R"({"type": 1, "autoshape": 1, "left": 10, "top": 10, "width": 50, "height": 20})";
            const std::string field = std::string("\"") + key + "\": ";
            const auto at = shape.find(field) + field.size();
            // Replaces only the number after the key, up to the next comma or closing brace, so
            // the other fields stay valid and the refusal can only come from this key.
            shape.replace(at, shape.find_first_of(",}", at) - at, value);
            auto path = Write("size.xlt", std::string(R"({"name": "S", "shapes": [)") + shape + "]}");
            SCOPED_TRACE(shape);
            try {
                Sheets().AddFromTemplate(path);
                ADD_FAILURE() << "inserted";
            } catch (const VbError& e) {
                EXPECT_EQ(e.Number(), vberr::kApplicationDefined);
                EXPECT_NE(e.Description().find(key), std::string::npos) << e.Description();
            }
            EXPECT_EQ(Sheets().Count(), before);
        }
    }
}

TEST_F(TemplateSheetTest, WholeNumberFieldsTakeOnlyWholeNumbersTheHostCouldHold) {
    const long before = Sheets().Count();
    const std::string shape = R"("left": 0, "top": 0, "width": 10, "height": 10)";
    // Each value must be refused. 1e85 and 2.5 are not integers, the 23-digit value and
    // -9223372036854775809 fall outside 64-bit integers and parse as floating point,
    // 18446744073709551615 fits only as unsigned, and "9" is a string.
    for (const char* value :
         {"1e85", "17777777777777777777777", "18446744073709551615", "2.5", "\"9\"", "-9223372036854775809"}) {
        const std::pair<const char*, std::string> fields[] = {
            {"paper_size", std::string(R"({"page_setup": {"paper_size": )") + value + "}}"},
            {"orientation", std::string(R"({"page_setup": {"orientation": )") + value + "}}"},
            {"type", std::string(R"({"shapes": [{"type": )") + value + ", " + shape + "}]}"},
            {"autoshape", std::string(R"({"shapes": [{"type": 1, "autoshape": )") + value + ", " + shape + "}]}"},
            {"dash", std::string(R"({"shapes": [{"type": 1, "dash": )") + value + ", " + shape + "}]}"},
        };
        for (const auto& [key, sheet] : fields) {
            SCOPED_TRACE(sheet);
            try {
                Sheets().AddFromTemplate(Write("whole.xlt", sheet));
                ADD_FAILURE() << "inserted";
            } catch (const VbError& e) {
                EXPECT_EQ(e.Number(), vberr::kApplicationDefined);
                EXPECT_NE(e.Description().find(key), std::string::npos) << e.Description();
            }
            EXPECT_EQ(Sheets().Count(), before);
        }
    }
}

// The cases run in order in one workbook, so the second "Lanes" and the second 31-character name
// find the first one taken and are numbered. Names that are too long, hold a slash, are quoted,
// are "history" or are empty must be refused, with no sheet added.
TEST_F(TemplateSheetTest, ATemplatesSheetNameFollowsTheHostsRules) {
    const struct {
        std::string name;
        std::string inserted;  // empty: refused
    } cases[] = {
        {"Lanes", "Lanes"},
        {"Lanes", "Lanes (2)"},
        {std::string(31, 'L'), std::string(31, 'L')},
        {std::string(31, 'L'), std::string(27, 'L') + " (2)"},
        {std::string(32, 'L'), ""},
        {"a/b", ""},
        {"'quoted'", ""},
        {"history", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = Sheets().Count();
        auto path = Write("named.xlt", nlohmann::json{{"name", c.name}}.dump());
        if (c.inserted.empty()) {
            EXPECT_THROW(Sheets().AddFromTemplate(path), VbError);
            EXPECT_EQ(Sheets().Count(), before);
        } else {
            EXPECT_EQ(Sheets().AddFromTemplate(path)->Name(), c.inserted);
        }
    }
}

// A sheet description saved through editors may begin with byte-order
// marks, one or several: it is laid out as without them.
TEST_F(TemplateSheetTest, ByteOrderMarksBeforeTheSheetDescriptionAreSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    app().SetDisplayAlerts(false);
    // Covers one mark, two marks in a row, and marks separated by spaces; each inserted sheet is
    // deleted before the next pass, with display alerts turned off first.
    for (const std::string& marks : {bom, bom + bom, bom + " " + bom + " "}) {
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(Sheets().AddFromTemplate(Write("marked.xlt", marks + kLanes)));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Range("B2").Text(), "Lane 1");
        sheet->Delete();
    }
}

TEST_F(TemplateSheetTest, ATemplateThatCannotBeLaidOutInsertsNothing) {
    const auto active = app().ActiveSheet();
    const long before = Sheets().Count();
    // Written with WriteFile rather than TemplateFile, so the file is plain text, not a compound
    // file.
    WriteFile(TempFolder() + "/text.xlt", "just text");
    const std::string cases[] = {
        TempFolder() + "/text.xlt",
        TempFolder() + "/missing.xlt",
        Write("nosheet.xlt", ""),
        Write("badjson.xlt", "{\"columns\": ["),
        Write("badshape.xlt", R"({"name": "X", "shapes": [{"type": 99, "left": 0, "top": 0, "width": 1, "height": 1}]})"),
        Write("badcolour.xlt", R"({"cells": [{"address": "A1", "fill": "red"}]})"),
        Write("badrange.xlt", R"({"cells": [{"address": "not a cell", "value": 1}]})"),
        Write("rangevalue.xlt", R"({"cells": [{"range": "A:XFD", "value": 1}]})"),
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        try {
            Sheets().AddFromTemplate(path);
            ADD_FAILURE() << "inserted";
        } catch (const VbError& e) {
            // Every case, including the missing and plain-text files, must reach the caller as
            // kApplicationDefined from AddFromTemplate.
            EXPECT_EQ(e.Number(), vberr::kApplicationDefined);
        }
        EXPECT_EQ(Sheets().Count(), before);
        EXPECT_EQ(app().ActiveSheet(), active);
    }
}

}  // namespace
}  // namespace quillfen::standin

namespace quillfen::standin {
namespace {

// Every shipped template inserts whole: its decorations by name, text and
// look, and a start cell that lies on the sheet.
TEST_F(TemplateSheetTest, EveryShippedTemplateInsertsWithItsDecorations) {
    int count = 0;
    // Only .xlt files count; the sheet JSON read straight from each file is what the inserted
    // sheet is compared with.
    for (const auto& entry : std::filesystem::directory_iterator(InstallFolder() + "/Templates")) {
        if (entry.path().extension() != ".xlt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        auto file = TemplateFile::Read(entry.path().string());
        auto expected = nlohmann::json::parse(file.sheet);
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(Sheets().AddFromTemplate(entry.path().string()));
        ASSERT_NE(sheet, nullptr);
        auto& shapes = sheet->Shapes();
        // Shapes are compared by position, item 1 with the first JSON shape, so the insert must
        // keep the file's shape order.
        ASSERT_EQ(shapes.Count(), static_cast<long>(expected["shapes"].size()));
        for (long i = 1; i <= shapes.Count(); ++i) {
            auto shape = shapes.Item(i);
            const auto& want = expected["shapes"][static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(shape->Name(), want["name"].get<std::string>());
            EXPECT_NEAR(shape->Left(), want["left"].get<double>(), 0.01);
            EXPECT_NEAR(shape->Top(), want["top"].get<double>(), 0.01);
            EXPECT_NEAR(shape->Width(), want["width"].get<double>(), 0.01);
            EXPECT_EQ(shape->TextFrame().Characters()->Text(), want["text"].get<std::string>());
            // A shape's fill must be visible exactly when its JSON fill is not null.
            EXPECT_EQ(shape->Fill().Visible() == excel::msoTrue, !want["fill"].is_null());
            EXPECT_EQ(shape->Line().DashStyle(), want["dash"].get<long>());
        }
        std::string start;
        // StartLocation is read as a string property and must name a range the new sheet can
        // select.
        for (const auto& p : file.properties)
            if (p.name == "StartLocation") start = std::get<std::string>(p.value);
        EXPECT_NO_THROW(sheet->Range(start).Select()) << start;
    }
    // Requires at least five templates, so an empty or misplaced Templates folder fails instead of
    // passing with nothing checked.
    EXPECT_GE(count, 5);
}

}  // namespace
}  // namespace quillfen::standin
