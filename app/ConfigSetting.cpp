#include "ConfigSetting.h"

#include <stdexcept>

#include "Scenario.h"
#include "foundation/CConfig.h"
#include "foundation/CIniDataAccess.h"
#include "foundation/CIniFileHandler.h"
#include "foundation/IniData.h"
#include "foundation/MSpecialFolders.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::app {

const char* ConfigSetting::TypeName(CIniDataAccess::KeyType type) {
    switch (type) {
        case CIniDataAccess::KeyType::Boolean: return "True or False";
        case CIniDataAccess::KeyType::Long: return "a whole number";
        case CIniDataAccess::KeyType::LongAsInteger:
        case CIniDataAccess::KeyType::Integer: return "a whole number from -32768 to 32767";
        case CIniDataAccess::KeyType::Single: return "a number";
        case CIniDataAccess::KeyType::Text: return "a text";
    }
    return "a value";
}

void ConfigSetting::Write(const std::string& key, const std::string& value) {
    const CIniDataAccess::ConfigKey* found = nullptr;
    for (const auto& k : CIniDataAccess::KeyTable())
        if (VbRules::TextEquals(k.Key, key)) found = &k;
    if (!found) throw std::runtime_error("setting: \"" + Scenario::Shown(key) + "\" is not a configuration key");
    try {
        CConfig scratch;
        CIniDataAccess::SetField(scratch, *found, value);
    } catch (const VbError&) {
        throw std::runtime_error(std::string("setting: ") + found->Key + " takes " + TypeName(found->Type) +
                                 ", not \"" + Scenario::Shown(value) + "\"");
    }
    bool existed = true;
    IniData data;
    data.FileName = MSpecialFolders::GetCfgFilePath(existed);
    if (data.FileName.empty()) throw std::runtime_error("setting: the configuration file cannot be found");
    CIniFileHandler handler;
    handler.LoadIniFile(data);
    if (data.LoadFailed) throw std::runtime_error("setting: cannot read " + data.FileName);
    handler.WriteTo(data, "Settings", found->Key, value);
    handler.WriteIniFile(data);
    if (!handler.LastErrorMessage().empty()) throw std::runtime_error("setting: " + handler.LastErrorMessage());
}

}  // namespace quillfen::app
