/*
 * Maps pointer positions on a style palette to grid cells, outlines a cell in one of three colour
 * sets, and loads style pictures from the install folder. The palette must use a pixel scale,
 * because frame corners are computed from kPitch in pixels. LoadStylePicture raises a VbError when
 * it has no file system or no picture. LoadPreviews turns the first such error into a returned
 * description and stops there, so each list position still matches its style number.
 */
#include "shapes/StylePalette.h"

#include <cmath>

#include "foundation/MLoadPictureGDI.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Picture.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PictureBox.h"
#include "runtime/VbError.h"
#include "shapes/StylePictures.h"

namespace quillfen::StylePalette {

namespace {

constexpr long kSelectionColours[4] = {0x00758E99, 0x0032D0FF, 0x0057D7FF, 0x0066FFFF};
constexpr long kHoverColours[4] = {0x0072B9D0, 0x0082D2FF, 0x008FE5FF, 0x00A8E9E1};
constexpr long kPaletteBack = 0x00FAFAFA;

int Clamp(double value, int count) {
    const double cell = std::floor(value);
    if (!(cell >= 0)) return 0;  // also for a NaN
    if (cell > count - 1) return count - 1;
    return static_cast<int>(cell);
}

}  // namespace

Cell CellAt(double x, double y, double width, double height, int rows, int columns) {
    // A zero or negative size maps every point to 0 instead of dividing by it. With width 396 and
    // 7 columns, x 200 gives 7 * 200 / 396 = 3.54, which is column 3.
    const double row = height > 0 ? rows * y / height : 0;
    const double column = width > 0 ? columns * x / width : 0;
    return {Clamp(row, rows), Clamp(column, columns)};
}

void DrawFrame(ui::PictureBox& palette, int row, int column, int mode) {
    const long* colours = nullptr;
    const long erase[4] = {kPaletteBack, kPaletteBack, kPaletteBack, kPaletteBack};
    switch (mode) {
        case kSelectionFrame:
            colours = kSelectionColours;
            break;
        case kHoverFrame:
            colours = kHoverColours;
            break;
        case kEraseFrame:
            colours = erase;
            break;
        default:
            return;
    }
    // The cell origin is inset by 3 pixels and the frame spans 56 pixels. Row 1, column 2 gives
    // 115,59 to 170,114, and the innermost pass k = 3 gives 118,62 to 167,111.
    const int x1 = column * kPitch + 3;
    const int y1 = row * kPitch + 3;
    const int x2 = x1 + 55;
    const int y2 = y1 + 55;
    for (int k = 0; k < 4; ++k) {
        palette.DrawLine(x1 + k, y1 + k, x2 - k, y2 - k, colours[k], true, false);
    }
}

std::shared_ptr<const os::Picture> LoadStylePicture(const std::string& fileName) {
    os::FileSystem* files = platform::Current().files;
    if (files == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    const std::string path = files->InstallFolder() + "/" + StylePictures::kFolder + "/" + fileName;
    std::shared_ptr<const os::Picture> picture = MLoadPictureGDI::LoadPictureGDI(path);
    if (!picture) throw VbError(53, "File not found: " + path);
    return picture;
}

std::string LoadPreviews(ui::ImageList& list, int count, const std::function<std::string(int)>& fileOf) {
    for (int s = 1; s <= count; ++s) {
        try {
            list.AddPicture(LoadStylePicture(fileOf(s)));
        } catch (const VbError& e) {
            return e.Description();
        }
    }
    return "";
}

}  // namespace quillfen::StylePalette
