#include "standin/FileSystem.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <utility>

#include "runtime/VbError.h"
#include "standin/Host.h"
#include "standin/pictures/PictureFileWriter.h"
#include "support/FullDisk.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

using ::testing::HasSubstr;
using testing::ErrorOf;

// The error a call raised: its number and description.
std::pair<long, std::string> Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const VbError& e) {
        return {e.Number(), e.Description()};
    }
    return {0, ""};
}

class FileSystemTest : public testing::StandinTest {
protected:
    standin::FileSystem& Files() { return host().Files(); }
    // The names in a folder.
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
};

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
    Files().WriteLines(path, {"[Settings]", "Key=Value", ""});
    EXPECT_EQ(ReadFile(path), "[Settings]\r\nKey=Value\r\n\r\n");
    Files().AppendLine(TempFolder() + "/new.log", "one");
    Files().AppendLine(TempFolder() + "/new.log", "two");
    EXPECT_EQ(ReadFile(TempFolder() + "/new.log"), "one\r\ntwo\r\n");
}

TEST_F(FileSystemTest, AFailedReplaceKeepsTheOldFile) {
    std::string path = TempFolder() + "/keep.cfg";
    Files().WriteLines(path, {"old"});
    host().Fail("FileSystem.Replace", 61, "Disk full");
    EXPECT_EQ(ErrorOf([&] { Files().WriteLines(path, {"new", "longer"}); }), 61);
    EXPECT_EQ(ReadFile(path), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(TempFolder()), fs::directory_iterator()), 1);
}

TEST_F(FileSystemTest, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string path = TempFolder() + "/keep.cfg";
    const std::string source = TempFolder() + "/source.ini";
    WriteFile(path, "[Settings]\r\nFontName=Arial\r\n");
    WriteFile(source, std::string(5000, 'x'));
    const std::vector<std::string> lines(100, "FontName=Times New Roman");
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"WriteLines", [&] { Files().WriteLines(path, lines); }},
        {"WriteBytes", [&] { Files().WriteBytes(path, std::string(5000, 'y')); }},
        {"CopyFile", [&] { Files().CopyFile(source, path); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        for (std::uintmax_t room : {0, 100}) {
            long error = 0;
            {
                testing::FullDisk full(room);
                error = ErrorOf(write);
            }
            EXPECT_EQ(error, vberr::kDiskFull);
            EXPECT_EQ(ReadFile(path), "[Settings]\r\nFontName=Arial\r\n");
            EXPECT_EQ(Names(TempFolder()), (std::set<std::string>{"keep.cfg", "source.ini"}));
        }
    }
}

// Bytes that differ from place to place, so that a piece out of place shows.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + (i >> 12) * 7 + seed) & 0xFF);
    return bytes;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Large contents go to the disk by another way than small ones (past the
// page cache, in whole blocks): written whole, in parts of any length, or
// refused with the old file kept, wherever the disk fills up.
TEST_F(FileSystemTest, ALargeFileIsReplacedWholeOrNotAtAll) {
    const std::string path = TempFolder() + "/large.bmp";
    WriteFile(path, "old");
    const std::string header = Pattern(54, 1), body = Pattern((std::size_t{17} << 20) + 5, 2);
    standin::ReplaceFile(path, {Bytes(header), Bytes(body)});
    EXPECT_TRUE(ReadFile(path) == header + body);
    const std::string other = Pattern(body.size(), 3);
    for (std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{5} << 20, (std::uintmax_t{5} << 20) + 100, body.size()}) {
        SCOPED_TRACE(room);
        long error = 0;
        {
            testing::FullDisk full(room);
            error = ErrorOf([&] { standin::ReplaceFile(path, {Bytes(header), Bytes(other)}); });
        }
        EXPECT_EQ(error, vberr::kDiskFull);
        EXPECT_TRUE(ReadFile(path) == header + body);
        EXPECT_EQ(Names(TempFolder()), std::set<std::string>{"large.bmp"});
    }
}

