// The quillfen program as a user runs it: arguments, exit status, what it
// prints and the dump it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramRun.h"

namespace quillfen::app {
namespace {

namespace fs = std::filesystem;

TEST_F(ProgramRun, AHugeVersionNumberIsAMalformedLine) {
    auto r = RunScenario("version 99999999999999999999.0\nconnect\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:1: version: \"99999999999999999999.0\" is not a host version"),
              std::string::npos)
        << r.err;
}

TEST_F(ProgramRun, TextThatIsNotUtf8IsDumpedWithReplacementCharacters) {
    auto r = RunScenario("put B3 Caf\xE9 au lait\nput B4 ok\n", {"--dump", Path("state.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string dump = Read(Path("state.json"));
    EXPECT_NE(dump.find("\"Caf\xEF\xBF\xBD au lait\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"ok\""), std::string::npos);
}

TEST_F(ProgramRun, AHugeUnknownWordIsNotEchoedWhole) {
    std::string word(5 * 1024 * 1024, 'x');
    auto r = RunScenario("connect\n" + word + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:2: unknown action \"xxxx"), std::string::npos);
    EXPECT_LT(r.err.size(), 200u) << r.err.substr(0, 200);
}

TEST_F(ProgramRun, LinesEndWithCrLfOrCrLf) {
    for (const char* end : {"\r", "\n", "\r\n"}) {
        std::string e = end;
        auto r = RunScenario("# ends" + e + "put B3 one" + e + "put B4 two" + e + "fly" + e);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("scenario.qfs:4: unknown action \"fly\""), std::string::npos) << r.err;
    }
}

TEST_F(ProgramRun, BadArgumentsNameWhatIsWrongAndExitWith2) {
    fs::create_directories(Path("afolder"));
    Write(Path("afile"), "x");
    Write(Path("ok.qfs"), "put B3 one\n");
    Write(Path("secret.qfs"), "put B3 one\n");
    fs::permissions(Path("secret.qfs"), fs::perms::none);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{}, "say what to run: quillfen run SCENARIO.qfs"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"run", Path("ok.qfs"), "--bogus"}, "unknown option --bogus"},
        {{"run", Path("ok.qfs"), "--home"}, "--home needs a folder"},
        {{"run", Path("ok.qfs"), "--home", "--dump", "x.json"}, "--home needs a folder"},
        {{"run", Path("ok.qfs"), "--out"}, "--out needs a folder"},
        {{"run", Path("ok.qfs"), "--home", "a", "--home", "b"}, "--home is given twice"},
        {{Path("ok.qfs"), "--home", "h"}, "did you mean: quillfen run " + Path("ok.qfs") + " --home h"},
        {{"walk", Path("ok.qfs")}, "unknown command walk; the command is run"},
        {{"run"}, "run needs a scenario"},
        {{"run", Path("ok.qfs"), Path("afile")}, "one scenario at a time"},
        {{"run", Path("afolder")}, "afolder is a folder, not a scenario"},
        {{"run", Path("missing.qfs")}, "cannot read " },
        {{"run", Path("ok.qfs"), "--home", Path("afile")}, "afile is not a folder"},
        {{"run", Path("ok.qfs"), "--home", "/proc/quillfen-home"}, "--home /proc/quillfen-home cannot be made"},
        {{"run", Path("ok.qfs"), "--out", Path("afile")}, "--out " },
        {{"run", Path("ok.qfs"), "--dump", Path("nofolder/state.json")}, "the folder "},
        {{"run", Path("ok.qfs"), "--dump", Path("afolder")}, "afolder is a folder"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(c.args);
        EXPECT_EQ(r.status, 2) << (c.args.empty() ? "" : c.args.back());
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A scenario that cannot be read is named with the reason.
    auto r = RunProgram({"run", Path("missing.qfs")});
    EXPECT_NE(r.err.find("cannot read " + Path("missing.qfs") + ": No such file or directory"), std::string::npos)
        << r.err;
    if (::geteuid() != 0) {
        r = RunProgram({"run", Path("secret.qfs")});
        EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    }
}

// A folder the program cannot make is named with the system's reason; one
// that stands there by the time it is made (another program made it) is
// no problem.
TEST_F(ProgramRun, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    Write(Path("ok.qfs"), "put B3 one\n");
    Write(Path("afile"), "x");
    fs::create_directories(Path("locked"));
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* option;
        std::string folder;
        std::string says;
        bool asRoot;  // the case holds for root too
    };
    const Case cases[] = {
        {"--out", Path("afile/pictures"), "Not a directory", true},
        {"--home", Path("afile/home"), "Not a directory", true},
        {"--out", Path("locked/pictures"), "Permission denied", false},
        {"--home", Path("locked/home"), "Permission denied", false},
    };
    for (const Case& c : cases) {
        if (!c.asRoot && ::geteuid() == 0) continue;
        auto r = RunProgram({"run", Path("ok.qfs"), c.option, c.folder});
        EXPECT_EQ(r.status, 2) << c.folder;
        EXPECT_EQ(r.err, "quillfen: " + std::string(c.option) + " " + c.folder + " cannot be made as a folder: " + c.says + "\n");
    }
    fs::permissions(Path("locked"), fs::perms::owner_all);
    // Folders that are there already, nested ones made at once.
    fs::create_directories(Path("there"));
    auto r = RunProgram({"run", Path("ok.qfs"), "--home", Path("there"), "--out", Path("new/a/b")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(Path("new/a/b")));
}

TEST_F(ProgramRun, AMistypedOptionOrCommandIsNamedWithTheCloseOnes) {
    Write(Path("ok.qfs"), "put B3 one\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"run", Path("ok.qfs"), "--ouput", "out"}, "unknown option --ouput; did you mean --out?"},
        {{"run", Path("ok.qfs"), "--hmoe", "h"}, "unknown option --hmoe; did you mean --home?"},
        {{"--verison"}, "unknown option --verison; did you mean --version?"},
        {{"rnu", Path("ok.qfs")}, "unknown command rnu; did you mean run? the command is run"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find("quillfen: " + c.says + "\n"), std::string::npos) << r.err;
    }
}

// What is read before anything runs is bounded: a scenario larger than
// any a user writes is refused, from a file or standard input alike, once
// the limit is passed.
TEST_F(ProgramRun, AScenarioOverTheLimitIsRefusedNamingItAndTheLimit) {
    constexpr size_t kLimit = size_t{16} << 20;
    // One byte over, however it is split into lines.
    std::string script;
    const std::string line = "put A1 x\n";
    while (script.size() <= kLimit) script += line;
    script.resize(kLimit + 1);
    Write(Path("huge.qfs"), script);
    auto r = RunProgram({"run", "huge.qfs", "--home", Path("home")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quillfen: the scenario huge.qfs is larger than 16 MB (16,777,216 bytes), the most a scenario may "
                     "be\n");
    r = RunProgram({"run", "-", "--home", Path("home")}, {}, Path("huge.qfs"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the scenario on standard input is larger than 16 MB"), std::string::npos) << r.err;
    // At the limit it is read (a comment, to be quick to run).
    Write(Path("huge.qfs"), "#" + std::string(kLimit - 2, 'x') + "\n");
    r = RunProgram({"run", "huge.qfs", "--home", Path("home")});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
}

// Whether --home and --out can hold files is asked without writing there:
// a file of the user's that has the name a probe would take stays.
TEST_F(ProgramRun, TheCheckOfTheFoldersTouchesNoFileInThem) {
    for (const char* folder : {"home", "out"}) {
        fs::create_directories(Path(folder));
        Write(Path(folder) + "/.quillfen-probe", "the user's own");
    }
    Write(Path("ok.qfs"), "put B3 one\n");
    auto r = RunProgram({"run", "ok.qfs", "--home", Path("home"), "--out", Path("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* folder : {"home", "out"}) EXPECT_EQ(Read(Path(folder) + "/.quillfen-probe"), "the user's own");
    if (::geteuid() != 0) {
        fs::create_directories(Path("locked"));
        fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        r = RunProgram({"run", "ok.qfs", "--out", Path("locked")});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--out " + Path("locked") + " is a folder where no file can be written: Permission denied"),
                  std::string::npos)
            << r.err;
        fs::permissions(Path("locked"), fs::perms::owner_all);
    }
}

TEST_F(ProgramRun, VersionNamesTheProgramsVersion) {
    auto r = RunProgram({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("quillfen ", 0), 0u) << r.out;
    EXPECT_TRUE(r.out.size() > 9 && std::isdigit(static_cast<unsigned char>(r.out[9]))) << r.out;
}

TEST_F(ProgramRun, AScenarioIsReadFromStandardInputAndNamedStdin) {
    Write(Path("piped.qfs"), "put B3 one\ndump piped.json\nfly\n");
    auto r = RunProgram({"run", "-", "--home", Path("home")}, {}, Path("piped.qfs"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("stdin:3: unknown action \"fly\""), std::string::npos) << r.err;
    Write(Path("piped.qfs"), "put B3 one\ndump piped.json\n");
    r = RunProgram({"run", "-", "--home", Path("home")}, {}, Path("piped.qfs"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read(Path("piped.json")).find("\"one\""), std::string::npos);
}

// Nothing runs until every line has been read: each malformed one is named.
TEST_F(ProgramRun, EveryMalformedLineIsNamedAndNothingRuns) {
    auto r = RunScenario("dump first.json\nfly\nput AA0 x\nput B3 fine\nclick stratflowcharting\n");
    EXPECT_EQ(r.status, 1);
    for (const char* said : {"scenario.qfs:2: unknown action \"fly\"", "scenario.qfs:3: put: \"AA0\" has no row 0",
                             "scenario.qfs:5: click: \"stratflowcharting\" is not a command word; did you mean "
                             "startflowcharting?"})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << " in " << r.err;
    EXPECT_FALSE(fs::exists(Path("first.json")));
    EXPECT_EQ(r.out, "");
    // A file that is no scenario at all is not echoed line by line.
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += "fly " + std::to_string(i) + "\n";
    r = RunScenario(garbage);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:20: unknown action \"fly\""), std::string::npos) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.find("scenario.qfs:21: "), std::string::npos);
    EXPECT_NE(r.err.find("scenario.qfs: and 4980 more malformed lines"), std::string::npos);
}

TEST_F(ProgramRun, ADumpThatCouldNotBeWrittenIsRefusedBeforeTheScenarioRuns) {
    auto r = RunScenario("dump first.json\n", {"--dump", Path("nofolder/state.json")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--dump " + Path("nofolder/state.json") + " cannot be written: the folder " +
                         Path("nofolder") + " does not exist"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(Path("first.json")));
}

// --out is where the scenario's relative paths start, written or read; the
// folder is made; without it they start at the current folder.
TEST_F(ProgramRun, TheScenariosRelativePathsStartAtTheOutputFolder) {
    const std::string script =
        "connect\nanswer frmStart click cmdOK\nclick startflowcharting\nenter One\n"
        "answer frmTerminator click cmdCancel\nclick stopflowcharting\n"
        "answer frmExport click cmdSave\nsavefile chart.png png\nclick savepicture\n"
        "shape picture B20 chart.png\ndump state.json\n";
    auto r = RunScenario(script, {"--out", Path("out/pictures")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("out/pictures/chart.png")));
    EXPECT_NE(Read(Path("out/pictures/state.json")).find("\"Picture "), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("chart.png")));
    fs::remove_all(Path("home"));
    r = RunScenario(script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("chart.png")));
    EXPECT_TRUE(fs::exists(Path("state.json")));
}

// An installed copy reads its data beside itself, wherever it is, and says
// what to do when it is missing.
TEST_F(ProgramRun, TheProgramFindsItsDataBesideItsOwnFolder) {
    const std::string script = "shape add 61 B2 Step\ndump state.json\n";
    const std::string program = InstallCopy("opt");
    Write(Path("scenario.qfs"), script);
    auto r = RunProgram({"run", "scenario.qfs", "--home", Path("home")}, {}, "", program);
    EXPECT_EQ(r.status, 0) << r.err;
    // The host's shape geometry is compiled into the program: an install
    // without the definitions it was compiled from draws all the same.
    const std::string bare = InstallCopy("bare", {"presetShapeDefinitions.xml", "autoshape-types.tsv"});
    r = RunProgram({"run", "scenario.qfs", "--home", Path("home-bare")}, {}, "", bare);
    EXPECT_EQ(r.status, 0) << r.err;
    fs::create_directories(Path("lone/bin"));
    fs::copy_file(program, Path("lone/bin/quillfen"));
    r = RunProgram({"run", "scenario.qfs"}, {}, "", Path("lone/bin/quillfen"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the data folder " + Path("lone/share/quillfen") + " is missing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cmake --install"), std::string::npos) << r.err;
}

// The add-in's own install files are the add-in's to look for: without
// quillfen.cfg the run goes on until the add-in says it cannot find it.
TEST_F(ProgramRun, AMissingAddInInstallFileIsReportedByTheAddIn) {
    const std::string program = InstallCopy("opt", {"quillfen.cfg"});
    Write(Path("scenario.qfs"), "connect\nanswer frmStart click cmdOK\nclick startflowcharting\n");
    auto r = RunProgram({"run", "scenario.qfs", "--home", Path("home")}, {}, "", program);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("scenario.qfs:3: message box \"Cannot Locate Critical File\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The original Quillfen configuration file cannot be found."), std::string::npos) << r.err;
}

// libgsf (with GLib, gio and libxml2) and FreeImage (with its codecs) cost a
// run most of its start-up: the loader's own log shows each is loaded only
// by a run that needs it, libgsf to read a template (the start dialog lists
// them) and FreeImage to write a picture.
TEST_F(ProgramRun, TheTemplateAndPictureLibrariesAreLoadedOnlyWhenNeeded) {
    const std::string chart =
        "connect\nanswer frmStart click cmdOK\nclick startflowcharting\nenter One\n"
        "answer frmTerminator click cmdCancel\nclick stopflowcharting\n";
    struct Case {
        std::string script;
        bool templates;
        bool pictures;
    };
    const Case cases[] = {
        {"connect\nput B3 Order received\nselect B3\ndisconnect\n", false, false},
        {chart, true, false},
        {chart + "answer frmExport click cmdSave\nsavefile " + Path("chart.png") + " png\nclick savepicture\n", true,
         true},
    };
    for (const Case& c : cases) {
        fs::remove_all(Path("home"));
        fs::remove_all(Path("ld"));
        fs::create_directories(Path("ld"));
        auto r = RunScenario("version 16.0\n" + c.script, {}, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + Path("ld/log")});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string log;
        for (const auto& f : fs::directory_iterator(Path("ld"))) log += Read(f.path().string());
        ASSERT_NE(log.find("file=libc.so"), std::string::npos) << "no loader log";
        EXPECT_EQ(log.find("file=libgsf-1.so") != std::string::npos, c.templates) << c.script;
        EXPECT_EQ(log.find("file=libfreeimage.so") != std::string::npos, c.pictures) << c.script;
    }
    EXPECT_TRUE(fs::exists(Path("chart.png")));
}

// A user's pictures are read by their formats' own libraries and the
// program's readers, in the decoding child and in the process: inserting a
// picture of every format loads libjpeg, libtiff and libwebp, and FreeImage
// in no process of the run (a decoding child logs to its parent's log).
TEST_F(ProgramRun, NoProcessOfARunReadsAPictureWithFreeImage) {
    const char* source = std::getenv("QF_SOURCE_DIR");
    const fs::path seeds = fs::path(source != nullptr ? source : QF_RESOURCES_DIR "/..") / "fuzz" / "corpus";
    std::string script = "connect\n";
    int row = 2;
    for (const char* seed : {"decode_png/seed.png", "decode_jpeg/seed.jpg", "decode_jpeg/cmyk.jpg", "decode_gif/seed.gif",
                             "decode_bmp/seed.bmp", "decode_tiff/seed.tif", "decode_tiff/jpeg.tif",
                             "decode_ico/seed.ico", "decode_ico/png.ico", "decode_webp/seed.webp",
                             "decode_webp/animated.webp"}) {
        const std::string name = fs::path(seed).filename().string();
        fs::copy_file(seeds / seed, Path(name), fs::copy_options::overwrite_existing);
        script += "shape picture B" + std::to_string(row++) + " " + name + "\n";
    }
    fs::create_directories(Path("ld"));
    auto r = RunScenario(script, {}, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + Path("ld/log")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log;
    for (const auto& f : fs::directory_iterator(Path("ld"))) log += Read(f.path().string());
    for (const char* library : {"file=libjpeg.so", "file=libtiff.so", "file=libwebp.so"})
        EXPECT_NE(log.find(library), std::string::npos) << library;
    EXPECT_EQ(log.find("file=libfreeimage.so"), std::string::npos);
}

TEST_F(ProgramRun, HelpNamesTheReference) {
    auto r = RunProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("docs/scenarios.md"), std::string::npos) << r.out;
}

// In the build tree the help pages are the checkout's, reached through the
// data folder's link; a copy of the program without a data folder says
// where they are kept.
TEST_F(ProgramRun, HelpNamesTheHelpPages) {
    auto r = RunProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    const std::string pages = fs::canonical(QF_RESOURCES_DIR "/help/contents.html").string();
    EXPECT_NE(r.out.find("\n  " + pages + "\n"), std::string::npos) << r.out;
    fs::create_directories(Path("lone/bin"));
    fs::copy_file(QF_QUILLFEN_EXE, Path("lone/bin/quillfen"));
    r = RunProgram({"--help"}, {}, "", Path("lone/bin/quillfen"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n  resources/help/contents.html in the source tree (installed in "
                         "PREFIX/share/quillfen/help)\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace quillfen::app
