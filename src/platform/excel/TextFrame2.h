#pragma once

#include "platform/excel/TextRange2.h"

namespace quillfen::excel {

// A shape's second-generation text frame (version 12 on). Its AutoSize is
// the same state as TextFrame.AutoSize.
class TextFrame2 {
public:
    virtual ~TextFrame2() = default;
    virtual long WordWrap() = 0;  // MsoTriState
    virtual void SetWordWrap(long triState) = 0;
    virtual long AutoSize() = 0;  // MsoAutoSize
    virtual void SetAutoSize(long autoSize) = 0;
    virtual TextRange2& TextRange() = 0;
};

}  // namespace quillfen::excel