// A file's bytes from any place, handed over in order a megabyte at most
// at a time, whether read past the page cache (large reads) or through it.
TEST_F(FileSystemTest, PiecesOfAFileAreHandedOverInOrder) {
    const std::string path = TempFolder() + "/large.bmp";
    const std::string bytes = Pattern((std::size_t{17} << 20) + 5, 4);
    WriteFile(path, bytes);
    const auto read = [&](std::uint64_t offset, std::uint64_t length, std::string& out) {
        out.clear();
        return standin::ReadPieces(path, offset, length, [&out](std::span<const std::uint8_t> piece) {
            EXPECT_LE(piece.size(), std::size_t{1} << 20);
            out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            return true;
        });
    };
    const std::pair<std::uint64_t, std::uint64_t> ranges[] = {
        {54, bytes.size() - 54}, {0, bytes.size()}, {4097, (std::uint64_t{17} << 20) - 4097}, {10, 100}, {bytes.size(), 0}};
    for (const auto& [offset, length] : ranges) {
        SCOPED_TRACE(std::to_string(offset) + " + " + std::to_string(length));
        std::string out;
        EXPECT_TRUE(read(offset, length, out));
        EXPECT_TRUE(out == bytes.substr(offset, length));
    }
    // Past the end, or stopped by the reader: not read.
    std::string out;
    EXPECT_FALSE(read(54, bytes.size() - 53, out));
    EXPECT_FALSE(read(bytes.size() - 10, 11, out));
    int pieces = 0;
    EXPECT_FALSE(standin::ReadPieces(path, 0, bytes.size(), [&pieces](std::span<const std::uint8_t>) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
    EXPECT_FALSE(standin::ReadPieces(TempFolder(), 0, 1, [](std::span<const std::uint8_t>) { return true; }));
    EXPECT_FALSE(standin::ReadPieces(TempFolder() + "/missing", 0, 1, [](std::span<const std::uint8_t>) { return true; }));
}

TEST_F(FileSystemTest, AReplacedFileKeepsItsModeAndALinkStaysALink) {
    const std::string path = TempFolder() + "/quillfen.cfg";
    for (unsigned mode : {0640u, 0604u, 0666u}) {
        WriteFile(path, "old");
        fs::permissions(path, static_cast<fs::perms>(mode));
        Files().WriteLines(path, {"new"});
        EXPECT_EQ(Mode(path), mode);
        EXPECT_EQ(ReadFile(path), "new\r\n");
    }
    // A new file gets the usual mode of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    Files().WriteLines(TempFolder() + "/symbols.ini", {"[Shape 1]"});
    EXPECT_EQ(Mode(TempFolder() + "/symbols.ini"), 0666u & ~mask);

    // A configuration kept elsewhere and linked into the folder.
    const std::string kept = DocumentsFolder() + "/my.cfg";
    WriteFile(kept, "old");
    fs::permissions(kept, static_cast<fs::perms>(0640));
    fs::remove(path);
    fs::create_symlink(kept, path);
    Files().WriteLines(path, {"linked"});
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(kept), "linked\r\n");
    EXPECT_EQ(Mode(kept), 0640u);
    EXPECT_EQ(Names(DocumentsFolder()), std::set<std::string>{"my.cfg"});
}

// Settings saved by root (sudo) in a user's folder leave the user's files
// the user's: the replaced file keeps its owner and group, through a link
// too. Only root can give a file away, so only root can see this.
TEST_F(FileSystemTest, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file another user's";
    const uid_t user = 4242;
    const gid_t group = 4343;
    const std::string path = TempFolder() + "/quillfen.cfg";
    const std::string kept = DocumentsFolder() + "/picture.png";
    const std::string link = TempFolder() + "/linked.png";
    for (const std::string& file : {path, kept}) {
        WriteFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), user, group), 0);
        fs::permissions(file, static_cast<fs::perms>(0640));
    }
    fs::create_symlink(kept, link);
    Files().WriteLines(path, {"new"});
    Files().WriteBytes(link, "picture");
    for (const std::string& file : {path, kept}) {
        SCOPED_TRACE(file);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(ReadFile(path), "new\r\n");
    EXPECT_EQ(ReadFile(kept), "picture");
    // A file of its own stays the writer's.
    Files().WriteLines(TempFolder() + "/new.ini", {"x"});
    struct stat own {};
    ASSERT_EQ(::stat((TempFolder() + "/new.ini").c_str(), &own), 0);
    EXPECT_EQ(own.st_uid, ::geteuid());
}

