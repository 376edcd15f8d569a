/*
 * Builds Range handles on this worksheet from row and column numbers, from A1 reference text, or
 * from the bounding block of two ranges. Reference text is split at its colon, each side is parsed
 * into a row, a column or both, and the sides are checked for matching kinds, ordered and bounded
 * by MaxRows and MaxColumns. Text that is no reference falls back to a name defined for this
 * sheet.
 */
#include "platform/excel/Worksheet.h"

#include <cctype>

#include "runtime/VbError.h"

namespace quillfen::excel {

namespace {

// Every malformed or out-of-range reference raises this same error, whichever step rejected it.
VbError BadReference() { return VbError(vberr::kApplicationDefined, "Method 'Range' of object '_Worksheet' failed"); }

// One side of an A1 reference: a cell, a whole row or a whole column.
struct RefPart {
    long row = 0;     // 0: none given
    long column = 0;  // 0: none given
};

// Letters read as base 26 with A as 1, so "AB" gives 1*26+2 = 28; at most three letters and seven
// digits are taken, and a '$' before the digits needs letters before it.
RefPart ParsePart(const std::string& text) {
    RefPart part;
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    size_t letters = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
        if (i - letters >= 3) throw BadReference();
        part.column = part.column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        ++i;
    }
    if (i < text.size() && text[i] == '$') {
        if (i == letters) throw BadReference();
        ++i;
    }
    size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (i - digits >= 7) throw BadReference();
        part.row = part.row * 10 + (text[i] - '0');
        ++i;
    }
    // Rejects leftover characters and text with neither letters nor digits; a row of 0, as in
    // "A0", fails on the next check.
    if (i != text.size() || (i == digits && part.column == 0)) throw BadReference();
    if (i > digits && part.row == 0) throw BadReference();
    return part;
}

}  // namespace

std::shared_ptr<Worksheet> Worksheet::Self() { return std::static_pointer_cast<Worksheet>(shared_from_this()); }

excel::Range Worksheet::Cells() {
    Called("Worksheet.Cells");
    return excel::Range(Self(), {1, 1, MaxRows(), MaxColumns()});
}

excel::Range Worksheet::Cells(long row, long column) {
    Called("Worksheet.Cells");
    return excel::Range(Self(), {row, column, row, column});
}

excel::Range Worksheet::Rows(long row) {
    Called("Worksheet.Rows");
    return excel::Range(Self(), {row, 1, row, MaxColumns()});
}

excel::Range Worksheet::Columns(long column) {
    Called("Worksheet.Columns");
    return excel::Range(Self(), {1, column, MaxRows(), column});
}

excel::Range Worksheet::Range(const std::string& address) {
    Called("Worksheet.Range");
    if (address.empty()) throw BadReference();
    try {
        return ReferenceRange(address);
    } catch (const VbError&) {
        // Not a reference: perhaps a defined name of this sheet.
        auto named = DefinedName(address);
        if (!named || named->Sheet().get() != this) throw BadReference();
        return *named;
    }
}

excel::Range Worksheet::ReferenceRange(const std::string& address) {
    auto colon = address.find(':');
    RefPart a = ParsePart(address.substr(0, colon));
    RefPart b = colon == std::string::npos ? a : ParsePart(address.substr(colon + 1));
    bool aCell = a.row && a.column, bCell = b.row && b.column;
    // Both sides must be cells, or both whole rows, or both whole columns, so "A1:3" fails.
    if (aCell != bCell || (!aCell && ((a.row == 0) != (b.row == 0)))) throw BadReference();
    if (!aCell && colon == std::string::npos) throw BadReference();  // "C" or "3" alone
    CellArea area;
    if (a.row && a.column) {
        // min and max order the corners, so "D4:B2" gives the same block as "B2:D4".
        area = {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
                std::max(a.column, b.column)};
    } else if (a.row) {
        area = {std::min(a.row, b.row), 1, std::max(a.row, b.row), MaxColumns()};
    } else {
        area = {1, std::min(a.column, b.column), MaxRows(), std::max(a.column, b.column)};
    }
    // Only the bottom and right edges need checking, since parsed parts are at least 1; three
    // letters can reach column 18278, beyond MaxColumns.
    if (area.bottom > MaxRows() || area.right > MaxColumns()) throw BadReference();
    return excel::Range(Self(), area);
}

excel::Range Worksheet::Range(const excel::Range& first, const excel::Range& last) {
    Called("Worksheet.Range");
    if (first.Sheet().get() != this || last.Sheet().get() != this) throw BadReference();
    const auto& a = first.Area();
    const auto& b = last.Area();
    return excel::Range(Self(), {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                                 std::max(a.right, b.right)});
}

}  // namespace quillfen::excel
