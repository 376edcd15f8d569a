#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;

// Gives flow lines and plain lines their arrowhead, line style and dash, and
// keeps them behind the symbols.
class CFlowLineFormatter {
public:
    CFlowLineFormatter();

    // The configured line style on a plain line; arrowheads and dash stay.
    void SetLineFormat(const std::shared_ptr<excel::Shape>& shpL, const CConfig& ConfigSettings);
    // A new connector: end arrowhead, then the style.
    void SetNewSolidFlowLineFormat(const std::shared_ptr<excel::Shape>& shpFL, std::int16_t FLStyleId);
    // A new connector: end arrowhead, the style on a reset line, then dashed.
    void SetNewDashedFlowLineFormat(const std::shared_ptr<excel::Shape>& shpFL, std::int16_t FLStyleId);
    // The configured style; arrowhead and reset only for a new connector; a
    // dash where an end is glued to an Alternate Process, when so configured.
    void SetFlowLineFormat(const std::shared_ptr<excel::Shape>& shpFL, const CConfig& ConfigSettings, bool IsNew);
    // Sends every line and connector of the sheet one step backward.
    void SetFlowLineOrder(excel::Worksheet& oWS);

    // The line style a line shows (nothing in the add-in reads it yet).
    std::int32_t GetLineStyle(const std::shared_ptr<excel::Shape>& shape);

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
    void SetLineStyle(excel::Shape& shape, std::int32_t id, bool reset);
    void SetEndArrowhead(excel::Shape& shape);

    std::string m_ModuleName;
};

}  // namespace quillfen
