// The row commands of the symbol grid: restyle rows through the style
// picker, move a row in the evaluation order, export the list to a new
// workbook.
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/Worksheets.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PictureBox.h"
#include "runtime/VbRules.h"
#include "settings/frmSettings.h"
#include "shapes/SymbolGridLists.h"
#include "shapes/frmStyles.h"

namespace quillfen {

namespace {

using SymbolGridLists::kStylePictureBase;
// Grid column of the style. It is the third column added in InitializeGrid. ChangeSymbolStyle
// reads the current row's style icon from it.
constexpr long kColStyleId = 3;
// Excel placement value that lets a shape move with its cell without being sized with it. The
// export test expects 2 on every shape.
constexpr long kPlacementMove = 2;

// Keeps numbers numeric in the sheet, so an order of 1 lands as a number whose text reads "1". An
// empty grid value leaves the cell empty, and anything else is written as text.
excel::CellValue ToCell(const ui::Value& value) {
    if (value.IsEmpty()) return excel::CellValue{};
    if (value.IsNumber()) return excel::CellValue{value.ToDouble()};
    return excel::CellValue{value.ToText()};
}

}  // namespace

void frmSettings::ChangeSymbolStyle() {
    Trap({m_ModuleName, "ChangeSymbolStyle"}, [&] {
        ui::Grid& grid = *iGridShapes;
        m_CurrentRow = grid.CurRow();
        // The icon holds the style id shifted by kStylePictureBase. Subtracting it gives the id
        // the picker starts from.
        const long previous = grid.CellIcon(m_CurrentRow, kColStyleId) - kStylePictureBase;
        frmStyles::Choice choice;
        // A cancelled picker returns here and leaves the preview, the rows and m_Config.StyleId
        // untouched.
        if (!frmStyles::Choose(*this, static_cast<int16_t>(previous), "", choice)) return;
        ShowStylePreview(choice.style);
        // A choice for more than the current row becomes the style of new symbols.
        if (choice.appliesTo != 0) m_Config.StyleId = choice.style;
        // Updates both the icon and the value of each affected cell. In the tests, appliesTo 0
        // restyles only the current row, 1 restyles every row, and 2 restyles the rows that had
        // the previous style.
        frmStyles::RestyleRows(grid, m_CurrentRow, choice, frmStyles::StyleCell::kPictureAndValue);
    });
}

// Exchanges the order values with the neighbour, so the set of numbers
// stays as it was; every step goes on past a failure.
void frmSettings::cmdMove_Click(int Index) {
    ui::Grid& grid = *iGridShapes;
    long row = 0, count = 0;
    IgnoreErrors([&] { row = grid.CurRow(); });
    IgnoreErrors([&] { count = grid.RowCount(); });
    // A row of 0 means there is no current row or the read failed. Up on row 1 and down on the
    // last row have no neighbour, so nothing moves.
    if ((Index == 0 && row <= 1) || (Index == 1 && row >= count) || row < 1) return;
    const long neighbour = Index == 0 ? row - 1 : row + 1;
    IgnoreErrors([&] {
        const ui::Value mine = grid.CellValue(row, "order");
        grid.SetCellValue(row, "order", grid.CellValue(neighbour, "order"));
        // mine was read before the overwrite, so the two values really swap. Rows are compared
        // through the text of their order, so writing text back is enough.
        grid.SetCellValue(neighbour, "order", mine.ToText());
    });
    SortGridByOrder();
    // Sorting moves the row, so the current row is read again. In the tests, moving row 3 up
    // leaves row 2 current with both buttons enabled.
    IgnoreErrors([&] { row = grid.CurRow(); });
    // A later repaint puts the grid back on this row.
    m_CurrentRow = row;
    SetMoveButtons(row);
    IgnoreErrors([&] { grid.SetFocus(); });
}

void frmSettings::ExportSymbolList() {
    // Kept outside Trap so screen updating can be switched back on even when the export stops part
    // way.
    excel::Application* app = nullptr;
    Trap({m_ModuleName, "ExportSymbolList"}, [&] {
        app = &MGlobalVariables::App();
        app->SetScreenUpdating(false);
        std::shared_ptr<excel::Workbook> book = app->Workbooks().Add();
        std::shared_ptr<excel::Worksheet> sheet = VbRules::Obj(book).Worksheets().Item(1);
        const excel::Range anchor = VbRules::Obj(sheet).Range("A1");
        const char* headers[] = {"Order", "Symbol", "Name", "Prefix", "Keywords", "Width", "Min. Height"};
        for (long c = 0; c < 7; ++c) {
            excel::Range cell = anchor.Offset(0, c);
            cell.SetValue(headers[c]);
            FormatHeaderCell(cell);
        }
        ui::Grid& grid = *iGridShapes;
        // Grid row i goes to sheet row i + 1, under the header in row 1.
        for (long i = 1; i <= grid.RowCount(); ++i) {
            const excel::Range first = anchor.Offset(i, 0);
            // The doubled height makes room for the 20-point symbol placed 2 points below the cell
            // top.
            first.SetRowHeight(first.RowHeight() * 2);
            first.SetValue(ToCell(grid.CellValue(i, "order")));
            const excel::Range symbolCell = anchor.Offset(i, 1);
            // The symbol id, which is the icon plus one, is used as the shape type. The test
            // expects types 61, 69, 63 and 73 for the exported common symbols.
            std::shared_ptr<excel::Shape> shape = sheet->Shapes().AddShape(
                grid.CellIcon(i, "symbol_id") + 1, static_cast<float>(symbolCell.Left() + 10),
                static_cast<float>(symbolCell.Top() + 2), 20, 20);
            VbRules::Obj(shape).SetPlacement(kPlacementMove);
            const char* keys[] = {"display_name", "prefix", "keywords", "width", "height"};
            // Fills columns C to G, in the same order as the headers Name through Min. Height.
            for (long k = 0; k < 5; ++k) anchor.Offset(i, 2 + k).SetValue(ToCell(grid.CellValue(i, keys[k])));
        }
        VbRules::Obj(sheet).Cells().AutoFitColumns();
    });
    if (app != nullptr) IgnoreErrors([&] { app->SetScreenUpdating(true); });
}

void frmSettings::FormatHeaderCell(excel::Range& cell) {
    // Each formatting step is guarded on its own, so one failure does not skip the rest.
    IgnoreErrors([&] { cell.Font().SetBold(true); });
    IgnoreErrors([&] { cell.Borders(excel::xlEdgeBottom).SetLineStyle(excel::xlContinuous); });
    IgnoreErrors([&] { cell.Borders(excel::xlEdgeBottom).SetWeight(excel::xlThin); });
    IgnoreErrors([&] { cell.Borders(excel::xlEdgeBottom).SetColorIndex(excel::xlColorIndexAutomatic); });
}

}  // namespace quillfen
