#include "foundation/MSpecialFolders.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/MErrorHandler.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/SystemInfo.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Each test starts from the base fixture's folders, with known install files written over whatever
// is there.
class MSpecialFoldersTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // Install copies of known content, whatever the shipped files hold.
        WriteFile(InstallFolder() + "/quillfen.cfg", "[Settings]\r\nFontSize=10\r\n");
        WriteFile(InstallFolder() + "/symbols.ini", "[Shape 1]\r\nsymbol_id=1\r\n");
    }
    // Every message box the code showed since the journal was last cleared, in order.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

TEST_F(MSpecialFoldersTest, FirstUseMakesTheFoldersAndCopiesTheInstallFile) {
    // Confirms that the user folder does not exist yet, so the call below has to create both
    // levels.
    ASSERT_FALSE(fs::exists(AppDataFolder() + "/Dovrane"));
    // Starting at true proves that the call itself writes false.
    bool existed = true;
    std::string path = MSpecialFolders::GetCfgFilePath(existed);
    EXPECT_EQ(path, UserFolder() + "/quillfen.cfg");
    EXPECT_FALSE(existed);
    EXPECT_EQ(ReadFile(path), ReadFile(InstallFolder() + "/quillfen.cfg"));

    // Changes the user's copy so the next call can show that it is returned as is and not
    // overwritten.
    WriteFile(path, "[Settings]\r\nMine=1\r\n");
    existed = false;
    EXPECT_EQ(MSpecialFolders::GetCfgFilePath(existed), path);
    EXPECT_TRUE(existed);
    EXPECT_EQ(ReadFile(path), "[Settings]\r\nMine=1\r\n");  // never copied again

    // The ini file goes through the same first-use copy, with no box either time.
    EXPECT_EQ(MSpecialFolders::GetIniFilePath(), UserFolder() + "/symbols.ini");
    EXPECT_EQ(ReadFile(UserFolder() + "/symbols.ini"), ReadFile(InstallFolder() + "/symbols.ini"));
    EXPECT_TRUE(Boxes().empty());
}

// First use does not decide it: each call checks the user file again and copies it if it is gone.
TEST_F(MSpecialFoldersTest, ADeletedUserFileIsCopiedAgain) {
    bool existed = true;
    std::string path = MSpecialFolders::GetCfgFilePath(existed);
    fs::remove(path);
    existed = true;
    EXPECT_EQ(MSpecialFolders::GetCfgFilePath(existed), path);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(MSpecialFoldersTest, MissingInstallCopy) {
    struct {
        const char* file;
        const char* first;
    } cases[] = {{"quillfen.cfg", "The original Quillfen configuration file cannot be found."},
                 {"symbols.ini", "The original Quillfen symbols file cannot be found."}};
    for (const auto& c : cases) {
        host().Journal().Clear();
        fs::remove(InstallFolder() + "/" + c.file);
        // Queues the answer for the one box this case expects.
        host().QueueMsgBox(ui::vbOK);
        bool existed = true;
        // Both public entry points are checked against the shared missing-install path.
        std::string path = std::string(c.file) == "quillfen.cfg" ? MSpecialFolders::GetCfgFilePath(existed)
                                                                 : MSpecialFolders::GetIniFilePath();
        EXPECT_EQ(path, "");
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);  // no "Cannot Create" box follows
        EXPECT_EQ(boxes[0].title, "Cannot Locate Critical File");
        EXPECT_EQ(boxes[0].text, std::string(c.first) + "\r\nPlease re-install the software or contact " +
                                     MErrorHandler::kSupportContact + " for assistance.");
        EXPECT_EQ(boxes[0].Detail("icon"), "critical");
    }
}

TEST_F(MSpecialFoldersTest, FailedCopyDependsOnTheSystemVersion) {
    // Makes every CopyFile fail with error 70, so the user's copy is never made.
    host().Fail("FileSystem.CopyFile", 70, "Permission denied");
    // Before Vista the install copy is used in place, silently.
    host().System().SetVersion({5, 1, 2600, 2});
    bool existed = true;
    // The install copy's path comes back, and the flag still reports that the user file was not
    // there.
    EXPECT_EQ(MSpecialFolders::GetCfgFilePath(existed), InstallFolder() + "/quillfen.cfg");
    EXPECT_FALSE(existed);
    EXPECT_TRUE(Boxes().empty());

    // Major version 6 takes the other branch: a critical box and an empty path.
    host().System().SetVersion({6, 1, 7601, 2});
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(MSpecialFolders::GetIniFilePath(), "");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Cannot Create Critical File");
    EXPECT_EQ(boxes[0].text, "Quillfen cannot access the file. It does not have read/write permissions to " +
                                 UserFolder() + "/symbols.ini\r\nPlease contact " + MErrorHandler::kSupportContact +
                                 " for assistance.");
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");  // not an error of the function
}

