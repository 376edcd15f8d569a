/*
 * An abstract interface for one outline or stroke. Each property is a virtual getter and setter
 * pair. Styles, dash styles and arrowhead settings travel as plain longs holding the host's enum
 * values, and weights are in points. The stroke colour is reached through the ColorFormat
 * reference that ForeColor returns.
 */
#pragma once

#include "platform/excel/ColorFormat.h"

namespace quillfen::excel {

// A shape's outline, or a line's or connector's stroke.
class LineFormat {
public:
    virtual ~LineFormat() = default;
    virtual long Visible() = 0;  // MsoTriState
    virtual void SetVisible(long triState) = 0;
    virtual long Style() = 0;  // MsoLineStyle
    virtual void SetStyle(long style) = 0;
    virtual float Weight() = 0;  // points
    virtual void SetWeight(float points) = 0;
    virtual long DashStyle() = 0;  // MsoLineDashStyle
    virtual void SetDashStyle(long dashStyle) = 0;
    virtual ColorFormat& ForeColor() = 0;
    virtual long BeginArrowheadStyle() = 0;
    virtual void SetBeginArrowheadStyle(long style) = 0;
    virtual long EndArrowheadStyle() = 0;  // MsoArrowheadStyle
    virtual void SetEndArrowheadStyle(long style) = 0;
    virtual long EndArrowheadLength() = 0;
    virtual void SetEndArrowheadLength(long length) = 0;
    virtual long EndArrowheadWidth() = 0;
    virtual void SetEndArrowheadWidth(long width) = 0;
};

}  // namespace quillfen::excel
