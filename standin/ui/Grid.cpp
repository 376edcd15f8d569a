/*
 * Keeps a grid control's columns, rows, cells, combo lists and selection in memory, and acts on
 * them the way a script or a user would. Columns are held by value in cols_ and found from 1 by
 * position or key. Rows are heap objects in rows_, so the current-row pointer and each row's
 * selected flag follow a row through removals and sorts. Every selection change goes through
 * Select, which reports lost cells before the gained one and then raises AfterSelectionChange. The
 * User methods check what a user could reach, turn lookup errors into ScriptFailure, and write
 * edits only through Commit once BeforeCommitEdit accepts them.
 */
#include "standin/ui/Grid.h"

#include <algorithm>
#include <cmath>

#include "platform/os/Picture.h"
#include "platform/ui/ImageList.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/ScriptFailure.h"
#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

namespace {

// Marked noreturn so ColIndex can end on a call to it with no return statement after.
[[noreturn]] void OutOfRange() { throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range"); }

// Names for a message, each once: "a, b and c" (`last` between the last
// two), or past the first eight, those and how many more.
std::string Names(const std::vector<std::string>& names, const std::string& last = " and ") {
    constexpr size_t kMost = 8;
    // Duplicates are dropped and first-seen order is kept, so {"A4", "Letter", "A4"} becomes "A4
    // and Letter".
    std::vector<std::string> once;
    for (const auto& n : names)
        if (std::find(once.begin(), once.end(), n) == once.end()) once.push_back(n);
    std::string out;
    // Only the first kMost names are joined. With eleven distinct names the eighth is not the
    // last, so it is joined by ", " and the text ends "... T4, T5 and 3 more".
    for (size_t i = 0; i < once.size() && i < kMost; ++i)
        out += (i == 0 ? "" : i + 1 == once.size() ? last : ", ") + once[i];
    if (once.size() > kMost) out += " and " + std::to_string(once.size() - kMost) + " more";
    return out;
}

}  // namespace

// ---- look and lists -------------------------------------------------------

ui::Value Grid::Option(const std::string& name) const {
    // An option that was never set answers an empty Value rather than raising.
    const auto it = options_.find(name);
    return it == options_.end() ? ui::Value() : it->second;
}

void Grid::SetMultiSelect(bool on) {
    multiSelect_ = on;
    // Turning multi-select off keeps only the current row's flag, so at most that row still counts
    // as selected.
    if (!on)
        for (auto& r : rows_) r->selected = r.get() == current_;
}

void Grid::AddComboList(const std::string& name) {
    Fault("AddComboList");
    // A second list with the same name raises instead of replacing the first. A new list takes the
    // cell font in effect now; later SetCellFont calls do not change it.
    if (combos_.count(name) != 0) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    combos_[name].font = cellFont_;
}

const Grid::ComboList& Grid::List(const std::string& name) const {
    const auto it = combos_.find(name);
    if (it == combos_.end()) OutOfRange();
    return it->second;
}

void Grid::AddComboItem(const std::string& list, const std::string& text, const ui::Value& value, long icon) {
    Fault("AddComboItem");
    // List is called only so that an unknown name raises Subscript out of range; without it
    // combos_[list] would quietly create an empty list.
    List(list);
    combos_[list].items.push_back({text, value, icon});
}

void Grid::SetComboListFont(const std::string& list, const ui::Font& font) {
    // Same check as in AddComboItem: an unknown list raises instead of being created by
    // operator[].
    List(list);
    combos_[list].font = font;
}

std::vector<ui::GridComboItem> Grid::ComboItems(const std::string& list) const { return List(list).items; }

const ui::GridComboItem* Grid::ItemFor(const ColData& col, const ui::Value& value) const {
    if (col.type != ui::GridCellType::kCombo) return nullptr;
    // The first item whose value Matches the cell value wins, so items with equal values all show
    // the first one's text.
    for (const auto& item : List(col.combo).items)
        if (item.value.Matches(value)) return &item;
    return nullptr;
}

// ---- columns --------------------------------------------------------------

long Grid::AddCol(const std::string& key, const std::string& header, bool visible, long widthPixels) {
    Fault("AddCol");
    // Only non-empty keys are compared, so any number of keyless columns may exist, while a
    // repeated non-empty key raises.
    if (!key.empty() && std::any_of(cols_.begin(), cols_.end(), [&](const ColData& c) { return c.key == key; }))
        throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    ColData col;
    col.key = key;
    col.header = header;
    col.visible = visible;
    // A negative width, which is the default argument, keeps ColData's default width.
    if (widthPixels >= 0) col.width = widthPixels;
    cols_.push_back(std::move(col));
    // Every existing row gets an empty cell for the new column, so each row's cells stay as long
    // as cols_; cell access by column index relies on this.
    for (auto& r : rows_) r->cells.emplace_back();
    // The answer is the new column's 1-based position.
    return ColCount();
}

long Grid::ColIndex(const ui::GridCol& col) const {
    if (!col.ByKey()) {
        // A position is accepted as given when it is in 1..ColCount; a key finds the first column
        // whose key equals it.
        if (col.Position() < 1 || col.Position() > ColCount()) OutOfRange();
        return col.Position();
    }
    for (size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i].key == col.Key()) return static_cast<long>(i) + 1;
    OutOfRange();
}

