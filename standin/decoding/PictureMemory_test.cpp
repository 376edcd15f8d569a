#include "standin/decoding/PictureMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace quillfen::standin {
namespace {

// The flags of the mapping holding `address` ("hg": huge pages asked for).
std::string MappingFlagsAt(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (line.find(':') > line.find(' ') && (head >> std::hex >> from >> dash >> to) && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8) + " ";
        }
    }
    return "(no mapping)";
}

size_t HugePage() {
    size_t bytes = 0;
    if (std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
        if (std::fscanf(f, "%zu", &bytes) != 1) bytes = 0;
        std::fclose(f);
    }
    return bytes;
}

const void* FirstHugePageIn(const uint8_t* data, size_t bytes, size_t huge) {
    const auto at = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (at + huge - 1) & ~(huge - 1);
    return first + huge <= at + bytes ? reinterpret_cast<const void*>(first) : nullptr;
}

// The sheet's picture, one block a save of a few megabytes, is in huge
// pages wherever a whole one lies inside it; a block under one huge page
// and the pictures inserted under kHugeBlockBytes (often thousands on a
// sheet) ask for none. Checked in a process started anew, whose heap no
// advice given before covers.
TEST(LargeBlockTest, TheSheetsPictureAsksForHugePagesThatLieWholeInsideIt) {
    const size_t huge = HugePage();
    if (huge == 0) GTEST_SKIP() << "this system has no transparent huge pages";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int faults = 0;
            const auto flagged = [](const void* at) { return MappingFlagsAt(at).find(" hg ") != std::string::npos; };

            const auto small = MakeLargeBlock(huge / 2);
            if (flagged(small->data()) || flagged(small->data() + huge / 2 - 1)) faults |= 1;

            const size_t inserted = kHugeBlockBytes / 2;
            void* mapped = MapBlock(inserted);
            if (flagged(mapped)) faults |= 2;
            UnmapBlock(mapped, inserted);

            // Three huge pages' worth holds at least two whole ones, wherever
            // the allocator puts it.
            const auto sheet = MakeLargeBlock(3 * huge);
            const void* page = FirstHugePageIn(sheet->data(), sheet->size(), huge);
            if (page == nullptr || !flagged(page)) faults |= 4;

            const size_t large = kHugeBlockBytes * 2;
            mapped = MapBlock(large);
            if (!flagged(mapped)) faults |= 8;
            UnmapBlock(mapped, large);
            std::fprintf(stderr, "faults %d\n", faults);
            std::_Exit(faults);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillfen::standin
