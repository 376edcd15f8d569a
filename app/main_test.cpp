// The quillfen program as a user runs it: arguments, exit status, what it
// prints and the dump it writes.
#include <gtest/gtest.h>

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
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"run", Path("afolder")}, "afolder is a folder, not a scenario"},
        {{"run", Path("missing.qfs")}, "cannot read"},
        {{"run", Path("ok.qfs"), "--home", Path("afile")}, "afile is not a folder"},
        {{"run", Path("ok.qfs"), "--home", "/proc/quillfen-home"}, "--home /proc/quillfen-home cannot be made"},
        {{"run"}, "usage"},
        {{"walk", Path("ok.qfs")}, "usage"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(c.args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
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

TEST_F(ProgramRun, HelpNamesTheReference) {
    auto r = RunProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("docs/scenarios.md"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quillfen::app
