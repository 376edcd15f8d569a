#include "runtime/ByteOrderMarks.h"

namespace quillfen {

std::string_view SkipByteOrderMarks(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::size_t after = 0;
    for (std::size_t i = 0;;) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (!text.substr(i).starts_with(kMark)) break;
        i += kMark.size();
        after = i;
    }
    return text.substr(after);
}

}  // namespace quillfen
