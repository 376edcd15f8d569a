#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int t_counting = 0;
thread_local std::size_t t_count = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (t_counting > 0) ++t_count;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quillfen::testing {

AllocationCounter::AllocationCounter() {
    ++t_counting;
    t_count = 0;
}

AllocationCounter::~AllocationCounter() { --t_counting; }

std::size_t AllocationCounter::Count() const { return t_count; }

}  // namespace quillfen::testing
