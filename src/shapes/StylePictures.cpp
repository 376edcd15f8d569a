/*
 * Builds the file names of the style palettes and previews; numbered pictures get a zero-padded,
 * two-digit number.
 */
#include "shapes/StylePictures.h"

#include <cstdio>

namespace quillfen::StylePictures {

namespace {
std::string Numbered(const char* stem, int n) {
    char name[40];
    // Style 7 with stem "LineStyle" gives "LineStyle07.png"; numbers of 100 and up print all their
    // digits.
    std::snprintf(name, sizeof name, "%s%02d.png", stem, n);
    return name;
}
}  // namespace

// Any tab other than 0 gets the solid fill palette.
std::string SymbolPaletteFile(int tab) { return tab == 0 ? "ThemedStyles.png" : "SolidFillStyles.png"; }
std::string SymbolPreviewFile(int styleId) { return Numbered("SymbolStyle", styleId); }
std::string LinePaletteFile() { return "LineStyles.png"; }
std::string LinePreviewFile(int styleId) { return Numbered("LineStyle", styleId); }
std::string FlowLineTypeFile(int type) { return Numbered("FlowLineType", type); }

}  // namespace quillfen::StylePictures
