#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/excel/EventSource.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbLocale.h"

namespace quillfen::standin {

class Application;
class Faults;
class PageSetup;
class Workbook;

// A stand-in worksheet. Cells are sparse; fills are layers (sheet, rows,
// columns, cells), the later write winning where they overlap; row heights
// and column widths are a standard size plus exceptions, with cumulative
// sums so that the top of a row is found without walking the rows.
class Worksheet : public excel::Worksheet {
public:
    Worksheet(Workbook& book, std::string name);
    ~Worksheet() override;

    // Sheet
    std::string Name() override;
    void SetName(const std::string& name) override;
    long Index() override;
    void Activate() override;
    void Delete() override;
    excel::Workbook& Parent() override;
    excel::Application& Application() override;

    // Worksheet
    long MaxRows() override { return maxRows_; }
    long MaxColumns() override { return maxColumns_; }
    excel::Range UsedRange() override;
    double RowTop(long row) override;
    double ColumnLeft(long column) override;
    long RowAt(double top) override;
    long ColumnAt(double left) override;
    double StandardHeight() override;
    double StandardWidth() override;
    excel::Shapes& Shapes() override;
    excel::PageSetup& PageSetup() override;
    bool DisplayPageBreaks() override;
    void SetDisplayPageBreaks(bool show) override;
    excel::EventConnection OnChange(std::function<void(const excel::Range&)> handler) override;

    // Stand-in: state for drivers, dumps and tests.
    bool DisplayGridlines();
    void SetDisplayGridlines(bool show);
    excel::Range SelectionRange();
    excel::Range ActiveCellRange();
    // Sets cells without raising Change: a value that was already there.
    void Put(const excel::CellArea& area, const excel::CellValue& value);
    void RaiseChange(const excel::CellArea& area);
    long CountValues(const excel::CellArea& area);
    // How many cells holding a value clearing and counting have looked at,
    // since the sheet was made: the work they did.
    long CellsVisited() const { return cellsVisited_; }
    bool Deleted() const { return book_ == nullptr; }
    void MarkDeleted();
    Workbook& Book();
    // Whether a column's width was ever set on this sheet.
    bool ColumnWidthSet(long column) const;
    // The cells holding a value, row by row.
    std::vector<std::pair<excel::CellArea, excel::CellValue>> ValueCells() const;
    // Sizes for dumps, in points: what every row or column has unless it
    // is listed, and the rows or columns given a size of their own.
    double BaseRowHeight() const { return rows_.base; }
    double BaseColumnWidth() const { return columns_.base * 0.75; }
    static double StandardColumnPoints();
    std::map<long, double> OwnRowHeights() const { return rows_.except; }
    std::map<long, double> OwnColumnWidths() const;
    // Fill layers for dumps: (area, colour or nothing for "no fill").
    std::vector<std::pair<excel::CellArea, std::optional<long>>> FillLayers() const;
    // A cell's font style, for pictures.
    bool BoldAt(long row, long column) const { return bold_.At(row, column); }
    bool ItalicAt(long row, long column) const { return italic_.At(row, column); }