// Both folder-creation calls are made to fail, so the first level can never exist.
TEST_F(MSpecialFoldersTest, FolderCreationFailureIsLoggedAndLeavesTheFlag) {
    host().Fail("FileSystem.CreateDirectories", 76, "Path not found");
    host().Fail("FileSystem.CreateDirectory", 75, "Path/File access error");
    bool existed = true;
    EXPECT_EQ(MSpecialFolders::GetCfgFilePath(existed), "");
    // The flag keeps its true because the helper fails before it checks the user file.
    EXPECT_TRUE(existed);
    // The kept message is the second attempt's error (75), not the ignored first one (76).
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "Path/File access error (GetCfgFilePath)");
    EXPECT_TRUE(Boxes().empty());
}

// A file the user made where one of the two folders belongs: no path, and
// the message kept for the next report names that file.
TEST_F(MSpecialFoldersTest, AFileWhereAFolderBelongsIsNamedInTheKeptMessage) {
    // Places the file first at the outer level and then at the inner level.
    for (const std::string folder : {"/Dovrane", "/Dovrane/Quillfen"}) {
        SCOPED_TRACE(folder);
        fs::remove_all(AppDataFolder() + "/Dovrane");
        // Creates only the parents, so a plain file can be written where the folder belongs.
        fs::create_directories(fs::path(AppDataFolder() + folder).parent_path());
        WriteFile(AppDataFolder() + folder, "the user's own");
        // Clears the kept message so that each pass checks its own.
        MErrorHandler::Reset();
        bool existed = true;
        EXPECT_EQ(MSpecialFolders::GetCfgFilePath(existed), "");
        EXPECT_EQ(MErrorHandler::LastErrorMessage(),
                  AppDataFolder() + folder + " is a file, not a folder (GetCfgFilePath)");
        // The user's file is left unchanged.
        EXPECT_EQ(ReadFile(AppDataFolder() + folder), "the user's own");
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(MSpecialFoldersTest, AppDataFallsBackToDocumentsThenC) {
    EXPECT_EQ(MSpecialFolders::GetAppDataPath(), AppDataFolder());
    EXPECT_EQ(MSpecialFolders::GetMyDocumentsPath(), DocumentsFolder());
    // An empty app-data folder makes the app-data lookup fall back to the documents folder.
    host().Files().Folders().appData = "";
    EXPECT_EQ(MSpecialFolders::GetAppDataPath(), DocumentsFolder());
    // The user folder moves along with it, under documents.
    EXPECT_EQ(MSpecialFolders::GetIniFilePath(), DocumentsFolder() + "/Dovrane/Quillfen/symbols.ini");
    host().Files().Folders().documents = "";
    EXPECT_EQ(MSpecialFolders::GetMyDocumentsPath(), "c:");
    // With both folders empty, the chain ends at "c:" for both functions.
    EXPECT_EQ(MSpecialFolders::GetAppDataPath(), "c:");
}

TEST_F(MSpecialFoldersTest, TempFilesAreNewEmptyAndDistinct) {
    std::string a = MSpecialFolders::CreateTempFile("QZT");
    std::string b = MSpecialFolders::CreateTempFile("QZT");
    EXPECT_NE(a, b);
    for (const auto& p : {a, b}) {
        // The system names the file: the prefix, hex digits and ".TMP".
        EXPECT_THAT(p, MatchesRegex(TempFolder() + "/QZT[0-9A-F]+\\.TMP"));
        EXPECT_TRUE(fs::exists(p));
        EXPECT_EQ(fs::file_size(p), 0u);
    }
    // A one-letter prefix is accepted as well.
    EXPECT_THAT(MSpecialFolders::CreateTempFile("Q"), MatchesRegex(TempFolder() + "/Q[0-9A-F]+\\.TMP"));
}

TEST_F(MSpecialFoldersTest, TempFileFailures) {
    // 520 characters plus "/tmp/" is over the 512 limit.
    host().Files().Folders().temp = "/tmp/" + std::string(520, 'x');
    EXPECT_EQ(MSpecialFolders::CreateTempFile("QZT"), "");
    host().Files().Folders().temp = "";
    EXPECT_EQ(MSpecialFolders::CreateTempFile("QZT"), "");
    // A folder that does not exist gets past the length check, but the system's create fails.
    host().Files().Folders().temp = TempFolder() + "/missing";
    EXPECT_EQ(MSpecialFolders::CreateTempFile("QZT"), "");
    // None of the three failures leaves a file in the real temp folder.
    EXPECT_TRUE(fs::is_empty(TempFolder()));
}

TEST_F(MSpecialFoldersTest, TrimNull) {
    EXPECT_EQ(MSpecialFolders::TrimNull("abc"), "abc");
    // Only the text before the first NUL is kept; the rest is dropped.
    EXPECT_EQ(MSpecialFolders::TrimNull(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(MSpecialFolders::TrimNull(std::string("\0ab", 3)), "");
    EXPECT_EQ(MSpecialFolders::TrimNull(""), "");
}

}  // namespace
}  // namespace quillfen
