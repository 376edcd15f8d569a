/*
 * Models one worksheet's contents and layout. Values live in two ordered indexes, by (row, column)
 * and by (column, row), so Find can walk in either search order. Row heights (points) and column
 * widths (pixels) are each a base size plus per-item exceptions. Fills are sheet, row, column and
 * cell layers ranked by a write sequence, while bold, italic and borders are lists of rectangles
 * in which the newest covering one wins. Members first pass Alive, which raises once MarkDeleted
 * has cleared the book or the book is closed. Writes check the area and the host's Faults entry
 * before changing anything; value writes then forget undo and raise Change.
 */
#include "standin/Worksheet.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "platform/excel/Shapes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/PageSetup.h"
#include "standin/ShapesFactory.h"
#include "standin/SystemInfo.h"
#include "standin/Workbook.h"
#include "standin/drawing/TextMeasurer.h"
#include "standin/pictures/PictureCopier.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::standin {

namespace {

// Builds the application-defined error with the given message, used for every refused area, value
// or option below.
VbError Refused(const std::string& what) { return VbError(vberr::kApplicationDefined, what); }

// Default column width: 8.43 characters, 64 pixels.
constexpr double kStandardWidth = 8.43;

// Matches `text` against a pattern in which '*' takes any run, '?' takes one character and '~'
// makes the next character literal. For example "a*c" against "abbc": the star first takes
// nothing, 'c' fails on 'b' twice, so backtracking lets the star take "bb", and then 'c' matches.
bool Wildcard(std::string_view pattern, std::string_view text, bool matchCase) {
    auto same = [&](char a, char b) {
        // Without matchCase, each pair of single characters is compared by the text rules'
        // case-insensitive equality.
        return matchCase ? a == b : VbRules::TextEquals(std::string_view(&a, 1), std::string_view(&b, 1));
    };
    // Iterative matcher with backtracking to the last '*'; '~' escapes.
    size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // Step past the star and first try letting it take nothing.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            char pc = pattern[p];
            size_t step = 1;
            bool literal = false;
            // A '~' that ends the pattern has nothing to escape and is compared as itself.
            if (pc == '~' && p + 1 < pattern.size()) {
                pc = pattern[p + 1];
                step = 2;
                literal = true;
            }
            // An escaped '?' ("~?") needs a real '?' in the text; only an unescaped one matches
            // any character.
            if ((!literal && pc == '?') || same(pc, text[t])) {
                p += step;
                ++t;
                continue;
            }
        }
        // A mismatch with no earlier star to fall back on fails the match.
        if (starP == std::string_view::npos) return false;
        // Backtrack: the last star takes one more text character, and matching resumes just after
        // the star.
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Any trailing stars match the empty rest; any other leftover pattern fails.
    return p == pattern.size();
}

// KeyOf lets SearchFrom walk both the value map, whose entries pair a key with a value, and the
// column index, whose elements are the keys themselves.
const std::pair<long, long>& KeyOf(const std::pair<const std::pair<long, long>, excel::CellValue>& cell) { return cell.first; }
const std::pair<long, long>& KeyOf(const std::pair<long, long>& key) { return key; }

// Find's walk over cells kept in search order (major, minor): the first key
// in [lo, hi) after `start` (before it, searching back) that `accept`s,
// wrapping round once, so that the start itself is tried last. Only the
// cells passed over are looked at.
template <class Ordered, class Accept>
std::optional<std::pair<long, long>> SearchFrom(const Ordered& cells, std::pair<long, long> lo, std::pair<long, long> hi,
                                                std::pair<long, long> start, bool forward, Accept accept) {
    // Keys with minor 0 bracket whole majors, so [lo, hi) spans every cell of the chosen rows or
    // columns; callers filter the minor range in `accept`.
    const auto first = cells.lower_bound(lo);
    const auto last = cells.lower_bound(hi);
    auto tryRange = [&](auto from, auto to) -> std::optional<std::pair<long, long>> {
        for (auto it = from; it != to; ++it)
            if (accept(KeyOf(*it).first, KeyOf(*it).second)) return KeyOf(*it);
        return std::nullopt;
    };
    using Reverse = std::reverse_iterator<typename Ordered::const_iterator>;
    if (forward) {
        // upper_bound skips the start, so cells after it are tried up to hi, then from lo up to
        // and including the start. With cells at rows 1, 2 and 3 of one column and a start at row
        // 2, the order is 3, 1, 2.
        const auto mid = cells.upper_bound(start);
        if (auto k = tryRange(mid, last)) return k;
        return tryRange(first, mid);
    }
    // Backward: reversing at lower_bound(start) begins at the key just before the start, then
    // wraps from the last key down to the start itself.
    const auto mid = cells.lower_bound(start);
    if (auto k = tryRange(Reverse(mid), Reverse(first))) return k;
    return tryRange(Reverse(last), Reverse(mid));
}

}  // namespace

// ---- sizes ---------------------------------------------------------------

double Worksheet::Sizes::Of(long item) const {
    // An item with no exception has the base size.
    auto it = except.find(item);
    return it == except.end() ? base : it->second;
}

