#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quillfen::standin {

// Blocks from this size on are worth huge pages (four of 2 MB): a picture
// of tens of megabytes otherwise takes a page fault every 4 KB on first
// touch, which costs more than drawing or encoding it. Smaller ones gain
// nothing, and advice given inside the heap splits its mapping in three,
// which every later fork copies.
inline constexpr size_t kHugeBlockBytes = size_t{8} << 20;

// A zeroed block of `bytes` for a whole picture's pixels, in huge pages
// where it is large enough and the system offers them. Raises
// std::bad_alloc.
std::shared_ptr<std::vector<uint8_t>> MakeLargeBlock(size_t bytes);

// A mapping of its own of `bytes` (at least kHugeBlockBytes), zeroed by the
// system page by page on first touch, huge pages asked for. Raises
// std::bad_alloc.
void* MapLargeBlock(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

// Pixels: large blocks in mappings of their own with huge pages, small ones
// from the heap, whose mapping no advice splits. New elements are left
// uninitialised: a picture's pixels are all written by its decode, and pages
// not touched before are neither zeroed first nor shared with the child
// process that decodes them (which would copy each page the parent then
// writes).
template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() noexcept = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) >= kHugeBlockBytes) return static_cast<T*>(MapLargeBlock(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) >= kHugeBlockBytes) UnmapLargeBlock(p, n * sizeof(T));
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
