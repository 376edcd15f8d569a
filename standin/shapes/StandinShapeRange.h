/*
 * Declares a shape range that holds its shapes by shared pointer, so they stay readable while the
 * range lives. It refers to its owning collection for grouping and selection.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/excel/ShapeRange.h"

namespace quillfen::standin {

class StandinShape;
class StandinShapes;

class StandinShapeRange : public excel::ShapeRange {
public:
    StandinShapeRange(StandinShapes& owner, std::vector<std::shared_ptr<StandinShape>> shapes)
        : owner_(owner), shapes_(std::move(shapes)) {}

    long Count() override;
    std::shared_ptr<excel::Shape> Item(long index) override;
    std::shared_ptr<excel::Shape> Group() override;
    std::shared_ptr<excel::Shape> Regroup() override;
    void Select(bool replace) override;
    void Delete() override;

    const std::vector<std::shared_ptr<StandinShape>>& Shapes() const { return shapes_; }

private:
    void CheckAlive() const;

    // This is a plain reference, so the owning collection must outlive the range.
    StandinShapes& owner_;
    std::vector<std::shared_ptr<StandinShape>> shapes_;
};

}  // namespace quillfen::standin
