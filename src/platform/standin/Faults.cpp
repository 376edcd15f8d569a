#include "platform/standin/Faults.h"

#include "runtime/VbError.h"

namespace quillfen::standin {

void Faults::Fail(const std::string& member, long number, std::string description, int times) {
    if (times == 0) return;
    armed_[member] = Fault{number, std::move(description), times};
}

void Faults::Check(std::string_view member) {
    auto it = armed_.find(std::string(member));
    if (it == armed_.end()) return;
    Fault f = it->second;
    if (f.times > 0 && --it->second.times == 0) armed_.erase(it);
    throw VbError(f.number, f.description);
}

}  // namespace quillfen::standin