// cols_ is mutable, which lets this const lookup hand out a writable column.
Grid::ColData& Grid::Column(const ui::GridCol& col) const { return cols_[ColIndex(col) - 1]; }

void Grid::SetColWidth(const ui::GridCol& col, long pixels) {
    // A negative width raises "Invalid property value" before the column is looked up, and the
    // width is left unchanged.
    if (pixels < 0) throw VbError(380, "Invalid property value");
    Column(col).width = pixels;
}

void Grid::SetColCellType(const ui::GridCol& col, ui::GridCellType type, const std::string& comboList) {
    // The list is checked before the column, so an unknown list raises and leaves the column's
    // type as it was. Any type other than combo clears the list name.
    if (type == ui::GridCellType::kCombo) List(comboList);
    ColData& c = Column(col);
    c.type = type;
    c.combo = type == ui::GridCellType::kCombo ? comboList : "";
}

ui::Value Grid::ColOption(const ui::GridCol& col, const std::string& name) const {
    const ColData& c = Column(col);
    const auto it = c.options.find(name);
    return it == c.options.end() ? ui::Value() : it->second;
}

// Widths in pixels at 96 dots per inch, from the fonts' real metrics.
long Grid::TextWidth(const std::string& text, const ui::Font& font) const {
    const FontSpec spec{font.name, font.size, font.bold, font.italic};
    // The measured width is scaled by 96/72 and rounded up, so a width of 30 becomes 40 pixels and
    // 30.1 becomes 41.
    return static_cast<long>(std::ceil(TextMeasurer::Current().TextWidth(text, spec) * 96.0 / 72.0));
}

void Grid::AutoWidthCol(const ui::GridCol& col) {
    Fault("AutoWidthCol");
    const long c = ColIndex(col);
    ColData& data = cols_[c - 1];
    // Every candidate width, the header's included, gets 8 pixels of padding.
    const long padding = 8;
    long width = TextWidth(data.header, headerFont_) + padding;
    for (long r = 1; r <= RowCount(); ++r) {
        // Hidden rows do not count, so the column fits only what is shown and can end up narrower
        // than before.
        if (!RowAt(r).visible) continue;
        long w = TextWidth(CellText(r, c), cellFont_) + padding;
        // A check-box column is never narrower than 13 plus padding, whatever text its value has.
        if (data.type == ui::GridCellType::kCheck) w = std::max<long>(w, 13 + padding);
        // A cell with an icon adds the list's icon width plus 2, and only when an image list is
        // set.
        if (CellAt(r, c).icon >= 0 && imageList_ != nullptr) w += imageList_->IconWidth() + 2;
        width = std::max(width, w);
    }
    data.width = width;
}

