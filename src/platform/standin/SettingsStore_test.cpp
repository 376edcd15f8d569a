/*
 * Checks the file-backed settings store in a per-test user folder. Changes reach the file together
 * at a flush or when the store goes away, names match without case, and a write the disk refuses
 * leaves both file and answers as the file holds them. A backing file that cannot be a store is
 * refused by name when the store is made, and a leading byte order mark is ignored. Names() lists
 * the folder so a test can see that nothing is left over.
 */
#include "platform/standin/SettingsStore.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/standin/Faults.h"
#include "platform/standin/FileSystem.h"
#include "runtime/VbError.h"
#include "support/FullDisk.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SettingsStoreTest : public testing::StandinTest {
protected:
    std::string File() const { return UserFolder() + "/registry.ini"; }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(UserFolder())) names.insert(e.path().filename().string());
        return names;
    }
    standin::Faults faults;
};

// The file is written once for many values, at the flush or when the store
// goes, not once per value.
TEST_F(SettingsStoreTest, ValuesReachTheFileTogetherAtTheFlush) {
    {
        standin::SettingsStore store(faults, File());
        store.Save("Quillfen", "CommandBarSettings", "Left", "310");
        store.Save("Quillfen", "CommandBarSettings", "Top", "-20");
        // Two saves have been made, yet no file exists before the flush.
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
        store.Flush();
        // A second store on the same file reads what the flush wrote.
        EXPECT_EQ(standin::SettingsStore(faults, File()).GetSetting("Quillfen", "CommandBarSettings", "Top"), "-20");
        // Names compare without case; the first spelling is the one kept.
        store.Save("QUILLFEN", "commandbarsettings", "LEFT", "400");
        store.Delete("quillfen", "CommandBarSettings", "top");
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "left"), "400");
        // The save and delete since the flush are not yet on disk, so the file still holds the old
        // values.
        EXPECT_EQ(ReadFile(File()), "[Quillfen\\CommandBarSettings]\r\nLeft=310\r\nTop=-20\r\n");
    }
    // Leaving the scope ends the store, which writes the pending change: Left becomes 400 and Top
    // is gone.
    EXPECT_EQ(ReadFile(File()), "[Quillfen\\CommandBarSettings]\r\nLeft=400\r\n");
    // A value the store refuses at the call is refused there, file or not.
    faults.Fail("SaveSetting", 70, "Permission denied", 1);
    faults.Fail("DeleteSetting", 70, "Permission denied", 1);
    standin::SettingsStore store(faults, File());
    EXPECT_EQ(testing::ErrorOf([&] { store.Save("Quillfen", "CommandBarSettings", "Left", "1"); }), 70);
    EXPECT_EQ(testing::ErrorOf([&] { store.Delete("Quillfen", "CommandBarSettings", "Left"); }), 70);
    EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Left"), "400");
}

TEST_F(SettingsStoreTest, AWriteTheDiskRefusesChangesNothing) {
    {
        standin::SettingsStore store(faults, File());
        store.Save("Quillfen", "CommandBarSettings", "Left", "310");
        store.Save("Quillfen", "CommandBarSettings", "Top", "-20");
    }
    const std::string before = ReadFile(File());
    standin::SettingsStore store(faults, File());
    // The same failed flush is tried with two room limits given to FullDisk, 0 and 20.
    for (std::uintmax_t room : {0, 20}) {
        SCOPED_TRACE(room);
        long error = 0;
        {
            testing::FullDisk full(room);
            store.Save("Quillfen", "CommandBarSettings", "Left", "1200");
            store.Save("Quillfen", "CommandBarSettings", "Width", "99");
            // The flush is attempted while the disk limit is still in force, inside the scope.
            error = testing::ErrorOf([&] { store.Flush(); });
        }
        EXPECT_EQ(error, vberr::kDiskFull);
        EXPECT_EQ(ReadFile(File()), before);
        // The store answers what the file holds, and has nothing left to write.
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Width", "none"), "none");
        // Only the real file may remain; no partial file may be left.
        EXPECT_EQ(Names(), std::set<std::string>{"registry.ini"});
        store.Flush();
        EXPECT_EQ(ReadFile(File()), before);
    }
    {
        testing::FullDisk full(0);
        store.Delete("Quillfen", "CommandBarSettings", "Top");
        EXPECT_EQ(testing::ErrorOf([&] { store.Flush(); }), vberr::kDiskFull);
    }
    // A delete the disk refused leaves Top readable again.
    EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Top"), "-20");
    EXPECT_EQ(standin::SettingsStore(faults, File()).GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
}

// Refused when the host starts, with the store's name, rather than read
// without end, waited on, or started empty and then written over.
TEST_F(SettingsStoreTest, AFileThatCannotBeAStoreIsRefusedByName) {
    fs::create_directories(UserFolder());
    // Four paths that cannot serve as a store: a FIFO, a link to /dev/zero, a directory, and a
    // file one byte over kMaxTextFileBytes. Each must raise a path/file access error that names
    // the file.
    const std::function<void()> make[] = {
        [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", File()); },
        [&] { fs::create_directory(File()); },
        [&] {
            std::ofstream(File()) << "[Quillfen\\Settings]\r\n";
            fs::resize_file(File(), standin::kMaxTextFileBytes + 1);
        },
    };
    for (const auto& m : make) {
        m();
        const auto type = fs::symlink_status(File()).type();
        SCOPED_TRACE(static_cast<int>(type));
        try {
            standin::SettingsStore store(faults, File());
            ADD_FAILURE() << "the store was made";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kPathFileAccess);
            EXPECT_THAT(e.Description(), HasSubstr(File()));
        }
        // The file's type must be unchanged, so the refused store neither replaced nor removed it.
        EXPECT_EQ(fs::symlink_status(File()).type(), type);
        fs::remove(File());
    }
}

TEST_F(SettingsStoreTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
    fs::create_directories(UserFolder());
    // A UTF-8 byte order mark comes before the first header, and the stored "False" must win over
    // the default "True".
    std::ofstream(File(), std::ios::binary) << "\xEF\xBB\xBF[Quillfen\\Settings]\r\nShowRestart=False\r\n";
    standin::SettingsStore store(faults, File());
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "ShowRestart", "True"), "False");
}

}  // namespace
}  // namespace quillfen
