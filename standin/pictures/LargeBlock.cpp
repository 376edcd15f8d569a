#include "standin/pictures/LargeBlock.h"

#include <sys/mman.h>
#include <unistd.h>

namespace quillfen::standin {

void AdviseHugePages(const void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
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

std::shared_ptr<std::vector<uint8_t>> MakeLargeBlock(size_t bytes) {
    auto block = std::make_shared<std::vector<uint8_t>>();
    block->reserve(bytes);
    AdviseHugePages(block->data(), bytes);
    block->resize(bytes);
    return block;
}

}  // namespace quillfen::standin