void Grid::StretchCol(const ui::GridCol& col) {
    Fault("StretchCol");
    const long c = ColIndex(col);
    long others = 0;
    // The widths of all other visible columns are summed; the stretched column's own visibility
    // plays no part.
    for (long i = 1; i <= ColCount(); ++i)
        if (i != c && cols_[i - 1].visible) others += cols_[i - 1].width;
    // The control's width is turned from twips into pixels and 2 is taken off. The column gets
    // what is left, at least 1 pixel. When the others leave room, the visible widths then add up
    // to that client width; a grid 400*15 twips wide gives 398.
    const long client = static_cast<long>(WidthTwips() / kTwipsPerPixel) - 2;
    cols_[c - 1].width = std::max<long>(client - others, 1);
}

// ---- rows and cells -------------------------------------------------------

void Grid::CheckRow(long row) const {
    // Rows are 1-based: 0, negative rows and rows past RowCount raise Subscript out of range.
    if (row < 1 || row > RowCount()) OutOfRange();
}

Grid::RowData& Grid::RowAt(long row) const {
    CheckRow(row);
    // rows_ holds unique_ptrs, so this reference stays valid while other rows are added, removed
    // or sorted. It stops being valid once its own row is removed or the grid is cleared.
    return *rows_[row - 1];
}

Grid::Cell& Grid::CellAt(long row, const ui::GridCol& col) const {
    RowData& r = RowAt(row);
    // The row is checked first, then the column; either failure raises Subscript out of range.
    return r.cells[ColIndex(col) - 1];
}

// Searches by identity. An answer of 0 means the row is no longer in the grid, which is how Commit
// detects a removed row.
long Grid::IndexOf(const RowData* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == row) return static_cast<long>(i) + 1;
    return 0;
}

long Grid::AddRow() {
    Fault("AddRow");
    auto row = std::make_unique<RowData>();
    // A new row gets one empty cell per column. It is not selected and does not become current.
    row->cells.resize(cols_.size());
    rows_.push_back(std::move(row));
    return RowCount();
}

// Removing the current row leaves the grid without one; nothing is reported.
void Grid::RemoveRow(long row) {
    Fault("RemoveRow");
    CheckRow(row);
    // Only the pointer is dropped: no selection events are raised, and CurCol answers 0 afterwards
    // because no row is current.
    if (rows_[row - 1].get() == current_) current_ = nullptr;
    rows_.erase(rows_.begin() + (row - 1));
}

void Grid::Clear() {
    Fault("Clear");
    // Columns and combo lists stay. Rows go, and no selection events are raised.
    rows_.clear();
    current_ = nullptr;
}

long Grid::RowHeight(long row) const {
    const RowData& r = RowAt(row);
    // A negative height, which every new row has, means the grid default is used, so later
    // SetDefaultRowHeight calls change such rows too.
    return r.height < 0 ? defaultRowHeight_ : r.height;
}

void Grid::SetRowHeight(long row, long pixels) {
    // Negative heights are refused, so once a row's height is set through this setter it no longer
    // follows the default.
    if (pixels < 0) throw VbError(380, "Invalid property value");
    RowAt(row).height = pixels;
}

void Grid::SetDefaultRowHeight(long pixels) {
    if (pixels < 0) throw VbError(380, "Invalid property value");
    defaultRowHeight_ = pixels;
}

std::string Grid::CellText(long row, const ui::GridCol& col) const {
    const Cell& cell = CellAt(row, col);
    const ColData& c = Column(col);
    // A combo cell shows the text of the item whose value matches, and falls back to the raw
    // value's text when none matches; a cell holding 60 shows "Process" when that item holds 60.
    if (c.type == ui::GridCellType::kCombo) {
        const ui::GridComboItem* item = ItemFor(c, cell.value);
        return item != nullptr ? item->text : cell.value.ToText();
    }
    return cell.value.ToText();
}

// ---- selection ------------------------------------------------------------

long Grid::CurRow() const { return current_ == nullptr ? -1 : IndexOf(current_); }

void Grid::SetCurRow(long row) {
    Fault("CurRow");
    // Zero or a negative row clears the selection through Select, which reports the lost row.
    if (row <= 0) {
        Select(0, 0, false);
        return;
    }
    CheckRow(row);
    long col = curCol_;
    // The current column is kept while it is still in range. Otherwise column 1 is used, or 0 when
    // there are no columns. Visibility is not checked, so a hidden column 1 may be chosen.
    if (col < 1 || col > ColCount()) col = ColCount() > 0 ? 1 : 0;
    Select(row, col, false);
}

