#include "InstallCheck.h"

#include <filesystem>

namespace quillfen::app {

namespace fs = std::filesystem;

namespace {

// The stand-in host's own data that the set-up step makes: the preset shape
// geometry, which the host draws every shape from.
constexpr const char* kHostGeometry = "presetShapeDefinitions.xml";
constexpr const char* kSetUpScript = "scripts/install-deps.sh";

}  // namespace

std::string InstallCheck::DataFolder(const std::string& programPath) {
    return (fs::path(programPath).parent_path().parent_path() / "share" / "quillfen").lexically_normal().string();
}

std::string InstallCheck::Problem(const std::string& dataFolder, const std::string& programPath) {
    std::error_code ec;
    if (!fs::is_directory(dataFolder, ec)) {
        return "quillfen: the data folder " + dataFolder + " is missing (the program " + programPath +
               " finds its data in ../share/quillfen from its own folder); install the program with its data: "
               "cmake --install BUILD --prefix PREFIX puts it in PREFIX/bin and its data in PREFIX/share/quillfen\n";
    }
    const fs::path geometry = fs::path(dataFolder) / kHostGeometry;
    if (fs::is_regular_file(geometry, ec)) return "";
    // A build's data folder is the checkout's resources/, where the set-up
    // script makes the file; an install has it from the checkout it came from.
    const fs::path real = fs::weakly_canonical(dataFolder, ec);
    const fs::path script = real.parent_path() / kSetUpScript;
    std::string remedy;
    if (!ec && real.filename() == "resources" && fs::is_regular_file(script, ec))
        remedy = "run " + script.string() + " to make it";
    else
        remedy = "the install is incomplete: run " + std::string(kSetUpScript) +
                 " in the checkout, then install again with cmake --install BUILD --prefix PREFIX";
    return "quillfen: the host's shape geometry " + geometry.string() + " is missing; " + remedy + "\n";
}

}  // namespace quillfen::app
