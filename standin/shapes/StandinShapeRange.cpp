/*
 * Wraps a fixed list of shapes as a collection with 1-based indexing. Before Group, Regroup,
 * Select or Delete, every listed shape must still be alive and must not be a dissolved group, or
 * the call raises. The work itself is handed to the owning collection.
 */
#include "standin/shapes/StandinShapeRange.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::standin {

void StandinShapeRange::CheckAlive() const {
    for (const auto& s : shapes_) {
        // A group taken apart since the range was made is gone from the sheet.
        if (!s->Alive() || s->IsDissolved()) throw VbError(vberr::kApplicationDefined, "The object has been deleted.");
    }
}

long StandinShapeRange::Count() { return static_cast<long>(shapes_.size()); }

std::shared_ptr<excel::Shape> StandinShapeRange::Item(long index) {
    // Index 1 maps to the first entry, so an index of 0 or of Count()+1 raises.
    if (index < 1 || index > Count()) throw VbError(vberr::kInvalidProcedureCall, "The index into the specified collection is out of bounds.");
    return shapes_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<excel::Shape> StandinShapeRange::Group() {
    owner_.Check("ShapeRange.Group");
    CheckAlive();
    return owner_.Group(shapes_);
}

std::shared_ptr<excel::Shape> StandinShapeRange::Regroup() {
    owner_.Check("ShapeRange.Regroup");
    CheckAlive();
    if (shapes_.empty()) throw VbError(vberr::kApplicationDefined, "Regroup method of ShapeRange class failed");
    // Only the first shape is passed on, and the owner finds the dissolved group it belonged to.
    return owner_.Regroup(*shapes_.front());
}

void StandinShapeRange::Select(bool replace) {
    CheckAlive();
    owner_.Select(shapes_, replace);
}

void StandinShapeRange::Delete() {
    CheckAlive();
    for (const auto& s : shapes_) {
        if (s->Alive()) s->Delete();
    }
}

}  // namespace quillfen::standin
