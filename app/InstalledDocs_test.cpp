// The documentation as installed: read and followed from the install alone,
// as a user who has only the installed program and its documentation does.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace quillfen::app {
namespace {

namespace fs = std::filesystem;

class InstalledDocsTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        prefix_ = Path("prefix");
        const std::string install = std::string("'") + QF_CMAKE_COMMAND + "' --install '" + QF_BUILD_DIR +
                                    "' --prefix '" + prefix_ + "' > '" + Path("install.log") + "' 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << Read(Path("install.log"));
    }
    std::string Doc(const std::string& name) const { return prefix_ + "/share/doc/quillfen/" + name; }
    std::string prefix_;
};

// Every link of the README and the reference leads to a file of the install.
TEST_F(InstalledDocsTest, EveryLinkOfTheInstalledDocsLeadsToAnInstalledFile) {
    for (const std::string name : {"README.md", "docs/scenarios.md"}) {
        const std::string text = Read(Doc(name));
        ASSERT_FALSE(text.empty()) << Doc(name);
        const std::regex link(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
        int links = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.find("://") != std::string::npos) continue;
            ++links;
            EXPECT_TRUE(fs::exists(fs::path(Doc(name)).parent_path() / target)) << name << " links " << target;
        }
        EXPECT_GT(links, 0) << name;
    }
}

// Each example's first lines say how to run it; the command as written runs
// it, from any folder.
TEST_F(InstalledDocsTest, EachInstalledExampleRunsByTheCommandOfItsFirstLines) {
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(Doc("examples"))) {
        ++examples;
        std::istringstream lines(Read(entry.path().string()));
        std::string command;
        for (std::string line; std::getline(lines, line) && line.rfind("#", 0) == 0;)
            if (line.find("quillfen run ") != std::string::npos) command = line.substr(line.find_first_not_of("# "));
        ASSERT_FALSE(command.empty()) << entry.path() << " says nothing of how to run it";
        EXPECT_EQ(command.find("build/"), std::string::npos) << command;
        // In a folder of its own, with a home of its own.
        const std::string name = entry.path().stem().string();
        fs::create_directories(Path("runs/" + name));
        const std::string run = "cd '" + Path("runs/" + name) + "' && HOME='" + Path("runs/" + name) +
                                "' XDG_DATA_HOME= XDG_DOCUMENTS_DIR= " + command + " > out.txt 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << command << "\n" << Read(Path("runs/" + name + "/out.txt"));
        EXPECT_TRUE(fs::is_directory(Path("runs/" + name + "/quillfen-examples"))) << command;
    }
    EXPECT_GT(examples, 10);
}

TEST_F(InstalledDocsTest, HelpNamesTheInstalledReferenceAndExamples) {
    auto r = RunProgram({"--help"}, {}, "", prefix_ + "/bin/quillfen");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n  " + Doc("docs/scenarios.md") + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  " + Doc("examples") + "\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quillfen::app
