// The documentation as installed: read and followed from the install alone,
// as a user who has only the installed program and its documentation does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

    // The installed examples, by name, and the command each one's first
    // lines give to run it.
    std::map<std::string, std::string> ExampleCommands() const {
        std::map<std::string, std::string> commands;
        for (const auto& entry : fs::directory_iterator(Doc("examples"))) {
            std::istringstream lines(Read(entry.path().string()));
            std::string& command = commands[entry.path().stem().string()];
            for (std::string line; std::getline(lines, line) && line.rfind("#", 0) == 0;)
                if (line.find("quillfen run ") != std::string::npos)
                    command = line.substr(line.find_first_not_of("# "));
        }
        return commands;
    }

    // The command run from FOLDER (made when missing) by a user whose home
    // is HOME, its temporary folders made inside the test's; its status,
    // its output in FOLDER/out.txt.
    int RunFrom(const std::string& folder, const std::string& home, const std::string& command) const {
        fs::create_directories(folder);
        fs::create_directories(Path("tmp"));
        const std::string run = "cd '" + folder + "' && HOME='" + home + "' TMPDIR='" + Path("tmp") +
                                "' XDG_DATA_HOME= XDG_DOCUMENTS_DIR= " + command + " > out.txt 2>&1";
        return std::system(run.c_str());
    }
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
    const auto commands = ExampleCommands();
    for (const auto& [name, command] : commands) {
        ASSERT_FALSE(command.empty()) << name << " says nothing of how to run it";
        EXPECT_EQ(command.find("build/"), std::string::npos) << command;
        // In a folder of its own, with a home of its own.
        const std::string folder = Path("runs/" + name);
        EXPECT_EQ(RunFrom(folder, folder, command), 0) << command << "\n" << Read(folder + "/out.txt");
        EXPECT_TRUE(fs::is_directory(folder + "/quillfen-examples")) << command;
    }
    EXPECT_GT(commands.size(), 10u);
}

// A user runs the examples one after another from one folder, some twice:
// each gives the pictures it gives alone, and the user's own settings are
// left as they were, whatever an example set in its settings dialogs.
TEST_F(InstalledDocsTest, ExamplesRunOneAfterAnotherGiveWhatEachGivesAloneAndLeaveTheUsersSettings) {
    const std::string shared = Path("shared"), home = Path("user");
    fs::create_directories(home);
    for (const auto& [name, command] : ExampleCommands()) {
        const std::string alone = Path("alone/" + name);
        ASSERT_EQ(RunFrom(alone, alone, command), 0) << command << "\n" << Read(alone + "/out.txt");
        for (int time = 1; time <= 2; ++time)
            EXPECT_EQ(RunFrom(shared, home, command), 0) << command << " (run " << time << " in one folder)\n"
                                                          << Read(shared + "/out.txt");
        for (const auto& file : fs::directory_iterator(alone + "/quillfen-examples")) {
            if (file.path().extension() == ".json") continue;  // it names its own folder
            const std::string same = shared + "/quillfen-examples/" + file.path().filename().string();
            EXPECT_TRUE(Read(file.path().string()) == Read(same)) << same << " differs from what " << name
                                                                  << " gives alone";
        }
    }
    EXPECT_FALSE(fs::exists(home + "/.local/share/Dovrane")) << "the examples wrote the user's own settings";
}

TEST_F(InstalledDocsTest, HelpNamesTheInstalledReferenceExamplesAndHelpPages) {
    auto r = RunProgram({"--help"}, {}, "", prefix_ + "/bin/quillfen");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n  " + Doc("docs/scenarios.md") + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  " + Doc("examples") + "\n"), std::string::npos) << r.out;
    const std::string pages = prefix_ + "/share/quillfen/help/contents.html";
    EXPECT_TRUE(fs::is_regular_file(pages));
    EXPECT_NE(r.out.find("\n  " + pages + "\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quillfen::app
