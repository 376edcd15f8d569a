/*
 * Drives the settings dialog through a scripted user to check the row commands: moving rows,
 * restyling through the style picker, and exporting to a workbook. Each case builds a fresh
 * frmSettings and runs the user's steps inside Show. It then checks the grid, the stored keys, the
 * config or the new workbook. The fixture picks the common list, whose rows start as Process 61,
 * Decision 63, Terminator 69 and Connector 73.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/excel/Application.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/Worksheets.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PushButton.h"
#include "settings/frmSettings.h"
#include "settings/frmSettingsTest.h"
#include "shapes/StylePictures.h"
#include "standin/Application.h"

namespace quillfen {
namespace {

using standin::UserDriver;
using testing::AnswerStylePicker;
using testing::frmSettingsTest;
using testing::PictureSource;

// The common list: Process, Decision, Terminator, Connector.
class frmSettingsCommandsTest : public frmSettingsTest {
protected:
    void SetUp() override {
        frmSettingsTest::SetUp();
        // With SymbolList 0, SaveGrid writes only the common symbols.
        StoreConfig([](CConfig& config) { config.SymbolList = 0; });
    }
    // Reads the order column as numbers, one per row, top to bottom.
    static std::vector<long> Orders(frmSettings& dlg) {
        ui::Grid& grid = frmSettingsAccess::Grid(dlg);
        std::vector<long> orders;
        for (long r = 1; r <= grid.RowCount(); ++r) orders.push_back(static_cast<long>(grid.CellValue(r, "order").ToDouble()));
        return orders;
    }
};

TEST_F(frmSettingsCommandsTest, MovingARowExchangesTheOrdersAndTheButtonsFollowIt) {
    struct Case {
        long row;
        const char* button;
        std::vector<long> ids;
        long current;
        bool up, down;
    };
    // Row 3 up swaps Decision and Terminator and leaves row 2 current. Row 2 up brings Decision
    // first, where up is disabled. Row 3 down puts Connector above Terminator on the last row,
    // where down is disabled.
    const Case cases[] = {
        {3, "cmdMove(0)", {61, 69, 63, 73}, 2, true, true},
        {2, "cmdMove(0)", {63, 61, 69, 73}, 1, false, true},
        {3, "cmdMove(1)", {61, 63, 73, 69}, 4, true, false},
    };
    for (const Case& c : cases) {
        frmSettings dlg;
        Show(dlg, [&](UserDriver& user) {
            user.Row("iGridShapes", c.row);
            user.Click(c.button);
            user.Click("cmdOK");
        });
        ui::Grid& grid = frmSettingsAccess::Grid(dlg);
        EXPECT_EQ(SymbolIds(dlg), c.ids) << c.row << c.button;
        // The exchange keeps the orders 1 to 4, only reassigned.
        EXPECT_EQ(Orders(dlg), (std::vector<long>{1, 2, 3, 4})) << c.row << c.button;
        EXPECT_EQ(grid.CurRow(), c.current) << c.row << c.button;
        EXPECT_EQ(frmSettingsAccess::Move(dlg, 0).Enabled(), c.up) << c.row << c.button;
        EXPECT_EQ(frmSettingsAccess::Move(dlg, 1).Enabled(), c.down) << c.row << c.button;
        // After OK each section's order key holds the row's new position, so Shape 69 stores 2 in
        // the first case.
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(Key("Shape " + std::to_string(c.ids[i]), "order"), std::to_string(i + 1)) << c.row << c.button;
    }
}

// Cancel is clicked, so only the button states read while the dialog is open are checked.
TEST_F(frmSettingsCommandsTest, UpOnTheFirstRowAndDownOnTheLastAreNotOffered) {
    frmSettings dlg;
    bool upOnFirst = true, downOnLast = true;
    Show(dlg, [&](UserDriver& user) {
        user.Row("iGridShapes", 4);
        downOnLast = frmSettingsAccess::Move(dlg, 1).Enabled();
        user.Row("iGridShapes", 1);
        upOnFirst = frmSettingsAccess::Move(dlg, 0).Enabled();
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(upOnFirst);
    EXPECT_FALSE(downOnLast);
}

TEST_F(frmSettingsCommandsTest, ChangeStyleRestylesOneRowAllRowsOrTheRowsOfThePreviousStyle) {
    struct Case {
        int appliesTo;  // -1: the picker is cancelled
        std::vector<long> styles;
        std::string configStyle;
    };
    // Rows 1 to 4 start with styles 5, 50, 5 and 43, and row 1 is current. The picker answers
    // style 20. Case 2 changes rows 1 and 3, the two rows with style 5. Only the whole-list
    // choices move the config style to 20.
    const Case cases[] = {
        {0, {20, 50, 5, 43}, "43"},
        {1, {20, 20, 20, 20}, "20"},
        {2, {20, 50, 20, 43}, "20"},
        {-1, {5, 50, 5, 43}, "43"},
    };
    for (const Case& c : cases) {
        // Reset each round, because the OK of the previous case saved its styles.
        SetKey("Shape 61", "style_id", "5");
        SetKey("Shape 63", "style_id", "50");
        SetKey("Shape 69", "style_id", "5");
        SetKey("Shape 73", "style_id", "43");
        StoreConfig([](CConfig& config) { config.StyleId = 43; });
        // The picker's answer is queued before the dialog opens, because cmdAction(0) shows the
        // picker modally.
        if (c.appliesTo >= 0)
            AnswerStylePicker(host(), 20, c.appliesTo);
        else
            Answer("frmStyles", [](UserDriver& user) { user.Click("cmdCancel"); });
        frmSettings dlg;
        std::string preview;
        Show(dlg, [&](UserDriver& user) {
            user.Click("cmdAction(0)");
            preview = PictureSource(dlg, "picCurrentStyle");
            user.Click("cmdOK");
        });
        ui::Grid& grid = frmSettingsAccess::Grid(dlg);
        for (long r = 1; r <= 4; ++r) {
            EXPECT_EQ(grid.CellIcon(r, "style_id"), c.styles[r - 1] + 123) << c.appliesTo << " row " << r;
            EXPECT_EQ(grid.CellValue(r, "style_id").ToDouble(), c.styles[r - 1] + 123) << c.appliesTo << " row " << r;
        }
        // A cancelled picker leaves the preview on the first row's style 5.
        EXPECT_TRUE(EndsWith(preview, StylePictures::SymbolPreviewFile(c.appliesTo >= 0 ? 20 : 5))) << preview;
        EXPECT_EQ(ConfigKey("StyleId"), c.configStyle) << c.appliesTo;
        // Shape 69 is row 3, the row that only the all and same-style choices change.
        EXPECT_EQ(Key("Shape 69", "style_id"), std::to_string(c.styles[2])) << c.appliesTo;
    }
}

// Row 2 is moved down first, so the export follows the grid's unsaved order rather than the file.
// The workbook is kept even though the dialog is cancelled.
TEST_F(frmSettingsCommandsTest, ExportWritesTheListIntoANewWorkbookWithASymbolPerRow) {
    excel::Application& application = app();
    const long books = application.Workbooks().Count();
    frmSettings dlg;
    Show(dlg, [](UserDriver& user) {
        user.Row("iGridShapes", 2);
        user.Click("cmdMove(1)");
        user.Click("cmdAction(3)");
        user.Click("cmdCancel");
    });
    ASSERT_EQ(application.Workbooks().Count(), books + 1);
    std::shared_ptr<excel::Worksheet> sheet = application.Workbooks().Item(books + 1)->Worksheets().Item(1);
    const std::vector<std::string> headers = {"Order", "Symbol", "Name", "Prefix", "Keywords", "Width", "Min. Height"};
    for (long c = 1; c <= 7; ++c) {
        const excel::Range cell = sheet->Cells(1, c);
        EXPECT_EQ(cell.Text(), headers[static_cast<size_t>(c - 1)]);
        EXPECT_EQ(cell.Font().Bold(), std::optional<bool>(true));
        EXPECT_EQ(cell.Borders(excel::xlEdgeBottom).LineStyle(), std::optional<long>(excel::xlContinuous));
        EXPECT_EQ(cell.Borders(excel::xlEdgeBottom).Weight(), std::optional<long>(excel::xlThin));
        EXPECT_EQ(cell.Borders(excel::xlEdgeBottom).ColorIndex(), std::optional<long>(excel::xlColorIndexAutomatic));
        // Only the header row gets the bottom border.
        EXPECT_EQ(sheet->Cells(2, c).Borders(excel::xlEdgeBottom).LineStyle(), std::optional<long>(excel::xlNone));
    }
    const double standard = sheet->StandardHeight();
    const std::vector<std::string> names = {"Process", "Terminator", "Decision", "Connector"};
    const std::vector<std::string> prefixes = {"P:", "T:", "D:", "C:"};
    const std::vector<long> types = {61, 69, 63, 73};
    // One symbol shape per grid row, no more.
    ASSERT_EQ(sheet->Shapes().Count(), 4);
    for (long i = 1; i <= 4; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        EXPECT_EQ(sheet->Cells(i + 1, 1).Text(), std::to_string(i));
        EXPECT_EQ(sheet->Cells(i + 1, 3).Text(), names[k]);
        EXPECT_EQ(sheet->Cells(i + 1, 4).Text(), prefixes[k]);
        EXPECT_DOUBLE_EQ(sheet->Cells(i + 1, 1).RowHeight(), 2 * standard);
        std::shared_ptr<excel::Shape> shape = sheet->Shapes().Item(i);
        EXPECT_EQ(shape->AutoShapeType(), types[k]);
        EXPECT_FLOAT_EQ(shape->Width(), 20);
        EXPECT_FLOAT_EQ(shape->Height(), 20);
        // Each symbol sits 2 points below the top of its column-B cell.
        EXPECT_NEAR(shape->Top(), sheet->Cells(i + 1, 2).Top() + 2, 0.01);
        EXPECT_EQ(shape->Placement(), 2);
    }
    // Sheet row 6 follows the four data rows, so it stays empty.
    EXPECT_EQ(sheet->Cells(6, 3).Text(), "");
    // The columns are fitted to their texts: the keywords are the widest.
    EXPECT_GT(sheet->Cells(1, 5).Width(), sheet->Cells(1, 4).Width());
    // The keywords column must be wider than seven standard widths scaled by 0.75.
    EXPECT_GT(sheet->Cells(1, 5).Width(), sheet->StandardWidth() * 7 * 0.75);
}

}  // namespace
}  // namespace quillfen
