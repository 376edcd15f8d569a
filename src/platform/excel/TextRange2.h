#pragma once

#include <string>

namespace quillfen::excel {

// The text of a second-generation text frame (no 255-character limit).
class TextRange2 {
public:
    virtual ~TextRange2() = default;
    virtual std::string Text() = 0;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace quillfen::excel
