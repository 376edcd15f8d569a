/*
 * Draws a connector between two flowchart symbols, glues its ends to connection sites and formats
 * it solid or dashed. AddDefaultFlowLine joins the previous symbol to the new one by fixed sites
 * chosen by flow direction, then lets the host reroute them. AddUserDefinedFlowLine joins the
 * sides the caller names, turning each side into a site number through the per-type table. The
 * side helpers give a point on a shape's edge for the connector's initial ends; both adders send
 * the connector to the back only when their trap body completed, and dash it when either end is an
 * Alternate Process.
 */
#include "shapes/CFlowLineAdder.h"

#include "foundation/CConfig.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

// The site numbers of one type, by side.
struct Sites {
    std::int32_t top, right, bottom, left;
};

// Types whose sites differ from the common numbering (1 top, 2 left,
// 3 bottom, 4 right), by first and last type of a run.
struct SiteRow {
    int first, last;
    Sites sites;
};

constexpr Sites kCommonSites{1, 4, 3, 2};

// Searched in order, and the first row whose range holds the type wins; the ranges do not overlap.
// Example: type 110 lies in 109 to 124, so its right site is 5, while type 4 matches no row and
// gets the common sites, with right at 4.
constexpr SiteRow kSiteRows[] = {
    {2, 2, {2, 3, 5, 6}},       {3, 3, {4, 1, 2, 3}},       {7, 7, {1, 6, 4, 2}},
    {8, 8, {6, 6, 4, 2}},       {9, 9, {1, 7, 5, 3}},       {12, 12, {1, 6, 4, 2}},
    {13, 14, {2, 5, 4, 3}},     {15, 15, {7, 5, 3, 1}},     {17, 19, {1, 7, 5, 3}},
    {22, 22, {1, 6, 5, 3}},     {25, 25, {1, 2, 2, 1}},     {29, 29, {1, 3, 3, 2}},
    {30, 30, {1, 3, 2, 1}},     {31, 31, {1, 3, 3, 2}},     {32, 32, {1, 2, 3, 1}},
    {37, 37, {2, 8, 6, 4}},     {38, 38, {1, 7, 5, 3}},     {41, 41, {1, 4, 3, 1}},
    {42, 42, {1, 5, 4, 1}},     {43, 43, {1, 7, 6, 4}},     {44, 44, {1, 5, 4, 3}},
    {45, 45, {5, 3, 2, 1}},     {46, 47, {1, 5, 4, 3}},     {48, 48, {1, 5, 4, 2}},
    {60, 60, {1, 4, 5, 2}},     {64, 64, {2, 6, 5, 3}},     {73, 73, {1, 7, 5, 3}},
    {77, 78, {1, 7, 5, 3}},     {79, 79, {1, 2, 3, 2}},     {86, 86, {2, 5, 4, 3}},
    {87, 87, {1, 5, 3, 2}},     {92, 92, {1, 5, 3, 2}},     {107, 107, {1, 7, 5, 3}},
    {108, 108, {4, 3, 2, 1}},   {109, 124, {2, 5, 3, 4}},   {125, 136, {7, 5, 3, 1}},
    {137, 137, {1, 5, 4, 2}},
};

// Types outside this range get site 1 for every side.
constexpr int kFirstType = 1;
constexpr int kLastType = 137;

// The sites of a type from 1 to 137.
Sites SitesOf(int type) {
    for (const SiteRow& row : kSiteRows) {
        if (type >= row.first && type <= row.last) return row.sites;
    }
    return kCommonSites;
}

bool KnownType(int type) { return type >= kFirstType && type <= kLastType; }

// The side helpers log under this module name rather than m_ModuleName.
const std::string kSideModule = "MShapeConnections";

// Shape types are compared and looked up as the int16 result of VbRules::CInt applied to the
// host's autoshape type.
std::int16_t TypeOf(excel::Shape& shape) { return VbRules::CInt(static_cast<double>(shape.AutoShapeType())); }

}  // namespace

