#include "standin/drawing/Utf8.h"

#include <cstdint>

#include "runtime/VbRules.h"

namespace quillfen::standin {

namespace {
// A byte that is not part of valid UTF-8 is kept as a lone low surrogate
// (never valid in UTF-8 itself), so decoding and encoding give it back.
constexpr char32_t kEscapeBase = 0xDC00;
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    // Read as every other text is (cells, sheet names, names compared
    // without regard to case): strictly, so that an overlong "/" or "." is
    // no "/" or "." here either.
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const std::int32_t c = VbRules::NextCharacter(text, i);
        out.push_back(c < 0 ? kEscapeBase + byte : static_cast<char32_t>(c));
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
            out.push_back(static_cast<char>(cp - kEscapeBase));
        } else if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace quillfen::standin
