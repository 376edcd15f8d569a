/*
 * Checks piece boundaries, empty input and code-point counting of the text helpers. Numbered
 * builds ASCII text cycling from a to z, so byte and character counts agree and the joined pieces
 * can be compared with the input.
 */
#include "shapes/TextPieces.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

std::string Numbered(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(TextPieces, PieceBoundaries) {
    struct Case {
        std::size_t length;
        std::vector<long> starts;
        std::size_t lastLength;
    };
    // Each case gives a length, the expected piece starts and the length of the last piece. 250
    // and 251, 500 and 501 sit on either side of a boundary.
    const Case cases[] = {
        {1, {1}, 1},
        {250, {1}, 250},
        {251, {1, 251}, 1},
        {500, {1, 251}, 250},
        {501, {1, 251, 501}, 1},
        {751, {1, 251, 501, 751}, 1},
    };
    for (const Case& c : cases) {
        const std::string text = Numbered(c.length);
        const auto pieces = SplitIntoPieces(text);
        ASSERT_EQ(pieces.size(), c.starts.size()) << c.length;
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].start, c.starts[i]) << c.length;
            joined += pieces[i].text;
        }
        // Joining the pieces must give back the input, so no character is lost or repeated at a
        // boundary.
        EXPECT_EQ(pieces.back().text.size(), c.lastLength) << c.length;
        EXPECT_EQ(joined, text) << c.length;
    }
}

TEST(TextPieces, EmptyTextHasNoPieces) { EXPECT_TRUE(SplitIntoPieces("").empty()); }

TEST(TextPieces, MultiByteCharactersAreNotSplit) {
    // 249 plain characters and then "é" (two bytes) and "x": the first piece
    // ends after the accented letter, the second holds "x" at position 251.
    const std::string text = std::string(249, 'a') + "\xC3\xA9" + "x";
    const auto pieces = SplitIntoPieces(text);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, std::string(249, 'a') + "\xC3\xA9");
    EXPECT_EQ(pieces[1].start, 251);
    EXPECT_EQ(pieces[1].text, "x");
}

}  // namespace
}  // namespace quillfen

namespace quillfen {
namespace {

TEST(TextPieces, CharactersAreCodePoints) {
    const std::string text = "a\xC3\xA9" "b";  // a, e acute, b
    EXPECT_EQ(CharCount(text), 3u);
    EXPECT_EQ(CharMid(text, 2, 1), "\xC3\xA9");
    EXPECT_EQ(CharMid(text, 2), "\xC3\xA9" "b");
    EXPECT_EQ(CharMid(text, 1, 2), "a\xC3\xA9");
    // Start 4 lies past the last of three characters and gives an empty string.
    EXPECT_EQ(CharMid(text, 4), "");
    // A count larger than what is left returns just the remainder.
    EXPECT_EQ(CharMid(text, 3, 10), "b");
}

}  // namespace
}  // namespace quillfen
