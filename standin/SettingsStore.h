#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/os/SettingsStore.h"
#include "runtime/VbRules.h"
#include "standin/FileSystem.h"

namespace quillfen::standin {

class Faults;

// The registry settings store: in memory, or kept in a file (the scenario
// player puts it in the per-user folder). Application, section and key are
// compared without case, as the registry does. Faults: "SaveSetting",
// "GetSetting", "DeleteSetting". A file that cannot be read is refused when
// the store is made (VbError naming it).
//
// As the host's registry does, a change is made in memory and reaches the
// disk later, with every other change made meanwhile: the file is replaced
// whole at Flush (the host session flushes when its call into the add-in is
// over) and when the store goes. A first start saves some fifty values one
// by one, each of which would otherwise replace and flush the whole file.
//
// Several programs may keep their settings in one file at once (two hosts
// open for one user). As the registry keeps each value, a flush changes only
// the values this store saved or deleted: under a lock it reads the file as
// it is now, applies those changes, and replaces it; the store then holds
// the other programs' values too.
//
// The file is read up to kMaxTextFileBytes, so it is never written larger:
// a Save that would take it past that is refused (75, naming the file and
// the limit), and so is a flush that would, the file staying as it was.
class SettingsStore : public os::SettingsStore {
public:
    // lockWaits: how long a flush waits for another program's, in steps of
    // 10 ms (see FileLock).
    explicit SettingsStore(Faults& faults, std::string backingFile = "", int lockWaits = FileLock::kWaits);
    // Writes what is not written yet; a refusal then is the same as at Flush.
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Writes the changes made since the last write into the file as it is
    // now, replaced whole. A write the disk refuses (or a file another
    // program holds too long) raises the file error and changes nothing on
    // disk, and the store goes back to what the file holds: the changes are
    // lost, not left to be written by a later flush in another state.
    void Flush();

    std::optional<std::string> Read(const std::string& app, const std::string& section,
                                    const std::string& key) override;
    void Save(const std::string& app, const std::string& section, const std::string& key,
              const std::string& value) override;
    void Delete(const std::string& app, const std::string& section, const std::string& key) override;
    std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& app,
                                                                 const std::string& section) override;

private:
    struct Value {
        std::string section;  // "app\section" as first written
        std::string key;
        std::string value;
        std::string id;  // "APP\SECTION\KEY", upper case, as lookups compare it
    };
    // A value saved (or deleted: no value) since the last write.
    struct Change {
        Value value;
        bool deleted = false;
    };
    static Value MakeValue(std::string section, std::string key, std::string value);
    static std::string Id(const std::string& app, const std::string& section, const std::string& key);
    // The size of the file Store makes of the values.
    static std::uint64_t FileBytes(const std::vector<Value>& values);
    void Record(Value value, bool deleted);
    // values_ was replaced: its size and sections are counted afresh.
    void Recount();
    std::vector<Value> Load() const;
    void Store(const std::vector<Value>& values) const;
    Faults& faults_;
    std::string file_;
    int lockWaits_;
    std::vector<Value> values_;    // in the order first saved
    std::vector<Value> stored_;    // as the file held them at the last read
    std::vector<Change> changes_;  // since the last write, one per value
    std::unordered_map<std::string, std::size_t> changeOf_;  // a value's id to its place in changes_
    // What values_ would make of the file, so that a value that would take
    // it past what the store reads back is refused when it is saved.
    std::uint64_t bytes_ = 0;
    std::unordered_set<std::string, VbRules::TextHasher, VbRules::TextEqualTo> sections_;
};

}  // namespace quillfen::standin
