/*
 * Tests Sheets().AddFromTemplate. Write saves a TemplateFile whose sheet text is JSON into the
 * test's temp folder. The first test checks that kLanes is laid out and that a second insert gets
 * a numbered name. The second checks that each broken template throws and leaves the workbook
 * unchanged. The third inserts every shipped .xlt and compares its shapes with the template's own
 * JSON.
 */
#include "platform/standin/templates/TemplateSheet.h"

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
#include "platform/excel/TextFrame.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Window.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "platform/standin/Application.h"
#include "platform/standin/templates/TemplateFile.h"
#include "runtime/VbError.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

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

// Column widths overlap: A:IV is set to 2.14 and then C:C to 10, and the test expects C at 10, so
// the later entry wins. "3:3" fills the whole of row 3.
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
    // "#DCE6F1" is read as red DC, green E6, blue F1, and is kept as 0xF1E6DC.
    EXPECT_EQ(sheet->Range("B2").Interior().Color(), 0xF1E6DC);  // blue in the high byte
    // The JSON number 12 becomes the double 12.0 in the cell.
    EXPECT_EQ(sheet->Range("D4").Value(), excel::CellValue(12.0));
    // Z3 lies in row 3, so the "#FF0000" row fill reads back as 0x0000FF.
    EXPECT_EQ(sheet->Range("Z3").Interior().Color(), 0x0000FF);
    EXPECT_EQ(sheet->PageSetup().PaperSize(), 9);
    EXPECT_EQ(sheet->PageSetup().Orientation(), 2);
    EXPECT_FALSE(app().ActiveWindow()->DisplayGridlines());

    // The same template again: the name is taken, so the sheet is numbered.
    auto again = Sheets().AddFromTemplate(path);
    EXPECT_EQ(again->Name(), "Lanes (2)");
}

// The cases are a file that is not a template, a missing file, empty sheet text, cut-off JSON,
// shape type 99, the colour "red" where hex is expected, and an address that is not a cell.
TEST_F(TemplateSheetTest, ATemplateThatCannotBeLaidOutInsertsNothing) {
    const auto active = app().ActiveSheet();
    const long before = Sheets().Count();
    WriteFile(TempFolder() + "/text.xlt", "just text");
    const std::string cases[] = {
        TempFolder() + "/text.xlt",
        TempFolder() + "/missing.xlt",
        Write("nosheet.xlt", ""),
        Write("badjson.xlt", "{\"columns\": ["),
        Write("badshape.xlt", R"({"name": "X", "shapes": [{"type": 99, "left": 0, "top": 0, "width": 1, "height": 1}]})"),
        Write("badcolour.xlt", R"({"cells": [{"address": "A1", "fill": "red"}]})"),
        Write("badrange.xlt", R"({"cells": [{"address": "not a cell", "value": 1}]})"),
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        try {
            Sheets().AddFromTemplate(path);
            // Reached only when no error was thrown.
            ADD_FAILURE() << "inserted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kApplicationDefined);
        }
        // Checked after every case, so a failed insert must leave behind neither a partly built
        // sheet nor a new active sheet.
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
    // Files without the .xlt extension in the folder are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(InstallFolder() + "/Templates")) {
        if (entry.path().extension() != ".xlt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        auto file = TemplateFile::Read(entry.path().string());
        auto expected = nlohmann::json::parse(file.sheet);
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(Sheets().AddFromTemplate(entry.path().string()));
        ASSERT_NE(sheet, nullptr);
        auto& shapes = sheet->Shapes();
        // Shape Item(i) is matched with element i - 1 of the JSON shapes array, so the order must
        // be the same too.
        ASSERT_EQ(shapes.Count(), static_cast<long>(expected["shapes"].size()));
        for (long i = 1; i <= shapes.Count(); ++i) {
            auto shape = shapes.Item(i);
            const auto& want = expected["shapes"][static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(shape->Name(), want["name"].get<std::string>());
            EXPECT_NEAR(shape->Left(), want["left"].get<double>(), 0.01);
            EXPECT_NEAR(shape->Top(), want["top"].get<double>(), 0.01);
            EXPECT_NEAR(shape->Width(), want["width"].get<double>(), 0.01);
            EXPECT_EQ(shape->TextFrame().Characters()->Text(), want["text"].get<std::string>());
            // A null "fill" in the JSON means the shape's fill is not visible.
            EXPECT_EQ(shape->Fill().Visible() == excel::msoTrue, !want["fill"].is_null());
            EXPECT_EQ(shape->Line().DashStyle(), want["dash"].get<long>());
        }
        std::string start;
        // StartLocation holds a cell address as a string; selecting it shows the cell lies on the
        // sheet.
        for (const auto& p : file.properties)
            if (p.name == "StartLocation") start = std::get<std::string>(p.value);
        EXPECT_NO_THROW(sheet->Range(start).Select()) << start;
    }
    // At least five templates must be found, so an empty or wrong folder fails instead of passing
    // with nothing checked.
    EXPECT_GE(count, 5);
}

}  // namespace
}  // namespace quillfen::standin
