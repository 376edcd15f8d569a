#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::standin {

// One thing the host showed or did that a test or scenario may check.
// kind: "msgbox", "inputbox", "dialog", "help", "shell", "folder",
// "clipboard", "file", ...; details hold the kind's own fields (for a modal
// dialog: "name", "owner", "events", "screenUpdating", and its window's
// "border", "controlBox", "minButton", "maxButton", "taskbar", "position").
struct JournalEntry {
    std::string kind;
    std::string title;
    std::string text;
    std::map<std::string, std::string> details;

    std::string Detail(const std::string& key) const {
        auto it = details.find(key);
        return it == details.end() ? std::string() : it->second;
    }
};

// The host's record of what the add-in showed and did, in order.
class Journal {
public:
    void Add(JournalEntry entry);
    const std::vector<JournalEntry>& Entries() const { return entries_; }
    std::vector<JournalEntry> OfKind(std::string_view kind) const;
    void Clear() { entries_.clear(); }
    // Called for every entry as it is added (the scenario player prints them).
    void OnEntry(std::function<void(const JournalEntry&)> listener) { listeners_.push_back(std::move(listener)); }

private:
    std::vector<JournalEntry> entries_;
    std::vector<std::function<void(const JournalEntry&)>> listeners_;
};

}  // namespace quillfen::standin
