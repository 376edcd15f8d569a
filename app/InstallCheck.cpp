#include "InstallCheck.h"

#include <filesystem>

namespace quillfen::app {

std::string InstallCheck::FirstMissing(const std::string& installFolder) {
    namespace fs = std::filesystem;
    for (const char* name : {"presetShapeDefinitions.xml", "quillfen.cfg", "symbols.ini"}) {
        const fs::path path = fs::path(installFolder) / name;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return path.string();
    }
    return "";
}

std::string InstallCheck::Message(const std::string& missingPath) {
    return std::string("quillfen: the install file ") + missingPath + " is missing; run " + kSetUpCommand +
           " to set it up\n";
}

}  // namespace quillfen::app
