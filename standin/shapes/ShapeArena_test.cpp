/*
 * Checks that Allocate places objects back to back in blocks that start at 64 KB and double up to
 * 2 MB, with the 2 MB blocks starting on a 2 MB boundary. Also checks that a request larger than
 * the next block gets a block of exactly its own rounded size, and that objects from MakeShared
 * keep their arena alive through their deleters.
 */
#include "standin/shapes/ShapeArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace quillfen::standin {
namespace {

std::uintptr_t At(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(ShapeArenaTest, ObjectsFollowOneAnotherInBlocksThatDoubleUpToAHugePage) {
    ShapeArena arena;
    const void* first = arena.Allocate(1408, 64);
    const void* second = arena.Allocate(1408, 64);
    EXPECT_EQ(At(first) % 64, 0u);
    EXPECT_EQ(At(second), At(first) + 1408);
    // 2816 bytes fit in the first 64 KB block, so nothing more is reserved.
    EXPECT_EQ(arena.Reserved(), 64u * 1024);
    // Unaligned sizes are padded to the alignment asked for.
    const void* small = arena.Allocate(10, 8);
    const void* aligned = arena.Allocate(100, 64);
    EXPECT_EQ(At(small), At(second) + 1408);
    EXPECT_EQ(At(aligned) % 64, 0u);
    // small ends at offset 2826, so the 64-aligned request is placed at offset 2880.
    EXPECT_GE(At(aligned), At(small) + 10);

    // Filling blocks: 64 KB, then 128 KB, ... up to 2 MB each, and those
    // start on a 2 MB boundary.
    std::size_t expected = 64u * 1024;
    for (std::size_t block : {128u << 10, 256u << 10, 512u << 10, 1024u << 10, 2048u << 10, 2048u << 10}) {
        const std::size_t before = arena.Reserved();
        const void* start = nullptr;
        while (arena.Reserved() == before) start = arena.Allocate(1408, 64);
        expected += block;
        EXPECT_EQ(arena.Reserved(), expected);
        if (block == 2048u << 10) {
            EXPECT_EQ(At(start) % (2u << 20), 0u);
        }
    }
}

TEST(ShapeArenaTest, AnObjectLargerThanABlockGetsABlockOfItsOwn) {
    ShapeArena arena;
    (void)arena.Allocate(100, 64);
    const std::size_t big = 300u * 1024;
    char* p = static_cast<char*>(arena.Allocate(big, 64));
    p[0] = 1;
    p[big - 1] = 2;  // the whole object is usable
    // 300 KB exceeds the 128 KB next block and is already a multiple of 64, so the block is
    // exactly that size.
    EXPECT_EQ(arena.Reserved(), 64u * 1024 + big);
}

TEST(ShapeArenaTest, SharedObjectsKeepTheirArenaUntilTheLastGoes) {
    auto arena = std::make_shared<ShapeArena>();
    std::weak_ptr<ShapeArena> watch = arena;
    auto a = MakeShared<std::uint64_t>(arena, 7u);
    auto b = MakeShared<std::uint64_t>(arena, 8u);
    EXPECT_EQ(At(b.get()), At(a.get()) + sizeof(std::uint64_t));  // side by side, the counts apart
    arena.reset();
    // The deleters of a and b still hold the arena.
    EXPECT_FALSE(watch.expired());
    a.reset();
    EXPECT_EQ(*b, 8u);
    b.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace quillfen::standin