// The start offset of an item is (item - 1) × base plus the extra size of the excepted items
// before it. `running` holds those extras cumulatively and is rebuilt only after a Set. Example:
// base 15 and row 3 at 30 give running [(3, 15)]; Start(5) = 4 × 15 + 15 = 75, and Start(3) = 30
// because row 3's own extra is not counted.
double Worksheet::Sizes::Start(long item) const {
    if (dirty) {
        running.clear();
        double sum = 0;
        for (const auto& [k, v] : except) {
            sum += v - base;
            running.emplace_back(k, sum);
        }
        dirty = false;
    }
    // The first exception at or after `item`; only entries before it add to the offset.
    auto it = std::lower_bound(running.begin(), running.end(), item,
                               [](const std::pair<long, double>& e, long i) { return e.first < i; });
    double before = it == running.begin() ? 0.0 : std::prev(it)->second;
    return static_cast<double>(item - 1) * base + before;
}

// Setting every item resets the base and drops all exceptions. Any narrower span stores one
// exception per item, even when the size equals the base.
void Worksheet::Sizes::Set(long first, long last, double size, long max) {
    if (first == 1 && last == max) {
        base = size;
        except.clear();
    } else {
        for (long i = first; i <= last; ++i) except[i] = size;
    }
    // The running sums are stale until Start rebuilds them.
    dirty = true;
}

// ---- life ----------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::string name)
    : book_(&book),
      faults_(book.App().GetHost().Faults()),
      name_(std::move(name)),
      maxRows_(book.App().MajorVersion() >= 12 ? 1048576 : 65536),
      maxColumns_(book.App().MajorVersion() >= 12 ? 16384 : 256),
      pageSetup_(std::make_unique<standin::PageSetup>(book.App())) {
    // Rows are kept in points and columns in pixels. The standard 8.43 characters give
    // lround(59.01) + 5 = 64 pixels.
    rows_.base = book.App().StandardRowHeight();
    columns_.base = static_cast<double>(PixelsOfWidth(kStandardWidth));
}

Worksheet::~Worksheet() = default;

void Worksheet::Alive() const {
    // A sheet detached by MarkDeleted raises an automation error; a closed book raises through its
    // own check.
    if (!book_) throw VbError(-2147221080, "Automation error");
    book_->CheckOpen();
}

Workbook& Worksheet::Book() {
    Alive();
    return *book_;
}

standin::Application& Worksheet::App() { return Book().App(); }
VbLocale Worksheet::Locale() { return App().GetHost().System().Locale(); }

void Worksheet::MarkDeleted() {
    // Detached from its book, every later member that passes Alive raises. The shapes are dropped
    // with the book.
    book_ = nullptr;
    shapes_.reset();
}

std::string Worksheet::Name() {
    Alive();
    return name_;
}

void Worksheet::SetName(const std::string& name) {
    Alive();
    // Passing this sheet as the exception lets a sheet keep its own name or change only its case.
    book_->CheckSheetName(name, this);
    name_ = name;
}

long Worksheet::Index() { return Book().IndexOf(*this); }
void Worksheet::Activate() { Book().ActivateSheet(*this); }

void Worksheet::Delete() {
    App().GetHost().Faults().Check("Worksheet.Delete");
    // The Faults check comes first; RemoveSheet's result, false when the user declined, is not
    // passed on.
    Book().RemoveSheet(*this);
}

excel::Workbook& Worksheet::Parent() { return Book(); }
excel::Application& Worksheet::Application() { return App(); }

excel::Shapes& Worksheet::Shapes() {
    Alive();
    if (!shapes_) shapes_ = CreateShapes(*this);
    return *shapes_;
}

excel::PageSetup& Worksheet::PageSetup() {
    Alive();
    return *pageSetup_;
}

// The comma operator runs Alive before the flag is read.
bool Worksheet::DisplayPageBreaks() { return Alive(), pageBreaks_; }
void Worksheet::SetDisplayPageBreaks(bool show) {
    Alive();
    pageBreaks_ = show;
}

bool Worksheet::DisplayGridlines() { return Alive(), gridlines_; }
void Worksheet::SetDisplayGridlines(bool show) {
    Alive();
    gridlines_ = show;
}

excel::EventConnection Worksheet::OnChange(std::function<void(const excel::Range&)> handler) {
    Alive();
    return change_.Connect(std::move(handler));
}

void Worksheet::RaiseChange(const excel::CellArea& area) {
    // Every worksheet and workbook event passes the application's gate.
    if (!App().EnableEvents()) return;
    // The event's range is the whole written area, even where cells were already empty.
    change_.Raise(excel::Range(Self(), area));
}

// ---- cells ---------------------------------------------------------------

void Worksheet::Called(std::string_view member) { faults_.Count(member); }

// An area must lie within 1..maxRows_ and 1..maxColumns_ with bottom ≥ top and right ≥ left; the
// grid is larger from major version 12 on.
void Worksheet::CheckArea(const excel::CellArea& a) {
    Alive();
    if (a.top < 1 || a.left < 1 || a.bottom < a.top || a.right < a.left || a.bottom > maxRows_ || a.right > maxColumns_)
        throw Refused("Application-defined or object-defined error");
}

