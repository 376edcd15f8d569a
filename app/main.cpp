// quillfen: plays the spreadsheet program and its user for one scenario
// script against the in-memory host, with the add-in connected.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>
#include <string>

#include "InstallCheck.h"
#include "Scenario.h"
#include "ScenarioRunner.h"
#include "Suggest.h"
#include "standin/FileSystem.h"

namespace {

namespace fs = std::filesystem;

// Blocks up to this size come from the heap (the most malloc allows), and
// this much freed heap is kept for reuse before any is given back.
constexpr int kLargestHeapBlock = 32 << 20;
constexpr int kKeptFreeHeap = 256 << 20;

// The malformed lines named before the rest are only counted.
constexpr size_t kMostMalformedShown = 20;

// A scenario is read whole, and every line of it becomes an action, before
// anything runs; this bounds what that holds. The largest scenarios are
// pastes of a whole sheet's worth of rows, a few megabytes: 16 MB is several
// times that, and what is read from it stays a few hundred megabytes at most.
constexpr std::size_t kMostScenarioBytes = std::size_t{16} << 20;
constexpr const char* kMostScenarioSize = "16 MB (16,777,216 bytes)";

// Standard input as a scenario, and its name in messages.
constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "stdin";

const char* kUsageLine = "usage: quillfen run SCENARIO.qfs [--dump FILE.json] [--home DIR] [--out DIR]\n";

// The options of `run`, and those that stand alone.
const std::vector<std::string> kRunOptions = {"--dump", "--home", "--out"};
const std::vector<std::string> kAloneOptions = {"--help", "--version"};

std::string Usage(const std::string& reference, const std::string& examples, const std::string& help) {
    return std::string(kUsageLine) +
           "       quillfen --help\n"
           "       quillfen --version\n"
           "\n"
           "Runs a scenario: the host's and the user's actions, one per line, with the\n"
           "add-in connected. SCENARIO.qfs may be - for standard input.\n"
           "  --dump FILE.json  writes the sheets, shapes and what the add-in showed as\n"
           "                    JSON at the end (FILE's folder must exist)\n"
           "  --home DIR        keeps the per-user files and settings under DIR\n"
           "  --out DIR         resolves the scenario's relative paths (pictures saved,\n"
           "                    dumps, pictures inserted) against DIR, made when missing;\n"
           "                    without it, against the current folder\n"
           "\n"
           "Every scenario line, dialog step and dump field is described in\n"
           "  " + reference + "\n"
           "and scenarios to read and run are in\n"
           "  " + examples + "\n"
           "The add-in's help pages, which name each command by its ribbon label (the\n"
           "reference's command words give each label's word), start at\n"
           "  " + help + "\n";
}

// A wrong command line: the message, then the usage when the words were wrong.
struct Refused {
    std::string what;
    bool usage = true;
};

std::string ProgramPath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// A documentation file or folder as installed beside the program
// (PREFIX/share/doc/quillfen for PREFIX/bin/quillfen; in a build tree, links
// to the checkout's), or what to look for when there is none.
std::string Documentation(const std::string& program, const std::string& name) {
    std::error_code ec;
    const fs::path installed = fs::path(program).parent_path().parent_path() / "share/doc/quillfen" / name;
    const fs::path real = program.empty() ? fs::path() : fs::canonical(installed, ec);
    if (!program.empty() && !ec) return real.string();
    return name + " in the source tree (installed in PREFIX/share/doc/quillfen)";
}

// The contents page of the add-in's help, in the data folder the program
// runs with (PREFIX/share/quillfen/help; in a build tree, through its link
// to the checkout's resources/), or what to look for when there is none.
std::string HelpPages(const std::string& program) {
    std::error_code ec;
    const fs::path contents = fs::path(quillfen::app::InstallCheck::DataFolder(program)) / "help/contents.html";
    const fs::path real = program.empty() ? fs::path() : fs::canonical(contents, ec);
    if (!program.empty() && !ec) return real.string();
    return "resources/help/contents.html in the source tree (installed in PREFIX/share/quillfen/help)";
}

// Why files cannot be made in an existing folder, or "": asked of the system
// for this user, so that nothing in the folder is touched.
std::string WriteProblem(const fs::path& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return "";
    return std::strerror(errno);
}

// Why DIR cannot hold files, or "" when it can: it must be a folder that
// exists or can be made, and files must be writable in it.
std::string FolderProblem(const std::string& folder) {
    std::error_code ec;
    fs::path dir(folder);
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "is not a folder";
    // Another program started at the same time may make it first.
    if (const std::error_code made = quillfen::standin::MakeFolders(folder))
        return "cannot be made as a folder: " + made.message();
    if (const std::string why = WriteProblem(dir); !why.empty()) return "is a folder where no file can be written: " + why;
    return "";
}

// Why the dump cannot be written at PATH, or "": checked before the
// scenario runs, so a long run does not end in a lost dump.
std::string DumpProblem(const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    if (fs::is_directory(file, ec)) return "is a folder";
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec)) return "cannot be written: the folder " + folder.string() + " does not exist";
    if (const std::string why = WriteProblem(folder); !why.empty())
        return "cannot be written: the folder " + folder.string() + ": " + why;
    return "";
}

struct CommandLine {
    bool help = false;
    bool version = false;
    std::string scenario;
    quillfen::app::RunOptions options;
};

