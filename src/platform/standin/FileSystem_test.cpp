#include "platform/standin/FileSystem.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "platform/standin/Host.h"
#include "runtime/VbError.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

using testing::ErrorOf;

class FileSystemTest : public testing::StandinTest {
protected:
    standin::FileSystem& Files() { return host().Files(); }
};

// Each case is written as raw bytes and read back. "a\n\rb" gives an empty middle line because LF
// followed by CR is two line ends, not one pair. "\r\n" alone gives one empty line, since only the
// final line end adds nothing.
TEST_F(FileSystemTest, ReadsAnyLineEndAndWritesCrLf) {
    struct {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {{"a\r\nb\r\n", {"a", "b"}}, {"a\rb\r", {"a", "b"}},  {"a\nb", {"a", "b"}},
                 {"a\r\n\r\nb", {"a", "", "b"}}, {"", {}},            {"\r\n", {""}},
                 {"a\n\rb", {"a", "", "b"}}};
    std::string path = TempFolder() + "/lines.txt";
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(Files().ReadLines(path), c.lines) << c.bytes;
    }
    // Every line gets CR LF, the last one too, so the three elements, the last of them empty, give
    // three CR LF pairs.
    Files().WriteLines(path, {"[Settings]", "Key=Value", ""});
    EXPECT_EQ(ReadFile(path), "[Settings]\r\nKey=Value\r\n\r\n");
    // The first AppendLine creates the missing file, and the second adds to it.
    Files().AppendLine(TempFolder() + "/new.log", "one");
    Files().AppendLine(TempFolder() + "/new.log", "two");
    EXPECT_EQ(ReadFile(TempFolder() + "/new.log"), "one\r\ntwo\r\n");
}

TEST_F(FileSystemTest, AFailedReplaceKeepsTheOldFile) {
    std::string path = TempFolder() + "/keep.cfg";
    Files().WriteLines(path, {"old"});
    // The armed fault makes the replace step raise the number given here, so the write must fail
    // with that same number.
    host().Fail("FileSystem.Replace", 61, "Disk full");
    EXPECT_EQ(ErrorOf([&] { Files().WriteLines(path, {"new", "longer"}); }), 61);
    EXPECT_EQ(ReadFile(path), "old\r\n");
    // Only one entry may remain in the folder, so the failed replace left no temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(TempFolder()), fs::directory_iterator()), 1);
}

TEST_F(FileSystemTest, HostErrorNumbers) {
    EXPECT_EQ(ErrorOf([&] { Files().ReadLines(TempFolder() + "/missing.txt"); }), vberr::kFileNotFound);
    // A missing parent folder reports path-not-found, while a missing file in an existing folder
    // reports file-not-found.
    EXPECT_EQ(ErrorOf([&] { Files().ReadLines(TempFolder() + "/no/such.txt"); }), vberr::kPathNotFound);
    EXPECT_EQ(ErrorOf([&] { Files().WriteLines(TempFolder() + "/no/such.txt", {}); }), vberr::kPathNotFound);
    EXPECT_EQ(ErrorOf([&] { Files().CopyFile(TempFolder() + "/missing", TempFolder() + "/x"); }),
              vberr::kFileNotFound);
    // CreateDirectory makes only the last level, so the missing "a" fails; CreateDirectories then
    // makes every level.
    EXPECT_EQ(ErrorOf([&] { Files().CreateDirectory(TempFolder() + "/a/b"); }), vberr::kPathNotFound);
    Files().CreateDirectories(TempFolder() + "/a/b");
    EXPECT_TRUE(Files().DirectoryExists(TempFolder() + "/a/b"));
    EXPECT_FALSE(Files().FileExists(TempFolder() + "/a/b"));
    // Emptying the documents path makes the folder unknown, so asking for it must raise.
    Files().Folders().documents = "";
    EXPECT_NE(ErrorOf([&] { Files().DocumentsFolder(); }), 0);
}

TEST_F(FileSystemTest, TempFilesNeverReuseAName) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string p = Files().CreateTempFile(TempFolder(), "QZT");
        // insert().second is false for a name already seen, so each of the 50 names must be new,
        // and each file must exist and be empty.
        EXPECT_TRUE(names.insert(p).second);
        EXPECT_EQ(fs::file_size(p), 0u);
    }
}

TEST_F(FileSystemTest, ListsMatchingFilesIgnoringCase) {
    for (const char* n : {"b.XLT", "a.xlt", "c.xlsx", "notes.txt"}) WriteFile(TempFolder() + "/" + n, "");
    // A directory that matches the pattern is still left out, because only files are listed.
    fs::create_directories(TempFolder() + "/dir.xlt");
    EXPECT_EQ(Files().ListFiles(TempFolder(), "*.xlt"), (std::vector<std::string>{"a.xlt", "b.XLT"}));
    // "?" stands for exactly one character, so "c.xlsx" matches while "a.xlt" has no "s" and does
    // not.
    EXPECT_EQ(Files().ListFiles(TempFolder(), "?.xls?"), (std::vector<std::string>{"c.xlsx"}));
}

TEST_F(FileSystemTest, UserFoldersFollowXdg) {
    std::string home = TempFolder() + "/home";
    // The documents entry refers to $HOME, which ForUser must expand to the test's home.
    WriteFile(home + "/cfg/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // A marker string stands for "unset", so restore can unset the variable again instead of
    // setting it to empty.
    auto saved = [](const char* n) { return std::getenv(n) ? std::string(std::getenv(n)) : std::string("\x01"); };
    std::string oldHome = saved("HOME"), oldData = saved("XDG_DATA_HOME"), oldConfig = saved("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    // With XDG_DATA_HOME unset, application data falls back to $HOME/.local/share.
    unsetenv("XDG_DATA_HOME");
    auto f = standin::KnownFolders::ForUser("/opt/quillfen/share");
    EXPECT_EQ(f.appData, home + "/.local/share");
    EXPECT_EQ(f.documents, home + "/Dokumente");
    EXPECT_EQ(f.install, "/opt/quillfen/share");
    setenv("XDG_DATA_HOME", "/data", 1);
    // A set XDG_DATA_HOME takes the place of that fallback.
    EXPECT_EQ(standin::KnownFolders::ForUser("").appData, "/data");
    // With a home given, application data and documents are built under it even though
    // XDG_DATA_HOME is still "/data".
    auto fixed = standin::KnownFolders::ForUser("", "/scenario");
    EXPECT_EQ(fixed.appData, "/scenario/.local/share");
    EXPECT_EQ(fixed.documents, "/scenario/Documents");
    EXPECT_EQ(fixed.SettingsFile(), "/scenario/.local/share/Dovrane/Quillfen/registry.ini");
    auto restore = [](const char* n, const std::string& v) {
        if (v == "\x01") unsetenv(n);
        else setenv(n, v.c_str(), 1);
    };
    // The environment is put back so that later tests see the variables as they were.
    restore("HOME", oldHome);
    restore("XDG_DATA_HOME", oldData);
    restore("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
}  // namespace quillfen
