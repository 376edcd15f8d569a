#pragma once

#include <array>
#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen {

namespace excel {
class Worksheet;
}
namespace ui {
class Grid;
class Label;
class ListBox;
class PushButton;
}  // namespace ui

// " Shape Selection Tool": lists the shapes of the active worksheet, group
// members one by one, with their kind, cell and text; the user ticks rows,
// by hand or by kind through the filter list, and OK makes the ticked
// shapes the spreadsheet's selection. The groups are taken apart only while
// the list is made and are whole again before the dialog shows.
class frmSelectShapes : public CDialogFrame {
public:
    frmSelectShapes();
    ~frmSelectShapes() override;

    // Checks the sheet, fills the dialog and shows it modally.
    void Display();

    std::array<ui::Label*, 3> lblStep{};
    ui::ListBox* lstFilter = nullptr;
    ui::PushButton* cmdSelectFilters = nullptr;
    ui::PushButton* cmdClearFilters = nullptr;
    ui::PushButton* cmdApplyFilter = nullptr;
    ui::Grid* iGridShapes = nullptr;
    ui::PushButton* cmdSelectAllShapes = nullptr;
    ui::PushButton* cmdClearShapeSelection = nullptr;

private:
    friend class frmSelectShapesAccess;

    void InitializeGrid();
    void PopulateGrid();
    static std::string ColumnToAlpha(const std::string& address);
    void PopulateList();
    void SetShapeSelection(bool selected);
    void SetFilterSelection(bool selected);
    void ApplyFilter();
    void SortGrid();
    void SelectShapes();
    void ReleaseWorksheet();

    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    std::string m_ModuleName;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
};

}  // namespace quillfen
