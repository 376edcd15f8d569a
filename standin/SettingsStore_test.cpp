#include "standin/SettingsStore.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "runtime/VbError.h"
#include "standin/Faults.h"
#include "standin/FileSystem.h"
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
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
        store.Flush();
        EXPECT_EQ(standin::SettingsStore(faults, File()).GetSetting("Quillfen", "CommandBarSettings", "Top"), "-20");
        // Names compare without case; the first spelling is the one kept.
        store.Save("QUILLFEN", "commandbarsettings", "LEFT", "400");
        store.Delete("quillfen", "CommandBarSettings", "top");
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "left"), "400");
        EXPECT_EQ(ReadFile(File()), "[Quillfen\\CommandBarSettings]\r\nLeft=310\r\nTop=-20\r\n");
    }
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
    for (std::uintmax_t room : {0, 20}) {
        SCOPED_TRACE(room);
        long error = 0;
        {
            testing::FullDisk full(room);
            store.Save("Quillfen", "CommandBarSettings", "Left", "1200");
            store.Save("Quillfen", "CommandBarSettings", "Width", "99");
            error = testing::ErrorOf([&] { store.Flush(); });
        }
        EXPECT_EQ(error, vberr::kDiskFull);
        EXPECT_EQ(ReadFile(File()), before);
        // The store answers what the file holds, and has nothing left to write.
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
        EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Width", "none"), "none");
        EXPECT_EQ(Names(), std::set<std::string>{"registry.ini"});
        store.Flush();
        EXPECT_EQ(ReadFile(File()), before);
    }
    {
        testing::FullDisk full(0);
        store.Delete("Quillfen", "CommandBarSettings", "Top");
        EXPECT_EQ(testing::ErrorOf([&] { store.Flush(); }), vberr::kDiskFull);
    }
    EXPECT_EQ(store.GetSetting("Quillfen", "CommandBarSettings", "Top"), "-20");
    EXPECT_EQ(standin::SettingsStore(faults, File()).GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
}

// Refused when the host starts, with the store's name, rather than read
// without end, waited on, or started empty and then written over.
TEST_F(SettingsStoreTest, AFileThatCannotBeAStoreIsRefusedByName) {
    fs::create_directories(UserFolder());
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
        EXPECT_EQ(fs::symlink_status(File()).type(), type);
        fs::remove(File());
    }
}

// Two programs with one per-user folder (two hosts open at once): each
// flush writes only its own store's changes into the file as it is then,
// as the registry keeps each value, so neither wipes the other's.
TEST_F(SettingsStoreTest, TwoProgramsOnOneFileKeepEachOthersValues) {
    {
        standin::SettingsStore setup(faults, File());
        setup.Save("Quillfen", "Settings", "ShowRestart", "True");
        setup.Save("Quillfen", "Settings", "Old", "1");
    }
    standin::SettingsStore first(faults, File());
    standin::SettingsStore second(faults, File());
    first.Save("Quillfen", "CommandBarSettings", "Left", "310");
    first.Flush();
    second.Save("Quillfen", "Settings", "ShowRestart", "False");
    second.Delete("Quillfen", "Settings", "Old");
    second.Flush();
    EXPECT_EQ(ReadFile(File()),
              "[Quillfen\\Settings]\r\nShowRestart=False\r\n[Quillfen\\CommandBarSettings]\r\nLeft=310\r\n");
    // A flush brings the other program's values in.
    EXPECT_EQ(second.GetSetting("Quillfen", "CommandBarSettings", "Left"), "310");
    // A value both change is the last flush's; one the other deleted first is
    // simply gone; one deleted there and saved here is saved.
    first.Save("quillfen", "settings", "showrestart", "Maybe");
    first.Delete("Quillfen", "Settings", "Old");
    first.Save("Quillfen", "CommandBarSettings", "Top", "-20");
    first.Flush();
    EXPECT_EQ(ReadFile(File()), "[Quillfen\\Settings]\r\nShowRestart=Maybe\r\n"
                                "[Quillfen\\CommandBarSettings]\r\nLeft=310\r\nTop=-20\r\n");
    second.Delete("Quillfen", "CommandBarSettings", "Left");
    second.Flush();
    EXPECT_EQ(first.GetSetting("Quillfen", "CommandBarSettings", "Left", "none"), "310");
    first.Save("Quillfen", "Other", "Key", "1");
    first.Flush();
    EXPECT_EQ(first.GetSetting("Quillfen", "CommandBarSettings", "Left", "none"), "none");
    EXPECT_EQ(ReadFile(File()), "[Quillfen\\Settings]\r\nShowRestart=Maybe\r\n"
                                "[Quillfen\\CommandBarSettings]\r\nTop=-20\r\n[Quillfen\\Other]\r\nKey=1\r\n");
    EXPECT_EQ(Names(), std::set<std::string>{"registry.ini"});
}