void Grid::SetCurCell(long row, const ui::GridCol& col) {
    Fault("SetCurCell");
    if (row <= 0) {
        Select(0, 0, false);
        return;
    }
    CheckRow(row);
    // The column may be given by key or by position; ColIndex raises for an unknown one.
    Select(row, ColIndex(col), false);
}

std::vector<long> Grid::SelectedRows() const {
    std::vector<long> out;
    for (long i = 1; i <= RowCount(); ++i) {
        const RowData* r = rows_[i - 1].get();
        // Without multi-select only the current row counts, whatever flags the rows hold. Either
        // way the result is in ascending index order.
        if (multiSelect_ ? r->selected : r == current_) out.push_back(i);
    }
    return out;
}

void Grid::ReportRow(long row, long col, bool selected) {
    // In row mode one event is raised per visible column of the row and col is ignored. With a
    // hidden first column and two shown ones, a row reports (r,2) and (r,3).
    if (rowMode_) {
        for (long c = 1; c <= ColCount(); ++c)
            if (cols_[c - 1].visible) CellSelectionChange.Raise(row, c, selected);
    } else {
        CellSelectionChange.Raise(row, col, selected);
    }
}

void Grid::Select(long row, long col, bool addToSelection) {
    // The caller must already have checked row (0 means none), because rows_ is indexed directly
    // here.
    RowData* target = row > 0 ? rows_[row - 1].get() : nullptr;
    const long oldCol = curCol_;
    // The current row always counts as selected. Other rows count only under multi-select, when
    // their flag is set.
    auto wasSelected = [&](const RowData* r) { return r == current_ || (multiSelect_ && r->selected); };
    const bool targetWasSelected = target != nullptr && wasSelected(target);

    // What loses the selection, by row index, worked out before anything moves.
    std::vector<std::pair<long, long>> lost;
    if (!addToSelection) {
        for (long i = 1; i <= RowCount(); ++i) {
            const RowData* r = rows_[i - 1].get();
            if (!wasSelected(r)) continue;
            // The current row is reported at its old column; any other selected row is reported at
            // the new column.
            const long c = r == current_ ? oldCol : col;
            // The target row keeps its selection in row mode at any column; otherwise only when
            // the column is the same.
            if (r == target && (rowMode_ || c == col)) continue;  // stays selected
            lost.emplace_back(i, c);
        }
    }
    // The target gains unless its selection carries over: in row mode any selected row carries
    // over, otherwise only the current row at the same column. With row 1 current at column 1,
    // Select(3, 2, false) gives lost = {(1,1)} and gains = true.
    const bool gains = target != nullptr && !(targetWasSelected && (rowMode_ || (target == current_ && col == oldCol)));
    // With nothing to report, for example a move to another column of the same row in row mode,
    // the position moves silently.
    if (lost.empty() && !gains) {
        if (target != nullptr) {
            current_ = target;
            curCol_ = col;
        }
        return;
    }

    // All state is settled before any event, so handlers that read CurRow or SelectedRows see the
    // new selection.
    if (!addToSelection)
        for (auto& r : rows_) r->selected = false;
    current_ = target;
    // Clearing (row 0) also resets the current column to 0.
    curCol_ = target != nullptr ? col : 0;
    if (target != nullptr) target->selected = true;

    // Losses are reported first, in row order, then the gain, then one AfterSelectionChange.
    for (const auto& [r, c] : lost) ReportRow(r, c, false);
    if (gains) ReportRow(row, col, true);
    AfterSelectionChange.Raise();
}

// ---- sorting --------------------------------------------------------------