// A file whose mode has no write bit is read-only to every user, root too,
// as the host refuses to write a read-only file whoever asks: every writer
// (the settings files, a picture, a copy) is refused with 70.
TEST_F(FileSystemTest, AFileWithoutAWriteBitIsRefusedAlsoToRoot) {
    const std::string path = DocumentsFolder() + "/read-only";
    const struct {
        const char* writer;
        std::function<void()> write;
    } writers[] = {
        {"WriteLines", [&] { Files().WriteLines(path, {"new"}); }},
        {"WriteBytes", [&] { Files().WriteBytes(path, "new"); }},
        {"CopyFile", [&] { Files().CopyFile(InstallFolder() + "/quillfen.cfg", path); }},
        {"ReplaceFile", [&] { standin::ReplaceFile(path, "new"); }},
    };
    for (unsigned mode : {0444u, 0400u, 0555u}) {
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(w.writer) + " " + std::to_string(mode));
            fs::remove(path);
            WriteFile(path, "old");
            fs::permissions(path, static_cast<fs::perms>(mode));
            EXPECT_EQ(Raised(w.write),
                      std::make_pair(long{vberr::kPermissionDenied}, std::string("Permission denied")));
            EXPECT_EQ(ReadFile(path), "old");
            EXPECT_EQ(Mode(path), mode);
        }
    }
    EXPECT_EQ(Names(DocumentsFolder()), std::set<std::string>{"read-only"});
}

// A link to a file not made yet (a configuration kept elsewhere, linked in
// before its first save) stays a link: the file is made where it leads,
// through a chain of links, relative ones from the link's own folder.
TEST_F(FileSystemTest, ALinkToAFileNotMadeYetIsWrittenWhereItLeads) {
    fs::create_directories(DocumentsFolder() + "/kept");
    const std::string cfg = TempFolder() + "/quillfen.cfg";
    const std::string hop = DocumentsFolder() + "/hop.cfg";
    fs::create_symlink(DocumentsFolder() + "/kept/quillfen.cfg", cfg);
    fs::create_symlink("kept/relative.ini", hop);  // from the folder of the link
    const std::string chain = TempFolder() + "/chain.ini";
    fs::create_symlink(hop, chain);
    Files().WriteLines(cfg, {"[Settings]"});
    Files().WriteLines(chain, {"[Shape 1]"});
    EXPECT_TRUE(fs::is_symlink(cfg));
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_TRUE(fs::is_symlink(hop));
    EXPECT_EQ(ReadFile(DocumentsFolder() + "/kept/quillfen.cfg"), "[Settings]\r\n");
    EXPECT_EQ(ReadFile(DocumentsFolder() + "/kept/relative.ini"), "[Shape 1]\r\n");
    EXPECT_EQ(Names(DocumentsFolder() + "/kept"), (std::set<std::string>{"quillfen.cfg", "relative.ini"}));

    // A link into a folder that is not there, and links that lead round in
    // a circle: refused, and every link stays as it was.
    const std::string nowhere = TempFolder() + "/nowhere.cfg";
    fs::create_symlink(DocumentsFolder() + "/missing/quillfen.cfg", nowhere);
    EXPECT_EQ(ErrorOf([&] { Files().WriteLines(nowhere, {"x"}); }), vberr::kPathNotFound);
    const std::string a = TempFolder() + "/a.cfg", b = TempFolder() + "/b.cfg";
    fs::create_symlink(b, a);
    fs::create_symlink(a, b);
    EXPECT_EQ(ErrorOf([&] { Files().WriteLines(a, {"x"}); }), vberr::kPathFileAccess);
    for (const std::string& link : {nowhere, a, b}) EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_FALSE(fs::exists(DocumentsFolder() + "/missing"));
}

