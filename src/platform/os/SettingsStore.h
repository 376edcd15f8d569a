#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillfen::os {

// The per-user registry settings store: values are texts under an
// application name, a section and a key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or nothing when the value is absent.
    virtual std::optional<std::string> Read(const std::string& app, const std::string& section,
                                            const std::string& key) = 0;
    // Raises when the store refuses the write.
    virtual void Save(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) = 0;
    // Raises 5 when the value is absent, as the host does.
    virtual void Delete(const std::string& app, const std::string& section, const std::string& key) = 0;
    // Key and value pairs of a section, in the order they were first saved.
    virtual std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& app,
                                                                         const std::string& section) = 0;

    // GetSetting: the stored text or the given default.
    std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& defaultValue = "") {
        auto v = Read(app, section, key);
        return v ? *v : defaultValue;
    }
};

}  // namespace quillfen::os
