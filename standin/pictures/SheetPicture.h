#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/excel/Range.h"
#include "standin/drawing/ShapeGeometry.h"
#include "standin/pictures/ShapePainter.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::standin {

class StandinShape;
class Worksheet;

// Pixel bounds of a picture on the sheet, at 96 DPI and zoom 100 %.
struct PixelBox {
    long long left = 0;
    long long top = 0;
    long long right = 0;  // exclusive
    long long bottom = 0;
    long long Width() const { return right - left; }
    long long Height() const { return bottom - top; }
};

// Draws what the host shows of a block of cells or of shapes, as the host
// copies it to the clipboard: 96 DPI (a point is 4/3 pixel) at zoom 100 %,
// on white.
class SheetPicture {
public:
    // Memory a picture takes per pixel: it is drawn straight into the
    // clipboard's bitmap of 3 bytes a pixel.
    static constexpr long long kBytesPerPixel = 3;
    // The largest picture the host makes, whatever memory is free: a
    // gigabyte of pixels is over 300 million, eight times a flowchart of
    // 2,000 steps, and drawing even that takes seconds. Larger blocks (a whole
    // column, a shape over one) are refused at once, not after minutes of
    // drawing into gigabytes.
    static constexpr long long kMaxPictureBytes = 1LL << 30;

    // The block's columns by their widths and rows by their heights (a
    // hidden one has no size).
    static PixelBox RangeBox(Worksheet& sheet, const excel::CellArea& area);
    // Around what painting the shapes may touch, rounded out to whole pixels.
    static PixelBox ShapesBox(const std::vector<std::shared_ptr<StandinShape>>& shapes,
                              ShapePainter::TextLayouts* layouts = nullptr);
    // Whether the picture is there at all, within the largest the host
    // makes, and the memory the process can still be given holds it.
    static bool Drawable(const PixelBox& box);

    // The block: fills, gridlines when shown, the cells' displayed values,
    // and the sheet's shapes over the block, clipped to it.
    static std::shared_ptr<os::Picture> OfRange(Worksheet& sheet, const excel::CellArea& area, bool gridlines,
                                                const std::string& source = "");
    // The shapes in the order given (back to front) over the gridlines of
    // the cells beneath, when shown.
    static std::shared_ptr<os::Picture> OfShapes(Worksheet& sheet,
                                                 const std::vector<std::shared_ptr<StandinShape>>& shapes,
                                                 bool gridlines, const std::string& source = "");

    // The gridline colour the host draws with (an RGB long).
    static long GridlineColour(int majorVersion);
};

}  // namespace quillfen::standin
