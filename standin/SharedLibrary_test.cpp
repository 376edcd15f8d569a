/*
 * Tests that OpenSharedLibrary resolves the named functions from a shared library into a vector,
 * in the order asked. It also tests that a library which cannot be loaded, or which lacks a name,
 * returns false, leaves the vector empty and puts a reason in the failure string.
 */
#include "standin/SharedLibrary.h"

#include <gtest/gtest.h>

namespace quillfen::standin {
namespace {

TEST(SharedLibraryTest, FunctionsAreFoundInTheLibraryInTheOrderNamed) {
    const char* const names[] = {"cos", "sin"};
    std::vector<void*> found;
    std::string failure;
    ASSERT_TRUE(OpenSharedLibrary("libm.so.6", names, &found, &failure)) << failure;
    ASSERT_EQ(found.size(), 2u);
    // cos(0) is exactly 1 and sin(0) exactly 0, so these checks prove the first slot holds cos and
    // the second holds sin.
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(found[0])(0.0), 1.0);
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(found[1])(0.0), 0.0);
}

// A library that is missing, or lacks a function, gives no functions and says why.
TEST(SharedLibraryTest, ALibraryThatCannotServeNamesWhy) {
    struct Case {
        const char* soname;
        const char* says;
    };
    const Case cases[] = {
        {"libquillfen-absent.so.0", "the library libquillfen-absent.so.0 cannot be loaded: "},
        {"libm.so.6", "the library libm.so.6 has no function gsf_init"},
    };
    const char* const names[] = {"cos", "gsf_init"};
    for (const Case& c : cases) {
        std::vector<void*> found;
        std::string failure;
        EXPECT_FALSE(OpenSharedLibrary(c.soname, names, &found, &failure)) << c.soname;
        EXPECT_EQ(failure.rfind(c.says, 0), 0u) << failure;
        EXPECT_TRUE(found.empty()) << c.soname;
    }
}

}  // namespace
}  // namespace quillfen::standin
