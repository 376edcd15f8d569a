/*
 * Replaces every global form of operator new and delete with one malloc/free heap, so allocations
 * can be counted and capped for each thread on its own. A per-thread nesting depth switches
 * counting on while any AllocationCounter lives, and each new counter resets the count to zero. A
 * per-thread byte ceiling makes larger requests fail. AllocationLimit saves the previous ceiling
 * and puts it back when destroyed, so limits nest.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Nesting depth of the live counters on this thread; allocations are counted while it is above
// zero.
thread_local int t_counting = 0;
thread_local std::size_t t_count = 0;
// The largest size_t, so by default no request is over the limit.
thread_local std::size_t t_limit = static_cast<std::size_t>(-1);
}  // namespace

void* operator new(std::size_t size) {
    // Counted before the limit check, so a refused request is still counted.
    if (t_counting > 0) ++t_count;
    if (size > t_limit) throw std::bad_alloc();
    // Asks malloc for at least one byte, so a zero-size new still gets a distinct, non-null
    // pointer.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// The array form goes through the plain form, so it is counted and limited the same way.
void* operator new[](std::size_t size) { return ::operator new(size); }
// Libraries the tests load (FreeImage) allocate with the nothrow forms and
// free with the plain ones: every form must come from the same heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms share the counting and the limit, and turn the bad_alloc into a null
    // result.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quillfen::testing {

AllocationCounter::AllocationCounter() {
    ++t_counting;
    // There is one count for each thread, so this also resets the tally of any outer counter still
    // alive.
    t_count = 0;
}

AllocationCounter::~AllocationCounter() { --t_counting; }

std::size_t AllocationCounter::Count() const { return t_count; }

AllocationLimit::AllocationLimit(std::size_t bytes) : before_(t_limit) { t_limit = bytes; }

AllocationLimit::~AllocationLimit() { t_limit = before_; }

}  // namespace quillfen::testing
