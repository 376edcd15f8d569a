#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace quillfen::standin {

// What code run in a child process may take. Time is processor time
// (RLIMIT_CPU) and time in all, counted from the start of the child; memory
// is what the child may hold beyond what the process held when it started:
// address space (RLIMIT_AS), or, under the address sanitizer, whose shadow
// reservations no address-space limit leaves room for, resident memory
// watched by the parent.
struct ChildLimits {
    unsigned cpuSeconds = 30;
    unsigned wallSeconds = 60;
    unsigned long long memoryBytes = 1ull << 30;
};

struct ChildOutcome {
    bool answered = false;  // the body returned and the child ended by itself
    int answer = 0;         // what it returned, 0 to 124
    std::string fault;      // otherwise why not: a signal, a limit
    // The seconds of processor time the child had when it was ended for
    // using them up; 0 when it was not.
    unsigned cpuSecondsUsedUp = 0;
};

// Runs `body` in a forked child under `limits`, which nothing the body does
// can escape: a crash, an abort, an endless loop or memory beyond the limit
// ends the child, never the caller. The limits are hard, and the child may
// not raise them, start a process or a program, act on another process,
// open a connection or change a file (Contained.cpp has the calls it is
// refused); threads it may start. Its answer is the child's exit status;
// what else it gives back it writes into memory shared with the caller
// (MapSharedBlock). It has no descriptor of the caller's but those in
// `keep` (the file it reads): standard input and output are /dev/null, and
// standard error, so that a decoder's report of a damaged file is not
// printed; no core is dumped. Under the sanitizers, a memory error or
// undefined behaviour they report in the child is the program's fault, not
// the file's: the report is printed and the caller aborts, so that a test
// or a fuzzer fails; an allocation they refuse is the child running out of
// memory. Where the child cannot be confined so, its body is not run.
ChildOutcome RunInChild(const ChildLimits& limits, std::initializer_list<int> keep, const std::function<int()>& body);

}  // namespace quillfen::standin
