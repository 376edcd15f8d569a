#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/excel/EventConnection.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheet.h"

namespace quillfen::excel {

class Shapes;
class PageSetup;

// A worksheet: a grid of cells with a drawing layer. Ranges are handles to
// it; the protected members below answer them.
class Worksheet : public Sheet {
public:
    SheetKind Kind() const override { return SheetKind::Worksheet; }

    // Sheet size: 1,048,576 x 16,384 from version 12, 65,536 x 256 before.
    virtual long MaxRows() = 0;
    virtual long MaxColumns() = 0;

    excel::Range Cells();
    excel::Range Cells(long row, long column);
    excel::Range Rows(long row);
    excel::Range Columns(long column);
    // An A1 reference ("C3", "$B$2:D4", "3:3", "A:C") or a name defined in
    // the workbook for this sheet (its own names first, ignoring case); 1004
    // when it is neither, or the name refers to another sheet.
    excel::Range Range(const std::string& address);
    excel::Range Range(const excel::Range& first, const excel::Range& last);
    // The block from the first to the last cell holding a value or a format.
    virtual excel::Range UsedRange() = 0;

    // Row tops and column lefts in points, answered without walking every
    // row; and the row or column under a distance from the sheet's edge.
    virtual double RowTop(long row) = 0;
    virtual double ColumnLeft(long column) = 0;
    virtual long RowAt(double top) = 0;
    virtual long ColumnAt(double left) = 0;
    virtual double StandardHeight() = 0;  // points
    virtual double StandardWidth() = 0;   // characters

    virtual excel::Shapes& Shapes() = 0;
    virtual excel::PageSetup& PageSetup() = 0;
    virtual bool DisplayPageBreaks() = 0;
    virtual void SetDisplayPageBreaks(bool show) = 0;

    // Change: raised after cells' contents change (by the user or by code)
    // while the application's EnableEvents is on.
    virtual EventConnection OnChange(std::function<void(const excel::Range& target)> handler) = 0;

protected:
    friend class excel::Range;
    friend class Interior;
    friend class RangeFont;
    friend class Border;
    std::shared_ptr<Worksheet> Self();
    excel::Range ReferenceRange(const std::string& address);

    // Raises 1004 when the block is not on this sheet, or the sheet is gone.
    virtual void CheckArea(const CellArea& area) = 0;
    // Told the name of each member of a Range or of the sheet the add-in
    // calls ("Range.Value", "Worksheet.Cells"): on a real host each one is a
    // call across the automation boundary. Members whose work the sheet does
    // below count themselves there.
    virtual void Called(std::string_view /*member*/) {}
    virtual CellValue CellValueAt(long row, long column) = 0;
    virtual std::string CellText(long row, long column) = 0;
    virtual void SetCellValues(const CellArea& area, const CellValue& value) = 0;
    virtual void ClearCells(const CellArea& area, bool formatsToo) = 0;
    // The common height (width) of the rows (columns); nothing when they differ.
    virtual std::optional<double> UniformRowHeight(long firstRow, long lastRow) = 0;
    virtual double RowHeightPoints(long row) = 0;
    virtual void SetRowHeights(long firstRow, long lastRow, double points) = 0;
    virtual std::optional<double> UniformColumnWidth(long firstColumn, long lastColumn) = 0;  // characters
    virtual double ColumnWidthPoints(long column) = 0;
    virtual void SetColumnWidths(long firstColumn, long lastColumn, double characters) = 0;
    // The fill of a block: nothing inside means "no fill"; an outer nothing
    // means the cells differ.
    virtual std::optional<std::optional<long>> FillOf(const CellArea& area) = 0;
    virtual void SetFill(const CellArea& area, std::optional<long> rgb) = 0;
    // The bold of a block's cells; nothing when they differ.
    virtual std::optional<bool> BoldOf(const CellArea& area) = 0;
    virtual void SetBold(const CellArea& area, bool bold) = 0;
    // The italic of a block's cells; nothing when they differ.
    virtual std::optional<bool> ItalicOf(const CellArea& area) = 0;
    virtual void SetItalic(const CellArea& area, bool italic) = 0;
    // One part of one border edge of a block; nothing when the cells differ.
    virtual std::optional<long> BorderOf(const CellArea& area, long index, Border::Part part) = 0;
    virtual void SetBorder(const CellArea& area, long index, Border::Part part, long value) = 0;
    // Widens or narrows each column to its widest displayed text.
    virtual void AutoFitColumns(long firstColumn, long lastColumn) = 0;
    virtual excel::Range FindIn(const CellArea& area, const std::string& what, const excel::Range& after,
                         const FindOptions& options) = 0;
    virtual void SelectArea(const CellArea& area, bool activateOnly) = 0;
    // The range a defined name refers to, as seen from this sheet; nothing
    // when no such name is defined.
    virtual std::optional<excel::Range> DefinedName(const std::string& /*name*/) { return std::nullopt; }
    // Puts a picture of the block on the clipboard (asPicture: CopyPicture).
    virtual void CopyArea(const CellArea& area, bool asPicture, XlPictureAppearance appearance,
                          XlCopyPictureFormat format) = 0;
};

}  // namespace quillfen::excel
