/*
 * Armed faults sit in an ordered map keyed by member name or "member@object". Call counts sit in a
 * hash map with transparent lookup, so a string_view finds its entry without building a string.
 * Check counts the call and then raises; CheckOn only raises.
 */
#include "platform/standin/Faults.h"

#include "runtime/VbError.h"

namespace quillfen::standin {

void Faults::Fail(const std::string& member, long number, std::string description, int times) {
    // A count of 0 arms nothing and leaves any fault already armed for the member in place.
    if (times == 0) return;
    armed_[member] = Fault{number, std::move(description), times};
}

void Faults::Clear(std::string_view member) {
    if (auto it = armed_.find(member); it != armed_.end()) armed_.erase(it);
}

void Faults::Check(std::string_view member) {
    if (auto it = calls_.find(member); it != calls_.end()) ++it->second;
    else calls_.emplace(std::string(member), 1);
    if (armed_.empty()) return;
    if (auto it = armed_.find(member); it != armed_.end()) Raise(it);
}

void Faults::CheckOn(std::string_view member, std::string_view object) {
    // The key string is built only when some fault is armed.
    if (armed_.empty()) return;
    std::string key;
    key.reserve(member.size() + 1 + object.size());
    key.append(member).append("@").append(object);
    if (auto it = armed_.find(key); it != armed_.end()) Raise(it);
}

void Faults::Raise(std::map<std::string, Fault, std::less<>>::iterator it) {
    // Copied first because erase destroys the entry. With times 2, the first raise leaves 1 and
    // the second removes the fault; a negative count is never decremented.
    Fault f = it->second;
    if (f.times > 0 && --it->second.times == 0) armed_.erase(it);
    throw VbError(f.number, f.description);
}

long Faults::CallsOf(std::string_view member) const {
    auto it = calls_.find(member);
    return it != calls_.end() ? it->second : 0;
}

void Faults::ResetCalls() {
    // Entries stay, with a count of 0.
    for (auto& [member, n] : calls_) n = 0;
}

long Faults::TotalCalls() const {
    long total = 0;
    for (const auto& [member, n] : calls_) total += n;
    return total;
}

}  // namespace quillfen::standin
