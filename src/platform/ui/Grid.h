#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Value.h"

namespace quillfen::ui {

class ImageList;

// A grid column named by its key or by its position (from 1).
class GridCol {
public:
    GridCol(long position) : position_(position) {}
    GridCol(int position) : position_(position) {}
    GridCol(const char* key) : key_(key) {}
    GridCol(std::string key) : key_(std::move(key)) {}

    bool ByKey() const { return position_ == 0; }
    long Position() const { return position_; }
    const std::string& Key() const { return key_; }

private:
    long position_ = 0;
    std::string key_;
};

enum class GridCellType { kText, kCheck, kCombo };

// Results of a before-commit handler.
constexpr long kCommitRefuse = 0;
constexpr long kCommitAccept = 1;
constexpr long kCommitKeepEditing = 2;

// What a before-commit handler sees and may change: the result (preset to
// accept) and the value to commit.
struct GridCommitEdit {
    long row = 0;
    long col = 0;
    long result = kCommitAccept;
    std::string newText;
    Value newValue;
};

// What a compare handler sees: two values of the sort column; it answers
// below 0, 0 or above 0 (preset 0).
struct GridCompare {
    Value value1;
    Value value2;
    long result = 0;
};

// An item of a named drop-down list of combo cells.
struct GridComboItem {
    std::string text;
    Value value;
    long icon = -1;
};

// The data grid that every dialog with a table uses. Rows and columns count
// from 1; cell pictures count from 0 into the grid's image list. A row,
// column or key out of range raises error 9.
//
// Setting the current row or cell in code raises the selection events as a
// user's click does: CellSelectionChange for what loses the selection
// (selected False), then for what gains it (True), then AfterSelectionChange.
// In row mode every visible cell of the row is reported.
class Grid : public Control {
public:
    // Look: opaque settings kept as given, fonts, image list, redraw.
    virtual void SetOption(const std::string& name, const Value& value) = 0;
    virtual Value Option(const std::string& name) const = 0;
    virtual const Font& CellFont() const = 0;
    virtual void SetCellFont(const Font& font) = 0;
    virtual const Font& HeaderFont() const = 0;
    virtual void SetHeaderFont(const Font& font) = 0;
    virtual ImageList* GetImageList() const = 0;
    virtual void SetImageList(ImageList* list) = 0;
    virtual bool Redraw() const = 0;
    virtual void SetRedraw(bool on) = 0;
    // Whether the user may edit cells; a read-only grid refuses every edit.
    virtual bool Editable() const = 0;
    virtual void SetEditable(bool on) = 0;
    // Row mode: a click selects the whole row.
    virtual bool RowMode() const = 0;
    virtual void SetRowMode(bool on) = 0;
    virtual bool MultiSelect() const = 0;
    virtual void SetMultiSelect(bool on) = 0;

    // Drop-down lists.
    virtual void AddComboList(const std::string& name) = 0;
    virtual void AddComboItem(const std::string& list, const std::string& text, const Value& value,
                              long icon = -1) = 0;
    virtual void SetComboListFont(const std::string& list, const Font& font) = 0;
    virtual std::vector<GridComboItem> ComboItems(const std::string& list) const = 0;

    // Columns.
    virtual long AddCol(const std::string& key, const std::string& header, bool visible = true,
                        long widthPixels = -1) = 0;
    virtual long ColCount() const = 0;
    virtual long ColIndex(const GridCol& col) const = 0;
    virtual std::string ColKey(const GridCol& col) const = 0;
    virtual std::string ColHeader(const GridCol& col) const = 0;
    virtual bool ColVisible(const GridCol& col) const = 0;
    virtual void SetColVisible(const GridCol& col, bool visible) = 0;
    virtual long ColWidth(const GridCol& col) const = 0;
    virtual void SetColWidth(const GridCol& col, long pixels) = 0;
    virtual GridCellType ColCellType(const GridCol& col) const = 0;
    // The combo list name is required for combo columns.
    virtual void SetColCellType(const GridCol& col, GridCellType type, const std::string& comboList = "") = 0;
    virtual void SetColOption(const GridCol& col, const std::string& name, const Value& value) = 0;
    virtual Value ColOption(const GridCol& col, const std::string& name) const = 0;
    // Fits the width to the header and the cells' contents.
    virtual void AutoWidthCol(const GridCol& col) = 0;
    // Widens the column over the rest of the grid's width.
    virtual void StretchCol(const GridCol& col) = 0;

    // Rows. A new row is appended, so its index is the row count.
    virtual long AddRow() = 0;
    virtual void RemoveRow(long row) = 0;
    // Removes every row; the columns stay.
    virtual void Clear() = 0;
    // All rows, hidden ones included.
    virtual long RowCount() const = 0;
    virtual bool RowVisible(long row) const = 0;
    virtual void SetRowVisible(long row, bool visible) = 0;
    virtual Value RowTag(long row) const = 0;
    virtual void SetRowTag(long row, const Value& tag) = 0;
    virtual long RowHeight(long row) const = 0;
    virtual void SetRowHeight(long row, long pixels) = 0;
    virtual long DefaultRowHeight() const = 0;
    virtual void SetDefaultRowHeight(long pixels) = 0;

    // Cells.
    virtual Value CellValue(long row, const GridCol& col) const = 0;
    virtual void SetCellValue(long row, const GridCol& col, const Value& value) = 0;
    virtual long CellIcon(long row, const GridCol& col) const = 0;
    virtual void SetCellIcon(long row, const GridCol& col, long icon) = 0;
    // The text the cell shows: a combo cell shows its list item's text.
    virtual std::string CellText(long row, const GridCol& col) const = 0;
    virtual long CellBackColor(long row, const GridCol& col) const = 0;
    virtual void SetCellBackColor(long row, const GridCol& col, long colour) = 0;

    // Current row and cell; 0 or less when there is none.
    virtual long CurRow() const = 0;
    virtual long CurCol() const = 0;
    // A row of 0 or less takes the selection away.
    virtual void SetCurRow(long row) = 0;
    virtual void SetCurCell(long row, const GridCol& col) = 0;
    // The selected rows, ascending.
    virtual std::vector<long> SelectedRows() const = 0;

    // Sorts ascending on one column, stably. A custom sort asks CompareRows
    // for each pair. The current row stays with its row.
    virtual void Sort(const GridCol& col, bool custom = false) = 0;

    Event<GridCommitEdit&> BeforeCommitEdit;
    Event<long, long, bool> CellSelectionChange;
    Event<> AfterSelectionChange;
    Event<GridCompare&> CompareRows;
};

}  // namespace quillfen::ui
