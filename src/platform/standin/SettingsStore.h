#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/os/SettingsStore.h"

namespace quillfen::standin {

class Faults;

// The registry settings store: in memory, or kept in a file (the scenario
// player puts it in the per-user folder). Application, section and key are
// compared without case, as the registry does. Faults: "SaveSetting",
// "GetSetting", "DeleteSetting". A file that cannot be read is refused when
// the store is made (VbError naming it); a change the file cannot take
// raises and changes nothing, in memory or on disk.
class SettingsStore : public os::SettingsStore {
public:
    explicit SettingsStore(Faults& faults, std::string backingFile = "");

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
    };
    static std::string Id(const std::string& app, const std::string& section, const std::string& key);
    void Load();
    void Store();
    void StoreOrRestore(std::vector<Value> before);
    Faults& faults_;
    std::string file_;
    std::vector<Value> values_;  // in the order first saved
};

}  // namespace quillfen::standin
