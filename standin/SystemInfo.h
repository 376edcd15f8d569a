#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/os/SystemInfo.h"

namespace quillfen::standin {

class Faults;

// Version record, process id, clock and locale. The version defaults to 6.1
// of the NT family; the clock runs unless a test fixes it. Fault:
// "GetVersionEx".
class SystemInfo : public os::SystemInfo {
public:
    explicit SystemInfo(Faults& faults) : faults_(faults) {}

    os::OsVersionInfo GetVersionEx() override;
    long CurrentProcessId() override { return processId_; }
    os::LocalDateTime Now() override;
    VbLocale Locale() override { return locale_; }
    // Runs what a test queued for the message loop, in order.
    void DoEvents() override;
    void PostToMessageLoop(std::function<void()> work) { pending_.push_back(std::move(work)); }
    long DoEventsCount() const { return doEvents_; }

    void SetVersion(const os::OsVersionInfo& v) { version_ = v; }
    void SetProcessId(long id) { processId_ = id; }
    void FixClock(const os::LocalDateTime& t) { fixed_ = t; }
    void SetLocale(const VbLocale& l) { locale_ = l; }

private:
    Faults& faults_;
    os::OsVersionInfo version_{6, 1, 7601, 2};
    long processId_ = 4242;
    std::optional<os::LocalDateTime> fixed_;
    VbLocale locale_{};
    std::vector<std::function<void()>> pending_;
    long doEvents_ = 0;
};

}  // namespace quillfen::standin
