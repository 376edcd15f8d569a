#pragma once

#include <string>

namespace quillfen::app {

// Where the program's data is. The data folder is share/quillfen beside the
// program's own folder (bin/../share/quillfen), as installed; in a build tree
// that is a link to the checkout's resources/. The files in it are not
// checked here: they are the add-in's install files, which the add-in finds,
// or tells the user that it cannot, by itself (the host's own shape geometry
// is compiled into the program).
class InstallCheck {
public:
    // The data folder of the program at `programPath` (its real path).
    static std::string DataFolder(const std::string& programPath);

    // Why the program cannot start on this data folder, as the message that
    // stops it, naming what to do; empty when it can.
    static std::string Problem(const std::string& dataFolder, const std::string& programPath);
};

}  // namespace quillfen::app
