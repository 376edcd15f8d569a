/*
 * Each test writes into a fresh mkdtemp directory that TearDown removes, then checks file
 * contents, permission bits, and that no extra file was left beside the target. fsync is replaced
 * for the whole program: the replacement counts every call and fails with g_flushError when it is
 * set, and otherwise forwards to the next fsync found through dlsym. A test can thus make the disk
 * refuse a flush.
 */
#include "standin/pictures/PictureFileWriter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// The disk's answer to a flush, as a test sets it: 0 passes every flush to
// the system; an error number makes flushes fail with it.
static std::atomic<int> g_flushError{0};
// Counts every flush so a test can prove the writer reached one.
static std::atomic<int> g_flushes{0};

// Every flush of this program comes here first.
extern "C" int fsync(int fd) {
    ++g_flushes;
    if (const int e = g_flushError.load(); e != 0) {
        errno = e;
        return -1;
    }
    // The real fsync is looked up once. If none is found, the replacement reports success.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real != nullptr ? real(fd) : 0;
}

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

class PictureFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qf_pfw_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why the buffer is a writable std::string.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
    // Contains a zero byte, so the tests compare against a string built with the explicit length
    // 6.
    const std::vector<uint8_t> bytes_{'P', 'I', 'C', 0, 1, 2};
};

TEST_F(PictureFileWriterTest, WritesANewFileEvenWithTheLongestName) {
    const std::string name = std::string(250, 'n') + ".png";  // 254 of the 255 a name may have
    std::string error = "old";
    ASSERT_TRUE(PictureFileWriter::Write(Path(name), bytes_, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(Contents(Path(name)), std::string("PIC\0\1\2", 6));
    // Only the target file is listed, so no temporary file was left beside it.
    EXPECT_EQ(Files(), std::vector<std::string>{name});
}

// A file given mode 0640 before the write still has 0640 after being replaced.
TEST_F(PictureFileWriterTest, ReplacesAnExistingFileKeepingItsPermissions) {
    const std::string path = Path("chart.png");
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

// A missing parent, a parent that is a plain file, and a path that is a directory each fail with a
// message naming the path. The empty path fails with some text, and the directory is left as it
// was.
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

// A write the disk cannot keep (found when the file is flushed) fails naming
// the reason, and the file that was there before is kept as it was.
TEST_F(PictureFileWriterTest, AWriteTheDiskCannotKeepFailsAndKeepsTheOldFile) {
    const std::string path = Path("chart.png");
    std::ofstream(path) << "the old picture";
    const int before = g_flushes.load();
    // From here every fsync fails with EIO until the flag is reset.
    g_flushError = EIO;
    std::string error;
    const bool written = PictureFileWriter::Write(path, bytes_, error);
    // Reset right after the write, so that only this one write sees failing flushes.
    g_flushError = 0;
    EXPECT_FALSE(written);
    EXPECT_GT(g_flushes.load(), before);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The message carries the VbError description after the path.
    EXPECT_NE(error.find("Path/File access error"), std::string::npos) << error;
    EXPECT_EQ(Contents(path), "the old picture");
    EXPECT_EQ(Files(), std::vector<std::string>{"chart.png"});
    // With the disk well again the same write goes through.
    ASSERT_TRUE(PictureFileWriter::Write(path, bytes_, error)) << error;
    EXPECT_EQ(Contents(path), std::string("PIC\0\1\2", 6));
}

}  // namespace
}  // namespace quillfen::standin
