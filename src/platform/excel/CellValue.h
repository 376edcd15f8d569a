#pragma once

#include <string>
#include <variant>

namespace quillfen::excel {

// A cell's value as the host hands it out: Empty, a number, a text or a
// Boolean.
using CellValue = std::variant<std::monostate, double, std::string, bool>;

inline bool IsEmpty(const CellValue& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace quillfen::excel
