/*
 * Maps CConfig fields to keys of the "Settings" section of the per-user configuration file, using
 * a fixed key table whose entries pair a key name and a conversion type with a member pointer and
 * a default text. ReadConfigData loads the file and reads each key. It converts the text with VB
 * conversion rules under the user's locale and falls back to the key's default when the text does
 * not convert. SaveConfigData loads the file again, overwrites each known key, writes the file,
 * and copies every key to the settings store until the store records DataSaved. A new file may
 * first take the older store values through MigrateRegistrySettings. Reads and writes of the file
 * and the store run inside IgnoreErrors, so a failed step is skipped and the next one runs.
 */
#include "foundation/CIniDataAccess.h"

#include <type_traits>

#include "foundation/MSpecialFolders.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/SettingsStore.h"
#include "platform/os/SystemInfo.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

const char* const kApp = "Quillfen";
// Used both as the store section and as the file section, so the same key names appear in both
// places.
const char* const kSection = "Settings";

VbLocale UserLocale() {
    auto* system = platform::Current().system;
    // Without a system info service the default VbLocale is used for every conversion.
    return system ? system->Locale() : VbLocale{};
}

// The store is optional in spirit: every use of it may fail and is skipped.
std::string GetSetting(const std::string& key, const std::string& defaultValue) {
    // The default passed here is the text the caller works with when the store has no such key.
    return platform::Current().settings->GetSetting(kApp, kSection, key, defaultValue);
}

void SaveSetting(const std::string& key, const std::string& value) {
    platform::Current().settings->Save(kApp, kSection, key, value);
}

bool ReadsAsTrue(const std::string& text) {
    try {
        // Text that raises a VbError counts as false. "maybe" is false, while "-2" converts as a
        // number and is true.
        return VbRules::CBool(text, UserLocale());
    } catch (const VbError&) {
        return false;
    }
}

}  // namespace

// Built once, on first call. Its order is the order in which keys are read, written, appended to a
// new section and copied to the store. Each default is text that converts exactly as file text
// does.
const std::vector<CIniDataAccess::ConfigKey>& CIniDataAccess::KeyTable() {
    // Alphabetical, ignoring case. AutoSizeHeight's key keeps the spelling
    // existing files carry.
    static const std::vector<ConfigKey> table{
        {"AddFlowLine", KeyType::Boolean, &CConfig::AddFlowLine, "True"},
        {"AlternateProcessDashed", KeyType::Boolean, &CConfig::AlternateProcessDashed, "True"},
        {"AutosizeHeight", KeyType::Boolean, &CConfig::AutoSizeHeight, "True"},
        {"BottomBranchText", KeyType::Text, &CConfig::BottomBranchText, "Yes"},
        {"BranchesUseDefaultFont", KeyType::Boolean, &CConfig::BranchesUseDefaultFont, "True"},
        {"BranchFontBold", KeyType::Boolean, &CConfig::BranchFontBold, "False"},
        {"BranchFontColor", KeyType::Long, &CConfig::BranchFontColor, "0"},
        {"BranchFontItalic", KeyType::Boolean, &CConfig::BranchFontItalic, "False"},
        {"BranchFontName", KeyType::Text, &CConfig::BranchFontName, "Tahoma"},
        {"BranchFontSize", KeyType::Single, &CConfig::BranchFontSize, "8"},
        {"BranchLabelOption", KeyType::LongAsInteger, &CConfig::BranchLabelOption, "0"},
        {"BranchPosition", KeyType::LongAsInteger, &CConfig::BranchPosition, "1"},
        {"Capitalize", KeyType::Boolean, &CConfig::Capitalize, "True"},
        {"CustomLayout", KeyType::Boolean, &CConfig::CustomLayout, "False"},
        {"EndTerminator", KeyType::Boolean, &CConfig::EndTerminator, "True"},
        {"EndTerminatorText", KeyType::Text, &CConfig::EndTerminatorText, "End"},
        {"FlowDirection", KeyType::LongAsInteger, &CConfig::FlowDirection, "0"},
        {"FlowLineStyle", KeyType::Integer, &CConfig::FlowLineStyle, "1"},
        {"FlowLineType", KeyType::Integer, &CConfig::FlowLineType, "1"},
        {"FontBold", KeyType::Boolean, &CConfig::FontBold, "False"},
        {"FontItalic", KeyType::Boolean, &CConfig::FontItalic, "False"},
        {"FontName", KeyType::Text, &CConfig::FontName, "Tahoma"},
        {"FontSize", KeyType::Single, &CConfig::FontSize, "8"},
        {"GroupBranchLabels", KeyType::Boolean, &CConfig::GroupBranchLabels, "True"},
        {"HideGridlines", KeyType::Boolean, &CConfig::HideGridlines, "True"},
        {"HorizontalAlignment", KeyType::Long, &CConfig::HorizontalAlignment, "-4108"},
        {"LeftBranchText", KeyType::Text, &CConfig::LeftBranchText, ""},
        {"Margins", KeyType::Integer, &CConfig::Margins, "0"},
        {"OffPageReference", KeyType::Boolean, &CConfig::OffPageReference, "True"},
        {"OnPageReference", KeyType::Boolean, &CConfig::OnPageReference, "True"},
        {"Orientation", KeyType::Integer, &CConfig::Orientation, "1"},
        {"PaperSize", KeyType::Integer, &CConfig::PaperSize, "1"},
        {"PrefixDelimiter", KeyType::Text, &CConfig::PrefixDelimiter, ":"},
        {"QuestionMarkIsDecision", KeyType::Boolean, &CConfig::QuestionMarkIsDecision, "True"},
        {"RightBranchText", KeyType::Text, &CConfig::RightBranchText, "No"},
        {"ShowGuides", KeyType::Boolean, &CConfig::ShowGuides, "True"},
        {"SmartSizing", KeyType::Boolean, &CConfig::SmartSizing, "True"},
        {"StartLocation", KeyType::Text, &CConfig::StartLocation, "C3"},
        {"StartTerminator", KeyType::Boolean, &CConfig::StartTerminator, "True"},
        {"StartTerminatorText", KeyType::Text, &CConfig::StartTerminatorText, "Start"},
        {"StyleId", KeyType::Integer, &CConfig::StyleId, "43"},
        {"SymbolList", KeyType::LongAsInteger, &CConfig::SymbolList, "99"},
        {"TemplateFolderPath", KeyType::Text, &CConfig::TemplateFolderPath, ""},
        {"TopBranchText", KeyType::Text, &CConfig::TopBranchText, ""},
        {"VerticalAlignment", KeyType::Long, &CConfig::VerticalAlignment, "-4108"},
    };
    return table;
}

