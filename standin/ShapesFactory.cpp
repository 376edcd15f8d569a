#include "standin/ShapesFactory.h"

#include "standin/Application.h"
#include "standin/Faults.h"
#include "standin/Host.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::standin {

namespace {

struct OwnFaults {
    Faults faults;
};

// A drawing layer that brings its own fault table.
class SelfContainedShapes : private OwnFaults, public StandinShapes {
public:
    explicit SelfContainedShapes(excel::Worksheet& sheet) : StandinShapes(sheet, OwnFaults::faults) {}
};

}  // namespace

std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet) {
    // A sheet of the stand-in host fails where the host's faults say.
    if (auto* app = dynamic_cast<standin::Application*>(&sheet.Application())) {
        return std::make_unique<StandinShapes>(sheet, app->GetHost().Faults());
    }
    return std::make_unique<SelfContainedShapes>(sheet);
}

std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet, Faults& faults) {
    return std::make_unique<StandinShapes>(sheet, faults);
}

}  // namespace quillfen::standin