// Turns typed text into a cell value. A leading apostrophe keeps the rest as text. TRUE and FALSE
// are matched in any case after trimming, and numbers are parsed by the locale, with a trailing
// '%' dividing by 100 ("50%" gives 0.5). Non-finite results and all other text keep the original,
// untrimmed string.
excel::CellValue Worksheet::InferValue(const std::string& text, const VbLocale& locale) {
    if (text.empty()) return std::monostate{};
    if (text[0] == '\'') return text.substr(1);
    std::string t = VbRules::Trim(text);
    if (VbRules::TextEquals(t, "TRUE")) return true;
    if (VbRules::TextEquals(t, "FALSE")) return false;
    // The host reads no &H numbers and no D exponents in cells.
    bool odd = t.find('&') != std::string::npos || t.find_first_of("dD") != std::string::npos;
    if (!odd) {
        bool percent = !t.empty() && t.back() == '%';
        std::string number = percent ? t.substr(0, t.size() - 1) : t;
        if (auto v = VbRules::ParseNumber(number, locale); v && std::isfinite(*v)) return percent ? *v / 100 : *v;
    }
    return text;
}

// Formats a value as the cell shows it: numbers in %.11G, so 1/3 shows "0.33333333333" and 1e12
// shows "1E+12". The point is replaced by the locale's decimal separator.
std::string Worksheet::DisplayText(const excel::CellValue& value, const VbLocale& locale) {
    if (auto d = std::get_if<double>(&value)) {
        // General: up to 11 significant digits, no trailing zeros.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.11G", *d);
        // Any zero, including negative zero, shows as "0".
        std::string s = *d == 0 ? "0" : buf;
        for (char& c : s)
            if (c == '.') c = locale.decimalSeparator;
        return s;
    }
    if (auto s = std::get_if<std::string>(&value)) return *s;
    if (auto b = std::get_if<bool>(&value)) return *b ? "TRUE" : "FALSE";
    // An empty value, and any other alternative, shows as the empty string.
    return "";
}

excel::CellValue Worksheet::CellValueAt(long row, long column) {
    Alive();
    auto it = cells_.find({row, column});
    // A cell with no stored entry reads as the empty value.
    return it == cells_.end() ? excel::CellValue() : it->second;
}

std::string Worksheet::CellText(long row, long column) { return DisplayText(CellValueAt(row, column), Locale()); }

void Worksheet::Put(const excel::CellArea& area, const excel::CellValue& value) {
    CheckArea(area);
    excel::CellValue v = value;
    // Strings pass through InferValue first, so writing "12" stores the number 12.
    if (auto s = std::get_if<std::string>(&value)) v = InferValue(*s, Locale());
    // Writing an empty value erases stored cells in the area from both indexes; FirstValueIn keeps
    // this to rows that hold values.
    if (excel::IsEmpty(v)) {
        for (auto it = FirstValueIn(cells_.lower_bound({area.top, area.left}), area); it != cells_.end();
             it = FirstValueIn(cells_.erase(it), area))
            cellsByColumn_.erase({it->first.second, it->first.first});
        return;
    }
    long long count = static_cast<long long>(area.bottom - area.top + 1) * (area.right - area.left + 1);
    // A block of up to 4,000,000 cells is stored (2000 × 2000 is allowed); more raises error 7.
    if (count > 4000000) throw VbError(7, "Out of memory");
    for (long r = area.top; r <= area.bottom; ++r)
        for (long c = area.left; c <= area.right; ++c) {
            cells_[{r, c}] = v;
            cellsByColumn_.insert({c, r});
        }
}

void Worksheet::SetCellValues(const excel::CellArea& area, const excel::CellValue& value) {
    // The Faults check runs before the write; undo is forgotten and Change raised only after Put
    // has succeeded.
    App().GetHost().Faults().Check("Range.Value");
    Put(area, value);
    App().ForgetUndo();
    RaiseChange(area);
}

void Worksheet::ClearCells(const excel::CellArea& area, bool formatsToo) {
    // The check is named by the variant. Clearing formats also resets fill, bold and italic, each
    // through its own setter and that setter's Faults check; Change is raised once, at the end.
    App().GetHost().Faults().Check(formatsToo ? "Range.Clear" : "Range.ClearContents");
    Put(area, std::monostate{});
    App().ForgetUndo();
    if (formatsToo) {
        SetFill(area, std::nullopt);
        SetBold(area, false);
        SetItalic(area, false);
    }
    RaiseChange(area);
}

long Worksheet::CountValues(const excel::CellArea& a) {
    Alive();
    long n = 0;
    // Counts only stored values inside the area.
    for (auto it = FirstValueIn(cells_.lower_bound({a.top, a.left}), a); it != cells_.end(); it = FirstValueIn(std::next(it), a)) ++n;
    return n;
}

