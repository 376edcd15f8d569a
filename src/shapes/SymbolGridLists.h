#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillfen::ui {
class Form;
class Grid;
class ImageList;
}  // namespace quillfen::ui

// The picture numbering and drop-down lists that every grid showing symbols
// and styles shares: the grid's picture list holds the 124 symbol pictures
// (picture = symbol id - 1) and then the 84 style previews (picture = style
// id + 123).
namespace quillfen::SymbolGridLists {

constexpr long kStylePictureBase = 123;
constexpr int kSymbolStyles = 84;
constexpr int kLineStyles = 21;

// A style outside 1 to 84 reads as the default style 43.
std::int16_t NormalizedStyle(long styleId);

// "Symbols": one item per symbol id 1 to 123, without text, value and
// picture both symbol id - 1; the flowchart symbols first, then the block
// arrows, the stars, banners and callouts, and the basic shapes last. With
// `offered`, only the ids it answers true for.
void AddSymbolList(ui::Grid& grid, const std::string& name = "Symbols",
                   const std::function<bool(std::int16_t)>& offered = {});
// "ShapeStyles": one item per style, value and picture both style id + 123;
// versions before 12 lack the themed styles 36 to 42.
void AddStyleList(ui::Grid& grid, std::int32_t excelVersion, const std::string& name = "ShapeStyles");

// Fills the grid's 208 pictures (32 x 32), the 84 style previews (48 x 48)
// and the 21 line-style previews (48 x 24). A picture that cannot be loaded
// leaves its list short; the previews that need it then stay empty, and the
// user is told once, the first such picture named (install data missing).
void LoadPictureLists(ui::ImageList& imlGrid, ui::ImageList& imlStyles, ui::ImageList& imlFLStyles);
// Makes the three lists on the form, under those names, and fills them.
void AddPictureLists(ui::Form& form, ui::ImageList*& imlGrid, ui::ImageList*& imlStyles,
                     ui::ImageList*& imlFLStyles);

}  // namespace quillfen::SymbolGridLists
