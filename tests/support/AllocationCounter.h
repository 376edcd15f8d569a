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

}  // namespace quillfen::testing