CFlowLineAdder::CFlowLineAdder() : m_ModuleName("CFlowLineAdder") {}

// Example: a last symbol at Left 100 and Top 50, 80 wide and 40 high, starts the connector at
// (140, 90), its bottom centre; the end is the new symbol's top centre.
void CFlowLineAdder::AddDefaultFlowLine(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& shpLast,
                                        const std::shared_ptr<excel::Shape>& shpNew, const CConfig& ConfigSettings) {
    std::shared_ptr<excel::Shape> connector;
    // done is true only when the body ran to its end; a failure is logged and leaves connector as
    // it was, possibly null.
    const bool done = Trap({m_ModuleName, "AddDefaultFlowLine"}, [&](TrapScope& scope) {
        // The step in progress goes into the logged description.
        const auto step = [&](int number) {
            scope.appended = " (AddDefaultFlowLine - Line " + std::to_string(number) + ")";
        };
        step(10);
        excel::Shape& last = VbRules::Obj(shpLast);
        excel::Shape& next = VbRules::Obj(shpNew);
        const float beginX = last.Left() + last.Width() / 2.0f;
        const float beginY = last.Top() + last.Height();
        const float endX = next.Left() + next.Width() / 2.0f;
        const float endY = next.Top();
        connector = wks.Shapes().AddConnector(ConfigSettings.FlowLineType, beginX, beginY, endX, endY);
        step(20);
        // These sites are fixed, not taken from the site table: the reroute
        // below moves the ends to the sides that face each other. Left to
        // right, a symbol without the fixed site (a Collate has three) is
        // glued at that side's site instead, so that the reroute is reached.
        if (ConfigSettings.FlowDirection == 1) {
            step(30);
            connector->ConnectorFormat().BeginConnect(shpLast, SiteOrSide(last, 2, kSideLeft));
            step(40);
            connector->ConnectorFormat().EndConnect(shpNew, SiteOrSide(next, 4, kSideRight));
        } else {
            step(50);
            // Top-to-bottom flow uses sites 3 and 1, the bottom and top sites in the common
            // numbering.
            connector->ConnectorFormat().BeginConnect(shpLast, 3);
            step(60);
            connector->ConnectorFormat().EndConnect(shpNew, 1);
        }
        step(70);
        // The reroute lets the host move each end to the sites that face the other shape.
        connector->RerouteConnections();
        step(80);
        // If either end is an Alternate Process, the line is dashed.
        if (TypeOf(last) == SymbolIds::kAlternateProcess || TypeOf(next) == SymbolIds::kAlternateProcess) {
            step(90);
            m_Formatter.SetNewDashedFlowLineFormat(connector, ConfigSettings.FlowLineStyle);
        } else {
            step(100);
            m_Formatter.SetNewSolidFlowLineFormat(connector, ConfigSettings.FlowLineStyle);
        }
    });
    // Sending the connector to the back keeps it behind the symbols; a failure there is ignored.
    if (done) IgnoreErrors([&] { connector->ZOrder(excel::msoSendToBack); });
}

void CFlowLineAdder::AddUserDefinedFlowLine(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& shpLast,
                                            const std::shared_ptr<excel::Shape>& shpNew, std::int32_t lastSide,
                                            std::int32_t curSide, const CConfig& ConfigSettings, bool IsDashed) {
    std::shared_ptr<excel::Shape> connector;
    // Errors here are logged under "AddNewFlowline", not under this method's name.
    const bool added = Trap({m_ModuleName, "AddNewFlowline"}, [&] {
        // If a side helper fails it logs and returns 0, so that end starts at 0 until the glue
        // below moves it.
        const float beginX = GetShapeSideX(shpLast, lastSide);
        const float beginY = GetShapeSideY(shpLast, lastSide);
        const float endX = GetShapeSideX(shpNew, curSide);
        const float endY = GetShapeSideY(shpNew, curSide);
        connector = wks.Shapes().AddConnector(ConfigSettings.FlowLineType, beginX, beginY, endX, endY);
        excel::Shape& last = VbRules::Obj(shpLast);
        excel::Shape& next = VbRules::Obj(shpNew);
        // Unknown types and unknown sides give site 1.
        connector->ConnectorFormat().BeginConnect(shpLast, GetConnectionPoint(TypeOf(last), lastSide));
        connector->ConnectorFormat().EndConnect(shpNew, GetConnectionPoint(TypeOf(next), curSide));
        // IsDashed forces a dashed line even between two ordinary symbols.
        if (IsDashed || TypeOf(last) == SymbolIds::kAlternateProcess || TypeOf(next) == SymbolIds::kAlternateProcess) {
            m_Formatter.SetNewDashedFlowLineFormat(connector, ConfigSettings.FlowLineStyle);
        } else {
            m_Formatter.SetNewSolidFlowLineFormat(connector, ConfigSettings.FlowLineStyle);
        }
    });
    if (added) IgnoreErrors([&] { connector->ZOrder(excel::msoSendToBack); });
}

