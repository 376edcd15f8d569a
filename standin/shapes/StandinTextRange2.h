/*
 * Declares the text range that TextFrame2 hands out. It holds only a reference to its shape, which
 * must outlive it.
 */
#pragma once

#include "platform/excel/TextRange2.h"

namespace quillfen::standin {

class StandinShape;

class StandinTextRange2 : public excel::TextRange2 {
public:
    explicit StandinTextRange2(StandinShape& shape) : shape_(shape) {}

    std::string Text() override;
    void SetText(const std::string& text) override;

private:
    StandinShape& shape_;
};

}  // namespace quillfen::standin
