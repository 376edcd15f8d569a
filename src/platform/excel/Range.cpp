/*
 * Range is a light handle: a shared Worksheet pointer plus a CellArea, with every answer coming
 * from the sheet. Each member first passes through Sheet_, which raises for Nothing and rechecks
 * the block against the sheet, or through Use, which also reports the member name to the sheet.
 * The member then either computes from area_ or delegates to the worksheet. Interior, RangeFont
 * and Border each hold a copy of a Range and reach the sheet through its private Sheet_ and Use.
 * Two local helpers convert between the 56-entry palette and RGB longs.
 */
#include "platform/excel/Range.h"

#include <cmath>
#include <limits>

#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"

namespace quillfen::excel {

namespace {

// Raised where the sheet answers an empty optional because the cells differ, in place of the
// host's Null.
VbError InvalidNull() { return VbError(94, "Invalid use of Null"); }

// The host's default palette (ColorIndex 1 to 56) as RGB longs.
constexpr unsigned kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// 0xRRGGBB as written above to the host's RGB long (red in the low byte).
long PaletteColor(long index) {
    // index must be 1..56; SetColorIndex checks this and NearestPaletteIndex loops only over it.
    // Swapping the outer bytes turns 0xFF0000 into 0x0000FF (255), red in the low byte.
    unsigned v = kPalette[index - 1];
    return static_cast<long>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
}

// Picks the entry with the smallest squared distance over the three colour bytes; an exact match
// gives 0.
long NearestPaletteIndex(long rgb) {
    long best = 1;
    long bestDistance = std::numeric_limits<long>::max();
    for (long i = 1; i <= 56; ++i) {
        long p = PaletteColor(i);
        long dr = (p & 0xFF) - (rgb & 0xFF);
        long dg = ((p >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
        long db = ((p >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
        // At most 3 * 255 * 255 = 195075, so the sum cannot overflow a long.
        long d = dr * dr + dg * dg + db * db;
        // Strict less-than keeps the lower index on ties. The table repeats colours (entries 7 and
        // 26 hold the same value), so a fill set with index 26 reads back as 7.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

// A null sheet makes Nothing with no check; otherwise the sheet judges the block as soon as the
// handle is made.
Range::Range(std::shared_ptr<Worksheet> sheet, CellArea area) : sheet_(std::move(sheet)), area_(area) {
    if (sheet_) sheet_->CheckArea(area_);
}

// Every member passes through here. The block is rechecked on each call against the sheet's
// current state, not only at construction.
Worksheet& Range::Sheet_() const {
    if (!sheet_) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    sheet_->CheckArea(area_);
    return *sheet_;
}

// Getters go through Use so the sheet hears the member name; setters call Sheet_ directly and
// report nothing.
Worksheet& Range::Use(std::string_view member) const {
    Worksheet& s = Sheet_();
    s.Called(member);
    return s;
}

Worksheet& Range::Parent() const { return Use("Range.Parent"); }

long Range::Row() const {
    Use("Range.Row");
    return area_.top;
}
long Range::Column() const {
    Use("Range.Column");
    return area_.left;
}
// Inclusive bounds: rows 2 to 5 give 4.
long Range::RowsCount() const {
    Use("Range.Rows.Count");
    return area_.bottom - area_.top + 1;
}
long Range::ColumnsCount() const {
    Use("Range.Columns.Count");
    return area_.right - area_.left + 1;
}
// The first factor is widened before multiplying, so 1048576 rows times 16384 columns
// (17179869184) does not overflow a 32-bit long.
long long Range::CountLarge() const {
    Use("Range.CountLarge");
    return static_cast<long long>(area_.bottom - area_.top + 1) * (area_.right - area_.left + 1);
}

// Row-major: with 3 columns, index 5 gives (5-1)/3 = 1 row down and (5-1)%3 = 1 column right.
// Indexes past the block carry on below it; the constructor's check decides whether the result is
// on the sheet.
Range Range::Cells(long index) const {
    Use("Range.Cells");
    const long columns = area_.right - area_.left + 1;
    if (index < 1) throw VbError(vberr::kApplicationDefined, "Application-defined or object-defined error");
    long row = area_.top + (index - 1) / columns;
    long column = area_.left + (index - 1) % columns;
    return Range(sheet_, {row, column, row, column});
}

// Row 1, column 1 is the block's first cell; zero or negative values land above or left of it.
Range Range::Cells(long row, long column) const {
    Use("Range.Cells");
    long r = area_.top + row - 1;
    long c = area_.left + column - 1;
    return Range(sheet_, {r, c, r, c});
}

Range Range::Rows(long index) const {
    Use("Range.Rows");
    long r = area_.top + index - 1;
    return Range(sheet_, {r, area_.left, r, area_.right});
}

Range Range::Columns(long index) const {
    Use("Range.Columns");
    long c = area_.left + index - 1;
    return Range(sheet_, {area_.top, c, area_.bottom, c});
}

// All four edges move together, so the size stays the same.
Range Range::Offset(long rows, long columns) const {
    Use("Range.Offset");
    return Range(sheet_, {area_.top + rows, area_.left + columns, area_.bottom + rows, area_.right + columns});
}

// Keeps the top-left cell: B2 resized to 3 rows and 2 columns gives B2:C4.
Range Range::Resize(long rows, long columns) const {
    Use("Range.Resize");
    if (rows < 1 || columns < 1) throw VbError(vberr::kApplicationDefined, "Application-defined or object-defined error");
    return Range(sheet_, {area_.top, area_.left, area_.top + rows - 1, area_.left + columns - 1});
}

// Spans columns 1 to the sheet's maximum for the block's rows.
Range Range::EntireRow() const {
    auto& s = Use("Range.EntireRow");
    return Range(sheet_, {area_.top, 1, area_.bottom, s.MaxColumns()});
}

Range Range::EntireColumn() const {
    auto& s = Use("Range.EntireColumn");
    return Range(sheet_, {1, area_.left, s.MaxRows(), area_.right});
}

double Range::Left() const { return Use("Range.Left").ColumnLeft(area_.left); }
double Range::Top() const { return Use("Range.Top").RowTop(area_.top); }

// From the first column's left edge to the last column's right edge: lefts 0 and 48 with width 48
// give 96.
double Range::Width() const {
    auto& s = Use("Range.Width");
    return s.ColumnLeft(area_.right) + s.ColumnWidthPoints(area_.right) - s.ColumnLeft(area_.left);
}

double Range::Height() const {
    auto& s = Use("Range.Height");
    return s.RowTop(area_.bottom) + s.RowHeightPoints(area_.bottom) - s.RowTop(area_.top);
}

// An empty answer means the rows' heights differ.
double Range::RowHeight() const {
    auto h = Use("Range.RowHeight").UniformRowHeight(area_.top, area_.bottom);
    if (!h) throw InvalidNull();
    return *h;
}

void Range::SetRowHeight(double points) const { Sheet_().SetRowHeights(area_.top, area_.bottom, points); }

double Range::ColumnWidth() const {
    auto w = Use("Range.ColumnWidth").UniformColumnWidth(area_.left, area_.right);
    if (!w) throw InvalidNull();
    return *w;
}

void Range::SetColumnWidth(double characters) const {
    Sheet_().SetColumnWidths(area_.left, area_.right, characters);
}

// Reads only the top-left cell, while SetValue writes the whole block.
CellValue Range::Value() const { return Use("Range.Value").CellValueAt(area_.top, area_.left); }
void Range::SetValue(const CellValue& value) const { Sheet_().SetCellValues(area_, value); }
std::string Range::Text() const { return Use("Range.Text").CellText(area_.top, area_.left); }

// Bijective base 26: 28 gives (27 % 26) = 1, which is 'B', then 27 / 26 = 1 gives 'A', so the
// result is "AB". Zero or negative gives "".
std::string Range::ColumnLetters(long column) {
    std::string s;
    while (column > 0) {
        long d = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + d));
        column = (column - 1) / 26;
    }
    return s;
}

std::string Range::Address(bool rowAbsolute, bool columnAbsolute) const {
    return AddressOf(Use("Range.Address"), area_, rowAbsolute, columnAbsolute);
}

std::string Range::AddressLocal(bool rowAbsolute, bool columnAbsolute) const {
    // A1 references read the same in every locale.
    return AddressOf(Use("Range.AddressLocal"), area_, rowAbsolute, columnAbsolute);
}

// Whole rows are tested before whole columns, so the full sheet comes out as "1:MaxRows". A single
// cell with both flags set reads "$B$3" with no colon.
std::string Range::AddressOf(Worksheet& s, const CellArea& area, bool rowAbsolute, bool columnAbsolute) {
    std::string r = rowAbsolute ? "$" : "";
    std::string c = columnAbsolute ? "$" : "";
    bool wholeRows = area.left == 1 && area.right == s.MaxColumns();
    bool wholeColumns = area.top == 1 && area.bottom == s.MaxRows();
    if (wholeRows) return r + std::to_string(area.top) + ":" + r + std::to_string(area.bottom);
    if (wholeColumns) return c + ColumnLetters(area.left) + ":" + c + ColumnLetters(area.right);
    std::string first = c + ColumnLetters(area.left) + r + std::to_string(area.top);
    if (area.top == area.bottom && area.left == area.right) return first;
    return first + ":" + c + ColumnLetters(area.right) + r + std::to_string(area.bottom);
}

// The flag passed to ClearCells picks whether formats go too; Clear passes true.
void Range::ClearContents() const { Sheet_().ClearCells(area_, false); }
void Range::Clear() const { Sheet_().ClearCells(area_, true); }
// The wrapper holds a copy of this handle, and each of its calls validates again.
Interior Range::Interior() const { return excel::Interior(*this); }
RangeFont Range::Font() const { return excel::RangeFont(*this); }

// No member name is reported for Find.
Range Range::Find(const std::string& what, const Range& after, const FindOptions& options) const {
    return Sheet_().FindIn(area_, what, after, options);
}

// Select and Activate differ only in the flag passed to SelectArea.
void Range::Select() const { Use("Range.Select").SelectArea(area_, false); }
void Range::Activate() const { Use("Range.Activate").SelectArea(area_, true); }

// The outer optional is empty when the cells differ; an empty inner one means no fill, which reads
// as white.
std::optional<long> Interior::Color() const {
    auto fill = range_.Use("Interior.Color").FillOf(range_.Area());
    if (!fill) return std::nullopt;
    return fill->value_or(0xFFFFFF);
}

// Only 0..0xFFFFFF is accepted; a negative value raises before the sheet is touched.
void Interior::SetColor(long rgb) const {
    if (rgb < 0 || rgb > 0xFFFFFF)
        throw VbError(vberr::kApplicationDefined, "Unable to set the Color property of the Interior class");
    range_.Sheet_().SetFill(range_.Area(), rgb);
}

// No fill gives xlNone; any other colour reads as its nearest palette entry, so a custom RGB does
// not round-trip.
std::optional<long> Interior::ColorIndex() const {
    auto fill = range_.Use("Interior.ColorIndex").FillOf(range_.Area());
    if (!fill) return std::nullopt;
    if (!*fill) return xlNone;
    return NearestPaletteIndex(**fill);
}

// xlNone removes the fill; 1..56 sets that palette colour; anything else raises.
void Interior::SetColorIndex(long index) const {
    if (index == xlNone) {
        range_.Sheet_().SetFill(range_.Area(), std::nullopt);
        return;
    }
    if (index < 1 || index > 56)
        throw VbError(vberr::kApplicationDefined, "Unable to set the ColorIndex property of the Interior class");
    range_.Sheet_().SetFill(range_.Area(), PaletteColor(index));
}

std::optional<bool> RangeFont::Bold() const { return range_.Use("Range.Font.Bold").BoldOf(range_.Area()); }
void RangeFont::SetBold(bool bold) const { range_.Sheet_().SetBold(range_.Area(), bold); }
std::optional<bool> RangeFont::Italic() const { return range_.Use("Range.Font.Italic").ItalicOf(range_.Area()); }
void RangeFont::SetItalic(bool italic) const { range_.Sheet_().SetItalic(range_.Area(), italic); }

Border Range::Borders(long index) const {
    // Called only for its checks, so Nothing raises 91 before the index is judged.
    Sheet_();
    if (index < xlEdgeLeft || index > 12) throw VbError(vberr::kApplicationDefined, "Unable to get the Borders property of the Range class");
    return Border(*this, index);
}

// Both directions hand the sheet the edge index and the part.
std::optional<long> Border::Get(Part part) const { return range_.Use("Range.Borders").BorderOf(range_.Area(), index_, part); }
void Border::Set(Part part, long value) const { range_.Sheet_().SetBorder(range_.Area(), index_, part, value); }

void Range::AutoFitColumns() const { Sheet_().AutoFitColumns(area_.left, area_.right); }

// Copy passes false with xlScreen and xlPicture; CopyPicture passes true with the caller's
// appearance and format.
void Range::Copy() const { Use("Range.Copy").CopyArea(area_, false, xlScreen, xlPicture); }

void Range::CopyPicture(XlPictureAppearance appearance, XlCopyPictureFormat format) const {
    Use("Range.CopyPicture").CopyArea(area_, true, appearance, format);
}

}  // namespace quillfen::excel
