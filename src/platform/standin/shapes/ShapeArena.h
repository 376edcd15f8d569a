#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quillfen::standin {

// Where one sheet's shapes are made: one after another in blocks of their
// own, the large ones on huge pages where the system allows. A scan of the
// sheet then visits shapes that lie close together, a few to a page, instead
// of objects spread over the heap among everything else (on a sheet of
// thousands of shapes each visit cost a miss of the address cache).
//
// Nothing is given back before the arena goes, which is when the last shape
// made in it has gone: each shape's allocator holds it.
class ShapeArena {
public:
    ShapeArena() = default;
    ~ShapeArena();
    ShapeArena(const ShapeArena&) = delete;
    ShapeArena& operator=(const ShapeArena&) = delete;

    void* Allocate(std::size_t bytes, std::size_t alignment);
    // The bytes held in blocks, used or not.
    std::size_t Reserved() const { return reserved_; }

private:
    struct Block {
        char* base;
        std::size_t size;
        std::size_t used;
    };
    std::vector<Block> blocks_;
    std::size_t reserved_ = 0;
};

// The allocator std::allocate_shared makes a shape (and its count) with.
template <class T>
struct ShapeArenaAllocator {
    using value_type = T;
    std::shared_ptr<ShapeArena> arena;

    explicit ShapeArenaAllocator(std::shared_ptr<ShapeArena> a) : arena(std::move(a)) {}
    template <class U>
    ShapeArenaAllocator(const ShapeArenaAllocator<U>& other) : arena(other.arena) {}
    T* allocate(std::size_t n) { return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) {}
    template <class U>
    bool operator==(const ShapeArenaAllocator<U>& other) const {
        return arena == other.arena;
    }
};

}  // namespace quillfen::standin
