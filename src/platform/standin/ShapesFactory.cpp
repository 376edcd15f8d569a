#include "platform/standin/ShapesFactory.h"

#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

// Interim drawing layer until the stand-in shapes collection lands: it holds
// no shapes and refuses to add any.
class EmptyShapes : public excel::Shapes {
public:
    long Count() override { return 0; }
    std::shared_ptr<excel::Shape> Item(long) override { throw Refused(); }
    std::shared_ptr<excel::Shape> Item(const std::string&) override { throw Refused(); }
    std::shared_ptr<excel::ShapeRange> Range(const std::vector<std::string>&) override { throw Refused(); }
    std::shared_ptr<excel::Shape> AddShape(long, float, float, float, float) override { throw Refused(); }
    std::shared_ptr<excel::Shape> AddConnector(long, float, float, float, float) override { throw Refused(); }
    std::shared_ptr<excel::Shape> AddTextbox(long, float, float, float, float) override { throw Refused(); }
    std::shared_ptr<excel::Shape> AddLine(float, float, float, float) override { throw Refused(); }
    void SelectAll() override {}

private:
    static VbError Refused() { return VbError(vberr::kApplicationDefined, "The drawing layer is not available"); }
};

}  // namespace

std::unique_ptr<excel::Shapes> CreateShapes(excel::Worksheet&) { return std::make_unique<EmptyShapes>(); }

}  // namespace quillfen::standin
