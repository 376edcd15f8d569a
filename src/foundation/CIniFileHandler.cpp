/*
 * Holds an INI file in memory as 1-based arrays: the trimmed lines, plus a section table giving
 * each header's line number and how many lines follow it up to the next header. A name index sits
 * beside the table. Load fills the record from disk. ReadFrom, WriteTo, AddSection, DeleteSection
 * and DeleteKey search and edit it, keeping starts, counts and index in step. WriteIniFile writes
 * it back. Each public operation catches the host's VbError itself, stores the text in
 * m_LastErrorMessage and shows it in a critical box, so callers see no exception from a failed
 * file or count.
 */
#include "foundation/CIniFileHandler.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "foundation/MSpecialFolders.h"
#include "foundation/MUtilities.h"
#include "platform/Platform.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/ByteOrderMarks.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

using VbRules::Trim;
using VbRules::TextEquals;

// The largest value a 16-bit section or item counter can hold; Increment16 and Load's limit checks
// compare against it.
constexpr int32_t kMaxCount16 = std::numeric_limits<int16_t>::max();

// Array slots are reached through these so that a record whose counts and
// arrays disagree raises the host's subscript error instead of reading past
// the end.
template <typename T>
T& Slot(std::vector<T>& v, int64_t i) {
    if (i < 0 || i >= static_cast<int64_t>(v.size())) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return v[static_cast<size_t>(i)];
}
template <typename T>
const T& Slot(const std::vector<T>& v, int64_t i) {
    if (i < 0 || i >= static_cast<int64_t>(v.size())) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    return v[static_cast<size_t>(i)];
}
// Grows v so slot i exists and never shrinks it; slots past the counts keep whatever they held,
// and the loops here stop at the counts.
template <typename T>
void EnsureSlot(std::vector<T>& v, int64_t i) {
    if (i >= static_cast<int64_t>(v.size())) v.resize(static_cast<size_t>(i) + 1);
}

// Raises overflow at 32,767 instead of wrapping to a negative count; AppendSectionEntry and
// WriteTo call it before touching any array.
int16_t Increment16(int16_t value) {
    if (value >= kMaxCount16) throw VbError(vberr::kOverflow, "Overflow");
    return static_cast<int16_t>(value + 1);
}

// Records section SectionCount+1, whose header sits at line `start` and which has no items yet.
void AppendSectionEntry(IniData& data, const std::string& header, int32_t start) {
    int16_t k = Increment16(data.SectionCount);
    EnsureSlot(data.SectionNames, k);
    EnsureSlot(data.SectionStart, k);
    EnsureSlot(data.SectionItemCount, k);
    data.SectionNames[k] = header;
    data.SectionStart[k] = start;
    data.SectionItemCount[k] = 0;
    // The index grows only if it was current before this entry; a record whose index lags, as one
    // filled by hand, stays unindexed and FindSection keeps scanning names. emplace leaves an
    // existing entry in place, so of two equal names the lower number stays indexed.
    const bool indexed = data.SectionIndexCount == data.SectionCount;
    data.SectionCount = k;
    if (indexed) {
        data.SectionIndex.emplace(header, k);
        data.SectionIndexCount = k;
    }
}

// Walks from the last section down, so among equal names the lowest number is written last and
// wins, the same first-match answer the name scan in FindSection gives.
void RebuildSectionIndex(IniData& data) {
    data.SectionIndex.clear();
    for (int32_t k = data.SectionCount; k >= 1; --k) data.SectionIndex[Slot(data.SectionNames, k)] = k;
    data.SectionIndexCount = data.SectionCount;
}

void AppendLine(IniData& data, const std::string& line) {
    int32_t i = data.LineCount + 1;
    EnsureSlot(data.Lines, i);
    data.Lines[i] = line;
    data.LineCount = i;
}

// Gives e.g. "Error 6 (Overflow)", the prefix of every message this handler shows.
std::string ErrorText(const VbError& e) {
    return "Error " + std::to_string(e.Number()) + " (" + e.Description() + ")";
}

// A header as a message shows it: a long one is cut after 60 characters.
std::string ShownHeader(const std::string& header) {
    constexpr size_t kShown = 60;
    if (header.size() <= kShown) return header;
    // Counts bytes, stepping back over UTF-8 continuation bytes so no character is split; e.g. a
    // 72-byte header "[" + 70 'L' + "]" becomes "[" + 59 'L' + "...".
    size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(header[end]) & 0xC0) == 0x80) --end;
    return header.substr(0, end) + "...";
}

}  // namespace

