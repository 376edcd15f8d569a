#pragma once

#include "platform/excel/TextFrame2.h"
#include "standin/shapes/StandinTextRange2.h"

namespace quillfen::standin {

class StandinShape;

// The second-generation frame: a view of the same text state.
class StandinTextFrame2 : public excel::TextFrame2 {
public:
    explicit StandinTextFrame2(StandinShape& shape) : shape_(shape), range_(shape) {}

    long WordWrap() override;
    void SetWordWrap(long triState) override;
    long AutoSize() override;
    void SetAutoSize(long autoSize) override;
    excel::TextRange2& TextRange() override;

private:
    StandinShape& shape_;
    StandinTextRange2 range_;
};

}  // namespace quillfen::standin
