#pragma once

#include <cstddef>

namespace quillfen::testing {

// Counts the allocations made through operator new on this thread while
// alive. Linking it replaces the global operator new of the test program.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t Count() const;
};

// While alive, an allocation through operator new on this thread larger
// than `bytes` fails as one does when memory has run out: std::bad_alloc,
// or null from the nothrow forms. Stands for a small address space (ulimit
// -v) without starving the test program itself.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    std::size_t before_;
};

}  // namespace quillfen::testing