// Type must match the variant's member type, because std::get throws std::bad_variant_access
// otherwise. Conversion failures raise VbError, which callers catch to fall back to the default.
void CIniDataAccess::SetField(CConfig& oConfig, const ConfigKey& key, const std::string& text) {
    const VbLocale locale = UserLocale();
    switch (key.Type) {
        case KeyType::Boolean:
            oConfig.*std::get<bool CConfig::*>(key.Member) = VbRules::CBool(text, locale);
            break;
        case KeyType::Long:
            oConfig.*std::get<int32_t CConfig::*>(key.Member) = VbRules::CLng(text, locale);
            break;
        case KeyType::LongAsInteger:
            // The field is 32 bits, but CInt limits the value to the 16-bit range.
            // SymbolList=70000 therefore raises, and the key keeps its default of 99.
            oConfig.*std::get<int32_t CConfig::*>(key.Member) = VbRules::CInt(text, locale);
            break;
        case KeyType::Integer:
            // CInt rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
            oConfig.*std::get<int16_t CConfig::*>(key.Member) = VbRules::CInt(text, locale);
            break;
        case KeyType::Single:
            oConfig.*std::get<float CConfig::*>(key.Member) = VbRules::CSng(text, locale);
            break;
        case KeyType::Text:
            oConfig.*std::get<std::string CConfig::*>(key.Member) = text;
            break;
    }
}

std::string CIniDataAccess::GetField(const CConfig& oConfig, const ConfigKey& key) {
    // The visited member type picks the format: strings as they are, bools as "True" or "False",
    // floats with the locale's decimal separator (10.5 becomes "10,5" under a comma locale), and
    // whole numbers widened to long long before CStr.
    return std::visit(
        [&](auto member) -> std::string {
            const auto& value = oConfig.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>)
                return value;
            else if constexpr (std::is_same_v<T, bool>)
                return VbRules::CStr(value);
            else if constexpr (std::is_same_v<T, float>)
                return VbRules::CStr(value, UserLocale());
            else
                return VbRules::CStr(static_cast<long long>(value));
        },
        key.Member);
}

void CIniDataAccess::LoadConfigFile(CIniFileHandler& handler, IniData& data) {
    // Starts true so that if the path lookup fails, the file counts as existing and nothing is
    // migrated.
    bool fileExisted = true;
    std::string path;
    IgnoreErrors([&] { path = MSpecialFolders::GetCfgFilePath(fileExisted); });
    IgnoreErrors([&] { handler.LoadUserFile(data, path, "quillfen.cfg"); });
    // Only a store that says so explicitly is migrated; a value that is not
    // a Boolean is taken as no.
    bool migrate = false;
    // The !fileExisted test comes first, so the store is read only when the file was just created.
    IgnoreErrors([&] { migrate = !fileExisted && ReadsAsTrue(GetSetting("SaveSettings", "False")); });
    if (migrate) MigrateRegistrySettings(handler, data);
}

