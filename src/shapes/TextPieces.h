#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillfen {

namespace excel {
class Shape;
}

// Long texts go into a shape in pieces, because hosts before version 12
// refuse more than 255 characters in one assignment.
constexpr std::size_t kTextPieceLength = 250;

struct TextPiece {
    long start;          // 1-based character position of the piece
    std::string text;
};

// Length and part of a text counted in characters (code points), 1-based
// like the host's string functions.
std::size_t CharCount(const std::string& text);
std::string CharMid(const std::string& text, std::size_t start, std::size_t count = std::string::npos);
// The text with its first character upper-cased as UCase does it and the
// rest kept: how entries are capitalised.
std::string CapitalizeFirst(const std::string& text);

// The pieces of a text, in order: starts 1, 251, 501, ... Characters are
// counted as code points, so a piece never splits one.
std::vector<TextPiece> SplitIntoPieces(const std::string& text);

// Puts a text into a shape's text frame piece by piece, each piece in place
// of the characters from its start on, so the frame ends up holding exactly
// the text. A piece the host refuses is skipped.
void InsertTextInPieces(excel::Shape& shape, const std::string& text);

}  // namespace quillfen
