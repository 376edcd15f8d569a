#pragma once

#include <string>

#include "standin/templates/TemplateFile.h"

namespace quillfen::standin {

// The readable source of a shipped template: a JSON file
//   {"title": TEXT, "properties": {NAME: VALUE, ...}, "sheet": SHEET}
// whose properties keep their written order (text, whole or real numbers,
// Booleans) and whose sheet is stored as it stands. The template file made
// from it is named after the source, with ".xlt" for ".json".
class TemplateSource {
public:
    // Raises 75 with the reason when the source is missing or malformed.
    static TemplateFile Load(const std::string& path);
    static std::string TemplateFileName(const std::string& sourcePath);
};

}  // namespace quillfen::standin
