#pragma once

#include <string>
#include <vector>

#include "platform/os/DocumentPropertiesReader.h"

namespace quillfen::standin {

// A flowchart template file: an OLE compound file with the summary title, the
// user-defined properties the template catalogue lists, and the stream
// "QuillfenSheet" that holds the template's sheet as JSON: the sheet object
// of the dump format ("name", "gridlines", "cells", "shapes"), plus
// "columns" ({"range": "A:IV", "width": characters}), "rows" ({"range":
// "1:300", "height": points}) and "page_setup" ({"paper_size", "orientation"}).
class TemplateFile {
public:
    static constexpr const char* kSheetStream = "QuillfenSheet";

    std::string title;
    std::vector<os::DocumentProperty> properties;  // in file order
    std::string sheet;                              // JSON text; empty when the file has none

    // Raises 53 for a missing file and 75 for one that is not a readable
    // compound file or whose property sets are malformed. With withSheet
    // false the sheet stream is not read.
    static TemplateFile Read(const std::string& path, bool withSheet = true);

    // Writes through a temporary file renamed into place, so a failed write
    // never leaves half a template. Raises 75 when it cannot.
    void Write(const std::string& path) const;
};

}  // namespace quillfen::standin
