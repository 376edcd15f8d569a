#include "InstallCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace quillfen::app {
namespace {

namespace fs = std::filesystem;

TEST(InstallCheckTest, EachMissingInstallFileIsNamedWithTheSetUpCommand) {
    const fs::path folder = fs::temp_directory_path() / ("qf-install-check-" + std::to_string(::getpid()));
    const char* names[] = {"presetShapeDefinitions.xml", "quillfen.cfg", "symbols.ini"};
    for (const char* missing : names) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : names) {
            if (std::string(name) == missing) continue;
            std::ofstream(folder / name) << "x";
        }
        const std::string found = InstallCheck::FirstMissing(folder.string());
        EXPECT_EQ(found, (folder / missing).string());
        const std::string message = InstallCheck::Message(found);
        EXPECT_NE(message.find((folder / missing).string()), std::string::npos) << message;
        EXPECT_NE(message.find("scripts/install-deps.sh"), std::string::npos) << message;
        // A folder in the file's place is no file.
        fs::create_directories(folder / missing);
        EXPECT_EQ(InstallCheck::FirstMissing(folder.string()), (folder / missing).string());
        fs::remove_all(folder / missing);
        std::ofstream(folder / missing) << "x";
        EXPECT_EQ(InstallCheck::FirstMissing(folder.string()), "");
    }
    EXPECT_EQ(InstallCheck::FirstMissing((folder / "absent").string()), (folder / "absent" / names[0]).string());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quillfen::app
