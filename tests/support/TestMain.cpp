// The test programs' main. The face fontconfig matches for a font the
// machine lacks depends on every font the machine has, so the tests measure
// and draw text with the fonts scripts/install-deps.sh installs alone
// (cmake/TestFonts.cmake), whether ctest runs them or a developer does, and
// so does every program they start. Set before any test asks fontconfig.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
#ifdef QF_TEST_FONTCONFIG_FILE
    setenv("FONTCONFIG_FILE", QF_TEST_FONTCONFIG_FILE, 1);
#endif
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
