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

}  // namespace
}  // namespace quillfen::standin