// Flushes of two programs at the same moment take turns: each reads the
// file after the other's write, so no value is lost in between.
TEST_F(SettingsStoreTest, FlushesAtTheSameMomentTakeTurns) {
    constexpr int kValues = 25;
    auto program = [&](const std::string& name) {
        standin::Faults own;
        standin::SettingsStore store(own, File());
        for (int i = 0; i < kValues; ++i) {
            store.Save("Quillfen", name, "Key" + std::to_string(i), std::to_string(i));
            store.Flush();
        }
    };
    std::thread a(program, "A"), b(program, "B");
    a.join();
    b.join();
    standin::SettingsStore after(faults, File());
    EXPECT_EQ(after.ReadSection("Quillfen", "A").size(), static_cast<size_t>(kValues));
    EXPECT_EQ(after.ReadSection("Quillfen", "B").size(), static_cast<size_t>(kValues));
}

// Another program holding the file's lock longer than the flush waits: the
// flush is refused by name and writes nothing, and leaves no lock file.
TEST_F(SettingsStoreTest, AFileHeldTooLongByAnotherProgramIsRefused) {
    {
        standin::SettingsStore setup(faults, File());
        setup.Save("Quillfen", "Settings", "ShowRestart", "True");
    }
    const std::string before = ReadFile(File());
    standin::SettingsStore store(faults, File(), 2);
    store.Save("Quillfen", "Settings", "ShowRestart", "False");
    const int other = ::open((File() + ".lock").c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    try {
        store.Flush();
        ADD_FAILURE() << "the flush did not wait for the lock";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), vberr::kPathFileAccess);
        EXPECT_THAT(e.Description(), HasSubstr(File()));
    }
    ::unlink((File() + ".lock").c_str());
    ::close(other);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "ShowRestart"), "True");
    store.Save("Quillfen", "Settings", "ShowRestart", "False");
    store.Flush();
    EXPECT_EQ(standin::SettingsStore(faults, File()).GetSetting("Quillfen", "Settings", "ShowRestart"), "False");
    EXPECT_EQ(Names(), std::set<std::string>{"registry.ini"});
}

// Sections are written once each, under the spelling first seen, in the
// order first seen, with their values in order; values of one section
// spelled in another case, and a key twice in the file, stay where they are.
TEST_F(SettingsStoreTest, TheFileKeepsItsSectionsAndValuesInTheirOrder) {
    fs::create_directories(UserFolder());
    WriteFile(File(), "[Quillfen\\Settings]\r\nOne=1\r\n[Other\\Section]\r\nX=x\r\n"
                      "[QUILLFEN\\settings]\r\nTwo=2\r\nTwo=again\r\n[Other\\More]\r\nY=y\r\n"
                      "[other\\SECTION]\r\nZ=z\r\n");
    standin::SettingsStore store(faults, File());
    store.Save("Quillfen", "Settings", "Two", "3");
    store.Save("quillfen", "SETTINGS", "Three", "3");
    store.Delete("Other", "Section", "X");
    store.Save("Zeta", "S", "K", "v");
    store.Save("Other", "More", "W", "w");
    store.Flush();
    EXPECT_EQ(ReadFile(File()),
              "[Quillfen\\Settings]\r\nOne=1\r\nTwo=3\r\nTwo=again\r\nThree=3\r\n"
              "[Other\\More]\r\nY=y\r\nW=w\r\n[other\\SECTION]\r\nZ=z\r\n[Zeta\\S]\r\nK=v\r\n");
    // Many sections, in the order they were saved, each once.
    for (int i = 0; i < 3000; ++i) store.Save("App" + std::to_string(i % 1000), "S", "K" + std::to_string(i / 1000), "v");
    store.Flush();
    std::string apps;
    for (int i = 0; i < 1000; ++i) apps += "[App" + std::to_string(i) + "\\S]\r\nK0=v\r\nK1=v\r\nK2=v\r\n";
    const std::string text = ReadFile(File());
    ASSERT_GE(text.size(), apps.size());
    EXPECT_EQ(text.substr(text.size() - apps.size()), apps);
    EXPECT_EQ(text.substr(0, text.size() - apps.size()),
              "[Quillfen\\Settings]\r\nOne=1\r\nTwo=3\r\nTwo=again\r\nThree=3\r\n"
              "[Other\\More]\r\nY=y\r\nW=w\r\n[other\\SECTION]\r\nZ=z\r\n[Zeta\\S]\r\nK=v\r\n");
}

