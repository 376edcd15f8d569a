#pragma once

namespace quillfen::standin {

class Form;

// What a control needs of the form or picture box it sits in.
class Container {
public:
    virtual ~Container() = default;
    virtual int ContainerScaleMode() const = 0;
    // Whether the container and everything around it is shown and enabled.
    virtual bool ContainerShown() const = 0;
    virtual bool ContainerEnabled() const = 0;
};

}  // namespace quillfen::standin
