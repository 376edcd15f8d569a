/*
 * Makes a StandinShapes layer for a worksheet, either with the caller's fault table or with a
 * table of its own.
 */
#include "platform/standin/ShapesFactory.h"

#include "platform/standin/Faults.h"
#include "platform/standin/shapes/StandinShapes.h"

namespace quillfen::standin {

namespace {

// Listed as a base before StandinShapes, so the fault table is built before StandinShapes gets a
// reference to it and is destroyed after it.
struct OwnFaults {
    Faults faults;
};

// A drawing layer that brings its own fault table.
class SelfContainedShapes : private OwnFaults, public StandinShapes {
public:
    explicit SelfContainedShapes(excel::Worksheet& sheet) : StandinShapes(sheet, OwnFaults::faults) {}
};

}  // namespace

std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet) { return std::make_unique<SelfContainedShapes>(sheet); }

std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet, Faults& faults) {
    return std::make_unique<StandinShapes>(sheet, faults);
}

}  // namespace quillfen::standin
