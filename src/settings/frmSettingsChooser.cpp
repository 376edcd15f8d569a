// The symbol-list chooser opened from the settings dialog.
#include "foundation/CIniFileHandler.h"
#include "foundation/Trap.h"
#include "platform/ui/Grid.h"
#include "runtime/VbError.h"
#include "settings/frmSettings.h"
#include "settings/frmSymbolLists.h"

namespace quillfen {

void frmSettings::EditSymbolList() {
    std::unique_ptr<frmSymbolLists> dlg;
    Trap({m_ModuleName, "EditSymbolList"}, [&] {
        ui::Grid& grid = *iGridShapes;
        const long count = grid.RowCount();
        // The chooser works on a copy that holds the grid's unsaved edits.
        UpdateLocalIniFileType("");
        if (!m_IniHandler) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        dlg = std::make_unique<frmSymbolLists>();
        dlg->InitializeSettings(*m_IniHandler, m_IniData);
        dlg->ShowModal(this);
        if (dlg->OK()) {
            m_IniData = dlg->GetIniData();
            grid.Clear();
            PopulateGridRows();
        }
        if (grid.RowCount() > count) grid.SetCurRow(count + 1);
    });
    if (dlg) IgnoreErrors([&] { dlg->Unload(); });
}

}  // namespace quillfen
