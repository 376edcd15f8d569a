#pragma once

#include <string>

#include "foundation/SymbolIds.h"

namespace quillfen::ui {
class ImageList;
}

// The symbol pictures of the connection dialogs' image lists, in the folder
// "Symbols" of the install folder: one per AutoShape type 1 to 124, in two
// sizes. A build tool draws them; the dialogs load them.
namespace quillfen::SymbolPictures {

constexpr const char* kFolder = "Symbols";
constexpr int kCount = SymbolIds::kLastSymbol;

// "Symbol16_061.png" for a Process at 16 x 16 pixels.
std::string FileName(int autoShapeType, int size);
// Sets the list's size and fills it with the 124 pictures, index = type - 1
// in the grid's counting. Raises when a picture cannot be loaded; the ones
// loaded before stay.
void LoadInto(ui::ImageList& list, int size);

}  // namespace quillfen::SymbolPictures
