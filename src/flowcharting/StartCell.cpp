/*
 * Holds the texts and warnings used when a run's start cell is refused. kInvalid is the text for a
 * start cell outside the sheet, Refuse and Warn show the "Invalid Entry" box, and Edge words the
 * sheet edge a symbol would pass.
 */
#include "flowcharting/StartCell.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Range.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"

namespace quillfen::StartCell {

const char* const kInvalid =
    "An invalid cell location was entered for the Terminator.\r\nIf you still wish to add a terminator,\r\nyou may "
    "manually add one using the Autoshapes\r\non the Drawing toolbar.";

void Refuse(excel::Worksheet& sheet, const std::string& why) {
    // A failed selection of C3 is ignored, so the warning is still shown.
    IgnoreErrors([&] { sheet.Range("C3").Select(); });
    Warn(why);
}

void Warn(const std::string& why) {
    // Screen updating is turned back on before the box appears.
    MGlobalVariables::App().SetScreenUpdating(true);
    MUtilities::MsgBox(why, ui::vbExclamation | ui::vbOKOnly, "Invalid Entry");
}

std::string Edge(excel::Worksheet& sheet, BranchRoom edge) {
    std::string which;
    switch (edge) {
        case BranchRoom::PastLastRow: which = "last row (" + std::to_string(sheet.MaxRows()) + ")"; break;
        case BranchRoom::PastFirstColumn: which = "first column (A)"; break;
        // Any value other than the two named edges is reported as the last column.
        default: which = "last column (" + excel::Range::ColumnLetters(sheet.MaxColumns()) + ")"; break;
    }
    return "the worksheet's " + which;
}

}  // namespace quillfen::StartCell
