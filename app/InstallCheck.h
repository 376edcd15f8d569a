#pragma once

#include <string>

namespace quillfen::app {

// The files the program cannot start without: the host's shape geometry and
// the add-in's own configuration and symbol list, all in the install folder.
// They come from the set-up step, not from the build, so a missing one is
// named with the command that brings it.
class InstallCheck {
public:
    static constexpr const char* kSetUpCommand = "scripts/install-deps.sh";

    // The first needed file missing from the folder, as a full path; empty
    // when all are there.
    static std::string FirstMissing(const std::string& installFolder);

    // The message that stops the program for a missing file.
    static std::string Message(const std::string& missingPath);
};

}  // namespace quillfen::app
