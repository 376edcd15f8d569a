#include "standin/drawing/Utf8.h"

#include <gtest/gtest.h>

namespace quillfen::standin {
namespace {

TEST(Utf8Test, CountsCodePointsAndRoundTrips) {
    const std::string text = "Größe \xE2\x82\xAC 1";  // G r ö ß e, blank, euro sign, blank, 1
    EXPECT_EQ(DecodeUtf8(text).size(), 9u);
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
}

TEST(Utf8Test, BytesThatAreNotUtf8SurviveAsOneCharacterEach) {
    const std::string latin1 = "caf\xE9 \xFF";  // Windows-1252 text, not UTF-8
    const std::u32string decoded = DecodeUtf8(latin1);
    EXPECT_EQ(decoded.size(), 6u);
    EXPECT_EQ(EncodeUtf8(decoded), latin1);
    EXPECT_EQ(DecodeUtf8("\xE2\x82").size(), 2u);  // a cut-off sequence
}

// Read strictly, as cells and names are: a sequence that only looks like a
// character (an overlong "/" or ".", an encoded surrogate, a code point
// past U+10FFFF, a lead byte no character has) is one character a byte,
// each kept as it was; the largest forms of each length are characters.
TEST(Utf8Test, OnlyWellFormedSequencesAreCharacters) {
    struct Case {
        const char* bytes;
        std::u32string decoded;  // U+DC00 + byte: that byte kept as it was
    } cases[] = {
        {"\xC0\xAF", {0xDCC0, 0xDCAF}},                 // "/" in two bytes
        {"\xE0\x80\xAF", {0xDCE0, 0xDC80, 0xDCAF}},    // "/" in three
        {"\xC0\xAE", {0xDCC0, 0xDCAE}},                 // "."
        {"\xF0\x80\x80\xAF", {0xDCF0, 0xDC80, 0xDC80, 0xDCAF}},
        {"\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},    // the surrogate D800
        {"\xED\xB2\x80", {0xDCED, 0xDCB2, 0xDC80}},    // DC80, which an escape would read as 0x80
        {"\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},  // U+110000
        {"\xF8\x88\x80\x80\x80", {0xDCF8, 0xDC88, 0xDC80, 0xDC80, 0xDC80}},
        {"\xC2\x80", {0x80}},
        {"\xDF\xBF\xE0\xA0\x80", {0x7FF, 0x800}},
        {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded) << c.bytes;
        EXPECT_EQ(EncodeUtf8(DecodeUtf8(c.bytes)), c.bytes);
    }
}

}  // namespace
}  // namespace quillfen::standin
