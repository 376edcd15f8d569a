#pragma once

#include <string>

namespace quillfen::StylePictures {

// The pictures of the two style pickers and of the settings' flow-line
// types, in the folder "Styles" of the install folder. The build tool draws
// them; the dialogs load them.
constexpr const char* kFolder = "Styles";

constexpr int kSymbolPaletteWidth = 396;
constexpr int kSymbolPaletteHeight = 340;
constexpr int kLinePaletteWidth = 396;
constexpr int kLinePaletteHeight = 172;

// Tab 0 the themed styles 1 to 42, tab 1 the solid fill styles 43 to 84.
std::string SymbolPaletteFile(int tab);
// The 48 x 48 preview of a symbol style 1 to 84.
std::string SymbolPreviewFile(int styleId);
std::string LinePaletteFile();
// The 48 x 24 preview of a line style 1 to 21.
std::string LinePreviewFile(int styleId);
// The small picture of a flow-line type: 1 straight, 2 elbow, 3 curved.
constexpr int kFlowLineTypeSize = 18;
std::string FlowLineTypeFile(int type);

}  // namespace quillfen::StylePictures