// Returns the first stored cell at or after `it` inside the area, or end. An entry left of the
// area jumps to the area's left column on that row; one right of it jumps to the next row. In
// B2:C3, an entry at (2, 5) jumps to (3, 2). cellsVisited_ counts the entries looked at.
Worksheet::CellMap::iterator Worksheet::FirstValueIn(CellMap::iterator it, const excel::CellArea& area) {
    // Only the area's rows that hold values are visited, and in each only
    // its own columns: a run clears its entry cells one at a time on a
    // sheet that may hold a whole pasted block.
    while (it != cells_.end() && it->first.first <= area.bottom) {
        ++cellsVisited_;
        const auto [r, c] = it->first;
        if (c < area.left) {
            it = cells_.lower_bound({r, area.left});
        } else if (c > area.right) {
            // Past the right edge on the area's last row, nothing further can be inside.
            if (r >= area.bottom) return cells_.end();
            it = cells_.lower_bound({r + 1, area.left});
        } else {
            return it;
        }
    }
    return cells_.end();
}

std::vector<std::pair<excel::CellArea, excel::CellValue>> Worksheet::ValueCells() const {
    std::vector<std::pair<excel::CellArea, excel::CellValue>> out;
    // One single-cell area per stored value, in row-then-column order.
    for (const auto& [key, v] : cells_) out.push_back({{key.first, key.second, key.first, key.second}, v});
    return out;
}

// ---- geometry ------------------------------------------------------------

long Worksheet::PixelsOfWidth(double characters) {
    // A character is 7 pixels of the standard font plus 5 pixels of padding;
    // below one character the padding shrinks with the width.
    if (characters <= 0) return 0;
    // Example: 0.5 characters give 6 pixels; 8.43 give 64.
    if (characters < 1) return std::lround(characters * 12);
    return std::lround(characters * 7) + 5;
}

double Worksheet::WidthOfPixels(long pixels) {
    // The inverse of PixelsOfWidth, rounded to hundredths: 64 pixels give 59/7 = 8.428, so 8.43; 6
    // pixels give 0.5.
    double w = pixels < 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
    return std::round(w * 100) / 100;
}

double Worksheet::RowTop(long row) {
    Alive();
    // Rows are stored in points, so the start is returned as is.
    return rows_.Start(row);
}

double Worksheet::ColumnLeft(long column) {
    Alive();
    // Columns are stored in pixels; × 0.75 converts to points.
    return columns_.Start(column) * 0.75;
}

