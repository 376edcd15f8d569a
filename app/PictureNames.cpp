/*
 * Maps a picture file's name to what it shows: style previews 1 to 84 map to "Style N", and both
 * sizes of each symbol picture map to that type's display_name from symbols.ini in the install
 * folder. SymbolPictureNames returns a closure that shares the map and a read flag through
 * shared_ptrs, so the file is read at the first call and every copy of the function sees the
 * result. Lookups use only the file name part of the source; unknown names answer "".
 */
#include "PictureNames.h"

#include <filesystem>
#include <map>
#include <memory>

#include "foundation/CIniFileHandler.h"
#include "foundation/IniData.h"
#include "shapes/StylePictures.h"
#include "shapes/SymbolPictures.h"

namespace quillfen::app {

namespace {

constexpr int kPictureSizes[] = {16, 32};
constexpr int kSymbolStyles = 84;

// Picture file name to what it shows, for every symbol type and style.
std::map<std::string, std::string> ReadNames(const std::string& installFolder) {
    std::map<std::string, std::string> names;
    for (int style = 1; style <= kSymbolStyles; ++style)
        names[StylePictures::SymbolPreviewFile(style)] = "Style " + std::to_string(style);
    const std::filesystem::path list = std::filesystem::path(installFolder) / "symbols.ini";
    std::error_code ec;
    // The reader makes a missing file: an install folder is never written.
    if (!std::filesystem::is_regular_file(list, ec)) return names;
    IniData data;
    data.FileName = list.string();
    CIniFileHandler ini;
    ini.LoadIniFile(data);
    if (data.LoadFailed) return names;
    for (int type = 1; type <= SymbolPictures::kCount; ++type) {
        const std::string name = ini.ReadFrom(data, "Shape " + std::to_string(type), "display_name", "");
        // A type without a display_name gets no entry, so its pictures answer "".
        if (name.empty()) continue;
        // Each named type gives one entry per size, 16 and 32.
        for (int size : kPictureSizes) names[SymbolPictures::FileName(type, size)] = name;
    }
    return names;
}

}  // namespace

std::function<std::string(const std::string&)> SymbolPictureNames(const std::string& installFolder) {
    auto names = std::make_shared<std::map<std::string, std::string>>();
    auto read = std::make_shared<bool>(false);
    return [installFolder, names, read](const std::string& source) {
        // The flag ensures symbols.ini is read at most once, however many lookups follow.
        if (!*read) {
            *names = ReadNames(installFolder);
            *read = true;
        }
        // For example, "icons/Symbol32_061.png" is looked up as "Symbol32_061.png".
        const auto it = names->find(std::filesystem::path(source).filename().string());
        return it == names->end() ? std::string() : it->second;
    };
}

}  // namespace quillfen::app
