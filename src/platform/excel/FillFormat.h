#pragma once

#include "platform/excel/ColorFormat.h"

namespace quillfen::excel {

// A shape's fill.
class FillFormat {
public:
    virtual ~FillFormat() = default;
    virtual long Visible() = 0;  // MsoTriState
    virtual void SetVisible(long triState) = 0;
    // A solid fill in the fore colour.
    virtual void Solid() = 0;
    // A gradient from the fore to the back colour, as they are now.
    virtual void TwoColorGradient(long style, long variant) = 0;
    virtual long Type() = 0;  // MsoFillType
    virtual ColorFormat& ForeColor() = 0;
    virtual ColorFormat& BackColor() = 0;
    virtual float Transparency() = 0;
    virtual void SetTransparency(float fraction) = 0;
};

}  // namespace quillfen::excel