void Grid::Sort(const ui::GridCol& col, bool custom) {
    Fault("Sort");
    // c is 0-based from here on, for direct indexing into cells.
    const long c = ColIndex(col) - 1;
    // Rows are objects: the current row and the selection travel with them.
    // The order is worked out first, so a compare handler that raises leaves
    // the rows as they were.
    std::vector<RowData*> order;
    for (const auto& r : rows_) order.push_back(r.get());
    // stable_sort keeps equal rows in their present order, so ties, and pairs a handler leaves at
    // 0, do not move relative to each other.
    std::stable_sort(order.begin(), order.end(), [&](const RowData* a, const RowData* b) {
        const ui::Value& va = a->cells[c].value;
        const ui::Value& vb = b->cells[c].value;
        // A plain sort is ascending by Value::Compare.
        if (!custom) return ui::Value::Compare(va, vb) < 0;
        // A custom sort asks CompareRows with the result preset to 0; a negative answer puts the
        // first value's row first.
        ui::GridCompare args{va, vb, 0};
        CompareRows.Raise(args);
        return args.result < 0;
    });
    std::vector<std::unique_ptr<RowData>> sorted;
    sorted.reserve(rows_.size());
    for (RowData* p : order) {
        // Each sorted pointer is found in rows_ and its unique_ptr is moved, so the row objects,
        // current_ and the selection flags all survive the reordering.
        auto it = std::find_if(rows_.begin(), rows_.end(), [p](const auto& r) { return r.get() == p; });
        sorted.push_back(std::move(*it));
    }
    // rows_ is changed only here, after every compare handler has run.
    rows_ = std::move(sorted);
}

// ---- the user -------------------------------------------------------------

void Grid::UserPrepare(long row, long col) {
    // UserReachAndFocus runs first, so its failure comes before the row and column checks below.
    UserReachAndFocus();
    // These failures are ScriptFailure carrying the grid's label, not VbError, because they say
    // what a user could not do.
    if (row < 1 || row > RowCount()) throw ScriptFailure(Label() + " has no row " + std::to_string(row));
    if (!rows_[row - 1]->visible) throw ScriptFailure(Label() + " row " + std::to_string(row) + " is hidden");
    // The column must also be visible, because a user can only click a shown column.
    if (col < 1 || col > ColCount() || !cols_[col - 1].visible)
        throw ScriptFailure(Label() + " has no shown column " + std::to_string(col));
    // This is a plain click, so it replaces any multi-selection.
    Select(row, col, false);
}

void Grid::UserSelectRow(long row) {
    long col = curCol_;
    // When the current column is out of range or hidden, the first visible column is used. If no
    // column is visible, col stays 0 and UserPrepare fails naming column 0.
    if (col < 1 || col > ColCount() || !cols_[col - 1].visible) {
        col = 0;
        for (long c = 1; c <= ColCount() && col == 0; ++c)
            if (cols_[c - 1].visible) col = c;
    }
    UserPrepare(row, col);
}

void Grid::UserSelectRows(const std::vector<long>& rows) {
    if (rows.empty()) throw ScriptFailure(Label() + ": no rows to select");
    if (rows.size() > 1 && !multiSelect_) throw ScriptFailure(Label() + " selects one row at a time");
    // The first row goes through a plain click, which clears the other selection and checks reach
    // and visibility. The rest are added at the column that click chose.
    UserSelectRow(rows.front());
    for (size_t i = 1; i < rows.size(); ++i) {
        const long r = rows[i];
        // Added rows skip UserPrepare, so their range and visibility are checked here, because
        // Select does no checking of its own.
        if (r < 1 || r > RowCount() || !rows_[r - 1]->visible)
            throw ScriptFailure(Label() + " has no shown row " + std::to_string(r));
        Select(r, curCol_, true);
    }
}

long Grid::UserPickRow(const ui::GridCol& col, const std::string& text) {
    long c = 0;
    try {
        // A bad key or position becomes a ScriptFailure that names the key or position as given.
        c = ColIndex(col);
    } catch (const VbError&) {
        throw ScriptFailure(Label() + " has no column " + (col.ByKey() ? col.Key() : std::to_string(col.Position())));
    }
    std::vector<std::string> shown;
    for (long r = 1; r <= RowCount(); ++r) {
        if (!rows_[r - 1]->visible) continue;
        const std::string cell = CellText(r, c);
        // The match is exact on the text the cell shows, so combo cells match by item text. The
        // first visible match is clicked and its index is returned.
        if (cell == text) {
            UserSelectRow(r);
            return r;
        }
        // Non-empty shown texts are gathered for the failure message; Names later keeps each once
        // and cuts the list after eight.
        if (!cell.empty()) shown.push_back(cell);
    }
    // The column is named by its key, or by its position when it has no key.
    const std::string column = cols_[c - 1].key.empty() ? std::to_string(c) : cols_[c - 1].key;
    throw ScriptFailure(Label() + " has no row showing \"" + text + "\" in column " + column +
                        (shown.empty() ? ", which shows nothing in its shown rows" : ", which shows: " + Names(shown)));
}

