/*
 * Turns the user's drawing steps into calls on the active worksheet's shape collection. Each step
 * resolves its cell references through the host and takes a position and size in points from the
 * range. It then adds or finds the shape and returns the shape's name for later steps to use.
 * Every step gets the sheet through Sheet(), so each fails with a ScriptFailure when no worksheet
 * is active.
 */
#include "UserShapes.h"

#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "standin/Host.h"
#include "standin/ScriptFailure.h"
#include "standin/Worksheet.h"

namespace quillfen::app {

namespace {

// The size the host gives a shape drawn with a click instead of a drag.
constexpr double kClickSize = 72.0;

struct Box {
    double left, top, width, height;
};

// Takes the range's own rectangle, but a single cell keeps only its corner. B2 gives B2's left and
// top with a 72 by 72 box, while B2:D4 gives the full span of the nine cells.
Box BoxOf(const excel::Range& r) {
    Box b{r.Left(), r.Top(), r.Width(), r.Height()};
    if (r.RowsCount() == 1 && r.ColumnsCount() == 1) b.width = b.height = kClickSize;
    return b;
}

}  // namespace

// Holds the host by reference, so the host must outlive this object.
UserShapes::UserShapes(standin::Host& host) : host_(host) {}

standin::Worksheet& UserShapes::Sheet() {
    auto ws = host_.ActiveWorksheet();
    if (!ws) throw standin::ScriptFailure("shapes are drawn on a worksheet, and none is active");
    return *ws;
}

std::string UserShapes::Add(long autoShapeType, const std::string& reference, const std::string* text) {
    // The reference is resolved before Sheet() is asked, so a wrong reference fails before the
    // check for an active worksheet.
    Box b = BoxOf(host_.ResolveReference(reference));
    auto shape = Sheet().Shapes().AddShape(autoShapeType, static_cast<float>(b.left), static_cast<float>(b.top),
                                           static_cast<float>(b.width), static_cast<float>(b.height));
    // A null text adds the shape bare; any given text, even an empty one, is set.
    if (text) shape->TextFrame().Characters()->SetText(*text);
    return shape->Name();
}

std::string UserShapes::AddTextbox(const std::string& reference, const std::string* text) {
    Box b = BoxOf(host_.ResolveReference(reference));
    auto shape = Sheet().Shapes().AddTextbox(excel::msoTextOrientationHorizontal, static_cast<float>(b.left),
                                             static_cast<float>(b.top), static_cast<float>(b.width),
                                             static_cast<float>(b.height));
    if (text) shape->TextFrame().Characters()->SetText(*text);
    return shape->Name();
}

std::string UserShapes::AddPicture(const std::string& reference, const std::string& path) {
    const excel::Range r = host_.ResolveReference(reference);
    // At one cell the picture keeps its own size (-1: the image's).
    const bool oneCell = r.RowsCount() == 1 && r.ColumnsCount() == 1;
    // At a single cell, -1 for width and height asks for the image's own size; a larger range
    // stretches the picture over its width and height.
    const float width = oneCell ? -1.0f : static_cast<float>(r.Width());
    const float height = oneCell ? -1.0f : static_cast<float>(r.Height());
    auto shape = Sheet().Shapes().AddPicture(path, excel::msoFalse, excel::msoTrue, static_cast<float>(r.Left()),
                                             static_cast<float>(r.Top()), width, height);
    return shape->Name();
}

std::string UserShapes::AddLine(const std::string& from, const std::string& to) {
    excel::Range a = host_.ResolveReference(from), b = host_.ResolveReference(to);
    // Each end is the middle of its cell: left plus half the width, top plus half the height. A
    // cell at left 48 and 48 wide puts the end at x 72.
    auto shape = Sheet().Shapes().AddLine(static_cast<float>(a.Left() + a.Width() / 2),
                                          static_cast<float>(a.Top() + a.Height() / 2),
                                          static_cast<float>(b.Left() + b.Width() / 2),
                                          static_cast<float>(b.Top() + b.Height() / 2));
    return shape->Name();
}

std::string UserShapes::Group(const std::vector<std::string>& names) {
    return Sheet().Shapes().Range(names)->Group()->Name();
}

void UserShapes::Ungroup(const std::string& name) { Sheet().Shapes().Item(name)->Ungroup(); }

void UserShapes::Delete(const std::string& name) { Sheet().Shapes().Item(name)->Delete(); }

void UserShapes::Rename(const std::string& name, const std::string& newName) {
    Sheet().Shapes().Item(name)->SetName(newName);
}

void UserShapes::Select(const std::vector<std::string>& names) { Sheet().Shapes().Range(names)->Select(true); }

}  // namespace quillfen::app
