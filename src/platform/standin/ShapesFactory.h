#pragma once

#include <memory>

#include "platform/excel/Shapes.h"

namespace quillfen::excel {
class Worksheet;
}

namespace quillfen::standin {

// Makes the drawing layer of one stand-in worksheet. The sheet outlives it.
std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet);

}  // namespace quillfen::standin
