#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Shell.h"

namespace quillfen::standin {

class Journal;

// Records what the add-in asked the shell to open; answers folder browsing
// from a script (an unscripted browse fails the test).
class Shell : public os::Shell {
public:
    explicit Shell(Journal& journal) : journal_(journal) {}
    long ShellExecute(os::Hwnd owner, const std::string& operation, const std::string& file) override;
    std::optional<std::string> BrowseForFolder(os::Hwnd owner, const std::string& title, long flags) override;

    // nothing: the user cancels.
    void QueueFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
    std::vector<std::string> Leftovers() const;

private:
    Journal& journal_;
    std::deque<std::optional<std::string>> folders_;
};

}  // namespace quillfen::standin
