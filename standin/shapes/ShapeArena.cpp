#include "standin/shapes/ShapeArena.h"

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
    for (const Block& b : blocks_) {
        if (b.mapped) {
            ::munmap(b.base, b.size);
        } else {
            std::free(b.base);
        }
    }
}

namespace {

// A block of whole huge pages, mapped for the arena alone: memory from the
// heap may have been touched already, in small pages the system would only
// gather into huge ones much later, if at all. Null when refused.
char* MapHugePages(std::size_t size) {
    void* p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > at) ::munmap(p, aligned - at);
    if (const std::size_t tail = kHugePage - (aligned - at); tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
    // Refused without huge pages: the block is an ordinary one then.
    (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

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
    char* base = size >= kHugePage ? MapHugePages(size) : nullptr;
    const bool mapped = base != nullptr;
    if (!mapped) base = static_cast<char*>(std::aligned_alloc(blockAlignment, size));
    if (base == nullptr) throw std::bad_alloc();
    blocks_.push_back(Block{base, size, bytes, mapped});
    reserved_ += size;
    return base;
}

}  // namespace quillfen::standin