// The store is read up to the text file limit, so it is never written
// larger: a value that would take it past the limit is refused when saved,
// and so is a flush that would with another program's values, both by the
// file's name and the limit; what the file holds stays.
TEST_F(SettingsStoreTest, TheFileIsNeverWrittenLargerThanTheStoreReads) {
    const std::size_t room = standin::kMaxTextFileBytes - std::string("[Quillfen\\Settings]\r\nBig=\r\n").size();
    {
        standin::SettingsStore store(faults, File());
        store.Save("Quillfen", "Settings", "Big", std::string(room, 'b'));
        store.Flush();
    }
    EXPECT_EQ(fs::file_size(File()), standin::kMaxTextFileBytes);
    const std::string full = ReadFile(File());
    standin::SettingsStore store(faults, File());
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "Big").size(), room);
    auto refused = [&](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kPathFileAccess);
            EXPECT_THAT(e.Description(), HasSubstr(File()));
            EXPECT_THAT(e.Description(), HasSubstr("4096 KB"));
        }
    };
    refused([&] { store.Save("Quillfen", "Settings", "Big", std::string(room + 1, 'c')); });
    refused([&] { store.Save("Quillfen", "Settings", "A", ""); });
    refused([&] { store.Save("Quillfen", "Other", "", ""); });
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "Big"), std::string(room, 'b'));
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "A", "none"), "none");
    // A shorter value still goes in, and makes room for another.
    store.Save("Quillfen", "Settings", "Big", std::string(room - 100, 'd'));
    store.Save("Quillfen", "Settings", "A", "1");
    store.Flush();
    EXPECT_EQ(standin::SettingsStore(faults, File()).GetSetting("Quillfen", "Settings", "A"), "1");

    // Another program filled the file meanwhile: the flush is refused.
    standin::SettingsStore other(faults, File());
    other.Save("Quillfen", "Settings", "Big", std::string(room - 10, 'e'));
    other.Flush();
    const std::string filled = ReadFile(File());
    store.Save("Quillfen", "Settings", "More", "0123456789");
    refused([&] { store.Flush(); });
    EXPECT_EQ(ReadFile(File()), filled);
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "More", "none"), "none");
    EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "Big").size(), room - 10);
    EXPECT_EQ(Names(), std::set<std::string>{"registry.ini"});
    EXPECT_NE(full, filled);
}

TEST_F(SettingsStoreTest, ByteOrderMarksAreNoPartOfTheFirstSection) {
    fs::create_directories(UserFolder());
    for (const char* marks : {"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF"}) {
        std::ofstream(File(), std::ios::binary) << marks << "[Quillfen\\Settings]\r\nShowRestart=False\r\n";
        standin::SettingsStore store(faults, File());
        EXPECT_EQ(store.GetSetting("Quillfen", "Settings", "ShowRestart", "True"), "False") << marks;
    }
}

}  // namespace
}  // namespace quillfen