    // The host's reading of typed text: a leading apostrophe keeps text;
    // numbers (with the locale's separators, a sign, an exponent or a
    // trailing %) become numbers; TRUE and FALSE become Booleans; anything
    // else stays text. No dates are guessed.
    static excel::CellValue InferValue(const std::string& text, const VbLocale& locale);
    // The host's General format of a value.
    static std::string DisplayText(const excel::CellValue& value, const VbLocale& locale);

protected:
    void CheckArea(const excel::CellArea& area) override;
    void Called(std::string_view member) override;
    excel::CellValue CellValueAt(long row, long column) override;
    std::string CellText(long row, long column) override;
    void SetCellValues(const excel::CellArea& area, const excel::CellValue& value) override;
    void ClearCells(const excel::CellArea& area, bool formatsToo) override;
    std::optional<double> UniformRowHeight(long firstRow, long lastRow) override;
    double RowHeightPoints(long row) override;
    void SetRowHeights(long firstRow, long lastRow, double points) override;
    std::optional<double> UniformColumnWidth(long firstColumn, long lastColumn) override;
    double ColumnWidthPoints(long column) override;
    void SetColumnWidths(long firstColumn, long lastColumn, double characters) override;
    std::optional<std::optional<long>> FillOf(const excel::CellArea& area) override;
    void SetFill(const excel::CellArea& area, std::optional<long> rgb) override;
    std::optional<bool> BoldOf(const excel::CellArea& area) override;
    void SetBold(const excel::CellArea& area, bool bold) override;
    std::optional<bool> ItalicOf(const excel::CellArea& area) override;
    void SetItalic(const excel::CellArea& area, bool italic) override;
    std::optional<long> BorderOf(const excel::CellArea& area, long index, excel::Border::Part part) override;
    void SetBorder(const excel::CellArea& area, long index, excel::Border::Part part, long value) override;
    void AutoFitColumns(long firstColumn, long lastColumn) override;
    excel::Range FindIn(const excel::CellArea& area, const std::string& what, const excel::Range& after,
                        const excel::FindOptions& options) override;
    void SelectArea(const excel::CellArea& area, bool activateOnly) override;
    std::optional<excel::Range> DefinedName(const std::string& name) override;
    void CopyArea(const excel::CellArea& area, bool asPicture, excel::XlPictureAppearance appearance,
                  excel::XlCopyPictureFormat format) override;

private:
    // Sizes with exceptions: the top of an item is (item - 1) x base plus the
    // exceptions' differences before it, kept as running sums.
    struct Sizes {
        double base = 0;
        std::map<long, double> except;
        mutable bool dirty = true;
        mutable std::vector<std::pair<long, double>> running;  // item, sum of differences up to it
        double Of(long item) const;
        double Start(long item) const;
        void Set(long first, long last, double size, long max);
    };
    struct Fill {
        unsigned long seq;
        std::optional<long> rgb;
    };
    standin::Application& App();
    VbLocale Locale();
    void Alive() const;
    std::optional<long> FillAt(long row, long column) const;
    static long PixelsOfWidth(double characters);
    static double WidthOfPixels(long pixels);

    Workbook* book_;
    standin::Faults& faults_;
    std::string name_;
    long maxRows_;
    long maxColumns_;
    using CellMap = std::map<std::pair<long, long>, excel::CellValue>;
    // The first cell holding a value inside the area, from `it` on, row by
    // row (`it` itself at or after the area's first cell); end when none.
    CellMap::iterator FirstValueIn(CellMap::iterator it, const excel::CellArea& area);
    CellMap cells_;  // by (row, column): Find's by-rows order
    long cellsVisited_ = 0;
    std::set<std::pair<long, long>> cellsByColumn_;             // (column, row) of the same cells
    Sizes rows_;     // points
    Sizes columns_;  // pixels
    std::map<long, bool> widthSet_;
    bool allWidthsSet_ = false;
    std::optional<Fill> sheetFill_;
    std::map<long, Fill> rowFills_;
    std::map<long, Fill> columnFills_;
    std::map<std::pair<long, long>, Fill> cellFills_;
    // A font flag (bold, italic) written as blocks, the later winning; a
    // cell under none has it off.
    struct FlagLayers {
        struct Layer {
            excel::CellArea area;
            bool on;
        };
        std::vector<Layer> layers;
        bool At(long row, long column) const;
        void Set(const excel::CellArea& area, bool on);
    };
    std::optional<bool> FlagOf(const excel::CellArea& area, const FlagLayers& flag);
    void SetFlag(const excel::CellArea& area, bool on, FlagLayers& flag, const char* member);
    FlagLayers bold_;
    FlagLayers italic_;
    // Border parts as layers over the cells, as bold: later writes win.
    struct BorderLayer {
        excel::CellArea area;
        long index;
        excel::Border::Part part;
        long value;
    };
    std::vector<BorderLayer> borderLayers_;
    long BorderAt(long row, long column, long index, excel::Border::Part part) const;
    unsigned long fillSeq_ = 0;
    excel::CellArea selection_{1, 1, 1, 1};
    long activeRow_ = 1;
    long activeColumn_ = 1;
    bool gridlines_ = true;
    bool pageBreaks_ = false;
    std::unique_ptr<standin::PageSetup> pageSetup_;
    std::unique_ptr<excel::Shapes> shapes_;
    excel::EventSource<const excel::Range&> change_;
};

}  // namespace quillfen::standin
