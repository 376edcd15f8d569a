#include "shapes/CShapeDimensions.h"

#include <algorithm>
#include <cmath>

namespace quillfen {

namespace {

std::string TrimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

}  // namespace

CShapeDimensions::CShapeDimensions() : m_ModuleName("CShapeDimensions") {}

long CShapeDimensions::RowsForHeight(float height, float rowUnit, double tolerance) {
    long rows = static_cast<long>(std::floor(height / rowUnit));
    const float rest = height - static_cast<float>(rows) * rowUnit;
    if (rest > static_cast<float>(tolerance)) ++rows;
    return rows;
}

std::string CShapeDimensions::MeasuringText(const std::string& text) {
    std::string s = TrimBlanks(text);
    std::replace(s.begin(), s.end(), '-', ' ');
    std::string collapsed;
    collapsed.reserve(s.size());
    for (char c : s) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += c;
    }
    return collapsed;
}

std::string CShapeDimensions::XLineText(const std::string& wrapped) {
    const auto lines = std::count(wrapped.begin(), wrapped.end(), '\n') + 1;
    std::string x = "X";
    for (long i = 1; i < lines; ++i) x += "\nX";
    return x;
}

std::string CShapeDimensions::ConditionalAppend(const std::string& base, const std::string& addition,
                                                const std::string& separator) {
    return base.empty() ? addition : base + separator + addition;
}

}  // namespace quillfen
