#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scenario.h"

namespace quillfen {
class dsrConnect;
namespace standin {
class Host;
class HostSession;
}  // namespace standin
}  // namespace quillfen

namespace quillfen::app {

class UserShapes;

struct RunOptions {
    std::string scenarioName;  // as the user gave it, for messages
    std::string dumpPath;      // --dump; empty: none
    std::string home;          // --home; empty: the user's own folders
    std::string outFolder;     // --out: the scenario's relative paths start there; empty: the current folder
    std::string installFolder;
};

// Plays the host and the user for one scenario: each action as its line
// says, printing the line and what the add-in showed. Stops at the first
// line that fails.
class ScenarioRunner {
public:
    ScenarioRunner(RunOptions options, std::ostream& out, std::ostream& err);
    ~ScenarioRunner();

    // 0 when every line ran, 1 when one failed (reported on `err` as
    // SCENARIO:LINE: what went wrong).
    int Run(const std::vector<Action>& actions);

private:
    void Do(const Action& a);
    void EnsureHost();
    void Click(const std::string& word);
    void ShapeLine(const Action& a);
    void Fail(int line, const std::string& what);
    // Names each answer left unused at the line that queued it.
    void FailLeftovers(const std::vector<std::string>& leftovers, int lastLine);
    // The user's picture from FILE at the cells: a folder or a file that is
    // no picture is named as such.
    std::string AddPicture(UserShapes& shapes, const std::string& reference, const std::string& file,
                           const std::string& about);
    // A path written in the scenario: a relative one starts at the output folder.
    std::string ScenarioPath(const std::string& path) const;
    // Why a command word cannot be clicked on this host's surface.
    std::string NotOnSurface(const std::string& word, bool commandBar) const;
    // Why the add-in has switched the command off, where its state tells.
    std::string WhyDisabled(const std::string& word) const;

    RunOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::string version_ = "16.0";
    // Declared so that the session goes first, then the add-in, then the host.
    std::unique_ptr<standin::Host> host_;
    std::unique_ptr<dsrConnect> addIn_;
    std::unique_ptr<standin::HostSession> session_;
    // The host was asked for and could not start.
    bool hostRefused_ = false;
    // The lines that queued answers, by queue ("msgbox", "answer frmStart", ...).
    std::map<std::string, std::vector<int>> queued_;
};

}  // namespace quillfen::app
