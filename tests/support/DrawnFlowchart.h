#pragma once

// Reading back what the add-in drew on a sheet: the sides a connector
// joins, and how a line of a line style looks, each found by the add-in's
// own placing and formatting code.
#include <cstdint>
#include <string>

#include "foundation/CConfig.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/CFlowLineFormatter.h"

namespace quillfen::testing {

// The side of a symbol a connection site lies on: "top", "right", "bottom"
// or "left"; "site N" for a site on none of them.
inline std::string SideOf(excel::Shape& symbol, long site) {
    const char* names[] = {"top", "right", "bottom", "left"};
    for (std::int32_t side = 0; side < 4; ++side)
        if (CFlowLineAdder::GetConnectionPoint(static_cast<std::int16_t>(symbol.AutoShapeType()), side) == site)
            return names[side];
    return "site " + std::to_string(site);
}

// Which symbols a connector joins and on which sides, by their texts:
// "Start/bottom -> Ship/top".
inline std::string EndsOf(excel::Shape& connector) {
    excel::ConnectorFormat& f = connector.ConnectorFormat();
    auto end = [](excel::Shape& symbol, long site) {
        return symbol.TextFrame().Characters()->Text() + "/" + SideOf(symbol, site);
    };
    return end(*f.BeginConnectedShape(), f.BeginConnectionSite()) + " -> " +
           end(*f.EndConnectedShape(), f.EndConnectionSite());
}

// The weight and colour of a line of the line style, as the line formatter
// draws it: on a line added to the shapes for the purpose and deleted again.
struct LineLook {
    float weight = 0;
    long colour = 0;
    bool operator==(const LineLook&) const = default;
};
inline LineLook LineLookOf(excel::Shapes& shapes, std::int16_t style) {
    std::shared_ptr<excel::Shape> reference = shapes.AddLine(400, 400, 500, 400);
    CConfig config;
    config.LoadConfigData();
    config.FlowLineStyle = style;
    CFlowLineFormatter formatter;
    formatter.SetLineFormat(reference, config);
    const LineLook look{reference->Line().Weight(), reference->Line().ForeColor().RGB()};
    reference->Delete();
    return look;
}

}  // namespace quillfen::testing
