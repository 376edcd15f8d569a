#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shapes/CFlowLineFormatter.h"

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;

// Sides of a symbol as the flow-line dialogs and layout routines name them.
enum ShapeSide : std::int32_t { kSideTop = 0, kSideRight = 1, kSideBottom = 2, kSideLeft = 3 };

// Joins two symbols with a connector glued to their connection sites.
class CFlowLineAdder {
public:
    CFlowLineAdder();

    // From the bottom middle of the previous symbol to the top middle of the
    // new one, then rerouted by the host along the shortest path.
    void AddDefaultFlowLine(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& shpLast,
                            const std::shared_ptr<excel::Shape>& shpNew, const CConfig& ConfigSettings);
    // Between two chosen sides, glued to the sites of those sides; not
    // rerouted.
    void AddUserDefinedFlowLine(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& shpLast,
                                const std::shared_ptr<excel::Shape>& shpNew, std::int32_t lastSide,
                                std::int32_t curSide, const CConfig& ConfigSettings, bool IsDashed);

    // The connection site of a side of an AutoShape type; a type outside
    // 1..137 or a side outside 0..3 gives site 1.
    static std::int32_t GetConnectionPoint(std::int16_t shpType, std::int32_t side);

private:
    // The site when the shape has it, else the site of the side it stands for.
    static std::int32_t SiteOrSide(excel::Shape& shape, std::int32_t site, std::int32_t side);
    float GetShapeSideX(const std::shared_ptr<excel::Shape>& shape, std::int32_t side);
    float GetShapeSideY(const std::shared_ptr<excel::Shape>& shape, std::int32_t side);
    static std::int32_t GetTopConnectionSite(std::int16_t shpType);
    static std::int32_t GetRightConnectionSite(std::int16_t shpType);
    static std::int32_t GetBottomConnectionSite(std::int16_t shpType);
    static std::int32_t GetLeftConnectionSite(std::int16_t shpType);

    std::string m_ModuleName;
    CFlowLineFormatter m_Formatter;
};

}  // namespace quillfen
