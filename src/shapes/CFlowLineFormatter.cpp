/*
 * Styles flow lines by a line style id that is normalised to 1..21. Above host version 11 an id
 * becomes a ShapeStyle preset; otherwise it is drawn by hand from a table of three rows (weight
 * and shadow) and seven columns (colour). The public setters add an end arrowhead and optionally
 * reset or dash the line around the shared SetLineStyle. Each runs its body inside Trap under its
 * own procedure name, so an inner failure is logged there and the caller carries on.
 * SetFlowLineOrder moves lines behind symbols, and GetLineStyle maps a line's preset, weight and
 * colour back to an id.
 */
#include "shapes/CFlowLineFormatter.h"

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbRules.h"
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

// Row index is (id - 1) / 7; only rows 2 and 3 draw a shadow.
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

// Style id s becomes preset kLinePresetBase + s, so 9 gives 10009; GetLineStyle reverses this.
constexpr long kLinePresetBase = 10000;

}  // namespace

CFlowLineFormatter::CFlowLineFormatter() : m_ModuleName("CFlowLineFormatter") {}

std::int32_t CFlowLineFormatter::NormalizeLineStyle(std::int32_t id) { return (id < 1 || id > 21) ? 1 : id; }

// Example: id 17 gives (17 - 1) / 7 = 2, the third row (weight 3.0 with a shadow), and (17 - 1) %
// 7 = 2, colour Rgb(190, 75, 72). A row without a shadow reports shadow colour 0.
CFlowLineFormatter::LineStyleLook CFlowLineFormatter::LookOf(std::int32_t id) {
    const std::int32_t s = NormalizeLineStyle(id);
    const LineRow& row = kLineRows[(s - 1) / 7];
    return {row.weight,  row.shadow,       row.shadow ? kLineShadowColor : 0, row.offsetX,
            row.offsetY, row.transparency, kLineColors[(s - 1) % 7]};
}

// Only the end gets an arrowhead, so the line points at the symbol it ends on; the begin end is
// left as it was.
void CFlowLineFormatter::SetEndArrowhead(excel::Shape& shape) {
    shape.Line().SetEndArrowheadLength(excel::msoArrowheadLengthMedium);
    shape.Line().SetEndArrowheadWidth(excel::msoArrowheadWidthMedium);
    shape.Line().SetEndArrowheadStyle(excel::msoArrowheadTriangle);
}

// A reset makes the line visible, solid and single before styling, so a dash or hidden line from
// earlier does not carry over.
void CFlowLineFormatter::SetLineStyle(excel::Shape& shape, std::int32_t id, bool reset) {
    Trap({m_ModuleName, "SetLineStyle"}, 0, [&] {
        if (reset) {
            shape.Line().SetVisible(excel::msoTrue);
            shape.Line().SetDashStyle(excel::msoLineSolid);
            shape.Line().SetStyle(excel::msoLineSingle);
        }
        const std::int32_t s = NormalizeLineStyle(id);
        // Reads the global host version, which the tests switch with UseVersion; on the preset
        // path, weight, shadow and colour are left to the preset.
        if (MGlobalVariables::ExcelVersion > 11) {
            shape.SetShapeStyle(kLinePresetBase + s);
            return 0;
        }
        const LineStyleLook look = LookOf(s);
        shape.Line().SetWeight(look.weight);
        if (!look.shadowVisible) {
            shape.Shadow().SetVisible(excel::msoFalse);
        } else {
            shape.Shadow().SetVisible(excel::msoTrue);
            shape.Shadow().ForeColor().SetRGB(look.shadowColor);
            shape.Shadow().SetOffsetX(look.shadowOffsetX);
            shape.Shadow().SetOffsetY(look.shadowOffsetY);
            shape.Shadow().SetTransparency(look.shadowTransparency);
        }
        shape.Line().ForeColor().SetRGB(look.lineColor);
        return 0;
    });
}

// No reset and no arrowhead, so an existing dash and arrowheads survive; a failure inside
// SetLineStyle is logged under SetLineStyle, not here.
void CFlowLineFormatter::SetLineFormat(const std::shared_ptr<excel::Shape>& shpL, const CConfig& ConfigSettings) {
    Trap({m_ModuleName, "SetLineFormat"}, 0, [&] {
        SetLineStyle(VbRules::Obj(shpL), ConfigSettings.FlowLineStyle, false);
        return 0;
    });
}

// Logged under SetFlowLineFormat, not under its own name.
void CFlowLineFormatter::SetNewSolidFlowLineFormat(const std::shared_ptr<excel::Shape>& shpFL, std::int16_t FLStyleId) {
    Trap({m_ModuleName, "SetFlowLineFormat"}, 0, [&] {
        excel::Shape& shape = VbRules::Obj(shpFL);
        SetEndArrowhead(shape);
        SetLineStyle(shape, FLStyleId, false);
        return 0;
    });
}

