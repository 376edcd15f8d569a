#pragma once

#include <string>

namespace quillfen::excel {
class Worksheet;
}

namespace quillfen::standin {

// Lays a template's sheet (the JSON of its "QuillfenSheet" stream) onto a new
// worksheet, as the host does when it inserts a template: the sheet's name
// (numbered when taken), page set-up, column widths, row heights, cells with
// their fills, the shapes with their names, text, fill, line and dash, and
// the gridline display when the sheet is the active one.
class TemplateSheet {
public:
    // Raises 1004 for a sheet description the host could not have written.
    static void Apply(const std::string& json, excel::Worksheet& sheet);
};

}  // namespace quillfen::standin
