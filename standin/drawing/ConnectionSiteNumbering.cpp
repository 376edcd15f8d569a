#include "standin/drawing/ConnectionSiteNumbering.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillfen::standin {

namespace {

struct Row {
    int first;
    int last;
    std::array<int, 4> sites;  // top, right, bottom, left
};

// The host's side sites of the types that differ from top 1, right 4,
// bottom 3, left 2.
constexpr Row kRows[] = {
    {2, 2, {2, 3, 5, 6}},     {3, 3, {4, 1, 2, 3}},     {7, 7, {1, 6, 4, 2}},     {8, 8, {6, 6, 4, 2}},
    {9, 9, {1, 7, 5, 3}},     {12, 12, {1, 6, 4, 2}},   {13, 14, {2, 5, 4, 3}},   {15, 15, {7, 5, 3, 1}},
    {17, 19, {1, 7, 5, 3}},   {22, 22, {1, 6, 5, 3}},   {25, 25, {1, 2, 2, 1}},   {29, 29, {1, 3, 3, 2}},
    {30, 30, {1, 3, 2, 1}},   {31, 31, {1, 3, 3, 2}},   {32, 32, {1, 2, 3, 1}},   {37, 37, {2, 8, 6, 4}},
    {38, 38, {1, 7, 5, 3}},   {41, 41, {1, 4, 3, 1}},   {42, 42, {1, 5, 4, 1}},   {43, 43, {1, 7, 6, 4}},
    {44, 44, {1, 5, 4, 3}},   {45, 45, {5, 3, 2, 1}},   {46, 47, {1, 5, 4, 3}},   {48, 48, {1, 5, 4, 2}},
    {60, 60, {1, 4, 5, 2}},   {64, 64, {2, 6, 5, 3}},   {73, 73, {1, 7, 5, 3}},   {77, 78, {1, 7, 5, 3}},
    {79, 79, {1, 2, 3, 2}},   {86, 86, {2, 5, 4, 3}},   {87, 87, {1, 5, 3, 2}},   {92, 92, {1, 5, 3, 2}},
    {107, 107, {1, 7, 5, 3}}, {108, 108, {4, 3, 2, 1}}, {109, 124, {2, 5, 3, 4}}, {125, 136, {7, 5, 3, 1}},
    {137, 137, {1, 5, 4, 2}},
};

constexpr std::array<int, 4> kDefault = {1, 4, 3, 2};

constexpr double kSideAngle[4] = {270, 0, 90, 180};  // top, right, bottom, left

std::array<int, 4> SitesOf(int type) {
    for (const Row& r : kRows) {
        if (type >= r.first && type <= r.last) return r.sites;
    }
    return kDefault;
}

// How far a point lies out towards a side (larger is further out), and how
// far it is off that side's centre line.
double Outwardness(const GeomPoint& p, ShapeSide side) {
    switch (side) {
        case ShapeSide::Top: return -p.y;
        case ShapeSide::Right: return p.x;
        case ShapeSide::Bottom: return p.y;
        case ShapeSide::Left: return -p.x;
    }
    return 0;
}

double OffCentre(const GeomPoint& p, ShapeSide side, double w, double h) {
    return (side == ShapeSide::Top || side == ShapeSide::Bottom) ? std::fabs(p.x - w / 2) : std::fabs(p.y - h / 2);
}

}  // namespace

int ConnectionSiteNumbering::NamedSite(int type, ShapeSide side) {
    if (type < 1 || type > 137) return 0;
    return SitesOf(type)[static_cast<size_t>(side)];
}

