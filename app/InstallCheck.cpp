#include "InstallCheck.h"

#include <filesystem>

namespace quillfen::app {

namespace fs = std::filesystem;

std::string InstallCheck::DataFolder(const std::string& programPath) {
    return (fs::path(programPath).parent_path().parent_path() / "share" / "quillfen").lexically_normal().string();
}

std::string InstallCheck::Problem(const std::string& dataFolder, const std::string& programPath) {
    std::error_code ec;
    const fs::file_status status = fs::status(dataFolder, ec);
    if (fs::is_directory(status)) return "";
    // What is in the folder's place, if anything: a file (or a link to one)
    // is named as such, not as missing.
    std::string what = "is missing";
    if (fs::exists(status)) what = fs::is_regular_file(status) ? "is a file, not a folder" : "is not a folder";
    else if (fs::is_symlink(fs::symlink_status(dataFolder, ec))) what = "is a link to nothing";
    return "quillfen: the data folder " + dataFolder + " " + what + " (the program " + programPath +
           " finds its data in ../share/quillfen from its own folder); install the program with its data: "
           "cmake --install BUILD --prefix PREFIX puts it in PREFIX/bin and its data in PREFIX/share/quillfen\n";
}

}  // namespace quillfen::app
