#pragma once

#include <string_view>

namespace quillfen {

// The text without the UTF-8 byte-order marks (EF BB BF) it begins with.
// An editor may put one in front of a file it saves, and a file that passed
// through several may begin with several: none is part of the text. Blanks
// between marks go with them, as every reader trims a first line's leading
// blanks and must not uncover a mark that way. A mark anywhere else is the
// text's own.
std::string_view SkipByteOrderMarks(std::string_view text);

}  // namespace quillfen
