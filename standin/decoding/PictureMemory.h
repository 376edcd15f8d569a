#pragma once

#include <algorithm>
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

// A block of `bytes` (at least a page) shared with the processes forked
// while it is mapped, zeroed: a decoding child writes a picture into it and
// its parent keeps it. Raises std::bad_alloc.
void* MapSharedBlock(size_t bytes);
// Leaves a block mapped with MapSharedBlock out of the processes forked
// from now on: a picture held is never read by a later decode's child.
void KeepFromForks(void* block, size_t bytes);

// A picture's pixels, 0xAARRGGBB, in one block it owns: from a page on a
// mapping of its own, which no fork copies (each decode forks, and its cost
// would otherwise grow with the page tables of every picture held);
// adjacent private ones are one mapping to the system, and no advice splits
// the heap's. Smaller blocks come from the heap. A new block is zeroed (by
// the system, page by page on first touch, for a mapping).
class PixelBlock {
public:
    PixelBlock() = default;
    // A new block of `pixels`. Raises std::bad_alloc.
    explicit PixelBlock(size_t pixels);
    // Takes a block from MapSharedBlock of `bytes`, holding `pixels`, and
    // leaves it out of later forks.
    static PixelBlock AdoptShared(void* block, size_t bytes, size_t pixels);
    ~PixelBlock();
    PixelBlock(PixelBlock&& other) noexcept;
    PixelBlock& operator=(PixelBlock&& other) noexcept;
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    uint32_t* data() { return pixels_; }
    const uint32_t* data() const { return pixels_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint32_t* begin() { return pixels_; }
    uint32_t* end() { return pixels_ + size_; }
    const uint32_t* begin() const { return pixels_; }
    const uint32_t* end() const { return pixels_ + size_; }
    uint32_t& operator[](size_t i) { return pixels_[i]; }
    const uint32_t& operator[](size_t i) const { return pixels_[i]; }
    // The same pixels.
    friend bool operator==(const PixelBlock& a, const PixelBlock& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void Release() noexcept;

    uint32_t* pixels_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // the mapping's bytes; 0 for a block from the heap
};

}  // namespace quillfen::standin
