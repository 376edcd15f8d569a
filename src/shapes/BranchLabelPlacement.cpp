#include "shapes/BranchLabelPlacement.h"

namespace quillfen {

LabelPlace BranchLabelPlace(const LabelBox& d, float w, float h, float u, bool offset, int side) {
    // Single-precision throughout, as the host's shape geometry is.
    const float cx = d.left + d.width / 2;
    const float cy = d.top + d.height / 2;
    float left = 0;
    float top = 0;
    switch (side) {
        case 1:
            left = offset ? cx + u : cx - w / 2;
            top = d.top - h - u;
            break;
        case 2:
            left = d.left + d.width + u;
            top = offset ? cy - (h + u) : cy - h / 2;
            break;
        case 3:
            left = offset ? cx + u : cx - w / 2;
            top = d.top + d.height + u;
            break;
        case 4:
            left = d.left - w - u;
            top = offset ? cy - (h + u) : cy - h / 2;
            break;
        default:
            break;
    }
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    return {left, top};
}

}  // namespace quillfen
