#pragma once

// For the program's tests: runs the built quillfen on a scenario, in a
// fresh folder of its own, and gives back what it printed and its status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace quillfen::app {

class ProgramRun : public ::testing::Test {
protected:
    struct Result {
        int status = -1;
        std::string out;
        std::string err;
    };

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillfen-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string Path(const std::string& name) const { return (root_ / name).string(); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // The program with these arguments, started in the test's folder, with
    // these variables added to its environment (NAME=value each), the file
    // `input` (when given) as its standard input; the built program, or
    // another copy of it.
    Result RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                      const std::string& input = "", const std::string& program = QF_QUILLFEN_EXE) const {
        std::string command = "cd " + Quote(root_.string()) + " && ";
        if (!environment.empty()) command += "env ";
        for (const auto& e : environment) command += Quote(e) + " ";
        command += Quote(program);
        for (const auto& a : args) command += " " + Quote(a);
        command += " <" + Quote(input.empty() ? "/dev/null" : input);
        command += " >" + Quote(Path("stdout.txt")) + " 2>" + Quote(Path("stderr.txt"));
        Result r;
        int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        r.out = Read(Path("stdout.txt"));
        r.err = Read(Path("stderr.txt"));
        return r;
    }

    // The scenario written as scenario.qfs and run with a home of its own.
    Result RunScenario(const std::string& script, std::vector<std::string> more = {},
                       const std::vector<std::string>& environment = {}) const {
        Write(Path("scenario.qfs"), script);
        std::vector<std::string> args = {"run", "scenario.qfs", "--home", Path("home")};
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram(args, environment);
    }

    // An install of the built program in PREFIX (in the test's folder):
    // PREFIX/bin/quillfen, and the install files in PREFIX/share/quillfen
    // without those named. Answers the program's path.
    std::string InstallCopy(const std::string& prefix, const std::vector<std::string>& leaveOut = {}) const {
        namespace fs = std::filesystem;
        const fs::path bin = root_ / prefix / "bin", data = root_ / prefix / "share" / "quillfen";
        fs::create_directories(bin);
        fs::create_directories(data.parent_path());
        std::error_code ec;
        fs::create_hard_link(QF_QUILLFEN_EXE, bin / "quillfen", ec);
        if (ec) fs::copy_file(QF_QUILLFEN_EXE, bin / "quillfen");
        fs::copy(QF_RESOURCES_DIR, data, fs::copy_options::recursive);
        for (const auto& name : leaveOut) fs::remove(data / name);
        return (bin / "quillfen").string();
    }

private:
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::filesystem::path root_;
};

}  // namespace quillfen::app
