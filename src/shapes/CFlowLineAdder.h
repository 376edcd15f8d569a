#pragma once

#include <cstdint>

namespace quillfen {

// Sides of a symbol as the flow-line dialogs and layout routines name them.
enum ShapeSide : std::int32_t { kSideTop = 0, kSideRight = 1, kSideBottom = 2, kSideLeft = 3 };

// Joins two symbols with a connector glued to their connection sites.
class CFlowLineAdder {
public:
    // The connection site of a side of an AutoShape type; a type outside
    // 1..137 or a side outside 0..3 gives site 1.
    static std::int32_t GetConnectionPoint(std::int16_t shpType, std::int32_t side);

private:
    static std::int32_t GetTopConnectionSite(std::int16_t shpType);
    static std::int32_t GetRightConnectionSite(std::int16_t shpType);
    static std::int32_t GetBottomConnectionSite(std::int16_t shpType);
    static std::int32_t GetLeftConnectionSite(std::int16_t shpType);
};

}  // namespace quillfen
