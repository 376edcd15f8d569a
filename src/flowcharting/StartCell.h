#pragma once

#include <string>

namespace quillfen::excel {
class Worksheet;
}

namespace quillfen::StartCell {

// Why a start cell that is no cell of the sheet is refused.
extern const char* const kInvalid;

// Refuses a start cell in the one way the user meets, whether a run or a
// block diagram (which starts no run) asked for it: C3 of the sheet is
// selected and the "Invalid Entry" warning says why.
void Refuse(excel::Worksheet& sheet, const std::string& why);

// The same "Invalid Entry" warning for a cell the run cannot use, the
// selection left as it is.
void Warn(const std::string& why);

}  // namespace quillfen::StartCell
