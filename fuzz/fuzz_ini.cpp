// The INI model: any bytes as a file, then reads, edits and a write-back.
// A file written back and read again must write back byte for byte the same.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/CIniFileHandler.h"
#include "fuzz/FuzzHost.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& fuzz = fuzz::FuzzHost::Get();
    fuzz.Reset();
    const std::string path = fuzz::FuzzHost::UserFile("fuzz.ini");
    fuzz.files().files[path] = fuzz::AsText(data, size);

    CIniFileHandler handler;
    IniData ini;
    ini.FileName = path;
    handler.LoadIniFile(ini);
    const int sections = std::min<int>(ini.SectionCount, 8);
    for (int k = 1; k <= sections; ++k) {
        std::string name = ini.SectionNames[k];
        handler.ReadFrom(ini, name, "prefix", "");
        handler.WriteTo(ini, name, "is_active", k % 2 ? "True" : "False");
        if (k == 2) handler.DeleteKey(ini, name, "keywords");
        if (k == 3) handler.DeleteSection(ini, name);
    }
    std::string added = "Shape 99";
    handler.AddSection(ini, added);
    handler.WriteTo(ini, added, "name", "Added");
    handler.WriteIniFile(ini);
    if (ini.LoadFailed) return 0;

    const std::string written = fuzz.files().files[path];
    IniData again;
    again.FileName = path;
    handler.LoadIniFile(again);
    handler.WriteIniFile(again);
    if (!again.LoadFailed && fuzz.files().files[path] != written) std::abort();
    return 0;
}
