#pragma once

#include <cstdint>
#include <string>

#include "foundation/IniData.h"

namespace quillfen {

// The one reader and writer of the add-in's INI files. It keeps no model
// state of its own: every operation works on the caller's IniData, so one
// handler may serve several records. Every line of a file keeps its place;
// only the lines an operation sets, inserts or deletes change.
class CIniFileHandler {
public:
    // The value of a key in a section, or defaultValue when either is missing.
    std::string ReadFrom(const IniData& data, std::string section, const std::string& key,
                         const std::string& defaultValue);
    // Sets a key, adding the section or the key line when missing.
    void WriteTo(IniData& data, std::string section, const std::string& key, const std::string& value);
    // Reads data.FileName into the record; a missing file is created empty.
    void LoadIniFile(IniData& data);
    // Reads the user's copy of one of the add-in's files (fileName, as
    // "symbols.ini") from `path`, the one MSpecialFolders answered. An empty
    // path means the file cannot be used: the user's path is then read as it
    // stands, never made, so that the read error names it.
    void LoadUserFile(IniData& data, const std::string& path, const std::string& fileName);
    // Replaces data.FileName with the record's lines.
    void WriteIniFile(IniData& data);
    void ClearIniData(IniData& data);
    // The section names are normalised in place, as callers may rely on.
    void AddSection(IniData& data, std::string& section);
    void DeleteSection(IniData& data, std::string& section);
    void DeleteKey(IniData& data, std::string& section, const std::string& key);

    // Helpers; public so that their rules can be checked on their own.
    static bool IsSection(const std::string& line);
    static void FormatSectionName(std::string& section);
    // The 1-based number of the first section of that name (any case), or -1.
    static int32_t FindSection(const IniData& data, const std::string& section);
    // The line number of the first key line of that key (any case) inside
    // the section, or -1.
    static int32_t FindKey(const IniData& data, int32_t sectionNumber, const std::string& key);
    bool IniFileExists(const IniData& data);
    void ShowIniError(const std::string& message, const std::string& procedure);

    // The text of the last error reported by this handler.
    const std::string& LastErrorMessage() const { return m_LastErrorMessage; }

private:
    void Load(IniData& data, bool createMissing);

    std::string m_LastErrorMessage;
};

}  // namespace quillfen
