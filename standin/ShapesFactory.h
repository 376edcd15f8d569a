#pragma once

#include <memory>

#include "platform/excel/Shapes.h"

namespace quillfen::excel {
class Worksheet;
}

namespace quillfen::standin {

class Faults;

// Makes the drawing layer of one stand-in worksheet. The sheet (and the
// faults) outlive it. A sheet of the stand-in host uses the host's faults;
// any other sheet gets a table of its own (StandinShapes::Failures).
std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet);
std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet& sheet, Faults& faults);

}  // namespace quillfen::standin
