#pragma once

#include <cstdint>
#include <string>

namespace quillfen {

// Gives flow lines and plain lines their arrowhead, line style and dash, and
// keeps them behind the symbols.
class CFlowLineFormatter {
public:
    CFlowLineFormatter();

    // How a line style looks where the host has no line-style presets.
    struct LineStyleLook {
        float weight;
        bool shadowVisible;
        std::int32_t shadowColor;
        float shadowOffsetX, shadowOffsetY, shadowTransparency;
        std::int32_t lineColor;
    };

    // A line style id outside 1..21 means style 1.
    static std::int32_t NormalizeLineStyle(std::int32_t id);
    static LineStyleLook LookOf(std::int32_t id);

private:
    std::string m_ModuleName;
};

}  // namespace quillfen
