#include "SheetDump.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Font.h"
#include "platform/excel/PageSetup.h"
#include "platform/excel/Range.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/Form.h"
#include "platform/ui/PushButton.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/FullDisk.h"
#include "support/StandinTest.h"

namespace quillfen::app {
namespace {

using OrderedJson = nlohmann::ordered_json;

class SheetDumpTest : public testing::StandinTest {
protected:
    // Builds the whole dump again on every call, so a test calls it anew after each change rather
    // than keeping an earlier result.
    OrderedJson SheetOne() { return SheetDump::Make(host())["workbooks"][0]["sheets"][0]; }
    excel::Range At(const std::string& ref) { return host().ResolveReference(ref); }
};

// Rows 3 to 5, all set to 30, come back as the single run "3:5". Row 7 is listed apart because row
// 6 keeps a new sheet's height. The column's width is set as 20 but read back above 100, so the
// dump does not give widths in the unit the setter takes.
TEST_F(SheetDumpTest, ListsSizesThatDifferFromANewSheetsRunsTogether) {
    EXPECT_EQ(SheetOne()["rows"], OrderedJson::array());
    EXPECT_EQ(SheetOne()["columns"], OrderedJson::array());
    At("3:5").SetRowHeight(30);
    At("7:7").SetRowHeight(21);
    At("C:C").SetColumnWidth(20);
    OrderedJson sheet = SheetOne();
    EXPECT_EQ(sheet["rows"], OrderedJson::parse(R"([{"range": "3:5", "height": 30.0}, {"range": "7:7", "height": 21.0}])"));
    ASSERT_EQ(sheet["columns"].size(), 1u);
    EXPECT_EQ(sheet["columns"][0]["range"], "C:C");
    EXPECT_GT(sheet["columns"][0]["width"].get<double>(), 100.0);
    // A size for the whole sheet is listed once, before the rows that differ from it.
    At("A:XFD").SetColumnWidth(2);
    // Setting every row, 1 to 1048576, also overwrites the 30 of rows 3 to 5 and the 21 of row 7.
    // That is why the next check lists only the whole-sheet run and row 4.
    At("1:1048576").SetRowHeight(12);
    At("4:4").SetRowHeight(15);
    sheet = SheetOne();
    EXPECT_EQ(sheet["rows"], OrderedJson::parse(R"([{"range": "1:1048576", "height": 12.0}, {"range": "4:4", "height": 15.0}])"));
    ASSERT_EQ(sheet["columns"].size(), 1u);
    EXPECT_EQ(sheet["columns"][0]["range"], "A:XFD");
}

TEST_F(SheetDumpTest, EachListedCellSaysWhetherItIsBold) {
    At("B2").SetValue(excel::CellValue(std::string("plain")));
    At("B3").SetValue(excel::CellValue(std::string("strong")));
    At("B3").Font().SetBold(true);
    // A fill alone makes C4, which holds no value, a listed cell; the check below finds it third,
    // after B2 and B3.
    At("C4").Interior().SetColor(0xFF);
    At("C4").Font().SetBold(true);
    OrderedJson cells = SheetOne()["cells"];
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]["bold"], false);
    EXPECT_EQ(cells[1]["bold"], true);
    EXPECT_EQ(cells[2]["address"], "C4");
    EXPECT_EQ(cells[2]["bold"], true);
}

