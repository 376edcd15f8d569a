/*
 * Counts, slices and splits UTF-8 text by code points rather than bytes, and writes long text into
 * a shape piece by piece. A character is a lead byte plus the continuation bytes after it, and
 * every stepping loop here moves by that unit.
 */
#include "shapes/TextPieces.h"

#include "foundation/Trap.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/TextFrame.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }
// Byte offset of the character at 0-based position index (or the end).
std::size_t ByteOffset(const std::string& text, std::size_t index) {
    std::size_t i = 0;
    // Steps over one lead byte and then its continuation bytes per character; an index past the
    // end stops at text.size(). For a, e acute, b, index 2 gives byte 3.
    for (std::size_t chars = 0; i < text.size() && chars < index; ++chars) {
        ++i;
        while (i < text.size() && IsContinuationByte(static_cast<unsigned char>(text[i]))) ++i;
    }
    return i;
}

}  // namespace

std::size_t CharCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        if (!IsContinuationByte(static_cast<unsigned char>(c))) ++n;
    }
    return n;
}

std::string CharMid(const std::string& text, std::size_t start, std::size_t count) {
    // Position 0 is read as 1. A start past the end gives an empty result, because begin is then
    // the text's size.
    if (start < 1) start = 1;
    const std::size_t begin = ByteOffset(text, start - 1);
    if (count == std::string::npos) return text.substr(begin);
    // The count is measured from begin. For a, e acute, b with start 2 and count 1, begin is 1 and
    // end is 3, which yields the accent's two bytes.
    const std::size_t end = begin + ByteOffset(text.substr(begin), count);
    return text.substr(begin, end - begin);
}

std::string CapitalizeFirst(const std::string& text) {
    const std::string first = CharMid(text, 1, 1);
    // The rest is joined after the original first character's byte length, whatever length UCase
    // returns; empty text stays empty.
    return VbRules::UCase(first) + text.substr(first.size());
}

std::vector<TextPiece> SplitIntoPieces(const std::string& text) {
    std::vector<TextPiece> pieces;
    std::size_t begin = 0;
    long start = 1;
    while (begin < text.size()) {
        std::size_t end = begin;
        std::size_t count = 0;
        // A piece ends after kTextPieceLength characters or at the end of the text. Start then
        // advances by the characters taken, so 251 characters give starts 1 and 251.
        while (end < text.size() && count < kTextPieceLength) {
            ++end;
            while (end < text.size() && IsContinuationByte(static_cast<unsigned char>(text[end]))) ++end;
            ++count;
        }
        pieces.push_back({start, text.substr(begin, end - begin)});
        start += static_cast<long>(count);
        begin = end;
    }
    return pieces;
}

void InsertTextInPieces(excel::Shape& shape, const std::string& text) {
    for (const TextPiece& piece : SplitIntoPieces(text)) {
        // Each piece is tried on its own, so a refused piece does not stop the later ones.
        IgnoreErrors([&] { shape.TextFrame().Characters(piece.start)->Insert(piece.text); });
    }
}

}  // namespace quillfen