// A binary search for the largest row whose start is ≤ top. Taking the upper middle keeps lo
// moving when hi = lo + 1. With 15-point rows, top 15 gives row 2, and any point above row 1 gives
// 1.
long Worksheet::RowAt(double top) {
    Alive();
    // The last row starting at or before the point: a point on a border
    // belongs to the row below it.
    long lo = 1, hi = maxRows_;
    while (lo < hi) {
        long mid = lo + (hi - lo + 1) / 2;
        if (rows_.Start(mid) <= top) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

long Worksheet::ColumnAt(double left) {
    Alive();
    long lo = 1, hi = maxColumns_;
    while (lo < hi) {
        long mid = lo + (hi - lo + 1) / 2;
        // The same search over column starts converted to points.
        if (columns_.Start(mid) * 0.75 <= left) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

double Worksheet::StandardHeight() {
    Alive();
    return App().StandardRowHeight();
}

double Worksheet::StandardWidth() {
    Alive();
    return kStandardWidth;
}

std::optional<double> Worksheet::UniformRowHeight(long first, long last) {
    Alive();
    // The first row's height is the reference.
    double h = rows_.Of(first);
    long excepted = 0;
    for (auto it = rows_.except.lower_bound(first); it != rows_.except.end() && it->first <= last; ++it) {
        // Every exception in [first, last] must equal the reference.
        if (it->second != h) return std::nullopt;
        ++excepted;
    }
    // When some rows in the span have no exception they take the base height, which must then
    // match too. Example: base 15 and row 2 at 30 give nothing for rows 1 to 3.
    if (excepted < last - first + 1 && rows_.base != h) return std::nullopt;
    return h;
}

double Worksheet::RowHeightPoints(long row) {
    Alive();
    return rows_.Of(row);
}

void Worksheet::SetRowHeights(long first, long last, double points) {
    App().GetHost().Faults().Check("Range.RowHeight");
    // Written as a negated range test so that NaN is refused as well.
    if (!(points >= 0 && points <= 409.5)) throw Refused("Unable to set the RowHeight property of the Range class");
    // Heights snap to whole pixels (0.75 pt).
    rows_.Set(first, last, std::round(points / 0.75) * 0.75, maxRows_);
}

std::optional<double> Worksheet::UniformColumnWidth(long first, long last) {
    Alive();
    auto pixelsOf = [&](long c) { return columns_.Of(c); };
    double px = pixelsOf(first);
    long excepted = 0;
    // Exceptions within [first, last]; the reference is the first column's pixel width.
    for (auto it = columns_.except.lower_bound(first); it != columns_.except.upper_bound(last); ++it) {
        if (it->second != px) return std::nullopt;
        ++excepted;
    }
    if (excepted < last - first + 1 && columns_.base != px) return std::nullopt;
    // Reported in characters, converted from the stored pixels.
    return WidthOfPixels(static_cast<long>(px));
}

// 64 pixels × 0.75 = 48 points.
double Worksheet::StandardColumnPoints() { return static_cast<double>(PixelsOfWidth(kStandardWidth)) * 0.75; }

// Only columns with their own width, in points; after a whole-sheet width write there are none.
std::map<long, double> Worksheet::OwnColumnWidths() const {
    std::map<long, double> points;
    for (const auto& [column, pixels] : columns_.except) points[column] = pixels * 0.75;
    return points;
}

double Worksheet::ColumnWidthPoints(long column) {
    Alive();
    return columns_.Of(column) * 0.75;
}

void Worksheet::SetColumnWidths(long first, long last, double characters) {
    App().GetHost().Faults().Check("Range.ColumnWidth");
    if (!(characters >= 0 && characters <= 255))
        throw Refused("Unable to set the ColumnWidth property of the Range class");
    // Stored as whole pixels, so a read-back is rounded: 10.1 characters become 76 pixels and read
    // back as 10.14.
    columns_.Set(first, last, static_cast<double>(PixelsOfWidth(characters)), maxColumns_);
    // Records which columns had a width set explicitly, for ColumnWidthSet; a whole-sheet write
    // marks all of them.
    if (first == 1 && last == maxColumns_) allWidthsSet_ = true;
    else
        for (long c = first; c <= last; ++c) widthSet_[c] = true;
}

bool Worksheet::ColumnWidthSet(long column) const { return allWidthsSet_ || widthSet_.count(column) != 0; }

// ---- fills ---------------------------------------------------------------

std::optional<long> Worksheet::FillAt(long row, long column) const {
    // Of the sheet, row, column and cell layers that cover the cell, the one with the highest
    // sequence wins. No covering layer, or a winning layer written without a colour, gives no
    // fill.
    const Fill* best = sheetFill_ ? &*sheetFill_ : nullptr;
    auto consider = [&](const Fill* f) {
        if (f && (!best || f->seq > best->seq)) best = f;
    };
    if (auto it = rowFills_.find(row); it != rowFills_.end()) consider(&it->second);
    if (auto it = columnFills_.find(column); it != columnFills_.end()) consider(&it->second);
    if (auto it = cellFills_.find({row, column}); it != cellFills_.end()) consider(&it->second);
    return best ? best->rgb : std::nullopt;
}

// The outer optional is empty when the cells' fills differ; the inner one is the common fill, or
// no fill.
std::optional<std::optional<long>> Worksheet::FillOf(const excel::CellArea& a) {
    CheckArea(a);
    // A cell's fill depends only on its row layer, column layer and own
    // layer: looking at the rows and columns with layers, one plain row and
    // column, and the cells with their own fill covers every distinct fill.
    std::set<long> cellRows, cellColumns;
    for (const auto& [key, f] : cellFills_) {
        cellRows.insert(key.first);
        cellColumns.insert(key.second);
    }
    // Row or column candidates: every index in range with its own layer, plus the first index that
    // has neither a layer nor a cell fill, to stand for all plain ones. lo is used when none is
    // plain.
    auto pick = [](long lo, long hi, const std::map<long, Fill>& layer, const std::set<long>& busy) {
        std::vector<long> out;
        for (auto it = layer.lower_bound(lo); it != layer.end() && it->first <= hi; ++it) out.push_back(it->first);
        for (long i = lo; i <= hi; ++i)
            if (!layer.count(i) && !busy.count(i)) {
                out.push_back(i);
                break;
            }
        if (out.empty()) out.push_back(lo);
        return out;
    };
    std::optional<std::optional<long>> common;
    // The first fill seen becomes the reference; any later difference stops the scan.
    auto see = [&](long r, long c) {
        auto f = FillAt(r, c);
        if (!common) common = f;
        return *common == f;
    };
    for (long r : pick(a.top, a.bottom, rowFills_, cellRows))
        for (long c : pick(a.left, a.right, columnFills_, cellColumns))
            if (!see(r, c)) return std::nullopt;
    // Cells with their own fill inside the area are compared one by one.
    for (const auto& [key, f] : cellFills_)
        if (key.first >= a.top && key.first <= a.bottom && key.second >= a.left && key.second <= a.right)
            if (!see(key.first, key.second)) return std::nullopt;
    return common;
}

void Worksheet::SetFill(const excel::CellArea& a, std::optional<long> rgb) {
    CheckArea(a);
    App().GetHost().Faults().Check("Interior.Color");
    // Each write takes a fresh sequence number, so it outranks every earlier layer in FillAt.
    Fill f{++fillSeq_, rgb};
    bool wholeRows = a.left == 1 && a.right == maxColumns_;
    bool wholeColumns = a.top == 1 && a.bottom == maxRows_;
    auto dropCells = [&](auto inside) {
        for (auto it = cellFills_.begin(); it != cellFills_.end();)
            it = inside(it->first.first, it->first.second) ? cellFills_.erase(it) : std::next(it);
    };
    // Whole rows and whole columns at once means the whole sheet.
    if (wholeRows && wholeColumns) {
        // A whole-sheet write collapses every layer.
        sheetFill_ = f;
        rowFills_.clear();
        columnFills_.clear();
        cellFills_.clear();
    } else if (wholeRows) {
        for (long r = a.top; r <= a.bottom; ++r) rowFills_[r] = f;
        // Cell fills in the written rows are dropped; the newer row layer would hide them anyway.
        dropCells([&](long r, long) { return r >= a.top && r <= a.bottom; });
    } else if (wholeColumns) {
        for (long c = a.left; c <= a.right; ++c) columnFills_[c] = f;
        dropCells([&](long, long c) { return c >= a.left && c <= a.right; });
    } else {
        long long count = static_cast<long long>(a.bottom - a.top + 1) * (a.right - a.left + 1);
        // The same 4,000,000-cell limit as value writes.
        if (count > 4000000) throw VbError(7, "Out of memory");
        for (long r = a.top; r <= a.bottom; ++r)
            for (long c = a.left; c <= a.right; ++c) cellFills_[{r, c}] = f;
    }
}

bool Worksheet::FlagLayers::At(long row, long column) const {
    // The newest rectangle covering the cell decides; none means off.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const auto& a = it->area;
        if (row >= a.top && row <= a.bottom && column >= a.left && column <= a.right) return it->on;
    }
    return false;
}

namespace {

// The value of a block whose cells are covered by layers of rectangles
// (later ones win): the layers cut the block into rectangles of one value
// each, so one cell of each rectangle tells, however large the block.
// Nothing when the cells differ.
template <class Layer, class At>
auto UniformOver(const excel::CellArea& a, const std::vector<Layer>& layers, At at)
    -> std::optional<decltype(at(0L, 0L))> {
    // Probe rows and columns: the area's top-left plus, for each overlapping layer, its first row
    // and column and the first ones past its end, clipped to the area. Each resulting grid cell
    // has one value. Example: area A1:D4 with a layer on B2:C3 gives rows {1, 2, 4} and columns
    // {1, 2, 4}, so 9 probes.
    std::vector<long> rows{a.top};
    std::vector<long> columns{a.left};
    for (const auto& layer : layers) {
        const auto& l = layer.area;
        if (l.bottom < a.top || l.top > a.bottom || l.right < a.left || l.left > a.right) continue;
        rows.push_back(std::max(l.top, a.top));
        if (l.bottom < a.bottom) rows.push_back(l.bottom + 1);
        columns.push_back(std::max(l.left, a.left));
        if (l.right < a.right) columns.push_back(l.right + 1);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const auto first = at(a.top, a.left);
    for (long r : rows)
        for (long c : columns)
            if (at(r, c) != first) return std::nullopt;
    return first;
}

bool Covers(const excel::CellArea& outer, const excel::CellArea& inner) {
    return inner.top >= outer.top && inner.bottom <= outer.bottom && inner.left >= outer.left &&
           inner.right <= outer.right;
}

}  // namespace

std::optional<bool> Worksheet::FlagOf(const excel::CellArea& a, const FlagLayers& flag) {
    CheckArea(a);
    return UniformOver(a, flag.layers, [&flag](long r, long c) { return flag.At(r, c); });
}

void Worksheet::FlagLayers::Set(const excel::CellArea& a, bool on) {
    // Earlier writes wholly under this one no longer show.
    std::erase_if(layers, [&](const Layer& layer) { return Covers(a, layer.area); });
    // Clearing with no layers left adds nothing, since an uncovered cell already reads false.
    if (!on && layers.empty()) return;
    layers.push_back({a, on});
}

void Worksheet::SetFlag(const excel::CellArea& a, bool on, FlagLayers& flag, const char* member) {
    // The area is checked before the Faults entry named by `member`.
    CheckArea(a);
    App().GetHost().Faults().Check(member);
    flag.Set(a, on);
}

std::optional<bool> Worksheet::BoldOf(const excel::CellArea& a) { return FlagOf(a, bold_); }
void Worksheet::SetBold(const excel::CellArea& a, bool bold) { SetFlag(a, bold, bold_, "Range.Font.Bold"); }
std::optional<bool> Worksheet::ItalicOf(const excel::CellArea& a) { return FlagOf(a, italic_); }
void Worksheet::SetItalic(const excel::CellArea& a, bool italic) { SetFlag(a, italic, italic_, "Range.Font.Italic"); }

long Worksheet::BorderAt(long row, long column, long index, excel::Border::Part part) const {
    // The newest layer for this edge index and part that covers the cell wins.
    for (auto it = borderLayers_.rbegin(); it != borderLayers_.rend(); ++it) {
        const auto& a = it->area;
        if (it->index == index && it->part == part && row >= a.top && row <= a.bottom && column >= a.left &&
            column <= a.right)
            return it->value;
    }
    // Without a layer: no line, thin weight, automatic colour.
    switch (part) {
        case excel::Border::Part::LineStyle: return excel::xlLineStyleNone;
        case excel::Border::Part::Weight: return excel::xlThin;
        case excel::Border::Part::ColorIndex: return excel::xlColorIndexAutomatic;
    }
    return 0;
}

std::optional<long> Worksheet::BorderOf(const excel::CellArea& a, long index, excel::Border::Part part) {
    CheckArea(a);
    std::vector<BorderLayer> layers;
    // Only layers for this edge and part take part, so unrelated borders do not add probe lines.
    for (const auto& l : borderLayers_)
        if (l.index == index && l.part == part) layers.push_back(l);
    return UniformOver(a, layers, [&](long r, long c) { return BorderAt(r, c, index, part); });
}

void Worksheet::SetBorder(const excel::CellArea& a, long index, excel::Border::Part part, long value) {
    CheckArea(a);
    App().GetHost().Faults().Check("Range.Borders");
    // Accepted values per part: the listed line-style codes; the four weights; for colour,
    // automatic, none or an index from 1 to 56.
    const bool valid = part == excel::Border::Part::LineStyle
                           ? (value == excel::xlLineStyleNone || value == excel::xlContinuous || value == 4 || value == 5 ||
                              value == 13 || value == -4115 || value == -4118 || value == -4119)
                       : part == excel::Border::Part::Weight
                           ? (value == excel::xlHairline || value == excel::xlThin || value == excel::xlMedium ||
                              value == excel::xlThick)
                           : (value == excel::xlColorIndexAutomatic || value == excel::xlNone ||
                              (value >= 1 && value <= 56));
    if (!valid) throw Refused("Unable to set the property of the Border class");
    // Earlier layers of the same edge and part lying wholly under the new one are dropped.
    std::erase_if(borderLayers_, [&](const BorderLayer& l) { return l.index == index && l.part == part && Covers(a, l.area); });
    borderLayers_.push_back({a, index, part, value});
}

// Sets each column in [first, last] that holds non-empty displayed text to fit its widest text,
// measured in the standard font with the cell's bold and italic; other columns keep their widths.
// Each resize passes SetColumnWidths' own checks.
void Worksheet::AutoFitColumns(long first, long last) {
    Alive();
    App().GetHost().Faults().Check("Range.AutoFit");
    const std::string fontName = App().StandardFont();
    const double fontSize = App().StandardFontSize();
    std::map<long, double> widest;  // column -> points
    for (const auto& [cell, value] : cells_) {
        const long c = cell.second;
        if (c < first || c > last) continue;
        const std::string text = CellText(cell.first, c);
        if (text.empty()) continue;
        const FontSpec font{fontName, fontSize, bold_.At(cell.first, c), italic_.At(cell.first, c)};
        widest[c] = std::max(widest[c], TextMeasurer::Current().TextWidth(text, font));
    }
    for (const auto& [c, points] : widest) {
        // The text plus the cell's padding, in whole pixels.
        const long pixels = static_cast<long>(std::ceil(points / 0.75)) + 5;
        SetColumnWidths(c, c, std::min(255.0, WidthOfPixels(pixels)));
    }
}

// Every fill layer as a rectangle, oldest first, so painting them in order reproduces FillAt.
std::vector<std::pair<excel::CellArea, std::optional<long>>> Worksheet::FillLayers() const {
    std::vector<std::tuple<unsigned long, excel::CellArea, std::optional<long>>> all;
    if (sheetFill_) all.push_back({sheetFill_->seq, {1, 1, maxRows_, maxColumns_}, sheetFill_->rgb});
    for (const auto& [r, f] : rowFills_) all.push_back({f.seq, {r, 1, r, maxColumns_}, f.rgb});
    for (const auto& [c, f] : columnFills_) all.push_back({f.seq, {1, c, maxRows_, c}, f.rgb});
    for (const auto& [k, f] : cellFills_) all.push_back({f.seq, {k.first, k.second, k.first, k.second}, f.rgb});
    std::stable_sort(all.begin(), all.end(), [](auto& x, auto& y) { return std::get<0>(x) < std::get<0>(y); });
    std::vector<std::pair<excel::CellArea, std::optional<long>>> out;
    for (auto& [seq, area, rgb] : all) out.push_back({area, rgb});
    return out;
}

// The bounding box of stored values, cells with their own fill, and bold or italic blocks other
// than whole rows or columns. Row and column fills are then added; an empty sheet gives A1.
excel::Range Worksheet::UsedRange() {
    Alive();
    faults_.Count("Worksheet.UsedRange");
    // Values and formatted cells, empty or not.
    long top = 0, left = 0, bottom = 0, right = 0;
    auto add = [&](long r1, long c1, long r2, long c2) {
        if (top == 0) {
            top = r1, left = c1, bottom = r2, right = c2;
            return;
        }
        top = std::min(top, r1), left = std::min(left, c1);
        bottom = std::max(bottom, r2), right = std::max(right, c2);
    };
    for (const auto& [k, v] : cells_) add(k.first, k.second, k.first, k.second);
    for (const auto& [k, f] : cellFills_) add(k.first, k.second, k.first, k.second);
    // A bold or italic block counts as a fill of its cells does; whole rows
    // and columns are left to the fill layers' rule.
    for (const FlagLayers* flag : {&bold_, &italic_})
        for (const auto& layer : flag->layers) {
            const auto& a = layer.area;
            bool whole = (a.left == 1 && a.right == maxColumns_) || (a.top == 1 && a.bottom == maxRows_);
            if (!whole) add(a.top, a.left, a.bottom, a.right);
        }
    long rowsTop = 0, rowsBottom = 0, colsLeft = 0, colsRight = 0;
    if (!rowFills_.empty()) rowsTop = rowFills_.begin()->first, rowsBottom = rowFills_.rbegin()->first;
    if (!columnFills_.empty()) colsLeft = columnFills_.begin()->first, colsRight = columnFills_.rbegin()->first;
    // Filled rows span the columns found so far, else the filled columns, else column 1. Example:
    // only row 5 filled gives $A$5. Rows are added before columns so that column fills then span
    // those rows.
    if (rowsTop) add(rowsTop, left ? left : (colsLeft ? colsLeft : 1), rowsBottom, right ? right : (colsRight ? colsRight : 1));
    if (colsLeft) add(top ? top : 1, colsLeft, bottom ? bottom : 1, colsRight);
    if (top == 0) return excel::Range(Self(), {1, 1, 1, 1});
    return excel::Range(Self(), {top, left, bottom, right});
}

// ---- find and select -----------------------------------------------------

excel::Range Worksheet::FindIn(const excel::CellArea& area, const std::string& what, const excel::Range& after,
                               const excel::FindOptions& o) {
    CheckArea(area);
    App().GetHost().Faults().Check("Range.Find");
    // Every option must be one of its listed values; otherwise the Find error is raised before any
    // search.
    bool valid = (o.lookIn == excel::xlFormulas || o.lookIn == excel::xlValues || o.lookIn == excel::xlComments) &&
                 (o.lookAt == excel::xlWhole || o.lookAt == excel::xlPart) &&
                 (o.searchOrder == excel::xlByRows || o.searchOrder == excel::xlByColumns) &&
                 (o.searchDirection == excel::xlNext || o.searchDirection == excel::xlPrevious);
    if (!valid) throw Refused("Unable to get the Find property of the Range class");
    long ar = area.top, ac = area.left;
    // `after` must be on this sheet with its top-left inside the area. The search starts just past
    // that cell, and by default past the area's top-left, which is then tried last.
    if (after) {
        const auto& x = after.Area();
        if (after.Sheet().get() != this || x.top < area.top || x.top > area.bottom || x.left < area.left ||
            x.left > area.right)
            throw Refused("Unable to get the Find property of the Range class");
        ar = x.top;
        ac = x.left;
    }
    if (what.empty() || o.lookIn == excel::xlComments) return excel::Range();  // no comments on the stand-in's sheets
    // Part matching wraps the text in stars; wildcards inside `what` still apply.
    const std::string pattern = o.lookAt == excel::xlPart ? "*" + what + "*" : what;
    const auto locale = Locale();
    auto matches = [&](long r, long c) {
        auto it = cells_.find({r, c});
        // Only stored cells can match, compared by their displayed text, so a number is matched as
        // it shows, with the locale's separator.
        return it != cells_.end() && Wildcard(pattern, DisplayText(it->second, locale), o.matchCase);
    };
    std::optional<std::pair<long, long>> found;
    if (o.searchOrder == excel::xlByRows) {
        // Row order walks the value map over the area's rows, filtering columns in `accept`.
        found = SearchFrom(cells_, {area.top, 0}, {area.bottom + 1, 0}, {ar, ac}, o.searchDirection == excel::xlNext,
                           [&](long r, long c) { return c >= area.left && c <= area.right && matches(r, c); });
    } else {
        found = SearchFrom(cellsByColumn_, {area.left, 0}, {area.right + 1, 0}, {ac, ar}, o.searchDirection == excel::xlNext,
                           [&](long c, long r) { return r >= area.top && r <= area.bottom && matches(r, c); });
        // The column index holds (column, row) keys, so the hit is swapped back.
        if (found) found = std::pair<long, long>{found->second, found->first};
    }
    if (!found) return excel::Range();
    return excel::Range(Self(), {found->first, found->second, found->first, found->second});
}

void Worksheet::SelectArea(const excel::CellArea& area, bool activateOnly) {
    CheckArea(area);
    // Only the active sheet can select or activate cells.
    if (App().ActiveSheet().get() != this)
        throw Refused(std::string(activateOnly ? "Activate" : "Select") + " method of Range class failed");
    bool inside = area.top >= selection_.top && area.top <= selection_.bottom && area.left >= selection_.left &&
                  area.left <= selection_.right;
    // Activate inside the current selection keeps it and just moves the active cell; anything else
    // replaces the selection.
    if (!activateOnly || !inside) selection_ = area;
    // Selecting cells ends a selection of shapes.
    if (!activateOnly) {
        // Shapes() builds the shapes on first use; shapes of any other type are left as they are.
        if (auto* shapes = dynamic_cast<StandinShapes*>(&Shapes())) shapes->ClearSelection();
    }
    activeRow_ = area.top;
    activeColumn_ = area.left;
}

void Worksheet::CopyArea(const excel::CellArea& area, bool asPicture, excel::XlPictureAppearance appearance,
                         excel::XlCopyPictureFormat format) {
    CheckArea(area);
    PictureCopier::CopyRange(*this, area, asPicture, appearance, format);
}

// The sheet's own name first, then the workbook's, as FindName orders them.
std::optional<excel::Range> Worksheet::DefinedName(const std::string& name) { return Book().FindName(name, *this); }

excel::Range Worksheet::SelectionRange() { return excel::Range(Self(), selection_); }
excel::Range Worksheet::ActiveCellRange() { return excel::Range(Self(), {activeRow_, activeColumn_, activeRow_, activeColumn_}); }

}  // namespace quillfen::standin
