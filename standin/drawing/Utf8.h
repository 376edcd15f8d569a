#pragma once

#include <string>
#include <string_view>

namespace quillfen::standin {

// Texts are UTF-8; the host counts and indexes characters, so the stand-in
// works on code points. UTF-8 is read strictly, as everywhere else
// (VbRules::NextCharacter): a byte that is not part of a well-formed
// character (an overlong form, a surrogate, a code point past U+10FFFF, a
// cut-off sequence) counts as one character and survives a round trip
// unchanged.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace quillfen::standin
