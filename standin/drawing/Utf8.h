#pragma once

#include <string>
#include <string_view>

namespace quillfen::standin {

// Texts are UTF-8; the host counts and indexes characters, so the stand-in
// works on code points. A byte that is not valid UTF-8 counts as one character and survives a
// round trip unchanged.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace quillfen::standin
