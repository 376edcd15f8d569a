#pragma once

#include <string>
#include <variant>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/CIniFileHandler.h"
#include "foundation/IniData.h"

namespace quillfen {

// Reads and writes a CConfig from and to the per-user configuration file,
// and keeps the registry side of the configuration (migration of an older
// registry-based configuration, and the one-time registry copy). It never
// passes a failure on: a step that fails is skipped and the next one runs.
class CIniDataAccess {
public:
    // How a stored value is read and written.
    enum class KeyType {
        Boolean,         // "True"/"False", or a number
        Long,            // 32-bit whole number
        LongAsInteger,   // 32-bit field, read within the 16-bit range
        Integer,         // 16-bit whole number
        Single,          // regional decimal format
        Text,            // as stored; trimmed when written to the file
    };
    using Field = std::variant<bool CConfig::*, int32_t CConfig::*, int16_t CConfig::*, float CConfig::*,
                               std::string CConfig::*>;
    struct ConfigKey {
        const char* Key;
        KeyType Type;
        Field Member;
        const char* Default;
    };
    // The 45 stored keys, in the order they are read and written.
    static const std::vector<ConfigKey>& KeyTable();
    // The field of a key as stored text; raises 13 or 6 when the text does
    // not convert.
    static void SetField(CConfig& oConfig, const ConfigKey& key, const std::string& text);
    static std::string GetField(const CConfig& oConfig, const ConfigKey& key);

    void ReadConfigData(CConfig& oConfig);
    void SaveConfigData(CConfig& oConfig);

private:
    // Finds and loads the file, migrating the registry settings into it
    // when it was created just now and the store asks for that.
    void LoadConfigFile(CIniFileHandler& handler, IniData& data);
    void MigrateRegistrySettings(CIniFileHandler& handler, IniData& data);
    void SaveSettingsToRegistry(const CConfig& oConfig);
};

}  // namespace quillfen
