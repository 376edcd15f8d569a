/*
 * Keeps injected faults in a map keyed by member name, or by "member@object", and counts calls per
 * member under a number assigned on first sight. Fail, Clear and Raise call Regate after each
 * change to armed_, so the header's single gate test stays right.
 */
#include "standin/Faults.h"

#include <algorithm>
#include <cstring>

#include "runtime/VbError.h"

namespace quillfen::standin {

void Faults::Fail(const std::string& member, long number, std::string description, int times) {
    // A count of zero arms nothing and leaves any fault already armed in place.
    if (times == 0) return;
    // Arming a member again replaces its earlier fault.
    armed_[member] = Fault{number, std::move(description), times};
    Regate();
}

void Faults::Clear(std::string_view member) {
    if (auto it = armed_.find(member); it != armed_.end()) armed_.erase(it);
    Regate();
}

size_t Faults::SlowIndex(std::string_view member) {
    auto it = index_.find(member);
    if (it == index_.end()) {
        // Numbers follow first sight. names_ views the map's keys, which an unordered_map keeps in
        // place across rehashing.
        it = index_.emplace(std::string(member), names_.size()).first;
        names_.push_back(it->first);
        counts_.push_back(0);
    }
    return it->second;
}

size_t Faults::RememberLiteral(const char* name, size_t size) {
    const size_t index = SlowIndex(std::string_view(name, size));
    // The literal flag lets CountLiteral trust the address alone next time.
    recent_[Slot(name)] = Recent{name, size, index, true};
    return index;
}

void Faults::Count(std::string_view member) {
    if (quiet_ > 0) return;
    Recent& r = recent_[Slot(member.data())];
    // A slot can be shared, or the text at an address reused, so a non-literal hit is confirmed by
    // size and contents.
    if (r.data != member.data() || r.size != member.size() || std::memcmp(names_[r.index].data(), member.data(), member.size()) != 0) {
        r = Recent{member.data(), member.size(), SlowIndex(member), false};
    }
    ++counts_[r.index];
}

void Faults::RaiseArmed(std::string_view member) {
    if (auto it = armed_.find(member); it != armed_.end()) Raise(it);
}

void Faults::RaiseArmedOn(std::string_view member, std::string_view object) {
    std::string key;
    key.reserve(member.size() + 1 + object.size());
    key.append(member).append("@").append(object);
    if (auto it = armed_.find(key); it != armed_.end()) Raise(it);
}

void Faults::Raise(std::map<std::string, Fault, std::less<>>::iterator it) {
    // The copy outlives the erase below; a negative count is never decremented, so such a fault
    // stays armed.
    Fault f = it->second;
    if (f.times > 0 && --it->second.times == 0) {
        armed_.erase(it);
        Regate();
    }
    throw VbError(f.number, f.description);
}

std::map<std::string, long> Faults::Calls() const {
    std::map<std::string, long> out;
    for (size_t i = 0; i < names_.size(); ++i)
        if (counts_[i] != 0) out.emplace(names_[i], counts_[i]);
    return out;
}

long Faults::CallsOf(std::string_view member) const {
    auto it = index_.find(member);
    return it != index_.end() ? counts_[it->second] : 0;
}

void Faults::ResetCalls() { std::fill(counts_.begin(), counts_.end(), 0); }

long Faults::TotalCalls() const {
    long total = 0;
    for (long n : counts_) total += n;
    return total;
}

}  // namespace quillfen::standin