// A relative link leads from the folder it really lies in, as the system
// follows it: when that folder is reached through a link of its own, a ".."
// in the link climbs out of the real folder, not out of the name's. The file
// written is the file read.
TEST_F(FileSystemTest, ARelativeLinkInALinkedFolderIsWrittenWhereItIsRead) {
    const std::string real = DocumentsFolder() + "/dotfiles/quillfen";
    fs::create_directories(real);
    fs::create_directories(TempFolder() + "/home");
    const std::string folder = TempFolder() + "/home/Quillfen";
    fs::create_symlink(real, folder);
    WriteFile(DocumentsFolder() + "/dotfiles/registry.ini", "old");
    fs::create_symlink("../registry.ini", real + "/registry.ini");
    // A relative link whose own path climbs back through a linked folder.
    fs::create_symlink(real, DocumentsFolder() + "/shortcut");
    WriteFile(DocumentsFolder() + "/dotfiles/symbols.ini", "old");
    fs::create_symlink("../../shortcut/../symbols.ini", real + "/symbols.ini");

    for (const char* name : {"registry.ini", "symbols.ini"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        ASSERT_EQ(Files().ReadLines(path), std::vector<std::string>{"old"});
        Files().WriteLines(path, {"new"});
        EXPECT_EQ(Files().ReadLines(path), std::vector<std::string>{"new"});
        EXPECT_TRUE(fs::is_symlink(real + "/" + name));
    }
    EXPECT_EQ(Names(TempFolder() + "/home"), std::set<std::string>{"Quillfen"});
    EXPECT_EQ(Names(DocumentsFolder()), (std::set<std::string>{"dotfiles", "shortcut"}));
}

TEST_F(FileSystemTest, AFailedAppendLeavesTheEarlierLinesWhole) {
    const std::string log = TempFolder() + "/error.log";
    Files().AppendLine(log, "first");
    long error = 0;
    {
        // Room for a few bytes of the line, not for all of it.
        testing::FullDisk full(fs::file_size(log) + 5);
        error = ErrorOf([&] { Files().AppendLine(log, "a line longer than the room that is left"); });
    }
    EXPECT_EQ(error, vberr::kDiskFull);
    EXPECT_EQ(ReadFile(log), "first\r\n");
    Files().AppendLine(log, "second");
    EXPECT_EQ(ReadFile(log), "first\r\nsecond\r\n");
}

// A file of the user's that is no plain file, or one far larger than any the
// add-in keeps: refused at once, with its name; nothing waits for a writer
// or reads without end, and nothing is written over it.
TEST_F(FileSystemTest, WhatIsNoRegularFileOrTooLargeIsRefusedByName) {
    const std::string fifo = TempFolder() + "/fifo.cfg";
    const std::string device = TempFolder() + "/zero.cfg";
    const std::string folder = TempFolder() + "/folder.cfg";
    const std::string large = TempFolder() + "/large.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", device);
    fs::create_directory(folder);
    {
        std::ofstream(large) << "x";
        fs::resize_file(large, standin::kMaxFileBytes + 1);  // sparse
    }
    bool cut = false;
    struct Case {
        const char* operation;
        std::function<void(const std::string&)> call;
        std::vector<std::string> refused;
    } cases[] = {
        {"ReadLines", [&](const std::string& p) { Files().ReadLines(p); }, {fifo, device, folder, large}},
        {"ReadBytes", [&](const std::string& p) { Files().ReadBytes(p); }, {fifo, device, folder, large}},
        {"ReadLastLines", [&](const std::string& p) { Files().ReadLastLines(p, 100, cut); }, {fifo, device, folder}},
        {"CopyFile from", [&](const std::string& p) { Files().CopyFile(p, TempFolder() + "/copy.cfg"); },
         {fifo, device, folder, large}},
        {"AppendLine", [&](const std::string& p) { Files().AppendLine(p, "line"); }, {fifo, device, folder}},
        {"WriteLines", [&](const std::string& p) { Files().WriteLines(p, {"line"}); }, {fifo, device, folder}},
        {"CopyFile to", [&](const std::string& p) { Files().CopyFile(InstallFolder() + "/quillfen.cfg", p); },
         {fifo, device, folder}},
    };
    for (const auto& c : cases) {
        for (const auto& path : c.refused) {
            SCOPED_TRACE(std::string(c.operation) + " " + path);
            const auto [number, description] = Raised([&] { c.call(path); });
            EXPECT_EQ(number, vberr::kPathFileAccess);
            EXPECT_THAT(description, HasSubstr(path));
        }
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::read_symlink(device), "/dev/zero");
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(TempFolder() + "/copy.cfg"));
}

