#include "shapes/TextPieces.h"

namespace quillfen {

namespace {
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::vector<TextPiece> SplitIntoPieces(const std::string& text) {
    std::vector<TextPiece> pieces;
    std::size_t begin = 0;
    long start = 1;
    while (begin < text.size()) {
        std::size_t end = begin;
        std::size_t count = 0;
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

}  // namespace quillfen
