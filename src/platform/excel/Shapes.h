#pragma once

namespace quillfen::excel {

// A sheet's drawing layer: the shapes collection and its members.
class Shapes {
public:
    virtual ~Shapes() = default;
};

}  // namespace quillfen::excel
