// quillfen: plays the spreadsheet program and its user for one scenario
// script against the in-memory host, with the add-in connected.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Scenario.h"
#include "ScenarioRunner.h"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: quillfen run SCENARIO.qfs [--dump FILE.json] [--home DIR]\n"
    "       quillfen --help\n"
    "\n"
    "Runs a scenario: the host's and the user's actions, one per line, with the\n"
    "add-in connected. --dump writes the sheets, shapes and what the add-in showed\n"
    "as JSON at the end; --home keeps the per-user files and settings under DIR.\n";

// The install files: share/quillfen beside an installed program, else the
// build's resources folder.
std::string InstallFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share" / "quillfen";
        if (fs::exists(installed / "quillfen.cfg", ec)) return installed.string();
    }
    return QF_RESOURCES_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    quillfen::app::RunOptions options;
    std::string scenario;
    bool ok = !args.empty() && args[0] == "run";
    for (size_t i = 1; ok && i < args.size(); ++i) {
        if ((args[i] == "--dump" || args[i] == "--home") && i + 1 < args.size()) {
            (args[i] == "--dump" ? options.dumpPath : options.home) = args[i + 1];
            ++i;
        } else if (!args[i].empty() && args[i][0] != '-' && scenario.empty()) {
            scenario = args[i];
        } else {
            ok = false;
        }
    }
    if (!ok || scenario.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(scenario, std::ios::binary);
    if (!in) {
        std::cerr << "quillfen: cannot read " << scenario << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    options.scenarioName = scenario;
    options.installFolder = InstallFolder();

    std::vector<quillfen::app::Action> actions;
    try {
        actions = quillfen::app::Scenario::Parse(text.str());
    } catch (const quillfen::app::ScenarioError& e) {
        std::cerr << scenario << ":" << e.Line() << ": " << e.what() << "\n";
        return 1;
    }
    quillfen::app::ScenarioRunner runner(options, std::cout, std::cerr);
    return runner.Run(actions);
}
