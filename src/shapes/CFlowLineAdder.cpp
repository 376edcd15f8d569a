#include "shapes/CFlowLineAdder.h"

namespace quillfen {

namespace {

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

}  // namespace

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