void CIniDataAccess::ReadConfigData(CConfig& oConfig) {
    CIniFileHandler handler;
    IniData data;
    LoadConfigFile(handler, data);
    for (const ConfigKey& key : KeyTable()) {
        IgnoreErrors([&] {
            const std::string text = handler.ReadFrom(data, kSection, key.Key, key.Default);
            // A value that does not convert counts as missing.
            if (!IgnoreErrors([&] { SetField(oConfig, key, text); })) SetField(oConfig, key, key.Default);
        });
    }
    // Not inside IgnoreErrors, unlike the steps before it.
    handler.ClearIniData(data);
}

void CIniDataAccess::SaveConfigData(CConfig& oConfig) {
    CIniFileHandler handler;
    IniData data;
    // Loading first keeps comments, unknown keys and other sections, and known keys are rewritten
    // in place rather than added a second time.
    LoadConfigFile(handler, data);
    for (const ConfigKey& key : KeyTable())
        IgnoreErrors([&] { handler.WriteTo(data, kSection, key.Key, GetField(oConfig, key)); });
    IgnoreErrors([&] { handler.WriteIniFile(data); });
    handler.ClearIniData(data);
    // Starts true so that a failed store read does not trigger the store copy.
    bool saved = true;
    IgnoreErrors([&] { saved = ReadsAsTrue(GetSetting("DataSaved", "False")); });
    // SaveSettingsToRegistry writes DataSaved last, so the copy happens on the first save only.
    if (!saved) SaveSettingsToRegistry(oConfig);
}

void CIniDataAccess::MigrateRegistrySettings(CIniFileHandler& handler, IniData& data) {
    static const char* const migrated[][2] = {
        {"AddFlowLine", "True"},      {"AlternateProcessDashed", "True"}, {"Capitalize", "True"},
        {"EndTerminator", "True"},    {"EndTerminatorText", "End"},      {"FontBold", "False"},
        {"FontItalic", "False"},      {"FontName", "Tahoma"},            {"FontSize", "8"},
        {"HorizontalAlignment", "-4108"}, {"OffPageReference", "True"},  {"OnPageReference", "True"},
        {"SmartSizing", "True"},      {"StartTerminator", "True"},       {"StartTerminatorText", "Start"},
        {"VerticalAlignment", "-4108"}, {"QuestionMarkIsDecision", "True"},
    };
    // Copies 17 settings from the store into the file data, each with its own default when the
    // store lacks it.
    for (const auto& entry : migrated)
        IgnoreErrors([&] { handler.WriteTo(data, kSection, entry[0], GetSetting(entry[0], entry[1])); });

    // The old Yes and No texts each name the side they went to. A location
    // that is not a number writes nothing, like any location outside 1 to 4.
    static const char* const branchKeys[] = {"RightBranchText", "BottomBranchText", "LeftBranchText", "TopBranchText"};
    const char* const labels[][4] = {{"YesTextboxLocation", "2", "YesTextboxText", "Y"},
                                     {"NoTextboxLocation", "1", "NoTextboxText", "N"}};
    for (const auto& label : labels) {
        IgnoreErrors([&] {
            // Location 1 to 4 indexes branchKeys as Right, Bottom, Left, Top. With the defaults,
            // Yes goes to 2 (Bottom) with "Y" and No goes to 1 (Right) with "N". CInt rounds "1.6"
            // to 2. Non-numeric text raises here and writes nothing.
            const int16_t location = VbRules::CInt(GetSetting(label[0], label[1]), UserLocale());
            if (location < 1 || location > 4) return;
            // Yes is written before No, so when both name the same side the No text wins.
            handler.WriteTo(data, kSection, branchKeys[location - 1], GetSetting(label[2], label[3]));
        });
    }
    // Persists the migrated values; the caller then reads them from the same data.
    IgnoreErrors([&] { handler.WriteIniFile(data); });
}

void CIniDataAccess::SaveSettingsToRegistry(const CConfig& oConfig) {
    // Each key is saved on its own, so a refused write loses only that key. Values go in
    // untrimmed, as GetField returns them.
    for (const ConfigKey& key : KeyTable()) IgnoreErrors([&] { SaveSetting(key.Key, GetField(oConfig, key)); });
    // Written even when some keys failed, which stops later saves from copying again.
    IgnoreErrors([&] { SaveSetting("DataSaved", "True"); });
}

}  // namespace quillfen
