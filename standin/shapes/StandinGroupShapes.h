#pragma once

#include "platform/excel/GroupShapes.h"

namespace quillfen::standin {

class StandinShape;

class StandinGroupShapes : public excel::GroupShapes {
public:
    explicit StandinGroupShapes(StandinShape& group) : group_(group) {}

    long Count() override;
    std::shared_ptr<excel::Shape> Item(long index) override;
    std::shared_ptr<excel::Shape> Item(const std::string& name) override;

private:
    StandinShape& group_;
};

}  // namespace quillfen::standin
