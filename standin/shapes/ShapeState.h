#pragma once

#include <string>

#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

// What a shape looks like, as its formats set it; read by tests and by
// whoever draws the sheet. Colours are RGB longs, lengths points.

struct FillState {
    long visible = -1;  // MsoTriState
    long type = 1;      // MsoFillType
    long foreColor = 0xFFFFFF;
    long backColor = 0xFFFFFF;
    float transparency = 0;
    long gradientStyle = 0;
    long gradientVariant = 0;
};

struct LineState {
    long visible = -1;
    long style = 1;
    float weight = 0.75f;
    long dashStyle = 1;
    long foreColor = 0;
    long beginArrowheadStyle = 1;
    long endArrowheadStyle = 1;
    long endArrowheadLength = 2;
    long endArrowheadWidth = 2;
};

struct ShadowState {
    long visible = 0;
    long foreColor = 0;
    float offsetX = 0;
    float offsetY = 0;
    float transparency = 0;
};

struct TextState {
    std::u32string text;
    FontSpec font;
    long color = 0;
    long horizontalAlignment = -4131;  // left
    long verticalAlignment = -4160;    // top
    long readingOrder = -5002;         // context
    long orientation = 1;              // horizontal
    bool autoMargins = true;
    float marginLeft = 7.2f;
    float marginRight = 7.2f;
    float marginTop = 3.6f;
    float marginBottom = 3.6f;
    long autoSize = 0;  // MsoAutoSize
    long wordWrap = 0;  // MsoTriState
};

}  // namespace quillfen::standin
