#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/VbRules.h"

namespace quillfen {

// The in-memory model of one INI file, owned by the caller and handed by
// reference to every CIniFileHandler operation. The arrays are 1-based: slot
// 0 is never used, so line i is Lines[i] and section k is SectionNames[k].
// The counts are authoritative; the arrays may hold more slots than that.
// A plain value: copying a record copies everything and shares nothing.
struct IniData {
    std::string FileName;
    int32_t LineCount = 0;  // -1 after a failed load
    std::vector<std::string> Lines = std::vector<std::string>(1);
    int16_t SectionCount = 0;
    std::vector<std::string> SectionNames = std::vector<std::string>(1);
    std::vector<int32_t> SectionStart = std::vector<int32_t>(1);
    std::vector<int16_t> SectionItemCount = std::vector<int16_t>(1);
    // Section name (any case) to the first section of that name, kept by
    // CIniFileHandler so that a key read does not compare every section name.
    // Valid while SectionIndexCount equals SectionCount; a record whose
    // sections were set by hand is searched line by line instead.
    std::unordered_map<std::string, int32_t, VbRules::TextHasher, VbRules::TextEqualTo> SectionIndex;
    int16_t SectionIndexCount = 0;
    // Set when LoadIniFile failed part-way. Such a model holds only part of
    // the file, so it is never written back over it, whatever is edited in
    // memory afterwards.
    bool LoadFailed = false;
};

}  // namespace quillfen
