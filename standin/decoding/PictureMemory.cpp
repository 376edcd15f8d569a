#include "standin/decoding/PictureMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace quillfen::standin {

namespace {

// The system's huge page, as the kernel's transparent huge pages use it; 0
// where it has none.
size_t HugePageBytes() {
    static const size_t bytes = [] {
        size_t read = 0;
        if (std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
            if (std::fscanf(f, "%zu", &read) != 1) read = 0;
            std::fclose(f);
        }
        // Only a power of two of at least a page is a page size.
        return read >= 4096 && (read & (read - 1)) == 0 ? read : size_t{0};
    }();
    return bytes;
}

// Asks for huge pages for the whole pages of a block of `bytes` at `start`
// not yet touched; nothing where the system has none.
void AdviseHugePages(const void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (at + page - 1) & ~(page - 1);
    const uintptr_t end = (at + bytes) & ~(page - 1);
    if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace

void* MapBlock(size_t bytes) {
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    (void)::madvise(block, bytes, MADV_DONTFORK);
    if (bytes >= kHugeBlockBytes) AdviseHugePages(block, bytes);
    return block;
}

void UnmapBlock(void* block, size_t bytes) { (void)::munmap(block, bytes); }

std::shared_ptr<std::vector<uint8_t>> MakeLargeBlock(size_t bytes) {
    auto block = std::make_shared<std::vector<uint8_t>>();
    block->reserve(bytes);
    // Only the huge pages that lie whole inside the block: the rest of its
    // pages may be shared with the heap's other blocks.
    if (const size_t huge = HugePageBytes(); huge != 0) {
        const auto at = reinterpret_cast<uintptr_t>(block->data());
        const uintptr_t first = (at + huge - 1) & ~(huge - 1);
        const uintptr_t end = (at + bytes) & ~(huge - 1);
        if (end > first) AdviseHugePages(reinterpret_cast<const void*>(first), end - first);
    }
    block->resize(bytes);
    return block;
}

void* MapSharedBlock(size_t bytes) {
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

void KeepFromForks(void* block, size_t bytes) { (void)::madvise(block, bytes, MADV_DONTFORK); }

PixelBlock::PixelBlock(size_t pixels) : size_(pixels) {
    if (pixels > SIZE_MAX / sizeof(uint32_t)) throw std::bad_array_new_length();
    const size_t bytes = pixels * sizeof(uint32_t);
    if (bytes >= kOwnMappingBytes) {
        pixels_ = static_cast<uint32_t*>(MapBlock(bytes));
        mapped_ = bytes;
    } else {
        pixels_ = new uint32_t[pixels]();
    }
}

PixelBlock PixelBlock::AdoptShared(void* block, size_t bytes, size_t pixels) {
    KeepFromForks(block, bytes);
    PixelBlock adopted;
    adopted.pixels_ = static_cast<uint32_t*>(block);
    adopted.size_ = pixels;
    adopted.mapped_ = bytes;
    return adopted;
}

PixelBlock::~PixelBlock() { Release(); }

PixelBlock::PixelBlock(PixelBlock&& other) noexcept
    : pixels_(std::exchange(other.pixels_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PixelBlock& PixelBlock::operator=(PixelBlock&& other) noexcept {
    if (this != &other) {
        Release();
        pixels_ = std::exchange(other.pixels_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void PixelBlock::Release() noexcept {
    if (pixels_ == nullptr) return;
    if (mapped_ != 0) UnmapBlock(pixels_, mapped_);
    else delete[] pixels_;
    pixels_ = nullptr;
}

}  // namespace quillfen::standin
