#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quillfen::standin {

// Pictures inserted from this size on are worth huge pages (four of 2 MB):
// a picture of tens of megabytes otherwise takes a page fault every 4 KB on
// first touch, which costs more than drawing or encoding it. Smaller ones,
// often thousands on a sheet, gain little each.
inline constexpr size_t kHugeBlockBytes = size_t{8} << 20;

// A zeroed block of `bytes` for a whole picture's pixels (the sheet's own
// picture, one a save), each huge page lying whole inside it asked for in
// huge pages where the system offers them: a save's few megabytes would
// otherwise cost it a page fault every 4 KB. Advice inside the heap splits
// its mapping, once a block. Raises std::bad_alloc.
std::shared_ptr<std::vector<uint8_t>> MakeLargeBlock(size_t bytes);

// Blocks from this size on (a page) get mappings of their own.
inline constexpr size_t kOwnMappingBytes = 4096;

// A mapping of its own of `bytes` (at least kOwnMappingBytes), zeroed by
// the system page by page on first touch, left out of the processes forked
// later (a decode's child never reads a picture held), huge pages asked for
// from kHugeBlockBytes on. Raises std::bad_alloc.
void* MapBlock(size_t bytes);
void UnmapBlock(void* block, size_t bytes);

// Pixels. Blocks of a page or more in mappings of their own, which no fork
// copies: each decode forks, and its cost would otherwise grow with the
// page tables of every picture held, the time of an insert with the
// pictures inserted before. Adjacent ones are one mapping to the system,
// and no advice splits the heap's. Smaller blocks come from the heap. New
// elements are left uninitialised: a picture's pixels are all written by
// its decode, and pages not touched before are not zeroed first. A process
// forked while pictures are held must not read them.
template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() noexcept = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) >= kOwnMappingBytes) return static_cast<T*>(MapBlock(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) >= kOwnMappingBytes) UnmapBlock(p, n * sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace quillfen::standin