// What WriteLines writes, ReadLines reads back: lines that would make a file
// larger than the text file limit, CR LF counted, are refused by name and
// limit before anything is replaced, also when they are the lines of a file
// with shorter line ends that was read whole.
TEST_F(FileSystemTest, TextFilesAreNeverWrittenLargerThanTheyAreRead) {
    const std::string path = TempFolder() + "/large.ini";
    // 4096 lines of 1022 characters and CR LF: the limit exactly.
    std::vector<std::string> lines(standin::kMaxTextFileBytes / 1024, std::string(1022, 'k'));
    Files().WriteLines(path, lines);
    EXPECT_EQ(fs::file_size(path), standin::kMaxTextFileBytes);
    EXPECT_EQ(Files().ReadLines(path), lines);

    const std::string before = ReadFile(path);
    lines[0] += "k";
    std::vector<std::string> lfLines(lines.size(), std::string(1023, 'k'));
    {
        // The same lines ended by LF alone are read, but not written back.
        std::string lf;
        for (const auto& l : lfLines) lf += l + "\n";
        WriteFile(TempFolder() + "/lf.ini", lf);
        EXPECT_EQ(Files().ReadLines(TempFolder() + "/lf.ini"), lfLines);
    }
    for (const auto& write : {std::pair{path, lines}, std::pair{TempFolder() + "/lf.ini", lfLines}}) {
        const std::string& target = write.first;
        const std::vector<std::string>& tooLarge = write.second;
        SCOPED_TRACE(target);
        const std::string kept = ReadFile(target);
        const auto [number, description] = Raised([&] { Files().WriteLines(target, tooLarge); });
        EXPECT_EQ(number, vberr::kPathFileAccess);
        EXPECT_THAT(description, HasSubstr(target));
        EXPECT_THAT(description, HasSubstr("4096 KB"));
        EXPECT_EQ(ReadFile(target), kept);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Names(TempFolder()), (std::set<std::string>{"large.ini", "lf.ini"}));
    EXPECT_TRUE(host().Journal().OfKind("file").size() == 1);
}

TEST_F(FileSystemTest, TheEndOfALongFileBeginsAtALineStart) {
    struct {
        const char* bytes;
        size_t maxBytes;
        std::vector<std::string> lines;
        bool cut;
    } cases[] = {
        {"one\r\ntwo\r\n", 100, {"one", "two"}, false},
        {"one\r\ntwo\r\n", 10, {"one", "two"}, false},
        {"one\r\ntwo\r\nsix\r\n", 10, {"two", "six"}, true},   // the window begins a line
        {"one\r\ntwo\r\nsix\r\n", 9, {"six"}, true},           // ... within "two"
        {"one\r\ntwo\r\nsix\r\n", 6, {"six"}, true},           // ... within a CR LF
        {"one\r\ntwo\r\nsix\r\n", 5, {"six"}, true},           // ... at the LF of one
        {"one\ntwo\rsix", 4, {"six"}, true},
        {"a line longer than the window", 6, {"window"}, true},
    };
    const std::string path = TempFolder() + "/error.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " / " + std::to_string(c.maxBytes));
        WriteFile(path, c.bytes);
        bool cut = !c.cut;
        EXPECT_EQ(Files().ReadLastLines(path, c.maxBytes, cut), c.lines);
        EXPECT_EQ(cut, c.cut);
    }
}

