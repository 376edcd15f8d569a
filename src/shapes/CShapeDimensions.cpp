#include "shapes/CShapeDimensions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "shapes/TextPieces.h"

namespace quillfen {

namespace {

std::string TrimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string TrimLeadingBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first);
}

std::vector<std::string> SplitAt(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const auto end = s.find(separator, begin);
        parts.push_back(s.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return parts;
        begin = end + 1;
    }
}

constexpr char kLineFeedChar = '\n';
const std::string kLineFeed(1, kLineFeedChar);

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

std::string CShapeDimensions::WrapText(const std::string& measuringText, const FitTest& fits) {
    std::string wrapped;
    bool first = true;
    for (const std::string& paragraph : SplitAt(measuringText, kLineFeedChar)) {
        if (!first) wrapped += kLineFeed;
        wrapped += ProcessParagraph(paragraph, fits);
        first = false;
    }
    return wrapped;
}

std::string CShapeDimensions::ProcessParagraph(const std::string& paragraph, const FitTest& fits) {
    const std::string p = TrimBlanks(paragraph);
    if (p.empty()) return "";
    const std::vector<std::string> words = SplitAt(p, ' ');
    std::string line, result;
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string& w = words[i];
        const bool last = i + 1 == words.size();
        if (LineFitsWidth(line, w, fits)) {
            line = TrimLeadingBlanks(line + " " + w);
            if (last) result = ConditionalAppend(result, line, kLineFeed);
            ++i;
        } else if (!line.empty()) {
            // The line is full: close it and try the same word on a new one.
            result = ConditionalAppend(result, line, kLineFeed);
            line.clear();
        } else {
            result = ConditionalAppend(result, WrapSingleWord(w, fits), kLineFeed);
            line.clear();
            ++i;
        }
    }
    return result;
}

std::string CShapeDimensions::WrapSingleWord(const std::string& word, const FitTest& fits) {
    std::string s = word, result;
    std::size_t n = CharCount(s);
    std::size_t k = 1;
    while (k <= n) {
        if (WordFitsWidth(CharMid(s, 1, k), fits)) {
            ++k;
            if (k > n) result = ConditionalAppend(result, s, kLineFeed);
        } else if (k == 1) {
            // Not even one character fits: it still takes a line of its own.
            result = ConditionalAppend(result, CharMid(s, 1, 1), kLineFeed);
            s = CharMid(s, 2);
            --n;
            k = 1;
        } else {
            result = ConditionalAppend(result, CharMid(s, 1, k - 1), kLineFeed);
            s = CharMid(s, k);
            n = CharCount(s);
            k = 1;
        }
    }
    return result;
}

bool CShapeDimensions::LineFitsWidth(const std::string& line, const std::string& word, const FitTest& fits) {
    return fits(TrimLeadingBlanks(line + " " + word));
}

bool CShapeDimensions::WordFitsWidth(const std::string& piece, const FitTest& fits) {
    return fits(TrimBlanks(piece));
}

std::string CShapeDimensions::ConditionalAppend(const std::string& base, const std::string& addition,
                                                const std::string& separator) {
    return base.empty() ? addition : base + separator + addition;
}

}  // namespace quillfen
