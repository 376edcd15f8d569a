#include "standin/pictures/LargeBlock.h"

#include <sys/mman.h>
#include <unistd.h>

namespace quillfen::standin {

namespace {

// Asks for huge pages for the whole pages of a block not yet touched, when
// it is large enough to gain from them; nothing where the system has none.
void AdviseHugePages(const void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < kHugeBlockBytes) return;
    // Only whole pages inside the block are advised; without huge pages the
    // advice is refused and the block is an ordinary one.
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
    AdviseHugePages(block, bytes);
    return block;
}

void UnmapBlock(void* block, size_t bytes) { (void)::munmap(block, bytes); }

std::shared_ptr<std::vector<uint8_t>> MakeLargeBlock(size_t bytes) {
    auto block = std::make_shared<std::vector<uint8_t>>();
    block->reserve(bytes);
    AdviseHugePages(block->data(), bytes);
    block->resize(bytes);
    return block;
}

}  // namespace quillfen::standin
