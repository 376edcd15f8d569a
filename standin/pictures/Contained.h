#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Memory shared with a child: what the child writes there the parent reads
// once it has ended. Zeroed; raises std::bad_alloc when it cannot be mapped.
class SharedBlock {
public:
    explicit SharedBlock(size_t bytes);
    ~SharedBlock();
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    void* Data() const { return data_; }
    size_t Size() const { return bytes_; }

private:
    void* data_ = nullptr;
    size_t bytes_ = 0;
};

struct ChildOutcome {
    bool answered = false;  // the body returned, and the child ended by itself
    int answer = 0;         // what it returned
    std::string fault;      // otherwise why not: a signal, a limit, a start that failed
};

// Runs `body` in a forked child under `limits`, which nothing the body does
// can escape: a crash, an abort, an endless loop or memory beyond the limit
// ends the child, never the caller. The body's output goes back through
// memory mapped before the call (SharedBlock) and its answer. Standard error
// is closed to the body, so that a decoder's or a sanitizer's report of a
// damaged file is not printed, and no core is dumped.
ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int()>& body);

}  // namespace quillfen::standin
