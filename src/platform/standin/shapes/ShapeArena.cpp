#include "platform/standin/shapes/ShapeArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace quillfen::standin {

namespace {

// A sheet of a few shapes takes a small block; blocks double up to the size
// of a huge page, and those are aligned to one so the system can back them
// with it.
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

ShapeArena::~ShapeArena() {
    for (const Block& b : blocks_) std::free(b.base);
}

void* ShapeArena::Allocate(std::size_t bytes, std::size_t alignment) {
    if (!blocks_.empty()) {
        Block& b = blocks_.back();
        const std::size_t at = (b.used + alignment - 1) & ~(alignment - 1);
        if (at + bytes <= b.size) {
            b.used = at + bytes;
            return b.base + at;
        }
    }
    const std::size_t next = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kHugePage);
    const std::size_t blockAlignment = std::max<std::size_t>({next >= kHugePage ? kHugePage : 64, alignment});
    // One object larger than a block gets a block of its own size.
    const std::size_t size = (std::max(next, bytes) + blockAlignment - 1) / blockAlignment * blockAlignment;
    void* base = std::aligned_alloc(blockAlignment, size);
    if (base == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Refused without huge pages: the block is an ordinary one then.
    if (size >= kHugePage) (void)::madvise(base, size, MADV_HUGEPAGE);
#endif
    blocks_.push_back(Block{static_cast<char*>(base), size, bytes});
    reserved_ += size;
    return base;
}

}  // namespace quillfen::standin