TEST_F(FileSystemTest, TemporaryFilesLeftByAKilledSaveAreClearedWhenTheHostStarts) {
    const std::string folder = UserFolder();
    fs::create_directories(folder);
    // Left by a save that was killed, and the save of another process that
    // is still writing (it holds its file locked).
    for (const char* name : {".qf1A2B.TMP", ".qfF.TMP", ".qfBEEF.TMP"}) WriteFile(folder + "/" + name, "half");
    const int writing = ::open((folder + "/.qfBEEF.TMP").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);
    // Not ours: the user's files, other programs' temporary files, our own
    // temporary files elsewhere.
    const std::set<std::string> others = {"quillfen.cfg", ".qfnotes.TMP", ".qf1a2b.TMP", ".qf12345.TMP",
                                          "QZT1A2B.TMP",  ".qf1A2B.tmp",  "x.qf1A2B.TMP"};
    for (const auto& name : others) WriteFile(folder + "/" + name, "keep");
    WriteFile(DocumentsFolder() + "/.qf1A2B.TMP", "not in the add-in's folder");

    RestartHost("16.0");
    std::set<std::string> expected = others;
    expected.insert(".qfBEEF.TMP");
    EXPECT_EQ(Names(folder), expected);
    EXPECT_TRUE(fs::exists(DocumentsFolder() + "/.qf1A2B.TMP"));
    ::close(writing);
    // Once the other process is gone, its file is a leftover too.
    RestartHost("16.0");
    EXPECT_EQ(Names(folder), others);
}

// A killed export leaves a temporary picture in the temporary folder (the
// bitmap it writes first, and the replace file of its content) and one in
// the picture's folder, wherever that is. They are cleared: the temporary
// folder's when the host starts, a picture folder's at the first save there,
// and the temporary files made for a prefix when asked. A file another
// process still holds stays, as in the per-user folder.
TEST_F(FileSystemTest, TemporaryPicturesOfAKilledExportAreCleared) {
    const std::string temp = TempFolder();
    const std::string pictures = DocumentsFolder() + "/My Flowcharts";
    fs::create_directories(pictures);
    for (const char* name : {".qf1A.TMP", "QZT2B.TMP", "QZTBEEF.TMP", "notes.TMP"})
        WriteFile(temp + "/" + name, "left");
    for (const char* name : {".qf3C.TMP", ".qfCAFE.TMP", "chart.png"}) WriteFile(pictures + "/" + name, "left");
    // Another process is still writing its picture and holds its bitmap.
    std::vector<int> held;
    for (const std::string& path : {pictures + "/.qfCAFE.TMP", temp + "/QZTBEEF.TMP"}) {
        held.push_back(::open(path.c_str(), O_RDONLY));
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }

    RestartHost("16.0");
    EXPECT_EQ(Names(temp), (std::set<std::string>{"QZT2B.TMP", "QZTBEEF.TMP", "notes.TMP"}));
    // This run's own temporary bitmap, written whole as the export does,
    // is held until it is deleted.
    const std::string mine = Files().CreateTempFile(temp, "QZT");
    standin::ReplaceFile(mine, "bitmap");
    EXPECT_EQ(Files().RemoveLeftoverTempFiles(temp, "QZT"), 1);
    EXPECT_EQ(Names(temp), (std::set<std::string>{"QZTBEEF.TMP", "notes.TMP", fs::path(mine).filename().string()}));

    Files().WriteBytes(pictures + "/chart.png", "picture");
    EXPECT_EQ(Names(pictures), (std::set<std::string>{".qfCAFE.TMP", "chart.png"}));

    for (int fd : held) ::close(fd);
    Files().DeleteFile(mine);
    EXPECT_EQ(Files().RemoveLeftoverTempFiles(temp, "QZT"), 1);
    EXPECT_EQ(Names(temp), std::set<std::string>{"notes.TMP"});
}

