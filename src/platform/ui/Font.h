#pragma once

#include <string>

namespace quillfen::ui {

// A control's or form's font.
struct Font {
    std::string name = "Tahoma";
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font&) const = default;
};

}  // namespace quillfen::ui
