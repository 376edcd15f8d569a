#include "InstallCheck.h"

#include <filesystem>

namespace quillfen::app {

namespace fs = std::filesystem;

std::string InstallCheck::DataFolder(const std::string& programPath) {
    return (fs::path(programPath).parent_path().parent_path() / "share" / "quillfen").lexically_normal().string();
}

std::string InstallCheck::Problem(const std::string& dataFolder, const std::string& programPath) {
    std::error_code ec;
    if (fs::is_directory(dataFolder, ec)) return "";
    return "quillfen: the data folder " + dataFolder + " is missing (the program " + programPath +
           " finds its data in ../share/quillfen from its own folder); install the program with its data: "
           "cmake --install BUILD --prefix PREFIX puts it in PREFIX/bin and its data in PREFIX/share/quillfen\n";
}

}  // namespace quillfen::app
