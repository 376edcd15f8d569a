#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quillfen::os {
class Picture;
}
namespace quillfen::ui {
class ImageList;
class PictureBox;
}

// What the two style pickers share: the palette's cells under the pointer,
// the frames drawn around a cell, and their pictures.
namespace quillfen::StylePalette {

// Pixels between the samples' left (top) edges.
constexpr int kPitch = 56;

enum FrameMode { kSelectionFrame = 0, kHoverFrame = 1, kEraseFrame = 2 };

struct Cell {
    int row;
    int column;
};

// The cell under a point of a palette split evenly into rows and columns.
// A point outside the palette (the pointer is held down and dragged out)
// still answers a cell of the grid, the nearest one.
Cell CellAt(double x, double y, double width, double height, int rows, int columns);

// Four one-pixel outlines around the cell, outside to inside, in the
// colours of the mode; the erase frame paints the palette's background.
// Another mode draws nothing. The palette works in pixels.
void DrawFrame(ui::PictureBox& palette, int row, int column, int mode);

// A picture of the "Styles" folder of the install folder, loaded through
// the add-in's picture loader; raises when it cannot be loaded.
std::shared_ptr<const os::Picture> LoadStylePicture(const std::string& fileName);

// Fills the list with the previews of styles 1 to count (fileOf names the
// file of a style). Item k is the preview of style k: a picture that cannot
// be loaded ends the list, so no later item is taken for the wrong style.
// Returns why that picture could not be loaded; "" when every one was.
std::string LoadPreviews(ui::ImageList& list, int count, const std::function<std::string(int)>& fileOf);

}  // namespace quillfen::StylePalette
