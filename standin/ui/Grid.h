#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Grid.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

// The stand-in data grid, one control for every dialog with a table.
class Grid : public ControlBase<ui::Grid> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "grid"; }
    bool Focusable() const override { return true; }

    void SetOption(const std::string& name, const ui::Value& value) override { options_[name] = value; }
    ui::Value Option(const std::string& name) const override;
    const ui::Font& CellFont() const override { return cellFont_; }
    void SetCellFont(const ui::Font& f) override { cellFont_ = f; }
    const ui::Font& HeaderFont() const override { return headerFont_; }
    void SetHeaderFont(const ui::Font& f) override { headerFont_ = f; }
    ui::ImageList* GetImageList() const override { return imageList_; }
    void SetImageList(ui::ImageList* list) override { imageList_ = list; }
    bool Redraw() const override { return redraw_; }
    void SetRedraw(bool on) override { redraw_ = on; }
    bool Editable() const override { return editable_; }
    void SetEditable(bool on) override { editable_ = on; }
    bool RowMode() const override { return rowMode_; }
    void SetRowMode(bool on) override { rowMode_ = on; }
    bool MultiSelect() const override { return multiSelect_; }
    void SetMultiSelect(bool on) override;

    void AddComboList(const std::string& name) override;
    void AddComboItem(const std::string& list, const std::string& text, const ui::Value& value,
                      long icon = -1) override;
    void SetComboListFont(const std::string& list, const ui::Font& font) override;
    std::vector<ui::GridComboItem> ComboItems(const std::string& list) const override;

    long AddCol(const std::string& key, const std::string& header, bool visible = true, long widthPixels = -1) override;
    long ColCount() const override { return static_cast<long>(cols_.size()); }
    long ColIndex(const ui::GridCol& col) const override;
    std::string ColKey(const ui::GridCol& col) const override { return Column(col).key; }
    std::string ColHeader(const ui::GridCol& col) const override { return Column(col).header; }
    bool ColVisible(const ui::GridCol& col) const override { return Column(col).visible; }
    void SetColVisible(const ui::GridCol& col, bool visible) override { Column(col).visible = visible; }
    long ColWidth(const ui::GridCol& col) const override { return Column(col).width; }
    void SetColWidth(const ui::GridCol& col, long pixels) override;
    ui::GridCellType ColCellType(const ui::GridCol& col) const override { return Column(col).type; }
    void SetColCellType(const ui::GridCol& col, ui::GridCellType type, const std::string& comboList = "") override;
    void SetColOption(const ui::GridCol& col, const std::string& name, const ui::Value& value) override {
        Column(col).options[name] = value;
    }
    ui::Value ColOption(const ui::GridCol& col, const std::string& name) const override;
    void AutoWidthCol(const ui::GridCol& col) override;
    void StretchCol(const ui::GridCol& col) override;

    long AddRow() override;
    void RemoveRow(long row) override;
    void Clear() override;
    long RowCount() const override { return static_cast<long>(rows_.size()); }
    bool RowVisible(long row) const override { return RowAt(row).visible; }
    void SetRowVisible(long row, bool visible) override { RowAt(row).visible = visible; }
    ui::Value RowTag(long row) const override { return RowAt(row).tag; }
    void SetRowTag(long row, const ui::Value& tag) override { RowAt(row).tag = tag; }
    long RowHeight(long row) const override;
    void SetRowHeight(long row, long pixels) override;
    long DefaultRowHeight() const override { return defaultRowHeight_; }
    void SetDefaultRowHeight(long pixels) override;

    ui::Value CellValue(long row, const ui::GridCol& col) const override { return CellAt(row, col).value; }
    void SetCellValue(long row, const ui::GridCol& col, const ui::Value& value) override {
        Fault("CellValue");
        CellAt(row, col).value = value;
    }
    long CellIcon(long row, const ui::GridCol& col) const override { return CellAt(row, col).icon; }
    void SetCellIcon(long row, const ui::GridCol& col, long icon) override {
        Fault("CellIcon");
        CellAt(row, col).icon = icon;
    }
    std::string CellText(long row, const ui::GridCol& col) const override;
    long CellBackColor(long row, const ui::GridCol& col) const override { return CellAt(row, col).backColor; }
    void SetCellBackColor(long row, const ui::GridCol& col, long colour) override {
        CellAt(row, col).backColor = colour;
    }

    long CurRow() const override;
    long CurCol() const override { return current_ == nullptr ? 0 : curCol_; }
    void SetCurRow(long row) override;
    void SetCurCell(long row, const ui::GridCol& col) override;
    std::vector<long> SelectedRows() const override;

    void Sort(const ui::GridCol& col, bool custom = false) override;

    // What a user does. Each fails the script when a user could not do it.
    // Clicks a row (the current column, or the first shown one).
    void UserSelectRow(long row);
    // Clicks the first row and Ctrl-clicks the others (multi-select grids).
    void UserSelectRows(const std::vector<long>& rows);
    // Clicks the first shown row whose cell in col shows text; answers the
    // row. Fails naming what the column shows when no row shows it.
    long UserPickRow(const ui::GridCol& col, const std::string& text);
    // Edits a cell as its kind allows: types into a text cell (not one that
    // shows only a picture), picks an item from a combo cell, sets a
    // check-box cell ("1"/"0",
    // "True"/"False"). A combo item is picked by its text (blanks around it
    // aside), by what its picture shows (pictureNames, by the picture's
    // source, for items that have only a picture), or by its value.
    // Answers the before-commit result.
    long UserEditCell(long row, const ui::GridCol& col, const std::string& text,
                      const std::function<std::string(const std::string&)>& pictureNames = {});
    // Clicks a check-box cell.
    long UserToggleCheck(long row, const ui::GridCol& col);

