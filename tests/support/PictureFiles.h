#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/VbError.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PictureReader.h"

namespace quillfen::testing {

// What `reader` makes of `file` handed a header of its type and size made
// by hand, without the reader's own walk: damage, where the decode goes by
// what that walk found.
inline standin::ReadOutcome ReadWithoutItsWalk(const standin::PictureReader& reader, standin::PictureType type,
                                              const standin::PictureFile& file, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(size_t{width} * height);
    standin::PictureHeader made;
    made.type = type;
    made.width = width;
    made.height = height;
    return reader.Read(file, made, standin::PixelCanvas{pixels.data(), width, height}, standin::Limits{});
}

// A test of picture files: a folder of its own for the files it writes,
// gone after each test.
class PictureFileTest : public ::testing::Test {
protected:
    PictureFileTest() : dir_(FolderName()) { std::filesystem::create_directories(dir_); }
    ~PictureFileTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Written(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    const std::filesystem::path dir_;

private:
    // One per suite and process: the tests of a program run side by side.
    static std::filesystem::path FolderName() {
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : suite)
            if (c == '/') c = '_';
        return std::filesystem::temp_directory_path() / ("qf_" + suite + "_" + std::to_string(::getpid()));
    }
};

// What the process has read from files so far, as the kernel counts it:
// the same whoever reads, through whatever buffer.
inline unsigned long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long n = 0;
    while (io >> key >> n)
        if (key == "rchar:") return n;
    ADD_FAILURE() << "/proc/self/io tells no reads";
    return 0;
}

// The file's pixels as an insert reads them, in the decoding child and in
// the process alike; none when refused.
inline std::vector<uint32_t> InsertedPixels(const std::string& path) {
    using standin::PictureDecoder;
    try {
        const auto apart = PictureDecoder::ReadPixels(path);
        const auto inProcess = PictureDecoder::ReadPixels(path, PictureDecoder::Decoding::kInProcess);
        EXPECT_EQ(apart == nullptr, inProcess == nullptr);
        if (!apart || !inProcess) return {};
        EXPECT_TRUE(std::equal(apart->argb.begin(), apart->argb.end(), inProcess->argb.begin(), inProcess->argb.end()));
        return {apart->argb.begin(), apart->argb.end()};
    } catch (const VbError& e) {
        ADD_FAILURE() << e.Description();
        return {};
    }
}

// Pixels of a width x height picture, row by row, against what they should
// be; the first few wrong ones named.
inline void ExpectPixels(const std::vector<uint32_t>& got, int width, int height,
                         const std::function<uint32_t(int x, int y)>& want) {
    ASSERT_EQ(got.size(), static_cast<size_t>(width) * static_cast<size_t>(height)) << "refused";
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = got[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            if (pixel != want(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << ", " << y << std::hex << ": " << pixel << " for " << want(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

// Rows of pixels as a bitmap (BMP, an icon's image) keeps them, from the
// bottom unless `topDown`, each padded to four bytes; `sample(x, y)` gives
// a pixel's bits, of fewer than 8 packed from the high bits of a byte.
inline std::string BitmapRows(unsigned bits, bool topDown, const std::function<uint32_t(int x, int y)>& sample, int width,
                              int height) {
    std::string out;
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        std::string row;
        unsigned acc = 0, used = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = sample(x, y);
            if (bits < 8) {
                acc = acc << bits | v;
                if ((used += bits) == 8) row += static_cast<char>(acc), acc = used = 0;
            } else {
                for (unsigned k = 0; k < bits / 8; ++k) row += static_cast<char>(v >> (8 * k));
            }
        }
        if (used > 0) row += static_cast<char>(acc << (8 - used));
        row.resize((row.size() + 3) / 4 * 4, '\0');
        out += row;
    }
    return out;
}

}  // namespace quillfen::testing
