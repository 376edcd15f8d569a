#include "standin/drawing/AutoSizeModel.h"

#include <algorithm>
#include <cmath>

#include "standin/drawing/Utf8.h"

namespace quillfen::standin {

namespace {

constexpr int kIterations = 60;
constexpr double kTolerance = 1e-7;

std::vector<std::u32string> Paragraphs(const std::u32string& text) {
    std::vector<std::u32string> out(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

std::u32string TrimEndBlanks(std::u32string s) {
    while (!s.empty() && s.back() == U' ') s.pop_back();
    return s;
}

// Greedy wrap of one paragraph. Blanks stay at the end of the line they
// follow and take no width there.
void WrapParagraph(const std::u32string& para, const FontSpec& font, const TextMeasurer& m, double width,
                   std::vector<std::string>& out) {
    auto fits = [&](const std::u32string& s) { return m.TextWidth(EncodeUtf8(TrimEndBlanks(s)), font) <= width + 1e-9; };
    // Words with their following blanks.
    std::vector<std::u32string> words;
    for (size_t i = 0; i < para.size();) {
        size_t j = i;
        while (j < para.size() && para[j] != U' ') ++j;
        while (j < para.size() && para[j] == U' ') ++j;
        words.push_back(para.substr(i, j - i));
        i = j;
    }
    if (words.empty()) {
        out.emplace_back();
        return;
    }
    std::u32string line;
    for (size_t w = 0; w < words.size(); ++w) {
        if (fits(line + words[w])) {
            line += words[w];
            continue;
        }
        if (!line.empty()) {
            out.push_back(EncodeUtf8(line));
            line.clear();
            --w;  // the same word starts the next line
            continue;
        }
        // A word too wide for a line of its own: cut it between characters,
        // at least one character per line, each line as long as fits. A
        // prefix never gets narrower as it grows, so the longest one that
        // fits is found by doubling and then halving the step: a word of a
        // million characters costs a few dozen measurements per line, not
        // one per character.
        const std::u32string& word = words[w];
        size_t from = 0;
        while (from < word.size()) {
            const size_t left = word.size() - from;
            auto prefixFits = [&](size_t k) { return fits(word.substr(from, k)); };
            size_t k = 1;  // fits, or is the one character a line takes anyway
            size_t step = 1;
            while (k < left && prefixFits(std::min(left, k + step))) {
                k = std::min(left, k + step);
                step *= 2;
            }
            size_t tooLong = std::min(left, k + step);  // does not fit, unless k == left
            while (k < left && tooLong - k > 1) {
                const size_t mid = k + (tooLong - k) / 2;
                if (prefixFits(mid)) k = mid;
                else tooLong = mid;
            }
            if (k == left) {
                line = word.substr(from);
                break;
            }
            out.push_back(EncodeUtf8(word.substr(from, k)));
            from += k;
        }
    }
    out.push_back(EncodeUtf8(line));
}

double BlockWidth(const std::vector<std::string>& lines, const FontSpec& font, const TextMeasurer& m) {
    double w = 0;
    for (const std::string& l : lines) w = std::max(w, m.TextWidth(l, font));
    return w;
}

}  // namespace

std::vector<std::string> AutoSizeModel::Lines(const std::string& text, const FontSpec& font, const TextMeasurer& measurer,
                                              std::optional<double> wrapWidth) {
    std::vector<std::string> out;
    for (const std::u32string& para : Paragraphs(DecodeUtf8(text))) {
        if (wrapWidth) WrapParagraph(para, font, measurer, *wrapWidth, out);
        else out.push_back(EncodeUtf8(para));
    }
    return out;
}

AutoSizeModel::Size AutoSizeModel::FitUnwrapped(const PresetGeometry& geometry, const std::string& text, const TextFrameMetrics& frame,
                                                const TextMeasurer& measurer) {
    const std::vector<std::string> lines = Lines(text, frame.font, measurer, std::nullopt);
    const double needW = BlockWidth(lines, frame.font, measurer) + frame.marginLeft + frame.marginRight;
    const double needH = static_cast<double>(lines.size()) * measurer.LineHeight(frame.font) + frame.marginTop + frame.marginBottom;
    // The text rectangle grows with the shape; scale each direction by the
    // shortfall until it fits (one step for rectangles whose text rectangle
    // is a fixed fraction of the box, a few where it depends on both sides).
    double w = std::max(needW, 0.0), h = std::max(needH, 0.0);
    for (int i = 0; i < kIterations; ++i) {
        const GeomRect r = geometry.TextRect(w, h);
        const double rw = r.Width(), rh = r.Height();
        if (std::fabs(rw - needW) <= kTolerance && std::fabs(rh - needH) <= kTolerance) break;
        if (rw > 0) w *= needW / rw;
        if (rh > 0) h *= needH / rh;
    }
    return Size{w, h};
}

double AutoSizeModel::FitHeight(const PresetGeometry& geometry, double width, double height, const std::string& text,
                                const TextFrameMetrics& frame, const TextMeasurer& measurer) {
    double h = height > 0 ? height : 1.0;
    const double lineHeight = measurer.LineHeight(frame.font);
    for (int i = 0; i < kIterations; ++i) {
        const GeomRect r = geometry.TextRect(width, h);
        const double avail = std::max(0.0, r.Width() - frame.marginLeft - frame.marginRight);
        const auto lines = Lines(text, frame.font, measurer, avail);
        const double needH = static_cast<double>(lines.size()) * lineHeight + frame.marginTop + frame.marginBottom;
        if (std::fabs(r.Height() - needH) <= kTolerance) break;
        if (r.Height() > 0) h *= needH / r.Height();
        else h = needH;
    }
    return h;
}

}  // namespace quillfen::standin
