#pragma once

#include <array>
#include <vector>

#include "standin/drawing/ShapeGeometry.h"

namespace quillfen::standin {

// The host's numbering of an AutoShape type's connection sites. The preset
// definitions list sites in their own order, which for many types is not the
// order the host uses; the host's numbers for each side are the table below
// (types not listed: top 1, right 4, bottom 3, left 2). The preset's sites are
// permuted so that the site named for a side points to that side, and
// extended with points on the shape's box where the host has more sites than
// the preset or no preset site points that way. The plan is made once per
// type at a reference size, so numbers do not change when a shape is resized.
class ConnectionSiteNumbering {
public:
    // One host site: a preset site by index, or a point of the shape's box
    // given as fractions of width and height.
    struct Entry {
        int presetIndex = -1;
        double fx = 0;
        double fy = 0;
        double angle = 0;
    };

    // The host's site number for a side of a type (1..137); 0 outside.
    static int NamedSite(int type, ShapeSide side);

    // The plan for a type from its preset sites at a reference size w x h.
    static std::vector<Entry> Plan(int type, const std::vector<ConnectionSite>& presetSites, double w, double h);

    // The host's sites at a size, following a plan.
    static std::vector<ConnectionSite> Apply(const std::vector<Entry>& plan, const std::vector<ConnectionSite>& presetSites,
                                             double w, double h);
};

}  // namespace quillfen::standin
