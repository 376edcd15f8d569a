#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/excel/CellValue.h"
#include "platform/excel/XlConstants.h"

namespace quillfen::excel {

class Worksheet;

// A block of cells, 1-based and inclusive.
struct CellArea {
    long top = 0;
    long left = 0;
    long bottom = 0;
    long right = 0;
    friend bool operator==(const CellArea&, const CellArea&) = default;
};

// Find's options. The add-in always passes every one of them, so a search
// never inherits what the user last chose in the host's own Find box; a
// zero (unset) option is refused.
struct FindOptions {
    XlFindLookIn lookIn;
    XlLookAt lookAt;
    XlSearchOrder searchOrder;
    XlSearchDirection searchDirection;
    bool matchCase;
};

class Border;
class Interior;
class RangeFont;

// A handle to a block of cells of one worksheet: cheap to copy, compared by
// sheet and block. A default-made Range is Nothing; any member used on it
// raises 91. Everything is answered by the sheet, so a handle to a deleted
// sheet raises instead of reading freed memory.
class Range {
public:
    Range() = default;
    Range(std::shared_ptr<Worksheet> sheet, CellArea area);

    explicit operator bool() const { return static_cast<bool>(sheet_); }
    bool IsNothing() const { return !sheet_; }
    friend bool operator==(const Range& a, const Range& b) { return a.sheet_ == b.sheet_ && a.area_ == b.area_; }

    Worksheet& Parent() const;
    std::shared_ptr<Worksheet> Sheet() const { return sheet_; }
    const CellArea& Area() const { return area_; }

    long Row() const;
    long Column() const;
    long RowsCount() const;
    long ColumnsCount() const;
    long long CountLarge() const;

    // Cells(i) counts row by row from the first cell; Cells(r, c) is relative
    // to the first cell. Both may reach beyond the block, not off the sheet.
    Range Cells(long index) const;
    Range Cells(long row, long column) const;
    Range Rows(long index) const;
    Range Columns(long index) const;
    Range Offset(long rows, long columns) const;
    Range Resize(long rows, long columns) const;
    Range EntireRow() const;
    Range EntireColumn() const;

    // Geometry in points.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    // Row height in points and column width in characters; reading a block
    // whose rows (columns) differ raises 94 (the host answers Null).
    double RowHeight() const;
    void SetRowHeight(double points) const;
    double ColumnWidth() const;
    void SetColumnWidth(double characters) const;

    // The first cell's value and displayed text; setting a value sets every
    // cell of the block. A text is read as the host reads typed input.
    CellValue Value() const;
    void SetValue(const CellValue& value) const;
    void SetValue(const char* text) const { SetValue(CellValue(std::string(text))); }
    std::string Text() const;

    std::string Address(bool rowAbsolute = true, bool columnAbsolute = true) const;
    std::string AddressLocal(bool rowAbsolute = true, bool columnAbsolute = true) const;

    void ClearContents() const;
    void Clear() const;  // contents and formats
    excel::Interior Interior() const;
    excel::RangeFont Font() const;
    // One edge of the block's cell borders (xlEdgeBottom ...).
    excel::Border Borders(long index) const;
    // Fits the width of every column of the block to its widest content;
    // a column without content keeps its width.
    void AutoFitColumns() const;

    // The next cell after `after` (within the block, wrapping around) whose
    // content matches; Nothing when none does. '*' and '?' are wildcards.
    Range Find(const std::string& what, const Range& after, const FindOptions& options) const;

    void Select() const;
    void Activate() const;

    // The block to the clipboard: Copy as the host copies cells (a picture
    // among the formats), CopyPicture as a picture only.
    void Copy() const;
    void CopyPicture(XlPictureAppearance appearance, XlCopyPictureFormat format) const;

    // "A", "Z", "AA" ... for a column number.
    static std::string ColumnLetters(long column);

private:
    friend class Interior;
    friend class RangeFont;
    friend class Border;
    // The sheet, once the block is known to be on it; Use also tells the
    // sheet which member was called.
    Worksheet& Sheet_() const;
    Worksheet& Use(std::string_view member) const;
    static std::string AddressOf(Worksheet& sheet, const CellArea& area, bool rowAbsolute, bool columnAbsolute);
    std::shared_ptr<Worksheet> sheet_;
    CellArea area_{};
};

// A block's fill. Colours are RGB longs; xlNone is "no fill".
class Interior {
public:
    explicit Interior(Range range) : range_(std::move(range)) {}
    // The fill colour (white, 16777215, without a fill); nothing when the
    // cells differ.
    std::optional<long> Color() const;
    void SetColor(long rgb) const;
    // The palette index (xlNone without a fill); nothing when the cells differ.
    std::optional<long> ColorIndex() const;
    void SetColorIndex(long index) const;

private:
    Range range_;
};

// A block's cell font: the part of it the add-in sets.
class RangeFont {
public:
    explicit RangeFont(Range range) : range_(std::move(range)) {}
    // Nothing when the cells differ (the host answers Null).
    std::optional<bool> Bold() const;
    void SetBold(bool bold) const;
    std::optional<bool> Italic() const;
    void SetItalic(bool italic) const;

private:
    Range range_;
};

// One edge of a block's cell borders: the part of it the add-in sets. An
// edge never set reads as no line (xlLineStyleNone), thin, automatic colour.
class Border {
public:
    enum class Part { LineStyle, Weight, ColorIndex };
    Border(Range range, long index) : range_(std::move(range)), index_(index) {}
    // Nothing when the cells differ (the host answers Null).
    std::optional<long> LineStyle() const { return Get(Part::LineStyle); }
    void SetLineStyle(long style) const { Set(Part::LineStyle, style); }
    std::optional<long> Weight() const { return Get(Part::Weight); }
    void SetWeight(long weight) const { Set(Part::Weight, weight); }
    std::optional<long> ColorIndex() const { return Get(Part::ColorIndex); }
    void SetColorIndex(long index) const { Set(Part::ColorIndex, index); }

private:
    std::optional<long> Get(Part part) const;
    void Set(Part part, long value) const;

    Range range_;
    long index_;
};

}  // namespace quillfen::excel
