#include "shapes/CShapeDimensions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "runtime/VbRules.h"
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

// Hosts before version 12 take at most this many characters at once.
constexpr std::size_t kMaxTextAssignment = 255;
constexpr double kToleranceInches = 0.03;

excel::Application& ExcelApp() {
    if (!MGlobalVariables::ExcelApp) {
        throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    }
    return *MGlobalVariables::ExcelApp;
}

double Tolerance() { return ExcelApp().InchesToPoints(kToleranceInches); }

std::int16_t TypeOf(excel::Shape& shape) { return VbRules::CInt(static_cast<double>(shape.AutoShapeType())); }

}  // namespace

CShapeDimensions::CShapeDimensions() : m_ModuleName("CShapeDimensions") {}

long CShapeDimensions::RowsForHeight(float height, float rowUnit, double tolerance) {
    if (!(rowUnit > 0)) return 0;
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

void CShapeDimensions::SetShapeDimensions(const std::shared_ptr<excel::Shape>& oShape, const CConfig& oConfig,
                                          const CSymbolData& oSymbols, std::int32_t lMaxWidth, bool IsNewColumn,
                                          const std::string& sText) {
    if (!oShape) return;
    excel::Shape& shape = *oShape;
    Trap({m_ModuleName, "SetShapeDimensions"}, 0, [&] {
        const std::int16_t type = TypeOf(shape);
        const float unit = MGlobalVariables::GlobalRowHeight;
        if (!oConfig.AutoSizeHeight) {
            shape.SetWidth(static_cast<float>(oSymbols.GetWidth(type)) * unit);
            shape.SetHeight(static_cast<float>(oSymbols.GetMinHeight(type)) * unit);
            return 0;
        }
        const float left = shape.Left();
        const float top = shape.Top();
        const std::int32_t width = oSymbols.GetWidth(type);
        const bool textFrame2 = MGlobalVariables::ExcelVersion >= 12;
        if (textFrame2) {
            // Measuring needs the unwrapped width of each candidate line.
            IgnoreErrors([&] { shape.TextFrame2().SetWordWrap(excel::msoFalse); });
            IgnoreErrors([&] { shape.TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText); });
        }
        if (type == SymbolIds::kConnector || type == SymbolIds::kOffPageConnector) {
            SetConnectorDimensions(shape, oShape, oConfig, oSymbols, sText, lMaxWidth, IsNewColumn, width, left, top);
        } else if (type == SymbolIds::kTerminator) {
            SetTerminatorDimensions(shape, oShape, oSymbols, sText, width, left, top);
        } else {
            SetNormalShapeDimensions(shape, oShape, oSymbols, sText, width, left, top);
        }
        if (textFrame2) {
            // Auto-size goes off first: a blank text skips the measuring,
            // which would otherwise leave it on and let the shape resize
            // itself away from the size just set.
            IgnoreErrors([&] { shape.TextFrame2().SetAutoSize(excel::msoAutoSizeNone); });
            IgnoreErrors([&] { shape.TextFrame2().SetWordWrap(excel::msoTrue); });
        }
        return 0;
    });
}

void CShapeDimensions::SetNormalShapeDimensions(excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                                                const CSymbolData& oSymbols, const std::string& text,
                                                std::int32_t width, float left, float top) {
    SizeToText("SetNormalShapeDimensions", shape, handle, oSymbols, text, width, left, top);
}

void CShapeDimensions::SetTerminatorDimensions(excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                                               const CSymbolData& oSymbols, const std::string& text,
                                               std::int32_t width, float left, float top) {
    SizeToText("SetTerminatorDimensions", shape, handle, oSymbols, text, width, left, top);
}

