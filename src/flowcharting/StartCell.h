#pragma once

#include <string>

#include "flowcharting/BranchLayout.h"

namespace quillfen::excel {
class Worksheet;
}

namespace quillfen::StartCell {

// Why a start cell that is no cell of the sheet is refused.
extern const char* const kInvalid;

// Refuses a run's start cell: C3 of the sheet is selected and the "Invalid
// Entry" warning says why.
void Refuse(excel::Worksheet& sheet, const std::string& why);

// The same "Invalid Entry" warning for a cell the run cannot use, the
// selection left as it is.
void Warn(const std::string& why);

// The edge a symbol would reach past, as the user is told it: "the
// worksheet's last row (1048576)", "... last column (XFD)" or "... first
// column (A)".
std::string Edge(excel::Worksheet& sheet, BranchRoom edge);

}  // namespace quillfen::StartCell