long Grid::Commit(long row, long col, const std::string& text, const ui::Value& value, long pickedIcon) {
    // The event starts at kCommitAccept; a handler may change the result or the new value.
    ui::GridCommitEdit args{row, col, ui::kCommitAccept, text, value};
    // The row object is taken before the handler runs, because the handler may sort or remove
    // rows.
    const RowData* edited = rows_[row - 1].get();
    BeforeCommitEdit.Raise(args);
    // Any result other than accept is returned and the cell is left unchanged.
    if (args.result != ui::kCommitAccept) return args.result;
    // The handler may have moved or removed rows: the edit lands on the row it was made in.
    const long now = IndexOf(edited);
    // If the edited row was removed, or col is now past the column count, nothing is written, but
    // the accept result is still returned.
    if (now == 0 || col > ColCount()) return args.result;
    Cell& cell = rows_[now - 1]->cells[col - 1];
    // The handler's newValue is written, not the typed text, so a handler can replace what gets
    // stored.
    cell.value = args.newValue;
    const ColData& c = cols_[col - 1];
    if (c.type == ui::GridCellType::kCombo) {
        const ui::GridComboItem* item = ItemFor(c, args.newValue);
        // A combo cell's icon follows the item that matches the new value, or else the picked
        // icon. Cells of other types keep their icon.
        cell.icon = item != nullptr ? item->icon : pickedIcon;
    }
    return args.result;
}

std::string Grid::PictureName(long icon, const std::function<std::string(const std::string&)>& pictureNames) const {
    // With no name function, no image list or no icon, the answer is empty.
    if (!pictureNames || imageList_ == nullptr || icon < 0) return "";
    try {
        // Image list items are counted from 1 while icons count from 0, hence icon + 1. Any
        // VbError from the list becomes "".
        const auto picture = imageList_->ItemPicture(icon + 1);
        return picture ? pictureNames(picture->Source()) : "";
    } catch (const VbError&) {
        return "";
    }
}

