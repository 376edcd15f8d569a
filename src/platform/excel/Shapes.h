#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillfen::excel {

class Shape;
class ShapeRange;

// The host's enumerator of a sheet's top-level shapes, back to front (what
// For Each runs on). Next hands up to `count` shapes at a time, fewer at
// the end and none past it; each is readable while the enumerator lives.
class ShapeEnumerator {
public:
    virtual ~ShapeEnumerator() = default;
    virtual long Next(long count, Shape** shapes) = 0;
};

// A sheet's drawing layer: its top-level shapes, back to front.
class Shapes {
public:
    virtual ~Shapes() = default;

    virtual long Count() = 0;
    // 1-based over the top-level shapes; out of range raises.
    virtual std::shared_ptr<Shape> Item(long index) = 0;
    // By name, ignoring case, at any depth: top-level shapes first in
    // z-order, then group members depth first. An unknown name raises.
    virtual std::shared_ptr<Shape> Item(const std::string& name) = 0;
    // The enumerator (_NewEnum).
    virtual std::unique_ptr<ShapeEnumerator> NewEnum() = 0;
    // For Each over the top-level shapes, back to front: `visit` is handed
    // each shape in turn until it answers false (Exit For). The shapes are
    // fetched a batch at a time, each fetch one call to the host.
    template <class Visit>
    void ForEach(Visit&& visit) {
        const std::unique_ptr<ShapeEnumerator> shapes = NewEnum();
        Shape* batch[kForEachBatch];
        for (;;) {
            const long n = shapes->Next(kForEachBatch, batch);
            for (long i = 0; i < n; ++i) {
                if (!visit(*batch[i])) return;
            }
            if (n < kForEachBatch) return;
        }
    }
    static constexpr long kForEachBatch = 16;
    // The named shapes (found as Item finds them); an unknown name raises.
    virtual std::shared_ptr<ShapeRange> Range(const std::vector<std::string>& names) = 0;

    // New shapes go to the front. Sizes in points; negative sizes raise.
    virtual std::shared_ptr<Shape> AddShape(long autoShapeType, float left, float top, float width, float height) = 0;
    // MsoConnectorType, begin and end points.
    virtual std::shared_ptr<Shape> AddConnector(long type, float beginX, float beginY, float endX, float endY) = 0;
    virtual std::shared_ptr<Shape> AddTextbox(long orientation, float left, float top, float width, float height) = 0;
    virtual std::shared_ptr<Shape> AddLine(float beginX, float beginY, float endX, float endY) = 0;
    // A picture from an image file. LinkToFile and SaveWithDocument are
    // MsoTriState (one of them must be true); a width or height of -1 keeps
    // the image's own, at 96 pixels an inch. A file that is missing or no
    // image raises.
    virtual std::shared_ptr<Shape> AddPicture(const std::string& fileName, long linkToFile, long saveWithDocument,
                                              float left, float top, float width, float height) = 0;

    // Selects every top-level shape.
    virtual void SelectAll() = 0;
};

}  // namespace quillfen::excel