// Reads the arguments; a wrong one is Refused with what was wrong.
CommandLine Read(const std::vector<std::string>& args) {
    CommandLine c;
    if (args.empty()) throw Refused{"say what to run: quillfen run SCENARIO.qfs"};
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        c.help = true;
        return c;
    }
    if (args.size() == 1 && args[0] == "--version") {
        c.version = true;
        return c;
    }
    if (args[0] != "run") {
        // A scenario given without the word before it.
        std::error_code ec;
        const std::string& first = args[0];
        const bool looksLikeScenario = first == kStandardInput || fs::is_regular_file(first, ec) ||
                                       (first.size() > 4 && first.compare(first.size() - 4, 4, ".qfs") == 0);
        if (looksLikeScenario) {
            std::string line = "quillfen run";
            for (const auto& a : args) line += " " + a;
            throw Refused{"did you mean: " + line};
        }
        if (!first.empty() && first[0] == '-')
            throw Refused{"unknown option " + first + quillfen::app::CloseOnes(first, kAloneOptions)};
        throw Refused{"unknown command " + first + quillfen::app::CloseOnes(first, {"run"}, "the command is run")};
    }
    // In the order of kRunOptions.
    std::string* given[3] = {&c.options.dumpPath, &c.options.home, &c.options.outFolder};
    const char* needs[3] = {"a file", "a folder", "a folder"};
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        int option = -1;
        for (int k = 0; k < 3; ++k)
            if (a == kRunOptions[k]) option = k;
        if (option >= 0) {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-')
                throw Refused{kRunOptions[option] + " needs " + needs[option]};
            if (!given[option]->empty()) throw Refused{kRunOptions[option] + " is given twice"};
            *given[option] = args[++i];
        } else if (a == kStandardInput || (!a.empty() && a[0] != '-')) {
            if (!c.scenario.empty()) throw Refused{"one scenario at a time: " + c.scenario + " and " + a};
            c.scenario = a;
        } else {
            throw Refused{"unknown option " + a + quillfen::app::CloseOnes(a, kRunOptions)};
        }
    }
    if (c.scenario.empty()) throw Refused{"run needs a scenario: quillfen run SCENARIO.qfs"};
    return c;
}

// Appends what is left of `in` to `text`; false, with what was read so
// far, once that would be more than `most` bytes.
bool ReadAtMost(std::istream& in, std::size_t most, std::string& text) {
    std::vector<char> buffer(std::size_t{1} << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > most - text.size()) return false;
        text.append(buffer.data(), got);
    }
    return true;
}

Refused TooLarge(const std::string& name) {
    return Refused{"the scenario " + name + " is larger than " + kMostScenarioSize + ", the most a scenario may be",
                   false};
}

// The scenario's text; a Refused with the reason when it cannot be read.
std::string ScenarioText(const std::string& scenario) {
    std::string text;
    if (scenario == kStandardInput) {
        if (!ReadAtMost(std::cin, kMostScenarioBytes, text)) throw TooLarge("on standard input");
        if (std::cin.bad()) throw Refused{"cannot read the scenario from standard input", false};
        return text;
    }
    std::error_code ec;
    if (fs::is_directory(scenario, ec)) throw Refused{scenario + " is a folder, not a scenario", false};
    errno = 0;
    std::ifstream in(scenario, std::ios::binary);
    if (!in) throw Refused{"cannot read " + scenario + ": " + std::strerror(errno != 0 ? errno : ENOENT), false};
    if (!ReadAtMost(in, kMostScenarioBytes, text)) throw TooLarge(scenario);
    if (in.bad()) throw Refused{"cannot read " + scenario + ": " + std::strerror(errno != 0 ? errno : EIO), false};
    return text;
}

int Run(const std::vector<std::string>& args) {
    CommandLine c;
    std::string text;
    try {
        c = Read(args);
        if (c.help) {
            const std::string program = ProgramPath();
            std::cout << Usage(Documentation(program, "docs/scenarios.md"), Documentation(program, "examples"),
                               HelpPages(program));
            return 0;
        }
        if (c.version) {
            std::cout << "quillfen " << QF_VERSION << "\n";
            return 0;
        }
        text = ScenarioText(c.scenario);
        for (auto [folder, option] : {std::pair{c.options.home, "--home"}, std::pair{c.options.outFolder, "--out"}}) {
            if (folder.empty()) continue;
            const std::string problem = FolderProblem(folder);
            if (!problem.empty()) throw Refused{std::string(option) + " " + folder + " " + problem, false};
        }
        if (!c.options.dumpPath.empty()) {
            const std::string problem = DumpProblem(c.options.dumpPath);
            if (!problem.empty()) throw Refused{"--dump " + c.options.dumpPath + " " + problem, false};
        }
    } catch (const Refused& r) {
        std::cerr << "quillfen: " << r.what << "\n";
        if (r.usage) std::cerr << kUsageLine << "(quillfen --help tells more)\n";
        return 2;
    }

    const std::string program = ProgramPath();
    c.options.installFolder = quillfen::app::InstallCheck::DataFolder(program);
    const std::string problem = quillfen::app::InstallCheck::Problem(c.options.installFolder, program);
    if (!problem.empty()) {
        std::cerr << problem;
        return 2;
    }
    c.options.scenarioName = c.scenario == kStandardInput ? kStandardInputName : c.scenario;

    std::vector<quillfen::app::Action> actions;
    try {
        actions = quillfen::app::Scenario::Parse(text);
    } catch (const quillfen::app::ScenarioError& e) {
        // Enough to fix a scenario by; a file that is no scenario at all is
        // not echoed line by line.
        const auto& all = e.All();
        for (size_t i = 0; i < all.size() && i < kMostMalformedShown; ++i)
            std::cerr << c.options.scenarioName << ":" << all[i].first << ": " << all[i].second << "\n";
        if (all.size() > kMostMalformedShown)
            std::cerr << c.options.scenarioName << ": and " << all.size() - kMostMalformedShown
                      << " more malformed lines\n";
        return 1;
    }
    quillfen::app::ScenarioRunner runner(c.options, std::cout, std::cerr);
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