long Grid::UserEditCell(long row, const ui::GridCol& col, const std::string& text,
                        const std::function<std::string(const std::string&)>& pictureNames) {
    long c = 0;
    try {
        // A bad column becomes a ScriptFailure, the same way as in UserPickRow.
        c = ColIndex(col);
    } catch (const VbError&) {
        throw ScriptFailure(Label() + " has no column " + (col.ByKey() ? col.Key() : std::to_string(col.Position())));
    }
    // UserPrepare also clicks the cell, so the selection moves even when the edit is then refused.
    UserPrepare(row, c);
    // The read-only check comes after the click, so a read-only grid still sees the selection
    // change.
    if (!editable_) throw ScriptFailure(Label() + " is read-only");
    const ColData& data = cols_[c - 1];
    switch (data.type) {
        case ui::GridCellType::kText:
            if (PictureOnly(row, c)) {
                // Nothing to type over and no list to pick from: say where a value does go.
                std::vector<std::string> taking;
                for (long k = 1; k <= ColCount(); ++k)
                    if (cols_[k - 1].visible && !PictureOnly(row, k)) taking.push_back(cols_[k - 1].key);
                const std::string picture = PictureName(rows_[row - 1]->cells[c - 1].icon, pictureNames);
                throw ScriptFailure(Label() + " row " + std::to_string(row) + ", column " + data.key +
                                    " shows only a picture" + (picture.empty() ? "" : " (" + picture + ")") +
                                    " and takes no value" +
                                    (taking.empty() ? "" : "; the columns that take one are " + Names(taking)));
            }
            // Typed text is stored as given, untrimmed, and the cell's icon stays as it is.
            return Commit(row, c, text, ui::Value(text), -1);
        case ui::GridCellType::kCheck: {
            // Only these eight spellings are accepted; any other text fails, naming that text.
            const bool on = text == "1" || text == "True" || text == "true" || text == "checked";
            if (!on && !(text == "0" || text == "False" || text == "false" || text == "unchecked"))
                throw ScriptFailure(Label() + ": a check box is set with 1 or 0, not \"" + text + "\"");
            // For the current state, any non-zero numeric value counts as checked.
            const long now = static_cast<long>(rows_[row - 1]->cells[c - 1].value.ToDouble()) != 0 ? 1 : 0;
            // Setting a box to the state it already has returns accept without raising
            // BeforeCommitEdit.
            if (now == (on ? 1 : 0)) return ui::kCommitAccept;
            return Commit(row, c, on ? "1" : "0", ui::Value(on ? 1L : 0L), -1);
        }
        case ui::GridCellType::kCombo: {
            const auto& items = List(data.combo).items;
            // Items are tried in four passes, each only when the one before found nothing: exact
            // text, trimmed text, the picture's name for items without text (compared by
            // TextEquals), and finally the value's text exactly. For example, "3" finds the item "
            // 3  " on the trimmed pass.
            const std::string wanted = VbRules::Trim(text);
            auto find = [&](auto matches) { return std::find_if(items.begin(), items.end(), matches); };
            auto it = find([&](const auto& i) { return i.text == text; });
            // For blank input the trimmed and picture passes are skipped, so blank input can match
            // only on exact text or on value.
            if (it == items.end() && !wanted.empty())
                it = find([&](const auto& i) { return VbRules::Trim(i.text) == wanted; });
            if (it == items.end() && !wanted.empty())
                it = find([&](const auto& i) { return i.text.empty() && VbRules::TextEquals(PictureName(i.icon, pictureNames), wanted); });
            if (it == items.end()) it = find([&](const auto& i) { return i.value.ToText() == text; });
            if (it == items.end()) {
                // What the list does take: its items' names, else their values.
                std::vector<std::string> names;
                // An item without text falls back to its picture's name, and unnamed items are
                // left out. The names are joined with commas only, as in "Process, Alternate
                // Process".
                for (const auto& i : items) {
                    std::string name = VbRules::Trim(i.text);
                    if (name.empty()) name = PictureName(i.icon, pictureNames);
                    if (!name.empty()) names.push_back(name);
                }
                throw ScriptFailure(Label() + " list " + data.combo + " has no item \"" + text + "\"" +
                                    (names.empty() ? " (its items have no names: give an item's value)"
                                                   : " (its items: " + Names(names, ", ") + "; or give an item's value)"));
            }
            // The item is copied because the commit handler runs before the write and could add
            // items to this list, and push_back may move the vector's storage.
            const ui::GridComboItem item = *it;
            // Commit gets the item's own text, value and icon, so the event carries the item's
            // text rather than what was typed.
            return Commit(row, c, item.text, item.value, item.icon);
        }
    }
    // Reached only for a cell type other than the three handled above.
    return ui::kCommitRefuse;
}

bool Grid::PictureOnly(long row, long col) const {
    const Cell& cell = rows_[row - 1]->cells[col - 1];
    // Only text columns qualify, and a cell that has an icon and also some text is typed over as
    // usual.
    return cols_[col - 1].type == ui::GridCellType::kText && cell.icon >= 0 && cell.value.ToText().empty();
}

long Grid::UserToggleCheck(long row, const ui::GridCol& col) {
    const long c = ColIndex(col);
    // The type is checked before UserPrepare, so a wrong column fails without any click.
    if (cols_[c - 1].type != ui::GridCellType::kCheck) throw ScriptFailure(Label() + " column is not a check box");
    UserPrepare(row, c);
    if (!editable_) throw ScriptFailure(Label() + " is read-only");
    // Toggles by the numeric value: non-zero becomes 0, anything else becomes 1. Unlike
    // UserEditCell, a toggle always raises the commit event.
    const bool on = rows_[row - 1]->cells[c - 1].value.ToDouble() != 0;
    return Commit(row, c, on ? "0" : "1", ui::Value(on ? 0L : 1L), -1);
}

}  // namespace quillfen::standin