TEST_F(FileSystemTest, HostErrorNumbers) {
    EXPECT_EQ(ErrorOf([&] { Files().ReadLines(TempFolder() + "/missing.txt"); }), vberr::kFileNotFound);
    EXPECT_EQ(ErrorOf([&] { Files().ReadLines(TempFolder() + "/no/such.txt"); }), vberr::kPathNotFound);
    EXPECT_EQ(ErrorOf([&] { Files().WriteLines(TempFolder() + "/no/such.txt", {}); }), vberr::kPathNotFound);
    EXPECT_EQ(ErrorOf([&] { Files().CopyFile(TempFolder() + "/missing", TempFolder() + "/x"); }),
              vberr::kFileNotFound);
    EXPECT_EQ(ErrorOf([&] { Files().CreateDirectory(TempFolder() + "/a/b"); }), vberr::kPathNotFound);
    Files().CreateDirectories(TempFolder() + "/a/b");
    EXPECT_TRUE(Files().DirectoryExists(TempFolder() + "/a/b"));
    EXPECT_FALSE(Files().FileExists(TempFolder() + "/a/b"));
    Files().Folders().documents = "";
    EXPECT_NE(ErrorOf([&] { Files().DocumentsFolder(); }), 0);
}

// A folder standing there when it is made is success, whoever made it: two
// programs started at once on a home that does not exist yet both go on.
TEST_F(FileSystemTest, AFolderMadeMeanwhileIsMadeAndAFileInTheWayIsNamed) {
    const std::string root = TempFolder() + "/made";
    fs::create_directories(root + "/there");
    WriteFile(root + "/file", "x");
    struct Case {
        std::string path;
        std::errc error;  // errc{} for success
    };
    const Case cases[] = {
        {root + "/there", std::errc{}},
        {root + "/there/", std::errc{}},
        {root + "/new/a/b", std::errc{}},
        {root + "/file", std::errc::not_a_directory},
        {root + "/file/sub", std::errc::not_a_directory},
    };
    for (const Case& c : cases) {
        const std::error_code ec = standin::MakeFolders(c.path);
        EXPECT_TRUE(c.error == std::errc{} ? !ec : ec == c.error) << c.path << ": " << ec.message();
        EXPECT_EQ(fs::is_directory(c.path), c.error == std::errc{}) << c.path;
    }
    EXPECT_EQ(standin::MakeFolders(root + "/file").message(), "Not a directory");
    // The host's own make, as the add-in asks for its folders.
    Files().CreateDirectories(root + "/there");
    EXPECT_EQ(ErrorOf([&] { Files().CreateDirectories(root + "/file/sub"); }), vberr::kPathNotFound);

    // Several makers of one new folder at once: each finds it made.
    for (int round = 0; round < 20; ++round) {
        const std::string path = root + "/race" + std::to_string(round) + "/a/b";
        std::vector<std::thread> makers;
        std::atomic<int> failed{0};
        for (int i = 0; i < 6; ++i)
            makers.emplace_back([&] {
                if (standin::MakeFolders(path)) ++failed;
            });
        for (auto& t : makers) t.join();
        EXPECT_EQ(failed.load(), 0) << path;
    }
}

