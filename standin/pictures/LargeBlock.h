#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillfen::standin {

// A zeroed block of `bytes` for a whole picture's pixels. Its pages are
// asked for in huge pages where the system offers them: a picture of tens of
// megabytes otherwise takes a page fault every 4 KB on first touch, which
// costs more than drawing or encoding it. Raises std::bad_alloc.
std::shared_ptr<std::vector<uint8_t>> MakeLargeBlock(size_t bytes);

// Asks for huge pages for the whole pages of a block not yet touched (a
// vector reserved and not yet resized); nothing where the system has none.
void AdviseHugePages(const void* start, size_t bytes);

}  // namespace quillfen::standin
