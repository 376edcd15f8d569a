/*
 * Resizes an AutoSize label to fit its caption. The caption is split at line breaks and measured
 * with the current TextMeasurer. The label's twips are converted to points at 20 per point.
 * Without WordWrap the label takes the width of its widest line. With it the width stays, and only
 * the height grows with the wrapped line count.
 */
#include "standin/ui/Label.h"

#include <algorithm>
#include <vector>

#include "standin/drawing/TextMeasurer.h"

namespace quillfen::standin {

namespace {

// A CR, an LF or a CRLF pair each count as one break. An empty text gives one empty line, and
// "a\r\nb" gives {"a", "b"}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

}  // namespace

void Label::Fit() {
    if (!autoSize_) return;
    const TextMeasurer& m = TextMeasurer::Current();
    const FontSpec font{font_.name, font_.size, font_.bold, font_.italic};
    constexpr double kTwipsPerPoint = 20;
    // The width is compared in points, so a width of 1440 twips allows 72.
    const double maxWidth = width_ / kTwipsPerPoint;
    double widest = 0;
    size_t lineCount = 0;
    for (const std::string& line : SplitLines(caption_)) {
        if (!wordWrap_) {
            widest = std::max(widest, m.TextWidth(line, font));
            ++lineCount;
            continue;
        }
        // Words go on a line while they fit the label's width.
        std::string current;
        size_t start = 0;
        ++lineCount;
        // The <= makes an empty line, or a text ending in a space, still take one pass and count
        // as a line.
        while (start <= line.size()) {
            size_t end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            const std::string word = line.substr(start, end - start);
            const std::string candidate = current.empty() ? word : current + " " + word;
            // The first word on a line always stays there, even when it alone is wider than the
            // label.
            if (!current.empty() && m.TextWidth(candidate, font) > maxWidth) {
                ++lineCount;
                current = word;
            } else {
                current = candidate;
            }
            start = end + 1;
        }
    }
    if (!wordWrap_) width_ = widest * kTwipsPerPoint;
    // For example, 3 lines with a 12-point line height give 3 * 12 * 20 = 720 twips.
    height_ = lineCount * m.LineHeight(font) * kTwipsPerPoint;
}

}  // namespace quillfen::standin
