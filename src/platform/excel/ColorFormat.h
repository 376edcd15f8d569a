#pragma once

namespace quillfen::excel {

// A colour of a drawing format; RGB longs with red in the low byte.
class ColorFormat {
public:
    virtual ~ColorFormat() = default;
    virtual long RGB() = 0;
    virtual void SetRGB(long rgb) = 0;
};

}  // namespace quillfen::excel
