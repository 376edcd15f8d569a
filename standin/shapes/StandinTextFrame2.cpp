/*
 * Implements the second-generation frame over the same shape text state that TextFrame uses, so
 * WordWrap and AutoSize written through either view are seen by the other.
 */
#include "standin/shapes/StandinTextFrame2.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

long StandinTextFrame2::WordWrap() {
    shape_.Use("TextFrame2.WordWrap");
    return shape_.cold_->text_.wordWrap;
}

void StandinTextFrame2::SetWordWrap(long triState) {
    shape_.Use("TextFrame2.WordWrap");
    // Any nonzero value is stored as -1, so passing 1 reads back as -1.
    shape_.cold_->text_.wordWrap = triState ? -1 : 0;
    shape_.TextChanged();
}

long StandinTextFrame2::AutoSize() {
    shape_.Use("TextFrame2.AutoSize");
    return shape_.cold_->text_.autoSize;
}

void StandinTextFrame2::SetAutoSize(long autoSize) {
    shape_.Use("TextFrame2.AutoSize");
    // Accepts only modes 0 through 2, and only mode 1 refits the shape.
    if (autoSize < 0 || autoSize > 2) throw VbError(vberr::kApplicationDefined, "The specified value is out of range.");
    shape_.cold_->text_.autoSize = autoSize;
    if (autoSize == 1) shape_.Refit();
}

excel::TextRange2& StandinTextFrame2::TextRange() {
    shape_.Use("TextFrame2.TextRange");
    // Returns the same member range on every call, not a new object.
    return range_;
}

}  // namespace quillfen::standin
