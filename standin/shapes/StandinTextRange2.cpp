/*
 * Keeps the shape's text decoded from UTF-8 and encodes it back on each read. SetText replaces the
 * whole text and then calls TextChanged.
 */
#include "standin/shapes/StandinTextRange2.h"

#include "standin/drawing/Utf8.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

std::string StandinTextRange2::Text() {
    shape_.Use("TextRange2.Text");
    return EncodeUtf8(shape_.cold_->text_.text);
}

void StandinTextRange2::SetText(const std::string& text) {
    shape_.Use("TextRange2.Text");
    shape_.cold_->text_.text = DecodeUtf8(text);
    shape_.TextChanged();
}

}  // namespace quillfen::standin
