/*
 * Answers version, clock and message-loop calls from values a test sets, and the version call can
 * be made to fail through Faults.
 */
#include "standin/SystemInfo.h"

#include <ctime>

#include "standin/Faults.h"

namespace quillfen::standin {

os::OsVersionInfo SystemInfo::GetVersionEx() {
    faults_.Check("GetVersionEx");
    return version_;
}

os::LocalDateTime SystemInfo::Now() {
    if (fixed_) return *fixed_;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SystemInfo::DoEvents() {
    ++doEvents_;
    // Work posted while these callbacks run lands in the emptied pending_ and waits for the next
    // DoEvents.
    auto work = std::move(pending_);
    pending_.clear();
    for (auto& w : work) w();
}

}  // namespace quillfen::standin
