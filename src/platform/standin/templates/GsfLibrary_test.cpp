#include "platform/standin/templates/GsfLibrary.h"

#include <gtest/gtest.h>

namespace quillfen::standin {
namespace {

// A library that is missing, or is not libgsf, leaves no table and says why.
TEST(GsfLibraryTest, ALibraryThatCannotServeNamesWhy) {
    struct Case {
        const char* soname;
        const char* says;
    };
    const Case cases[] = {
        {"libquillfen-absent.so.0", "the library libquillfen-absent.so.0 cannot be loaded: "},
        {"libm.so.6", "the library libm.so.6 has no function gsf_init"},
    };
    for (const Case& c : cases) {
        GsfLibrary library;
        std::string failure;
        EXPECT_FALSE(GsfLibrary::Load(c.soname, &library, &failure)) << c.soname;
        EXPECT_EQ(failure.rfind(c.says, 0), 0u) << failure;
        EXPECT_EQ(library.gsf_init, nullptr) << c.soname;
    }
}

}  // namespace
}  // namespace quillfen::standin