void CShapeDimensions::SizeToText(const char* procedure, excel::Shape& shape,
                                  const std::shared_ptr<excel::Shape>& handle, const CSymbolData& oSymbols,
                                  const std::string& text, std::int32_t width, float left, float top) {
    Trap({m_ModuleName, procedure}, 0, [&] {
        std::int32_t rows = GetWrappedTextRowCount(text, handle, width);
        const std::int16_t minimum = oSymbols.GetMinHeight(TypeOf(shape));
        if (rows < minimum) rows = minimum;
        const float unit = MGlobalVariables::GlobalRowHeight;
        shape.SetLeft(left);
        shape.SetWidth(static_cast<float>(width) * unit);
        shape.SetTop(top);
        shape.SetHeight(static_cast<float>(rows) * unit);
        return 0;
    });
}

void CShapeDimensions::SetConnectorDimensions(excel::Shape& shape, const std::shared_ptr<excel::Shape>& handle,
                                              const CConfig& oConfig, const CSymbolData& oSymbols,
                                              const std::string& text, std::int32_t lMaxWidth, bool IsNewColumn,
                                              std::int32_t width, float left, float top) {
    Trap({m_ModuleName, "SetConnectorDimensions"}, 0, [&] {
        const float unit = MGlobalVariables::GlobalRowHeight;
        if (!oConfig.SmartSizing) {
            std::int32_t rows = GetWrappedTextRowCount(text, handle, width);
            if (rows % 2 != 0) rows += 1;
            const std::int16_t minimum = oSymbols.GetMinHeight(TypeOf(shape));
            if (rows < minimum) rows = minimum;  // may be odd
            shape.SetLeft(left);
            shape.SetWidth(static_cast<float>(width) * unit);
            shape.SetTop(top);
            shape.SetHeight(static_cast<float>(rows) * unit);
            return 0;
        }
        // A square that grows two row units at a time until the text fits.
        std::int32_t n = 2;
        for (;;) {
            const std::int32_t rows = GetWrappedTextRowCount(text, handle, n);
            if (rows <= n) break;
            if (n > 32765) throw VbError(vberr::kOverflow, "Overflow");
            n += 2;
        }
        std::int32_t span = width;
        const std::int16_t type = TypeOf(shape);
        if (IsNewColumn && (type == SymbolIds::kConnector || type == SymbolIds::kOffPageConnector)) span = lMaxWidth;
        const double offset = static_cast<double>(span - n) / 2.0 * static_cast<double>(unit);
        shape.SetLeft(static_cast<float>(static_cast<double>(left) + offset));
        shape.SetWidth(static_cast<float>(n) * unit);
        shape.SetTop(top);
        shape.SetHeight(static_cast<float>(n) * unit);
        return 0;
    });
}

std::int32_t CShapeDimensions::GetWrappedTextRowCount(const std::string& ShapeText,
                                                      const std::shared_ptr<excel::Shape>& shp, std::int32_t cols) {
    if (VbRules::Trim(ShapeText).empty()) return 2;
    const bool before12 = MGlobalVariables::ExcelVersion < 12;
    // Before version 12 a text too long for one assignment goes back in
    // pieces, whether or not the "X" lines were measured.
    bool inPieces = before12 && CharCount(ShapeText) > kMaxTextAssignment;
    bool touched = false;
    const std::int32_t rows = Trap({m_ModuleName, "GetWrappedTextRowCount"}, std::int32_t{-1}, [&] {
        excel::Shape& shape = VbRules::Obj(shp);
        const float unit = MGlobalVariables::GlobalRowHeight;
        const float width = static_cast<float>(cols) * unit;
        touched = true;
        const FitTest fits = [&](const std::string& candidate) {
            IgnoreErrors([&] { shape.TextFrame().Characters()->SetText(candidate); });
            IgnoreErrors([&] { shape.TextFrame().SetAutoSize(true); });
            bool fit = false;
            IgnoreErrors([&] { fit = shape.Width() <= static_cast<float>(width + Tolerance()); });
            return fit;
        };
        const std::string wrapped = WrapText(MeasuringText(ShapeText), fits);
        const bool xLines = CharCount(wrapped) > kMaxTextAssignment && before12;
        if (xLines) inPieces = true;
        const std::string measuring = xLines ? XLineText(wrapped) : wrapped;
        if (xLines && CharCount(measuring) > kMaxTextAssignment) {
            // More lines than one assignment of "X" lines takes: they go in
            // pieces too, with auto-size off so the shape is fitted once.
            shape.TextFrame().SetAutoSize(false);
            InsertTextInPieces(shape, measuring);
        } else {
            shape.TextFrame().Characters()->SetText(measuring);
        }
        shape.TextFrame().SetAutoSize(true);
        shape.SetWidth(width);
        shape.TextFrame().SetAutoSize(false);
        RestoreText(shape, ShapeText, inPieces);
        touched = false;
        return static_cast<std::int32_t>(RowsForHeight(shape.Height(), unit, Tolerance()));
    });
    if (rows >= 0) return rows;
    // The measuring text must not stay in the user's symbol, nor auto-size
    // (on after a fit test): the shape would fit itself to every piece of a
    // long text going back, and later to any text it is given.
    if (touched && shp) {
        IgnoreErrors([&] { shp->TextFrame().SetAutoSize(false); });
        IgnoreErrors([&] { RestoreText(*shp, ShapeText, inPieces); });
    }
    return 0;
}