// Trimming comes first; any text after the ']' (such as "; note") makes the line no header, while
// "[]" counts as one.
bool CIniFileHandler::IsSection(const std::string& line) {
    std::string t = Trim(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

// Adds '[' after trimming when the first character isn't one, then ']' after trimming when the
// last isn't. A leading blank hides the '[', so " [A]" becomes "[[A]". The first step leaves the
// string non-empty, so back() is safe.
void CIniFileHandler::FormatSectionName(std::string& section) {
    if (section.empty() || section.front() != '[') section = std::string("[").append(Trim(section));
    if (section.back() != ']') section = Trim(section) + "]";
}

// Uses the index only while its count matches SectionCount; otherwise it scans names from section
// 1, so the first equal name still wins.
int32_t CIniFileHandler::FindSection(const IniData& data, const std::string& section) {
    if (data.SectionIndexCount == data.SectionCount) {
        auto hit = data.SectionIndex.find(std::string_view(section));
        return hit == data.SectionIndex.end() ? -1 : hit->second;
    }
    for (int32_t k = 1; k <= data.SectionCount; ++k)
        if (TextEquals(Slot(data.SectionNames, k), section)) return k;
    return -1;
}

// A section's item lines are start+1 through start+item count; they include blanks and lines
// without '=', which are skipped. The key compared is all text before the first '=', untrimmed, so
// "Spaced = v" matches only "Spaced ".
int32_t CIniFileHandler::FindKey(const IniData& data, int32_t sectionNumber, const std::string& key) {
    const int32_t start = Slot(data.SectionStart, sectionNumber);
    const int32_t last = start + Slot(data.SectionItemCount, sectionNumber);
    for (int32_t i = start + 1; i <= last; ++i) {
        const std::string& line = Slot(data.Lines, i);
        auto eq = line.find('=');
        if (eq != std::string::npos && TextEquals(std::string_view(line).substr(0, eq), key)) return i;
    }
    return -1;
}

// The section is taken by value so it can be bracketed without changing the caller's string.
std::string CIniFileHandler::ReadFrom(const IniData& data, std::string section, const std::string& key,
                                      const std::string& defaultValue) {
    try {
        FormatSectionName(section);
        int32_t s = FindSection(data, section);
        if (s == -1) return defaultValue;
        int32_t k = FindKey(data, s, key);
        if (k == -1) return defaultValue;
        const std::string& line = Slot(data.Lines, k);
        // Never npos here, because FindKey matches only lines holding '='; the value is everything
        // after the first '=', untrimmed.
        return line.substr(line.find('=') + 1);
    } catch (const VbError& e) {
        m_LastErrorMessage = ErrorText(e) + " occurred while reading a value from " +
                             "the data structure containing " + data.FileName + "." + "\r\n" +
                             "Ini Section Name = " + section + ", Item Key = " + key;
        ShowIniError(m_LastErrorMessage, "ReadFrom");
        // After an error, an empty string comes back, not defaultValue.
        return {};
    }
}

void CIniFileHandler::WriteTo(IniData& data, std::string section, const std::string& key, const std::string& value) {
    try {
        FormatSectionName(section);
        // The key keeps the caller's spelling, even when it replaces a line spelled differently.
        const std::string newLine = key + "=" + Trim(value);
        int32_t s = FindSection(data, section);
        // For a new section, AddSection places the header (after a separator blank when needed),
        // the key goes right below it, and the section's count is set to 1.
        if (s == -1) {
            AddSection(data, section);
            AppendLine(data, newLine);
            data.SectionItemCount[data.SectionCount] = 1;
            return;
        }
        int32_t k = FindKey(data, s, key);
        if (k != -1) {
            Slot(data.Lines, k) = newLine;
            return;
        }
        // Counted first, so a full section raises overflow before any line moves.
        int16_t items = Increment16(Slot(data.SectionItemCount, s));
        // p is the line just after the section's last item. E.g. [A] at 1, x=1 at 2, a blank at 3,
        // [B] at 4 gives 1+2+1 = 4, and the blank at 3 pulls p back to 3. Only one blank is
        // stepped over. In a section with no items, p-1 is the header, so the key goes directly
        // under it.
        int32_t p = Slot(data.SectionStart, s) + data.SectionItemCount[s] + 1;
        // A new key goes before the section's trailing blank line, so the
        // blank keeps separating it from the next section.
        if (Slot(data.Lines, p - 1).empty()) --p;
        EnsureSlot(data.Lines, std::max(data.LineCount, p - 1) + 1);
        // Copies from the end down to p so that no line is overwritten before it moves.
        for (int32_t i = data.LineCount; i >= p; --i) data.Lines[i + 1] = data.Lines[i];
        data.Lines[p] = newLine;
        data.LineCount = std::max(data.LineCount, p - 1) + 1;
        data.SectionItemCount[s] = items;
        // Sections below now start one line later; names and numbers are unchanged, so the index
        // stays valid.
        for (int32_t j = s + 1; j <= data.SectionCount; ++j) ++Slot(data.SectionStart, j);
    } catch (const VbError& e) {
        m_LastErrorMessage = ErrorText(e) + " occurred while writing a value to " +
                             "the data structure containing " + data.FileName + "." + "\r\n" +
                             "Ini Section Name = " + section + ", Item Key = " + key;
        ShowIniError(m_LastErrorMessage, "WriteTo");
    }
}

void CIniFileHandler::AddSection(IniData& data, std::string& section) {
    // A blank is added only when the last line has text. It counts as an item of the last section,
    // so later keys for that section land above it. Lines above every header take no count, and an
    // empty record gets no blank.
    if (data.LineCount > 0 && !Slot(data.Lines, data.LineCount).empty()) {
        // The separator line belongs to the section above it, if any.
        if (data.SectionCount > 0) {
            int16_t& last = Slot(data.SectionItemCount, data.SectionCount);
            last = Increment16(last);
        }
        AppendLine(data, "");
    }
    FormatSectionName(section);
    AppendSectionEntry(data, section, data.LineCount + 1);
    AppendLine(data, section);
}

void CIniFileHandler::DeleteSection(IniData& data, std::string& section) {
    FormatSectionName(section);
    int32_t s = FindSection(data, section);
    if (s == -1) return;
    // Clearing the only section also drops any lines above it.
    if (data.SectionCount == 1) {
        ClearIniData(data);
        return;
    }
    // For the last section, the lines are cut at its header; the blank ending the section above
    // stays with that section.
    if (s == data.SectionCount) {
        data.LineCount = Slot(data.SectionStart, s) - 1;
    } else {
        const int32_t removed = Slot(data.SectionItemCount, s) + 1;
        const int32_t from = Slot(data.SectionStart, s + 1);
        int32_t to = data.SectionStart[s];
        for (int32_t i = from; i <= data.LineCount; ++i) Slot(data.Lines, to++) = Slot(data.Lines, i);
        data.LineCount -= removed;
        for (int32_t k = s; k < data.SectionCount; ++k) {
            data.SectionNames[k] = Slot(data.SectionNames, k + 1);
            data.SectionStart[k] = Slot(data.SectionStart, k + 1) - removed;
            data.SectionItemCount[k] = Slot(data.SectionItemCount, k + 1);
        }
    }
    data.SectionCount = static_cast<int16_t>(data.SectionCount - 1);
    // Sections after s were renumbered, so the index is rebuilt.
    RebuildSectionIndex(data);
}

void CIniFileHandler::DeleteKey(IniData& data, std::string& section, const std::string& key) {
    FormatSectionName(section);
    int32_t s = FindSection(data, section);
    if (s == -1) return;
    int32_t k = FindKey(data, s, key);
    if (k == -1) return;
    // Lines below the key move up one; the index holds only names and numbers, which this leaves
    // unchanged.
    for (int32_t i = k; i < data.LineCount; ++i) data.Lines[i] = Slot(data.Lines, i + 1);
    data.LineCount -= 1;
    data.SectionItemCount[s] = static_cast<int16_t>(data.SectionItemCount[s] - 1);
    for (int32_t j = s + 1; j <= data.SectionCount; ++j) --Slot(data.SectionStart, j);
}

// Slot 0 of each array is a placeholder, so lines and sections are numbered from 1. FileName is
// kept, and clearing LoadFailed makes the record writable again.
void CIniFileHandler::ClearIniData(IniData& data) {
    data.Lines.assign(1, std::string());
    data.SectionNames.assign(1, std::string());
    data.SectionStart.assign(1, 0);
    data.SectionItemCount.assign(1, 0);
    data.LineCount = 0;
    data.SectionCount = 0;
    data.SectionIndex.clear();
    data.SectionIndexCount = 0;
    data.LoadFailed = false;
}

void CIniFileHandler::LoadIniFile(IniData& data) { Load(data, true); }

void CIniFileHandler::LoadUserFile(IniData& data, const std::string& path, const std::string& fileName) {
    if (!path.empty()) {
        data.FileName = path;
        Load(data, true);
        return;
    }
    // The user has been told why the file cannot be used; the read error
    // names it, and nothing is made in its place.
    data.FileName = MSpecialFolders::GetUserFilePath(fileName);
    Load(data, false);
}

// Load clears the record first, so after a failure it holds what was read so far, with LineCount
// -1 and LoadFailed set.
void CIniFileHandler::Load(IniData& data, bool createMissing) {
    // What a file past the model's limits must lose to be read, told with
    // the overflow.
    std::string limit;
    try {
        ClearIniData(data);
        // IniFileExists answers false on any exception, which leads to the create attempt; a
        // failed create ends in the catch like a failed read.
        if (createMissing && !IniFileExists(data)) {
            platform::Current().files->WriteLines(data.FileName, {});
            return;
        }
        const std::vector<std::string> lines = platform::Current().files->ReadLines(data.FileName);
        // LineCount is set only after the loop; if the loop throws midway, the catch sets it to -1
        // instead.
        int32_t i = 0;
        for (const std::string& raw : lines) {
            ++i;
            EnsureSlot(data.Lines, i);
            // Byte-order marks are no part of the first line (which would
            // then be no section header, and lose them on the write-back).
            data.Lines[i] = Trim(i == 1 ? SkipByteOrderMarks(raw) : std::string_view(raw));
            if (IsSection(data.Lines[i])) {
                // limit is set just before the call that will raise overflow, and it lives outside
                // the try so the catch can add it to the message.
                if (data.SectionCount >= kMaxCount16)
                    limit = "It holds more than 32,767 sections, the most a file may hold.";
                AppendSectionEntry(data, data.Lines[i], i);
            } else if (data.SectionCount > 0) {
                int16_t& items = data.SectionItemCount[data.SectionCount];
                if (items >= kMaxCount16)
                    limit = "Its section " + ShownHeader(data.SectionNames[data.SectionCount]) +
                            " holds more than 32,767 lines, the most a section may hold.";
                items = Increment16(items);
            }
        }
        data.LineCount = i;
    } catch (const VbError& e) {
        data.LineCount = -1;
        data.LoadFailed = true;
        m_LastErrorMessage = ErrorText(e) + " occurred while reading " + data.FileName + " from disk.";
        // limit is only non-empty once a count is full, and it is added only to an overflow.
        if (e.Number() == vberr::kOverflow && !limit.empty()) m_LastErrorMessage += "\r\n" + limit;
        ShowIniError(m_LastErrorMessage, "LoadIniFile");
    }
}

void CIniFileHandler::WriteIniFile(IniData& data) {
    try {
        // A model whose load failed holds only part of the file; writing it
        // would throw the rest away.
        if (data.LoadFailed || data.LineCount < 0)
            throw VbError(vberr::kPathFileAccess, "Path/File access error");
        std::vector<std::string> lines;
        lines.reserve(static_cast<size_t>(data.LineCount));
        // Each line is trimmed again on the way out; the writer sets the line ends, which the
        // tests expect as CR LF.
        for (int32_t i = 1; i <= data.LineCount; ++i) lines.push_back(Trim(Slot(data.Lines, i)));
        platform::Current().files->WriteLines(data.FileName, lines);
    } catch (const VbError& e) {
        m_LastErrorMessage = ErrorText(e) + " occurred while writing " + data.FileName + " to disk.";
        ShowIniError(m_LastErrorMessage, "WriteIniFile");
    }
}

// Any exception from the check reads as a missing file.
bool CIniFileHandler::IniFileExists(const IniData& data) {
    try {
        return platform::Current().files->FileExists(data.FileName);
    } catch (...) {
        return false;
    }
}

// Every report is a critical box with only OK, titled after the procedure; Load reports as
// 'LoadIniFile' for both loaders.
void CIniFileHandler::ShowIniError(const std::string& message, const std::string& procedure) {
    MUtilities::MsgBox(message, ui::vbCritical | ui::vbOKOnly, ".Ini Error in Procedure '" + procedure + "'");
}

}  // namespace quillfen

