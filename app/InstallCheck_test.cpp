#include "InstallCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

// A missing data folder names itself and what to do about it; what is in
// the folder is the add-in's business.
TEST_F(InstallCheckTest, AMissingDataFolderNamesTheRemedy) {
    const std::string program = (root_ / "bin" / "quillfen").string();
    const fs::path installed = root_ / "share" / "quillfen";
    const std::string problem = InstallCheck::Problem(installed.string(), program);
    EXPECT_NE(problem.find(installed.string() + " is missing"), std::string::npos) << problem;
    EXPECT_NE(problem.find("cmake --install"), std::string::npos) << problem;

    // A file in the folder's place is no folder.
    Touch(installed);
    EXPECT_NE(InstallCheck::Problem(installed.string(), program), "");
    fs::remove(installed);
    // An empty folder will do: the program starts, whatever the add-in's files are.
    fs::create_directories(installed);
    EXPECT_EQ(InstallCheck::Problem(installed.string(), program), "");
}

// Whatever is in the data folder's place is named as what it is, not as
// missing, with the same remedy.
TEST_F(InstallCheckTest, WhatIsInTheDataFoldersPlaceIsNamed) {
    const std::string program = (root_ / "bin" / "quillfen").string();
    const fs::path installed = root_ / "share" / "quillfen";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"is a file, not a folder", [&] { Touch(installed); }},
        {"is a link to nothing", [&] { fs::create_symlink(root_ / "gone", installed); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(installed.parent_path());
        c.make();
        const std::string problem = InstallCheck::Problem(installed.string(), program);
        EXPECT_NE(problem.find(installed.string() + " " + c.what + " (the program"), std::string::npos) << problem;
        EXPECT_NE(problem.find("cmake --install"), std::string::npos) << problem;
        fs::remove(installed);
    }
}

}  // namespace
}  // namespace quillfen::app
