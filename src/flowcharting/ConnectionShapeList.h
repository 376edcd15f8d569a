#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quillfen {
namespace excel {
class Shape;
class Worksheet;
}  // namespace excel

// The symbols the connection dialogs offer in their lists. Groups are taken
// apart while the sheet is read, so that a grouped symbol (a Decision with
// its labels) can be chosen on its own, and are always put back afterwards,
// also when reading the sheet fails half-way.
class ConnectionShapeList {
public:
    struct Item {
        std::shared_ptr<excel::Shape> shape;
        std::string name;
        long autoShapeType = 0;
        std::string cell;  // top-left cell, relative local address
        std::string text;  // "<no text>" when it cannot be read
        double centreX = 0;
        double centreY = 0;
    };
    using RowWriter = std::function<void(const Item&)>;

    // Hands every listable symbol to `row`, in collection order: AutoShapes
    // that are not connectors, with a type of 1 or more, whose untrimmed name
    // does not begin with "TEMPLATE" and differs from `excludedName` (exact
    // comparison; empty excludes nothing). A failure other than reading a
    // symbol's text is passed on, after the groups have been restored.
    static void Populate(excel::Worksheet& wks, const std::string& excludedName, const RowWriter& row);

    // A listed symbol again by its name, once the groups are back: a
    // top-level shape of that name, or the member of that name of a group
    // (the last one, should a group hold two). Null when it has gone.
    static std::shared_ptr<excel::Shape> Find(excel::Worksheet& wks, const std::string& name);

    // Points from a reference point to a symbol's centre, rounded half to even.
    static long Distance(double rx, double ry, double cx, double cy);
    // The template test of these lists: the first eight characters as they
    // stand, upper-cased.
    static bool IsTemplateName(const std::string& name);
};

}  // namespace quillfen
