#include "standin/SettingsStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string_view>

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
    Recount();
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
    changeOf_.clear();
    std::vector<Value> onDisk = stored_;
    try {
        std::error_code dirError;
        std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), dirError);
        const FileLock lock(file_, lockWaits_);
        onDisk = Load();
        // Each change meets the first value of its id, as the file holds
        // them now; a value changes at most once, so the ones added or
        // dropped by the others do not move which one that is.
        std::unordered_map<std::string_view, std::size_t> first;
        first.reserve(onDisk.size());
        for (std::size_t i = 0; i < onDisk.size(); ++i) first.try_emplace(onDisk[i].id, i);
        std::vector<Value> next = onDisk;
        std::vector<bool> gone(next.size(), false);
        std::vector<Value> added;
        for (const Change& c : changes) {
            const auto found = first.find(c.value.id);
            if (found == first.end()) {
                if (!c.deleted) added.push_back(c.value);
            } else if (c.deleted) {
                gone[found->second] = true;
            } else {
                next[found->second].value = c.value.value;
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (gone[i]) continue;
            if (kept != i) next[kept] = std::move(next[i]);
            ++kept;
        }
        next.resize(kept);
        std::move(added.begin(), added.end(), std::back_inserter(next));
        Store(next);
        values_ = stored_ = std::move(next);
        Recount();
    } catch (const VbError&) {
        values_ = stored_ = std::move(onDisk);
        Recount();
        throw;
    }
}

void SettingsStore::Record(Value value, bool deleted) {
    if (file_.empty()) return;
    const auto [at, isNew] = changeOf_.try_emplace(value.id, changes_.size());
    if (isNew) changes_.push_back({std::move(value), deleted});
    else changes_[at->second] = {std::move(value), deleted};
}

std::uint64_t SettingsStore::FileBytes(const std::vector<Value>& values) {
    std::unordered_set<std::string_view, VbRules::TextHasher, VbRules::TextEqualTo> sections;
    std::uint64_t bytes = 0;
    for (const Value& v : values) {
        // "[section]" and "key=value", each with CR LF
        if (sections.insert(v.section).second) bytes += v.section.size() + 4;
        bytes += v.key.size() + v.value.size() + 3;
    }
    return bytes;
}

void SettingsStore::Recount() {
    bytes_ = FileBytes(values_);
    sections_.clear();
    for (const Value& v : values_) sections_.insert(v.section);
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
    // The size of the file with the value saved: a value already there
    // changes in every line that holds it; a new one adds its line, and its
    // section's header when that is new too.
    std::uint64_t bytes = bytes_;
    bool found = false;
    for (const auto& v : values_)
        if (v.id == id) {
            bytes = bytes - v.value.size() + value.size();
            found = true;
        }
    const std::string fullSection = app + "\\" + section;
    if (!found) bytes += key.size() + value.size() + 3 + (sections_.count(fullSection) != 0 ? 0 : fullSection.size() + 4);
    if (!file_.empty()) CheckTextFileSize(file_, bytes);

    const Value* kept = nullptr;
    for (auto& v : values_)
        if (v.id == id) {
            v.value = value;
            kept = &v;
        }
    if (kept == nullptr) {
        kept = &values_.emplace_back(MakeValue(fullSection, key, value));
        sections_.insert(kept->section);
    }
    bytes_ = bytes;
    Record(*kept, false);
}

void SettingsStore::Delete(const std::string& app, const std::string& section, const std::string& key) {
    faults_.Check("DeleteSetting");
    std::string id = Id(app, section, key);
    auto found = std::find_if(values_.begin(), values_.end(), [&](const Value& v) { return v.id == id; });
    if (found == values_.end()) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    Value gone = std::move(*found);
    values_.erase(found);
    // Which spelling of its section heads the file may change: counted afresh.
    Recount();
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
    const std::vector<std::string> lines = FileSystem::SplitLines(SkipByteOrderMarks(text));
    values.reserve(lines.size());
    for (const auto& line : lines) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
            values.push_back(MakeValue(section, line.substr(0, eq), line.substr(eq + 1)));
        }
    }
    return values;
}

// Each section once, under the spelling it was first given, in the order
// first seen, with its values in their order. The sections are gathered by
// a hash of their case-free form, so that writing takes a time linear in the
// values however many sections there are.
void SettingsStore::Store(const std::vector<Value>& values) const {
    // Refused before anything is gathered.
    const std::uint64_t bytes = FileBytes(values);
    CheckTextFileSize(file_, bytes);
    std::unordered_map<std::string_view, std::size_t, VbRules::TextHasher, VbRules::TextEqualTo> sectionOf;
    std::vector<std::vector<const Value*>> sections;
    for (const auto& v : values) {
        const auto [at, isNew] = sectionOf.try_emplace(v.section, sections.size());
        if (isNew) sections.emplace_back();
        sections[at->second].push_back(&v);
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes));
    for (const auto& members : sections) {
        text.append("[").append(members.front()->section).append("]\r\n");
        for (const Value* v : members) text.append(v->key).append("=").append(v->value).append("\r\n");
    }
    ReplaceTextFile(file_, text);
}

}  // namespace quillfen::standin
