// quillfen: plays the spreadsheet program and its user for one scenario
// script against the in-memory host, with the add-in connected.
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "InstallCheck.h"
#include "Scenario.h"
#include "ScenarioRunner.h"

namespace {

namespace fs = std::filesystem;

// Blocks up to this size come from the heap (the most malloc allows), and
// this much freed heap is kept for reuse before any is given back.
constexpr int kLargestHeapBlock = 32 << 20;
constexpr int kKeptFreeHeap = 256 << 20;

const char* kUsage =
    "usage: quillfen run SCENARIO.qfs [--dump FILE.json] [--home DIR]\n"
    "       quillfen --help\n"
    "\n"
    "Runs a scenario: the host's and the user's actions, one per line, with the\n"
    "add-in connected. --dump writes the sheets, shapes and what the add-in showed\n"
    "as JSON at the end; --home keeps the per-user files and settings under DIR.\n"
    "\n"
    "Every scenario line, dialog step and dump field is described in\n"
    "docs/scenarios.md.\n";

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

// Why --home DIR cannot hold the user's files, or "" when it can: it must
// be a folder that exists or can be made, and files must be writable in it.
std::string HomeProblem(const std::string& home) {
    std::error_code ec;
    fs::path dir(home);
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "is not a folder";
    if (!fs::exists(dir, ec) && (!fs::create_directories(dir, ec) || ec)) return "cannot be made as a folder";
    fs::path probe = dir / ".quillfen-probe";
    {
        std::ofstream out(probe, std::ios::binary);
        if (!out || !(out << "x") || !out.flush()) return "is a folder where no file can be written";
    }
    fs::remove(probe, ec);
    return "";
}

int Run(const std::vector<std::string>& args) {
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
    std::error_code ec;
    if (fs::is_directory(scenario, ec)) {
        std::cerr << "quillfen: " << scenario << " is a folder, not a scenario\n";
        return 2;
    }
    std::ifstream in(scenario, std::ios::binary);
    std::stringstream text;
    if (!in || !(text << in.rdbuf())) {
        std::cerr << "quillfen: cannot read " << scenario << "\n";
        return 2;
    }
    if (!options.home.empty()) {
        std::string problem = HomeProblem(options.home);
        if (!problem.empty()) {
            std::cerr << "quillfen: --home " << options.home << " " << problem << "\n";
            return 2;
        }
    }
    options.scenarioName = scenario;
    options.installFolder = InstallFolder();
    // Without its install files every start would fail without a word.
    const std::string missing = quillfen::app::InstallCheck::FirstMissing(options.installFolder);
    if (!missing.empty()) {
        std::cerr << quillfen::app::InstallCheck::Message(missing);
        return 2;
    }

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

}  // namespace

int main(int argc, char** argv) {
    // A picture's buffers are megabytes each (the drawing's tiles, the
    // clipboard's bitmap, the image read back): kept in the heap when freed,
    // the next one reuses pages already there instead of a fresh mapping
    // whose every page faults in again, which costs more than the drawing.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
    // Nothing may end the program as a crash: what escapes the scenario's
    // own handling is still a failed run.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "quillfen: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "quillfen: an unexpected error stopped the run\n";
    }
    return 1;
}
