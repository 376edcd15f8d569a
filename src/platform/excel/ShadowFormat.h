#pragma once

#include "platform/excel/ColorFormat.h"

namespace quillfen::excel {

// A shape's shadow. Offsets in points, transparency 0 (opaque) to 1.
class ShadowFormat {
public:
    virtual ~ShadowFormat() = default;
    virtual long Visible() = 0;  // MsoTriState: -1 when shown
    virtual void SetVisible(long triState) = 0;
    virtual ColorFormat& ForeColor() = 0;
    virtual float OffsetX() = 0;
    virtual void SetOffsetX(float points) = 0;
    virtual float OffsetY() = 0;
    virtual void SetOffsetY(float points) = 0;
    virtual float Transparency() = 0;
    virtual void SetTransparency(float fraction) = 0;
};

}  // namespace quillfen::excel