// A file made where a folder of the way belongs stops every member with the
// host's "Path not found" number, naming that file: told only "Path not
// found", the user could not tell which part of the path to mend.
TEST_F(FileSystemTest, AFileWhereAFolderBelongsIsNamedByEveryMember) {
    const std::string root = TempFolder() + "/blocked";
    const std::string file = root + "/Dovrane";
    WriteFile(file, "the user's own");
    const std::string below = file + "/Quillfen";
    bool cut = false;
    struct Case {
        const char* member;
        std::function<void()> call;
    } cases[] = {
        {"ReadLines", [&] { Files().ReadLines(below + "/quillfen.cfg"); }},
        {"ReadBytes", [&] { Files().ReadBytes(below + "/quillfen.cfg"); }},
        {"ReadLastLines", [&] { Files().ReadLastLines(below + "/error.log", 100, cut); }},
        {"AppendLine", [&] { Files().AppendLine(below + "/error.log", "line"); }},
        {"WriteLines", [&] { Files().WriteLines(below + "/quillfen.cfg", {"line"}); }},
        {"WriteBytes", [&] { Files().WriteBytes(file + "/picture.png", "bytes"); }},
        {"CopyFile", [&] { Files().CopyFile(InstallFolder() + "/quillfen.cfg", below + "/quillfen.cfg"); }},
        {"CreateDirectory", [&] { Files().CreateDirectory(below); }},
        {"CreateDirectories", [&] { Files().CreateDirectories(below + "/deeper"); }},
        {"ListFiles", [&] { Files().ListFiles(below, "*.xlt"); }},
        {"ListFiles of the file", [&] { Files().ListFiles(file, "*.xlt"); }},
        {"FileLock", [&] { standin::FileLock lock(below + "/registry.ini", 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const auto [number, description] = Raised(c.call);
        EXPECT_EQ(number, vberr::kPathNotFound);
        EXPECT_EQ(description, file + " is a file, not a folder");
    }
    // Making the folder itself where the file is: the host's access error, named.
    EXPECT_EQ(Raised([&] { Files().CreateDirectory(file); }),
              std::make_pair(long{vberr::kPathFileAccess}, file + " is a file, not a folder"));
    // A folder that is only missing stays the host's plain "Path not found".
    EXPECT_EQ(Raised([&] { Files().ReadLines(root + "/missing/quillfen.cfg"); }),
              std::make_pair(long{vberr::kPathNotFound}, std::string("Path not found")));
    EXPECT_EQ(ReadFile(file), "the user's own");
}

TEST_F(FileSystemTest, TempFilesNeverReuseAName) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string p = Files().CreateTempFile(TempFolder(), "QZT");
        EXPECT_TRUE(names.insert(p).second);
        EXPECT_EQ(fs::file_size(p), 0u);
    }
}

TEST_F(FileSystemTest, ListsMatchingFilesIgnoringCase) {
    for (const char* n : {"b.XLT", "a.xlt", "c.xlsx", "notes.txt"}) WriteFile(TempFolder() + "/" + n, "");
    fs::create_directories(TempFolder() + "/dir.xlt");
    EXPECT_EQ(Files().ListFiles(TempFolder(), "*.xlt"), (std::vector<std::string>{"a.xlt", "b.XLT"}));
    EXPECT_EQ(Files().ListFiles(TempFolder(), "?.xls?"), (std::vector<std::string>{"c.xlsx"}));
}

TEST_F(FileSystemTest, UserFoldersFollowXdg) {
    std::string home = TempFolder() + "/home";
    WriteFile(home + "/cfg/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    auto saved = [](const char* n) { return std::getenv(n) ? std::string(std::getenv(n)) : std::string("\x01"); };
    std::string oldHome = saved("HOME"), oldData = saved("XDG_DATA_HOME"), oldConfig = saved("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    auto f = standin::KnownFolders::ForUser("/opt/quillfen/share");
    EXPECT_EQ(f.appData, home + "/.local/share");
    EXPECT_EQ(f.documents, home + "/Dokumente");
    EXPECT_EQ(f.install, "/opt/quillfen/share");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(standin::KnownFolders::ForUser("").appData, "/data");
    auto fixed = standin::KnownFolders::ForUser("", "/scenario");
    EXPECT_EQ(fixed.appData, "/scenario/.local/share");
    EXPECT_EQ(fixed.documents, "/scenario/Documents");
    EXPECT_EQ(fixed.SettingsFile(), "/scenario/.local/share/Dovrane/Quillfen/registry.ini");
    // A record that is no plain file is not waited on: the default stands.
    fs::remove(home + "/cfg/user-dirs.dirs");
    ASSERT_EQ(::mkfifo((home + "/cfg/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(standin::KnownFolders::ForUser("").documents, home + "/Documents");
    auto restore = [](const char* n, const std::string& v) {
        if (v == "\x01") unsetenv(n);
        else setenv(n, v.c_str(), 1);
    };
    restore("HOME", oldHome);
    restore("XDG_DATA_HOME", oldData);
    restore("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
}  // namespace quillfen
