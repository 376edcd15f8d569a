#include "shapes/CFlowLineFormatter.h"

#include "shapes/StyleColors.h"

namespace quillfen {

namespace {

constexpr std::int32_t kLineShadowColor = Rgb(150, 150, 150);

// By row (ids 1-7, 8-14, 15-21): weight and shadow.
struct LineRow {
    float weight;
    bool shadow;
    float offsetX, offsetY, transparency;
};

constexpr LineRow kLineRows[3] = {
    {0.75f, false, 0.0f, 0.0f, 0.0f},
    {2.0f, true, 0.8f, 1.575f, 0.62f},
    {3.0f, true, 0.9f, 1.81f, 0.65f},
};

// By column: the line colour.
constexpr std::int32_t kLineColors[7] = {
    Rgb(0, 0, 0),     Rgb(74, 126, 187), Rgb(190, 75, 72),  Rgb(152, 185, 84),
    Rgb(125, 96, 160), Rgb(70, 170, 197), Rgb(246, 146, 64),
};

}  // namespace

CFlowLineFormatter::CFlowLineFormatter() : m_ModuleName("CFlowLineFormatter") {}

std::int32_t CFlowLineFormatter::NormalizeLineStyle(std::int32_t id) { return (id < 1 || id > 21) ? 1 : id; }

CFlowLineFormatter::LineStyleLook CFlowLineFormatter::LookOf(std::int32_t id) {
    const std::int32_t s = NormalizeLineStyle(id);
    const LineRow& row = kLineRows[(s - 1) / 7];
    return {row.weight,  row.shadow,       row.shadow ? kLineShadowColor : 0, row.offsetX,
            row.offsetY, row.transparency, kLineColors[(s - 1) % 7]};
}

}  // namespace quillfen
