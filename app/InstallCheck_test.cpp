#include "InstallCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace quillfen::app {
namespace {

namespace fs = std::filesystem;

class InstallCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qf-install-check-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    static void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    fs::path root_;
};

TEST_F(InstallCheckTest, TheDataFolderIsShareQuillfenBesideTheProgramsFolder) {
    EXPECT_EQ(InstallCheck::DataFolder("/opt/qf/bin/quillfen"), "/opt/qf/share/quillfen");
    EXPECT_EQ(InstallCheck::DataFolder("/work/build/app/quillfen"), "/work/build/share/quillfen");
}

// Each problem names the file or folder and what to do about it; the
// add-in's own install files are the add-in's business.
TEST_F(InstallCheckTest, AMissingDataFolderOrGeometryNamesTheRemedy) {
    const std::string program = (root_ / "bin" / "quillfen").string();
    const fs::path installed = root_ / "share" / "quillfen";
    std::string problem = InstallCheck::Problem(installed.string(), program);
    EXPECT_NE(problem.find(installed.string() + " is missing"), std::string::npos) << problem;
    EXPECT_NE(problem.find("cmake --install"), std::string::npos) << problem;

    // An install without the geometry: installed again from a set-up checkout.
    fs::create_directories(installed);
    problem = InstallCheck::Problem(installed.string(), program);
    EXPECT_NE(problem.find((installed / "presetShapeDefinitions.xml").string() + " is missing"), std::string::npos)
        << problem;
    EXPECT_NE(problem.find("the install is incomplete"), std::string::npos) << problem;

    // A checkout's resources/ (what a build's data folder links to): its own set-up script.
    const fs::path checkout = root_ / "checkout";
    Touch(checkout / "scripts" / "install-deps.sh");
    fs::create_directories(checkout / "resources");
    fs::create_directories(root_ / "build" / "share");
    fs::create_symlink("../../checkout/resources", root_ / "build" / "share" / "quillfen");
    problem = InstallCheck::Problem((root_ / "build" / "share" / "quillfen").string(), program);
    EXPECT_NE(problem.find("run " + (fs::canonical(checkout) / "scripts" / "install-deps.sh").string()),
              std::string::npos)
        << problem;

    // With the geometry there the program starts, whatever the add-in's files are.
    Touch(installed / "presetShapeDefinitions.xml");
    EXPECT_EQ(InstallCheck::Problem(installed.string(), program), "");
    // A folder in the file's place is no file.
    fs::create_directories(checkout / "resources" / "presetShapeDefinitions.xml");
    EXPECT_NE(InstallCheck::Problem((checkout / "resources").string(), program), "");
}

}  // namespace
}  // namespace quillfen::app
