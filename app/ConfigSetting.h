#pragma once

#include <string>

#include "foundation/CIniDataAccess.h"

namespace quillfen::app {

// A configuration value changed by the user in the per-user configuration
// file, as the add-in reads it at its next start of a command. The key must
// be one the configuration stores, and the value must read as that key's
// type; only that key's line of the file changes.
class ConfigSetting {
public:
    // Why the key or the value is refused ("" when neither is): the key
    // must be a configuration key (any letter case), the value must read as
    // the key's type.
    static std::string Problem(const std::string& key, const std::string& value);

    // Raises std::runtime_error with the reason when the key or value is
    // refused or the file cannot be read or written.
    static void Write(const std::string& key, const std::string& value);

    // What a value of the type must read as, in words ("True or False").
    static const char* TypeName(CIniDataAccess::KeyType type);
};

}  // namespace quillfen::app