TEST_F(SheetDumpTest, EachShapeWithTextTellsItsFont) {
    auto& shapes = host().ActiveWorksheet()->Shapes();
    auto box = shapes.AddShape(61, 10, 10, 100, 40);
    box->TextFrame().Characters()->SetText("Receive order");
    excel::Font& font = box->TextFrame().Characters()->Font();
    font.SetName("Georgia");
    font.SetSize(10.5f);
    font.SetItalic(true);
    // Host colours are &H00BBGGRR, so 0x0000C0 has red C0 and no green or blue, which the dump
    // writes as "#C00000".
    font.SetColor(0x0000C0);
    shapes.AddLine(0, 0, 50, 50);
    const OrderedJson listed = SheetOne()["shapes"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["font"],
              OrderedJson::parse(R"({"name": "Georgia", "size": 10.5, "bold": false, "italic": true, "colour": "#C00000"})"));
    // A line holds no text, so it has no font.
    EXPECT_EQ(listed[1]["font"], nullptr);
}

// A group lists its leaves, nested groups flattened, in order: also a
// group nested twenty thousand deep, each level holding the one before and
// one more rectangle.
TEST_F(SheetDumpTest, AGroupNestedTwentyThousandDeepListsEveryLeafInOrder) {
    constexpr int kLevels = 20000;
    excel::Shapes& shapes = host().ActiveWorksheet()->Shapes();
    std::vector<std::string> leaves{shapes.AddShape(1, 0, 0, 10, 10)->Name()};
    std::string inner = leaves.front();
    for (int k = 1; k <= kLevels; ++k) {
        leaves.push_back(shapes.AddShape(1, 20, static_cast<float>(k % 300), 10, 10)->Name());
        // Each new group holds the group before it and one new rectangle. After the loop, one
        // group holds all 20,001 rectangles, the first at the deepest level.
        inner = shapes.Range({inner, leaves.back()})->Group()->Name();
    }
    const OrderedJson dumped = SheetOne()["shapes"];
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_EQ(dumped[0]["name"], inner);
    EXPECT_EQ(dumped[0]["type"], 6);
    const OrderedJson& items = dumped[0]["items"];
    // The outermost group lists all 20,001 rectangles flat, in the order they were made, each with
    // an empty items list since a leaf holds nothing.
    ASSERT_EQ(items.size(), leaves.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        ASSERT_EQ(items[i]["name"], leaves[i]) << i;
        ASSERT_EQ(items[i]["items"], OrderedJson::array()) << i;
    }
}

// Bytes that form no character, however much they look like one (an
// overlong "/" or ".", an encoded surrogate, a code point past U+10FFFF),
// are written as U+FFFD alike in a cell, a shape's text, a shape's name and
// a sheet's name: the shape does not read them as the character they mimic.
TEST_F(SheetDumpTest, TextThatOnlyLooksLikeCharactersIsWrittenAlikeWhereverItIs) {
    const std::string text = "a\xC0\xAF" "b\xE0\x80\xAF" "c\xC0\xAE" "d\xED\xA0\x80" "e\xF4\x90\x80\x80";
    At("B2").SetValue(excel::CellValue(text));
    auto box = host().ActiveWorksheet()->Shapes().AddShape(61, 10, 10, 100, 40);
    box->TextFrame().Characters()->SetText(text);
    box->SetName(text);
    host().ActiveWorksheet()->SetName(text);
    // The shape hands the text back byte for byte, so the replacement happens only when the dump
    // is written.
    EXPECT_EQ(box->TextFrame().Characters()->Text(), text);
    EXPECT_EQ(box->TextFrame().Characters()->Count(), 19);
    const std::string path = TempFolder() + "/state.json";
    SheetDump::Write(host(), path);
    const OrderedJson sheet = OrderedJson::parse(ReadFile(path))["workbooks"][0]["sheets"][0];
    const std::string cell = sheet["cells"][0]["value"];
    // Neither "/" nor "." may appear: finding one would mean some byte run was read as the
    // character it mimics.
    EXPECT_EQ(cell.find_first_of("/."), std::string::npos) << cell;
    EXPECT_NE(cell.find("\xEF\xBF\xBD"), std::string::npos) << cell;
    EXPECT_EQ(sheet["shapes"][0]["text"], cell);
    EXPECT_EQ(sheet["shapes"][0]["name"], cell);
    EXPECT_EQ(sheet["name"], cell);
}

// Written whole or not at all: a full disk leaves the dump there was.
TEST_F(SheetDumpTest, AFullDiskLeavesTheEarlierDumpAsItWas) {
    const std::string path = TempFolder() + "/state.json";
    SheetDump::Write(host(), path);
    const std::string before = ReadFile(path);
    // A dump larger than the disk has room for.
    for (int row = 1; row <= 400; ++row) At("B" + std::to_string(row)).SetValue(excel::CellValue(std::string(40, 'x')));
    {
        // Leaves room for only a hundred bytes more than the first dump, while the 400 rows of 40
        // letters need far more, so this Write must throw.
        const testing::FullDisk full(before.size() + 100);
        EXPECT_THROW(SheetDump::Write(host(), path), std::runtime_error);
    }
    // The earlier file is still there byte for byte and still parses as JSON, so no part of the
    // failed dump reached it.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(OrderedJson::accept(ReadFile(path)));
}

TEST_F(SheetDumpTest, TheJournalTellsEachShownDialogsFrame) {
    auto form = platform::Current().controls->NewForm("frmAbout");
    form->SetBorderStyle(ui::kBorderFixedDialog);
    form->SetMinButton(false);
    form->SetMaxButton(false);
    form->SetShowInTaskbar(false);
    form->SetStartUpPosition(ui::kStartCenterOwner);
    auto& ok = platform::Current().controls->NewPushButton(*form, "cmdOK");
    // The OK button's click hides the form; the queued user step below is what clicks it.
    ok.Click.Connect([f = form.get()] { f->Hide(); });
    standin::DialogsOf(host()).Queue("frmAbout", [](standin::UserDriver& u) { u.Click("cmdOK"); });
    platform::Current().dialogs->ShowModal(*form);

    const OrderedJson journal = SheetDump::Make(host())["journal"];
    ASSERT_EQ(journal.size(), 1u);
    // control_box comes out true though the test never sets it, so that is the form's own default.
    EXPECT_EQ(journal[0], OrderedJson::parse(R"({"kind": "dialog", "name": "frmAbout", "border": "fixed dialog",
        "control_box": true, "min_button": false, "max_button": false, "taskbar": false,
        "position": "centre owner"})"));
}

TEST_F(SheetDumpTest, PageSetUpAsTheSheetHasIt) {
    auto ws = host().ActiveWorksheet();
    ws->PageSetup().SetPaperSize(9);
    ws->PageSetup().SetOrientation(2);
    ws->PageSetup().SetLeftMargin(36);
    OrderedJson page = SheetOne()["page"];
    EXPECT_EQ(page["paper_size"], 9);
    EXPECT_EQ(page["orientation"], 2);
    EXPECT_EQ(page["margins"]["left"], 36.0);
    // Only the left margin was set; the top of 54 and the zoom of 100 are what the sheet starts
    // with.
    EXPECT_EQ(page["margins"]["top"], 54.0);
    EXPECT_EQ(page["zoom"], 100);
}

}  // namespace
}  // namespace quillfen::app
