#pragma once

#include "runtime/VbLocale.h"

namespace quillfen::os {

// The operating system's version record; platform id 2 is the NT family.
struct OsVersionInfo {
    long majorVersion = 0;
    long minorVersion = 0;
    long buildNumber = 0;
    long platformId = 0;
};

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Version, process, clock and locale of the running system.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual OsVersionInfo GetVersionEx() = 0;  // raises when the query fails
    virtual long CurrentProcessId() = 0;
    virtual LocalDateTime Now() = 0;
    virtual VbLocale Locale() = 0;
    // Lets the message loop handle what is pending (DoEvents).
    virtual void DoEvents() = 0;
};

}  // namespace quillfen::os
