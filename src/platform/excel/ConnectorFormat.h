#pragma once

#include <memory>

namespace quillfen::excel {

class Shape;

// The ends of a connector and the shapes they are glued to.
class ConnectorFormat {
public:
    virtual ~ConnectorFormat() = default;
    // Glues an end to a connection site (1-based) of a shape; a site the
    // shape does not have raises. A glued end follows its shape.
    virtual void BeginConnect(const std::shared_ptr<Shape>& shape, long site) = 0;
    virtual void EndConnect(const std::shared_ptr<Shape>& shape, long site) = 0;
    virtual void BeginDisconnect() = 0;
    virtual void EndDisconnect() = 0;
    virtual bool BeginConnected() = 0;
    virtual bool EndConnected() = 0;
    // Raise when the end is not glued.
    virtual std::shared_ptr<Shape> BeginConnectedShape() = 0;
    virtual std::shared_ptr<Shape> EndConnectedShape() = 0;
    virtual long BeginConnectionSite() = 0;
    virtual long EndConnectionSite() = 0;
    virtual long Type() = 0;  // MsoConnectorType
    virtual void SetType(long type) = 0;
};

}  // namespace quillfen::excel
