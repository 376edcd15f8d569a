/*
 * Appends entries and calls listeners over a copy of the list, so a listener added during the call
 * only sees later entries; OfKind returns copies whose kind matches exactly.
 */
#include "standin/Journal.h"

namespace quillfen::standin {

void Journal::Add(JournalEntry entry) {
    entries_.push_back(std::move(entry));
    auto listeners = listeners_;
    for (auto& l : listeners) l(entries_.back());
}

std::vector<JournalEntry> Journal::OfKind(std::string_view kind) const {
    std::vector<JournalEntry> out;
    for (const auto& e : entries_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

}  // namespace quillfen::standin
