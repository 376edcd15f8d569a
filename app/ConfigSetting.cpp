/*
 * Checks a key and value against the configuration's key table and writes the value into the
 * user's configuration file under the Settings section. Problem finds the key by a
 * case-insensitive match, then test-reads the value by setting it on a throwaway CConfig, and
 * turns a VbError there into the message. Write calls Problem first and then loads, changes and
 * saves the file. Every failure along the way becomes a std::runtime_error.
 */
#include "ConfigSetting.h"

#include <stdexcept>

#include "Scenario.h"
#include "Suggest.h"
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
        // Both types share the 16-bit range text.
        case CIniDataAccess::KeyType::Integer: return "a whole number from -32768 to 32767";
        case CIniDataAccess::KeyType::Single: return "a number";
        case CIniDataAccess::KeyType::Text: return "a text";
    }
    // Reached only for a value outside the listed enumerators.
    return "a value";
}

namespace {

const CIniDataAccess::ConfigKey* FindKey(const std::string& key) {
    for (const auto& k : CIniDataAccess::KeyTable())
        if (VbRules::TextEquals(k.Key, key)) return &k;
    return nullptr;
}

}  // namespace

std::string ConfigSetting::Problem(const std::string& key, const std::string& value) {
    const CIniDataAccess::ConfigKey* found = FindKey(key);
    if (!found) {
        std::vector<std::string> keys;
        // All key names are passed so that CloseOrAll can offer what is near the unknown key.
        for (const auto& k : CIniDataAccess::KeyTable()) keys.push_back(k.Key);
        // Appended, not "\"" + Shown(key): GCC 12 takes that for an overlapping copy (-Wrestrict).
        std::string problem = "\"";
        problem += Scenario::Shown(key);
        return problem + "\" is not a configuration key" + CloseOrAll(key, keys, "keys");
    }
    try {
        // The value is set on a fresh CConfig, so checking it leaves the live settings unchanged.
        CConfig scratch;
        CIniDataAccess::SetField(scratch, *found, value);
    } catch (const VbError&) {
        // For example, "abc" for a Long key gives "KEY takes a whole number, not "abc"".
        return std::string(found->Key) + " takes " + TypeName(found->Type) + ", not \"" + Scenario::Shown(value) + "\"";
    }
    return "";
}

void ConfigSetting::Write(const std::string& key, const std::string& value) {
    if (const std::string problem = Problem(key, value); !problem.empty())
        throw std::runtime_error("setting: " + problem);
    // This cannot be null, because Problem returned "" and so found the key.
    const CIniDataAccess::ConfigKey* found = FindKey(key);
    bool existed = true;
    IniData data;
    data.FileName = MSpecialFolders::GetCfgFilePath(existed);
    if (data.FileName.empty()) throw std::runtime_error("setting: the configuration file cannot be found");
    CIniFileHandler handler;
    handler.LoadIniFile(data);
    if (data.LoadFailed) throw std::runtime_error("setting: cannot read " + data.FileName);
    // The text is written as given. Only Problem's trial conversion checked it.
    handler.WriteTo(data, "Settings", found->Key, value);
    handler.WriteIniFile(data);
    if (!handler.LastErrorMessage().empty()) throw std::runtime_error("setting: " + handler.LastErrorMessage());
}

}  // namespace quillfen::app
