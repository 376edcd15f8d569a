#include "runtime/ByteOrderMarks.h"

#include <gtest/gtest.h>

#include <string>

namespace quillfen {
namespace {

TEST(ByteOrderMarks, EveryMarkAtTheStartGoesAndNothingElse) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string text;
        std::string rest;
    } cases[] = {
        {"[A]", "[A]"},
        {"", ""},
        {bom, ""},
        {bom + "[A]", "[A]"},
        {bom + bom + "[A]", "[A]"},
        {bom + " " + bom + "  [A]", "  [A]"},  // blanks behind the last mark are the text's
        {"  [A]", "  [A]"},
        {"  " + bom + "[A]", "[A]"},
        {bom + "\xEF\xBB[A]", "\xEF\xBB[A]"},  // a mark cut short is no mark
        {"\xEF\xBB" + bom, "\xEF\xBB" + bom},
        {bom + "\t" + bom, "\t" + bom},
        {"[A]" + bom, "[A]" + bom},
        {bom + "\r\n" + bom + "[A]", "\r\n" + bom + "[A]"},
    };
    for (const auto& c : cases) EXPECT_EQ(SkipByteOrderMarks(c.text), c.rest) << c.text;
}

}  // namespace
}  // namespace quillfen
