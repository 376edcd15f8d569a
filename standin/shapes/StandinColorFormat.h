#pragma once

#include <string>

#include "platform/excel/ColorFormat.h"

namespace quillfen::standin {

class StandinShape;

// A colour of one of a shape's formats. On a group, setting colours every
// leaf member and reading answers the first member's.
class StandinColorFormat : public excel::ColorFormat {
public:
    using Accessor = long& (*)(StandinShape&);
    StandinColorFormat(StandinShape& shape, std::string member, Accessor colour)
        : shape_(shape), member_(std::move(member)), colour_(colour) {}

    long RGB() override;
    void SetRGB(long rgb) override;

private:
    StandinShape& shape_;
    std::string member_;
    Accessor colour_;
};

}  // namespace quillfen::standin
