/*
 * Keeps settings as a list of section, key and value entries: it loads them from the backing file
 * when the store is made and rewrites the whole file through Store after each Save or Delete.
 * Lookups build an "app\section\key" id and compare it upper-cased, so case never matters, while
 * the spelling first written is the one kept. Each public call checks its own fault name before it
 * touches any value. With an empty file name the store lives only in memory.
 */
#include "platform/standin/SettingsStore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/standin/Faults.h"
#include "platform/standin/FileSystem.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::standin {

SettingsStore::SettingsStore(Faults& faults, std::string backingFile) : faults_(faults), file_(std::move(backingFile)) {
    Load();
}

// For example, ("Quillfen", "Bar", "Left") gives "QUILLFEN\BAR\LEFT". Entries already hold
// "app\section", so they are compared as section plus "\" plus key.
std::string SettingsStore::Id(const std::string& app, const std::string& section, const std::string& key) {
    return VbRules::UCase(app + "\\" + section + "\\" + key);
}

std::optional<std::string> SettingsStore::Read(const std::string& app, const std::string& section,
                                               const std::string& key) {
    faults_.Check("GetSetting");
    std::string id = Id(app, section, key);
    for (const auto& v : values_)
        if (VbRules::UCase(v.section + "\\" + v.key) == id) return v.value;
    return std::nullopt;
}

void SettingsStore::Save(const std::string& app, const std::string& section, const std::string& key,
                         const std::string& value) {
    faults_.Check("SaveSetting");
    std::string id = Id(app, section, key);
    bool found = false;
    // The loop does not stop at the first match, so every entry with this id, including duplicates
    // read from a file, gets the new value.
    for (auto& v : values_)
        if (VbRules::UCase(v.section + "\\" + v.key) == id) {
            v.value = value;
            found = true;
        }
    // A new entry goes at the end and keeps the caller's spelling.
    if (!found) values_.push_back({app + "\\" + section, key, value});
    Store();
}

void SettingsStore::Delete(const std::string& app, const std::string& section, const std::string& key) {
    faults_.Check("DeleteSetting");
    std::string id = Id(app, section, key);
    // erase_if returns how many entries it removed; zero means the key was absent, which raises
    // before anything is written.
    auto n = std::erase_if(values_, [&](const Value& v) { return VbRules::UCase(v.section + "\\" + v.key) == id; });
    if (n == 0) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    Store();
}

std::vector<std::pair<std::string, std::string>> SettingsStore::ReadSection(const std::string& app,
                                                                            const std::string& section) {
    faults_.Check("GetAllSettings");
    std::vector<std::pair<std::string, std::string>> out;
    // The whole "app\section" must match, so keys in deeper sections are not returned.
    std::string s = VbRules::UCase(app + "\\" + section);
    for (const auto& v : values_)
        if (VbRules::UCase(v.section) == s) out.emplace_back(v.key, v.value);
    return out;
}

// File form: "[app\section]" headers and "key=value" lines.
void SettingsStore::Load() {
    // Without a file, or with one that cannot be opened, the store starts empty.
    if (file_.empty()) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string section;
    for (const auto& line : FileSystem::SplitLines(ss.str())) {
        // A line is a header only when it is bracketed at both ends. Key lines before the first
        // header are dropped, and a key ends at the first "=", so a value may itself contain "=".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
            values_.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
        }
    }
}

void SettingsStore::Store() {
    if (file_.empty()) return;
    std::string text;
    std::vector<std::string> sections;
    // Sections are collected in the order first seen, matched without case, so entries spelled
    // differently are written under the header's first spelling.
    for (const auto& v : values_) {
        bool seen = false;
        for (const auto& s : sections) seen = seen || VbRules::TextEquals(s, v.section);
        if (!seen) sections.push_back(v.section);
    }
    for (const auto& s : sections) {
        text += "[" + s + "]\r\n";
        for (const auto& v : values_)
            if (VbRules::TextEquals(v.section, s)) text += v.key + "=" + v.value + "\r\n";
    }
    std::error_code dirError;
    // The error is ignored here; a missing folder shows up when the temporary file cannot be
    // written.
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), dirError);
    // The text goes to a ".part" file that is then renamed over the real one, so the old file is
    // replaced in one step or not at all.
    std::string tmp = file_ + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw VbError(vberr::kPathFileAccess, "Path/File access error");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file_, ec);
    if (ec) throw VbError(vberr::kPathFileAccess, "Path/File access error");
}

}  // namespace quillfen::standin
