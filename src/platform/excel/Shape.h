#pragma once

#include <memory>
#include <string>

#include "platform/excel/Range.h"

namespace quillfen::excel {

class ConnectorFormat;
class FillFormat;
class GroupShapes;
class LineFormat;
class ShadowFormat;
class ShapeRange;
class TextFrame;
class TextFrame2;
class Worksheet;

// A drawing object on a worksheet: an AutoShape, text box, line, connector
// or group. A handle stays valid after the shape is deleted; every member
// then raises.
class Shape {
public:
    virtual ~Shape() = default;

    virtual std::string Name() = 0;
    // Names need not be unique; the host may refuse a name.
    virtual void SetName(const std::string& name) = 0;
    virtual long Type() = 0;           // MsoShapeType
    virtual long AutoShapeType() = 0;  // 1..137, or msoShapeMixed
    virtual void SetAutoShapeType(long type) = 0;
    virtual bool Connector() = 0;

    // Points. Negative sizes raise.
    virtual float Left() = 0;
    virtual void SetLeft(float points) = 0;
    virtual float Top() = 0;
    virtual void SetTop(float points) = 0;
    virtual float Width() = 0;
    virtual void SetWidth(float points) = 0;
    virtual float Height() = 0;
    virtual void SetHeight(float points) = 0;

    // The cell under the top-left corner (a corner on a cell boundary
    // belongs to the next cell) and under the bottom-right corner (on a
    // boundary: the previous cell).
    virtual Range TopLeftCell() = 0;
    virtual Range BottomRightCell() = 0;
    virtual long Placement() = 0;  // XlPlacement
    virtual void SetPlacement(long placement) = 0;

    // MsoZOrderCmd; the sheet's collection order is the z-order.
    virtual void ZOrder(long command) = 0;
    // 1-based position in the z-order of the sheet's top-level shapes.
    virtual long ZOrderPosition() = 0;
    virtual void Delete() = 0;
    // Selects the shape, replacing the selection or adding to it.
    virtual void Select(bool replace = true) = 0;
    // The shape to the clipboard: Copy as the host copies a shape (a picture
    // among the formats), CopyPicture as a picture only.
    virtual void Copy() = 0;
    virtual void CopyPicture(XlPictureAppearance appearance, XlCopyPictureFormat format) = 0;

    // Raise where the shape has no such format.
    virtual FillFormat& Fill() = 0;
    virtual LineFormat& Line() = 0;
    virtual ShadowFormat& Shadow() = 0;
    virtual excel::TextFrame& TextFrame() = 0;
    // Version 12 on; raise before.
    virtual excel::TextFrame2& TextFrame2() = 0;
    virtual long ShapeStyle() = 0;
    virtual void SetShapeStyle(long preset) = 0;

    // Connectors only.
    virtual excel::ConnectorFormat& ConnectorFormat() = 0;
    // Moves the glued ends of a connector to the closest pair of sites.
    virtual void RerouteConnections() = 0;
    virtual long ConnectionSiteCount() = 0;

    // Groups only: the leaf members, and dissolving the group into its
    // direct members (returned, in group order).
    virtual GroupShapes& GroupItems() = 0;
    virtual std::shared_ptr<ShapeRange> Ungroup() = 0;
    // The group this shape is a member of (nothing at top level).
    virtual std::shared_ptr<Shape> ParentGroup() = 0;
};

}  // namespace quillfen::excel
