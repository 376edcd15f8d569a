// The symbol-list chooser opened from the settings dialog.
#include "foundation/Trap.h"
#include "runtime/VbError.h"
#include "settings/frmSettings.h"

namespace quillfen {

void frmSettings::EditSymbolList() {
    Trap({m_ModuleName, "EditSymbolList"},
         [&] { throw VbError(vberr::kNotSupported, "The symbol list chooser is not available"); });
}

}  // namespace quillfen