// Example: a shape with three sites that is asked for site 4 gets its type's table site for the
// given side instead.
std::int32_t CFlowLineAdder::SiteOrSide(excel::Shape& shape, std::int32_t site, std::int32_t side) {
    return shape.ConnectionSiteCount() >= site ? site : GetConnectionPoint(TypeOf(shape), side);
}

// Right gives the right edge, left the left edge, and top and bottom the horizontal centre; any
// other side gives 0, as does a failure, which is logged.
float CFlowLineAdder::GetShapeSideX(const std::shared_ptr<excel::Shape>& shape, std::int32_t side) {
    return Trap({kSideModule, "GetShapeSideX"}, 0.0f, [&] {
        excel::Shape& s = VbRules::Obj(shape);
        switch (side) {
            case kSideRight: return s.Left() + s.Width();
            case kSideLeft: return s.Left();
            case kSideTop:
            case kSideBottom: return s.Left() + s.Width() / 2.0f;
            default: return 0.0f;
        }
    });
}

// Top and bottom give those edges, and left and right the vertical centre; other sides and
// failures give 0.
float CFlowLineAdder::GetShapeSideY(const std::shared_ptr<excel::Shape>& shape, std::int32_t side) {
    return Trap({kSideModule, "GetShapeSideY"}, 0.0f, [&] {
        excel::Shape& s = VbRules::Obj(shape);
        switch (side) {
            case kSideTop: return s.Top();
            case kSideBottom: return s.Top() + s.Height();
            case kSideRight:
            case kSideLeft: return s.Top() + s.Height() / 2.0f;
            default: return 0.0f;
        }
    });
}

// An unknown type returns 1 before the side is looked at; an unknown side also gives 1.
std::int32_t CFlowLineAdder::GetConnectionPoint(std::int16_t shpType, std::int32_t side) {
    if (!KnownType(shpType)) return 1;
    switch (side) {
        case kSideTop: return GetTopConnectionSite(shpType);
        case kSideRight: return GetRightConnectionSite(shpType);
        case kSideBottom: return GetBottomConnectionSite(shpType);
        case kSideLeft: return GetLeftConnectionSite(shpType);
        default: return 1;
    }
}

// Each per-side getter repeats the range check, so a direct call with an unknown type still gives
// 1.
std::int32_t CFlowLineAdder::GetTopConnectionSite(std::int16_t shpType) {
    return KnownType(shpType) ? SitesOf(shpType).top : 1;
}

std::int32_t CFlowLineAdder::GetRightConnectionSite(std::int16_t shpType) {
    return KnownType(shpType) ? SitesOf(shpType).right : 1;
}

std::int32_t CFlowLineAdder::GetBottomConnectionSite(std::int16_t shpType) {
    return KnownType(shpType) ? SitesOf(shpType).bottom : 1;
}

std::int32_t CFlowLineAdder::GetLeftConnectionSite(std::int16_t shpType) {
    return KnownType(shpType) ? SitesOf(shpType).left : 1;
}

}  // namespace quillfen