private:
    struct Cell {
        ui::Value value;
        long icon = -1;
        long backColor = -1;
    };
    struct RowData {
        std::vector<Cell> cells;
        bool visible = true;
        ui::Value tag;
        long height = -1;
        bool selected = false;
    };
    struct ColData {
        std::string key;
        std::string header;
        bool visible = true;
        long width = 64;
        ui::GridCellType type = ui::GridCellType::kText;
        std::string combo;
        std::map<std::string, ui::Value> options;
    };
    struct ComboList {
        std::vector<ui::GridComboItem> items;
        ui::Font font;
    };

    void CheckRow(long row) const;
    RowData& RowAt(long row) const;
    ColData& Column(const ui::GridCol& col) const;
    Cell& CellAt(long row, const ui::GridCol& col) const;
    long IndexOf(const RowData* row) const;
    const ComboList& List(const std::string& name) const;
    const ui::GridComboItem* ItemFor(const ColData& col, const ui::Value& value) const;
    // Moves the selection to (row, col) and raises the events; row 0 clears it.
    void Select(long row, long col, bool addToSelection);
    void ReportRow(long row, long col, bool selected);
    void UserPrepare(long row, long col);
    long Commit(long row, long col, const std::string& text, const ui::Value& value, long pickedIcon);
    long TextWidth(const std::string& text, const ui::Font& font) const;
    // What picture `icon` of the image list shows, by pictureNames; "" when unknown.
    std::string PictureName(long icon, const std::function<std::string(const std::string&)>& pictureNames) const;
    // A text cell that shows a picture and no text: a picture column, which
    // takes no typing.
    bool PictureOnly(long row, long col) const;

    std::map<std::string, ui::Value> options_;
    ui::Font cellFont_;
    ui::Font headerFont_;
    ui::ImageList* imageList_ = nullptr;
    bool redraw_ = true;
    bool editable_ = true;
    bool rowMode_ = false;
    bool multiSelect_ = false;
    long defaultRowHeight_ = 18;
    std::map<std::string, ComboList> combos_;
    mutable std::vector<ColData> cols_;
    std::vector<std::unique_ptr<RowData>> rows_;
    RowData* current_ = nullptr;
    long curCol_ = 0;
};

}  // namespace quillfen::standin