std::vector<ConnectionSiteNumbering::Entry> ConnectionSiteNumbering::Plan(int type, const std::vector<ConnectionSite>& presetSites,
                                                                          double w, double h) {
    const std::array<int, 4> named = SitesOf(type);
    int count = static_cast<int>(presetSites.size());
    for (int n : named) count = std::max(count, n);

    // slot -> preset index (or a synthetic entry); slots are 0-based here.
    std::vector<std::optional<Entry>> slots(static_cast<size_t>(count));
    for (size_t i = 0; i < presetSites.size(); ++i) {
        Entry e;
        e.presetIndex = static_cast<int>(i);
        e.angle = presetSites[i].angle;
        slots[i] = e;
    }
    auto pointsTo = [&](const std::optional<Entry>& e, const std::vector<ShapeSide>& sides) {
        if (!e) return false;
        const ShapeSide s = SideOfAngle(e->angle);
        return std::find(sides.begin(), sides.end(), s) != sides.end();
    };

    // Each named number with the sides it serves, in side order.
    std::vector<std::pair<int, std::vector<ShapeSide>>> wanted;
    for (int s = 0; s < 4; ++s) {
        auto it = std::find_if(wanted.begin(), wanted.end(), [&](const auto& p) { return p.first == named[static_cast<size_t>(s)]; });
        if (it == wanted.end()) wanted.push_back({named[static_cast<size_t>(s)], {static_cast<ShapeSide>(s)}});
        else it->second.push_back(static_cast<ShapeSide>(s));
    }

    std::vector<bool> fixed(static_cast<size_t>(count), false);
    // First keep every named number whose preset site already points the
    // right way, so a later move cannot take it.
    for (const auto& [number, sides] : wanted) {
        if (pointsTo(slots[static_cast<size_t>(number - 1)], sides)) fixed[static_cast<size_t>(number - 1)] = true;
    }
    for (const auto& [number, sides] : wanted) {
        const size_t n = static_cast<size_t>(number - 1);
        if (fixed[n]) continue;
        std::optional<size_t> best;
        for (ShapeSide side : sides) {
            for (size_t i = 0; i < slots.size(); ++i) {
                if (fixed[i] || !slots[i] || slots[i]->presetIndex < 0 || !pointsTo(slots[i], {side})) continue;
                if (best) {
                    // Prefer the site furthest out on that side, then the one
                    // nearest the side's middle.
                    const GeomPoint& p = presetSites[static_cast<size_t>(slots[i]->presetIndex)].pos;
                    const GeomPoint& q = presetSites[static_cast<size_t>(slots[*best]->presetIndex)].pos;
                    const double dp = Outwardness(p, side), dq = Outwardness(q, side);
                    if (dp < dq - 1e-9) continue;
                    if (dp <= dq + 1e-9 && OffCentre(p, side, w, h) >= OffCentre(q, side, w, h) - 1e-9) continue;
                }
                best = i;
            }
            if (best) break;
        }
        const bool opposite = sides.size() == 2 && (static_cast<int>(sides[0]) + 2) % 4 == static_cast<int>(sides[1]);
        if (best) {
            std::swap(slots[n], slots[*best]);
        } else if (opposite) {
            // One site for two opposite sides (Collate's crossing point): a
            // point on either side would put the other side's lines on the
            // far edge. Keep the preset's own site there, else the centre.
            if (!slots[n]) slots[n] = Entry{-1, 0.5, 0.5, kSideAngle[static_cast<int>(sides.front())]};
        } else {
            // No preset site points that way: the middle of that side of the box.
            Entry e;
            const ShapeSide side = sides.front();
            e.fx = side == ShapeSide::Right ? 1.0 : side == ShapeSide::Left ? 0.0 : 0.5;
            e.fy = side == ShapeSide::Bottom ? 1.0 : side == ShapeSide::Top ? 0.0 : 0.5;
            e.angle = kSideAngle[static_cast<int>(side)];
            if (slots[n]) {
                // Keep the displaced preset site under another number.
                auto empty = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return !s; });
                if (empty != slots.end()) *empty = slots[n];
                else {
                    slots.push_back(slots[n]);
                    fixed.push_back(false);
                }
            }
            slots[n] = e;
        }
        fixed[n] = true;
    }

    // Numbers the host has beyond the preset's sites: the box's corners, then
    // its centre.
    static const Entry kExtras[] = {{-1, 0, 0, 225}, {-1, 1, 0, 315}, {-1, 1, 1, 45}, {-1, 0, 1, 135}, {-1, 0.5, 0.5, 270}};
    size_t extra = 0;
    std::vector<Entry> plan;
    for (auto& s : slots) {
        if (!s) s = kExtras[std::min(extra++, std::size(kExtras) - 1)];
        plan.push_back(*s);
    }
    return plan;
}

std::vector<ConnectionSite> ConnectionSiteNumbering::Apply(const std::vector<Entry>& plan, const std::vector<ConnectionSite>& presetSites,
                                                           double w, double h) {
    std::vector<ConnectionSite> out;
    out.reserve(plan.size());
    for (const Entry& e : plan) {
        if (e.presetIndex >= 0 && static_cast<size_t>(e.presetIndex) < presetSites.size()) {
            out.push_back(presetSites[static_cast<size_t>(e.presetIndex)]);
        } else {
            out.push_back(ConnectionSite{{e.fx * w, e.fy * h}, e.angle});
        }
    }
    return out;
}

}  // namespace quillfen::standin
