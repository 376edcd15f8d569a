/*
 * Tests PictureFileWriter::Write: it creates a new file with exactly the given bytes, replaces an
 * existing file while keeping its permission bits, and refuses paths it cannot write with an error
 * naming the path. SetUp gives each test a fresh directory made by mkdtemp, and TearDown removes
 * it. Files lists that directory, so each test can check that no entry is left beside the target.
 */
#include "platform/standin/pictures/PictureFileWriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

class PictureFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the template has to sit in a writable buffer;
        // std::string::data() gives one.
        std::string tmpl = (fs::temp_directory_path() / "qf_pfw_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    // remove_all deletes the directory and everything in it, so no test sees another's files.
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Reads in binary and through rdbuf, so the zero byte in the picture data survives the
    // comparison.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sorted, so the comparison does not depend on the order the directory is listed in.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
    // Holds a zero byte, so only a writer that writes the whole buffer matches the six bytes
    // expected.
    const std::vector<uint8_t> bytes_{'P', 'I', 'C', 0, 1, 2};
};

TEST_F(PictureFileWriterTest, WritesANewFileEvenWithTheLongestName) {
    // 250 'n' plus ".png" makes 254 characters.
    const std::string name = std::string(250, 'n') + ".png";  // 254 of the 255 a name may have
    std::string error = "old";
    ASSERT_TRUE(PictureFileWriter::Write(Path(name), bytes_, error)) << error;
    // The error starts as "old", so this also checks that a successful Write clears it.
    EXPECT_EQ(error, "");
    // Needs the explicit length 6: without it the string would end at the \0.
    EXPECT_EQ(Contents(Path(name)), std::string("PIC\0\1\2", 6));
    EXPECT_EQ(Files(), std::vector<std::string>{name});
}

TEST_F(PictureFileWriterTest, ReplacesAnExistingFileKeepingItsPermissions) {
    const std::string path = Path("chart.png");
    // The 100 bytes are longer than the six written, so the size check below shows the old
    // contents are cut off, not overwritten in part.
    std::ofstream(path) << std::string(100, 'x');
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(PictureFileWriter::Write(path, bytes_, error)) << error;
    EXPECT_EQ(Contents(path).size(), bytes_.size());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Files(), std::vector<std::string>{"chart.png"});
}

// Covers three refusals: a missing parent folder, a parent that is a plain file, and a target that
// is a folder. Each error must contain the path, an empty path must also fail, and the set-up
// entries must be all that is left.
TEST_F(PictureFileWriterTest, RefusedPathsAreNamedAndLeaveNothingBehind) {
    fs::create_directory(Path("folder.png"));
    std::ofstream(Path("plain")) << "x";
    const std::string cases[] = {Path("missing/chart.png"), Path("plain/chart.png"), Path("folder.png")};
    for (const std::string& path : cases) {
        std::string error;
        EXPECT_FALSE(PictureFileWriter::Write(path, bytes_, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(PictureFileWriter::Write("", bytes_, error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder.png", "plain"}));
    EXPECT_TRUE(fs::is_empty(Path("folder.png")));
}

}  // namespace
}  // namespace quillfen::standin