void CFlowLineFormatter::SetNewDashedFlowLineFormat(const std::shared_ptr<excel::Shape>& shpFL, std::int16_t FLStyleId) {
    Trap({m_ModuleName, "SetFlowLineFormat"}, 0, [&] {
        excel::Shape& shape = VbRules::Obj(shpFL);
        SetEndArrowhead(shape);
        // The reset undoes any earlier dash or hidden line before the dash is set again below.
        SetLineStyle(shape, FLStyleId, true);
        // After the style, so the dash holds over a line-style preset too.
        shape.Line().SetDashStyle(excel::msoLineDash);
        return 0;
    });
}

void CFlowLineFormatter::SetFlowLineFormat(const std::shared_ptr<excel::Shape>& shpFL, const CConfig& ConfigSettings,
                                           bool IsNew) {
    Trap({m_ModuleName, "SetFlowLineFormat"}, 0, [&] {
        excel::Shape& shape = VbRules::Obj(shpFL);
        bool reset = false;
        if (IsNew) {
            SetEndArrowhead(shape);
            reset = true;
        }
        // For a new line the reset runs first, so a line already dashed comes out solid unless an
        // Alternate Process end dashes it again.
        SetLineStyle(shape, ConfigSettings.FlowLineStyle, reset);
        // A line that is already dashed is never made solid here.
        if (!ConfigSettings.AlternateProcessDashed) return 0;
        // On a shape that is not a connector this fails after the style and arrowhead are already
        // applied, and the failure is logged under SetFlowLineFormat.
        excel::ConnectorFormat& ends = shape.ConnectorFormat();
        // The Connected check comes first, so an unglued end's shape is never read.
        if (ends.BeginConnected() && ends.BeginConnectedShape()->AutoShapeType() == SymbolIds::kAlternateProcess) {
            shape.Line().SetDashStyle(excel::msoLineDash);
        }
        if (ends.EndConnected() && ends.EndConnectedShape()->AutoShapeType() == SymbolIds::kAlternateProcess) {
            shape.Line().SetDashStyle(excel::msoLineDash);
        }
        return 0;
    });
}

// Items are indexed back to front, and a sent-back shape drops to the index just passed, so no
// shape moves twice. Example: a, b, line, connector, label becomes a, line, b, connector, label at
// i = 3, then a, line, connector, b, label at i = 4.
void CFlowLineFormatter::SetFlowLineOrder(excel::Worksheet& oWS) {
    long count = 0;
    // If Count fails, count stays 0 and nothing moves; each shape's step below is also isolated,
    // so one failure doesn't stop the rest.
    IgnoreErrors([&] { count = oWS.Shapes().Count(); });
    for (long i = 1; i <= count; ++i) {
        IgnoreErrors([&] {
            const std::shared_ptr<excel::Shape> shape = oWS.Shapes().Item(i);
            const long type = shape->Type();
            if (type == excel::msoLine || (type == excel::msoAutoShape && shape->Connector())) {
                shape->ZOrder(excel::msoSendBackward);
            }
        });
    }
}

// A preset inside the range wins; otherwise the weight picks the row (above 2.5 is row 3, above
// 1.0 is row 2) and an exact colour match picks the column, with column 1 when nothing matches.
// Example: weight 3 with the seventh colour gives 7 + 7 * 2 = 21. Shadow is never read, and 0 is
// Trap's fallback.
std::int32_t CFlowLineFormatter::GetLineStyle(const std::shared_ptr<excel::Shape>& shape) {
    return Trap({m_ModuleName, "GetLineStyle"}, std::int32_t{0}, [&]() -> std::int32_t {
        excel::Shape& s = VbRules::Obj(shape);
        if (MGlobalVariables::ExcelVersion > 11) {
            const long preset = s.ShapeStyle();
            if (preset >= kLinePresetBase && preset <= kLinePresetBase + 21) {
                return static_cast<std::int32_t>(preset - kLinePresetBase);
            }
        }
        const float weight = s.Line().Weight();
        const std::int32_t row = weight > 2.5f ? 3 : (weight > 1.0f ? 2 : 1);
        const long colour = s.Line().ForeColor().RGB();
        std::int32_t column = 1;
        for (std::int32_t c = 0; c < 7; ++c) {
            if (kLineColors[c] == colour) {
                column = c + 1;
                break;
            }
        }
        return column + 7 * (row - 1);
    });
}

}  // namespace quillfen
