#include "standin/SettingsStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "runtime/ByteOrderMarks.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/Faults.h"
#include "standin/FileSystem.h"

namespace quillfen::standin {

SettingsStore::SettingsStore(Faults& faults, std::string backingFile, int lockWaits)
    : faults_(faults), file_(std::move(backingFile)), lockWaits_(lockWaits) {
    values_ = Load();
    stored_ = values_;
}

SettingsStore::~SettingsStore() {
    try {
        Flush();
    } catch (const VbError&) {
    }
}

void SettingsStore::Flush() {
    if (changes_.empty()) return;
    const std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    std::vector<Value> onDisk = stored_;
    try {
        std::error_code dirError;
        std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), dirError);
        const FileLock lock(file_, lockWaits_);
        onDisk = Load();
        std::vector<Value> next = onDisk;
        for (const Change& c : changes) {
            auto found = std::find_if(next.begin(), next.end(), [&](const Value& v) { return v.id == c.value.id; });
            if (c.deleted) {
                if (found != next.end()) next.erase(found);
            } else if (found != next.end()) {
                found->value = c.value.value;
            } else {
                next.push_back(c.value);
            }
        }
        Store(next);
        values_ = stored_ = std::move(next);
    } catch (const VbError&) {
        values_ = stored_ = std::move(onDisk);
        throw;
    }
}

void SettingsStore::Record(Value value, bool deleted) {
    if (file_.empty()) return;
    for (Change& c : changes_)
        if (c.value.id == value.id) {
            c = {std::move(value), deleted};
            return;
        }
    changes_.push_back({std::move(value), deleted});
}

SettingsStore::Value SettingsStore::MakeValue(std::string section, std::string key, std::string value) {
    std::string id = VbRules::UCase(section + "\\" + key);
    return {std::move(section), std::move(key), std::move(value), std::move(id)};
}

std::string SettingsStore::Id(const std::string& app, const std::string& section, const std::string& key) {
    return VbRules::UCase(app + "\\" + section + "\\" + key);
}

std::optional<std::string> SettingsStore::Read(const std::string& app, const std::string& section,
                                               const std::string& key) {
    faults_.Check("GetSetting");
    std::string id = Id(app, section, key);
    for (const auto& v : values_)
        if (v.id == id) return v.value;
    return std::nullopt;
}

void SettingsStore::Save(const std::string& app, const std::string& section, const std::string& key,
                         const std::string& value) {
    faults_.Check("SaveSetting");
    std::string id = Id(app, section, key);
    const Value* kept = nullptr;
    for (auto& v : values_)
        if (v.id == id) {
            v.value = value;
            kept = &v;
        }
    if (kept == nullptr) kept = &values_.emplace_back(MakeValue(app + "\\" + section, key, value));
    Record(*kept, false);
}

void SettingsStore::Delete(const std::string& app, const std::string& section, const std::string& key) {
    faults_.Check("DeleteSetting");
    std::string id = Id(app, section, key);
    auto found = std::find_if(values_.begin(), values_.end(), [&](const Value& v) { return v.id == id; });
    if (found == values_.end()) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    Value gone = std::move(*found);
    values_.erase(found);
    Record(std::move(gone), true);
}

std::vector<std::pair<std::string, std::string>> SettingsStore::ReadSection(const std::string& app,
                                                                            const std::string& section) {
    faults_.Check("GetAllSettings");
    std::vector<std::pair<std::string, std::string>> out;
    std::string s = VbRules::UCase(app + "\\" + section);
    for (const auto& v : values_)
        if (VbRules::UCase(v.section) == s) out.emplace_back(v.key, v.value);
    return out;
}

// File form: "[app\section]" headers and "key=value" lines. A store that
// is missing is empty; one that cannot be read (not a regular file, larger
// than any store) is refused, naming it, rather than started empty and then
// written over.
std::vector<SettingsStore::Value> SettingsStore::Load() const {
    std::vector<Value> values;
    if (file_.empty()) return values;
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0 && errno == ENOENT) return values;
    const std::string text = ReadRegularFile(file_, kMaxTextFileBytes);
    std::string section;
    for (const auto& line : FileSystem::SplitLines(std::string(SkipByteOrderMarks(text)))) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
            values.push_back(MakeValue(section, line.substr(0, eq), line.substr(eq + 1)));
        }
    }
    return values;
}

void SettingsStore::Store(const std::vector<Value>& values) const {
    std::string text;
    std::vector<std::string> sections;
    for (const auto& v : values) {
        bool seen = false;
        for (const auto& s : sections) seen = seen || VbRules::TextEquals(s, v.section);
        if (!seen) sections.push_back(v.section);
    }
    for (const auto& s : sections) {
        text += "[" + s + "]\r\n";
        for (const auto& v : values)
            if (VbRules::TextEquals(v.section, s)) text += v.key + "=" + v.value + "\r\n";
    }
    ReplaceFile(file_, text);
}

}  // namespace quillfen::standin
