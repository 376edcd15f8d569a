#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quillfen::standin {

// Where one sheet's shapes are made: one after another in blocks of their
// own, the large ones on huge pages where the system allows. A scan of the
// sheet then visits shapes that lie side by side, a cache line each, instead
// of objects spread over the heap among everything else (on a sheet of
// thousands of shapes each visit cost a miss of the address cache).
//
// Nothing is given back before the arena goes, which is when the last shape
// made in it has gone: each shape's deleter holds it.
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
        bool mapped;  // by MapHugePages, not from the heap
    };
    std::vector<Block> blocks_;
    std::size_t reserved_ = 0;
};

// A T made in the arena and shared; its count lives on the heap, apart,
// so that objects made one after another lie side by side. The arena stays
// until the last object made in it has gone.
template <class T, class... Args>
std::shared_ptr<T> MakeShared(const std::shared_ptr<ShapeArena>& arena, Args&&... args) {
    T* made = new (arena->Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    return std::shared_ptr<T>(made, [keep = arena](T* p) { p->~T(); });
}

}  // namespace quillfen::standin
