#pragma once

#include <sys/resource.h>

namespace quillfen::bench {

// Processor time (user and system) and minor page faults of the process
// and of its children that have ended: a picture's decoding child counted.
struct Usage {
    double seconds = 0;
    double faults = 0;
    double childFaults = 0;
    static Usage Now() {
        Usage u;
        for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage r{};
            ::getrusage(who, &r);
            u.seconds += static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
            u.faults += static_cast<double>(r.ru_minflt);
            if (who == RUSAGE_CHILDREN) u.childFaults = static_cast<double>(r.ru_minflt);
        }
        return u;
    }
};

}  // namespace quillfen::bench
