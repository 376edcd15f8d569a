#include "platform/standin/ShapesFactory.h"

namespace quillfen::standin {

std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet&) {
    // Replaced by the stand-in drawing layer.
    return std::make_unique<excel::Shapes>();
}

}  // namespace quillfen::standin