void CShapeDimensions::RestoreText(excel::Shape& shape, const std::string& text, bool inPieces) {
    if (inPieces) {
        InsertTextInPieces(shape, text);
    } else {
        shape.TextFrame().Characters()->SetText(text);
    }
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
            if (last) result = ConditionalAppend(std::move(result), line, kLineFeed);
            ++i;
        } else if (!line.empty()) {
            // The line is full: close it and try the same word on a new one.
            result = ConditionalAppend(std::move(result), line, kLineFeed);
            line.clear();
        } else {
            result = ConditionalAppend(std::move(result), WrapSingleWord(w, fits), kLineFeed);
            line.clear();
            ++i;
        }
    }
    return result;
}

// Each line takes the longest start of the rest of the word that fits, at
// least one character. A longer start is never narrower, so that length is
// found by doubling and then halving the step: a word of a million
// characters costs a few dozen measurements per line, not one per character.
std::string CShapeDimensions::WrapSingleWord(const std::string& word, const FitTest& fits) {
    // Byte offsets of the characters, and of the end.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((static_cast<unsigned char>(word[i]) & 0xC0) != 0x80) at.push_back(i);
    const std::size_t n = at.size();
    at.push_back(word.size());
    std::string result;
    std::size_t from = 0;
    while (from < n) {
        const std::size_t left = n - from;
        auto prefixFits = [&](std::size_t k) {
            return WordFitsWidth(word.substr(at[from], at[from + k] - at[from]), fits);
        };
        std::size_t k = 0;  // the longest start known to fit
        std::size_t step = 1;
        while (k < left && prefixFits(std::min(left, k + step))) {
            k = std::min(left, k + step);
            step *= 2;
        }
        std::size_t tooLong = std::min(left, k + step);
        while (k < left && tooLong - k > 1) {
            const std::size_t mid = k + (tooLong - k) / 2;
            if (prefixFits(mid)) k = mid;
            else tooLong = mid;
        }
        // Not even one character fits: it still takes a line of its own.
        const std::size_t take = std::max<std::size_t>(k, 1);
        result = ConditionalAppend(std::move(result), word.substr(at[from], at[from + take] - at[from]), kLineFeed);
        from += take;
    }
    return result;
}

bool CShapeDimensions::LineFitsWidth(const std::string& line, const std::string& word, const FitTest& fits) {
    return fits(TrimLeadingBlanks(line + " " + word));
}

bool CShapeDimensions::WordFitsWidth(const std::string& piece, const FitTest& fits) {
    return fits(TrimBlanks(piece));
}

std::string CShapeDimensions::ConditionalAppend(std::string base, const std::string& addition,
                                                const std::string& separator) {
    // Appends in place: a caller that moves its text in pays for the
    // addition only, so a text of many lines is built in linear time.
    if (base.empty()) return addition;
    base += separator;
    base += addition;
    return base;
}

}  // namespace quillfen
