#pragma once

#include <functional>
#include <memory>

#include "platform/excel/Range.h"
#include "platform/excel/XlConstants.h"

namespace quillfen::standin {

class StandinShape;
class Worksheet;

// Copy and CopyPicture of cells and shapes, as the host does them: the
// clipboard is emptied first, so a copy that fails never leaves the former
// contents looking like its own; then the picture formats are offered and
// drawn only when someone reads one, so what the sheet shows at that
// moment (its gridlines) is what the picture shows.
//
// Formats offered: CopyPicture as a bitmap, 2 and 8; as a picture, 14 and
// 3; Copy, 14, 3, 2 and 8. Each drawing is written to the host's journal
// (kind "capture": the source in text, details "sheet", "method",
// "gridlines", "width", "height" and "format", the format read first).
//
// Faults: "Range.Copy", "Range.CopyPicture", "Shape.Copy",
// "Shape.CopyPicture" (also "member@shape name") raise after the clipboard
// was emptied.
class PictureCopier {
public:
    static void CopyRange(Worksheet& sheet, const excel::CellArea& area, bool asPicture,
                          excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format);
    // checks: the shape's own checks of the member (deleted shape, injected
    // faults), run once the clipboard is empty.
    static void CopyShape(Worksheet& sheet, const std::shared_ptr<StandinShape>& shape, bool asPicture,
                          excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format,
                          const std::function<void()>& checks);
};

}  // namespace quillfen::standin
