/*
 * Checks the error handler against a simulated host: each test calls HandleError or LogEvent, then
 * reads back the error.log text, the message boxes recorded in the host's journal and the message
 * the handler keeps between calls. The fixture's helpers read the log whole or as lines and build
 * the exact text of the error box. The cases cover the layout of a log line, which reports show a
 * box, how an inner failure's message is kept until an entry point shows it, and user breaks. They
 * also cover the OS name table, locale separators in the time stamp, where the log goes when
 * folders are missing, and ReadLogText.
 */
#include "foundation/MErrorHandler.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/MGlobalVariables.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/SystemInfo.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using ::testing::HasSubstr;

class MErrorHandlerTest : public testing::StandinTest {
protected:
    // Reads the log in the per-user folder; the test for an empty application-data path reads the
    // install folder instead.
    std::string Log() { return ReadFile(UserFolder() + "/error.log"); }
    std::vector<std::string> LogLines() { return standin::FileSystem::SplitLines(Log()); }
    // Only the journal entries of kind "msgbox": the boxes the handler showed, in the order they
    // were shown.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
    // The full box text around a message, with CRLF breaks and the support contact taken from
    // MErrorHandler, so the expectation follows that constant.
    static std::string Box(const std::string& message) {
        return "We're sorry, but Quillfen has experienced the following problem:\r\n\r\n" + message +
               "\r\n\r\nPlease contact " + MErrorHandler::kSupportContact + " for assistance.";
    }
    // Reports the error as raised in procedure `proc` of module "Mod"; `entry` marks the procedure
    // as an entry point, and only entry points show a box.
    void Handle(long number, const std::string& description, const std::string& proc, bool entry) {
        MErrorHandler::HandleError(VbError(number, description), "Mod", proc, "", entry);
    }
};

TEST_F(MErrorHandlerTest, EventLineHasTheExactLayout) {
    // With host version 12.0 and Windows 5.1, the line ends in "Excel: 12.0; Windows XP". Every
    // test expects the same time stamp, so the fixture's clock is fixed.
    RestartHost("12.0");
    host().System().SetVersion({5, 1, 2600, 2});
    MErrorHandler::LogEvent("CInteractiveFlowcharter", "AddFlowLineConnector", "Shape count < 2");
    EXPECT_EQ(Log(),
              "03/05/08 09:41:07 [Event]; CInteractiveFlowcharter.AddFlowLineConnector; Shape count < 2; ; "
              "Quillfen: 1.0.0; Excel: 12.0; Windows XP\r\n");
    // An event is only logged: it shows no box and keeps no message.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(MErrorHandlerTest, ErrorLinesMarkEntryPointsOnlyAndTellTheirOwnError) {
    // One answer is queued, for the one box expected from the entry-point report.
    host().QueueMsgBox(ui::vbOK);
    Handle(5, "Invalid procedure call or argument (Inner)", "Inner", false);
    // Number 9999 is a failure already reported, so its line repeats the kept Inner message
    // instead of its own description.
    Handle(9999, "Application-defined or object-defined error", "Middle", false);
    Handle(1004, "Refused (Outer)", "Outer", true);
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "03/05/08 09:41:07 [Error]; Mod.Inner; Error 5: Invalid procedure call or argument (Inner); ; "
              "Quillfen: 1.0.0; Excel: 16.0; Windows Vista");
    // A step already reported: the failure that made it so.
    EXPECT_EQ(lines[1],
              "03/05/08 09:41:07 [Error]; Mod.Middle; Error 9999: Invalid procedure call or argument (Inner); ; "
              "Quillfen: 1.0.0; Excel: 16.0; Windows Vista");
    // A later, other error is logged as itself, not with the kept message.
    EXPECT_EQ(lines[2],
              "03/05/08 09:41:07 Entry point - [Error]; Mod.Outer; Error 1004: Refused (Outer); ; "
              "Quillfen: 1.0.0; Excel: 16.0; Windows Vista");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillfen");
    // The box shows the kept inner message, not the entry point's own description.
    EXPECT_EQ(boxes[0].text, Box("Invalid procedure call or argument (Inner)"));
    EXPECT_EQ(boxes[0].Detail("icon"), "critical");
    EXPECT_EQ(boxes[0].Detail("buttons"), "OK");
    // Showing the box clears the kept message.
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

// Sequences of reports: (number, entry point) steps, then the boxes shown
// and the message kept at the end.
TEST_F(MErrorHandlerTest, KeptMessageStateMachine) {
    // One report: the error number and whether the reporting procedure is an entry point.
    struct Step {
        long number;
        bool entry;
    };
    // The boxes list holds messages, which are wrapped with Box() before they are compared; kept
    // is LastErrorMessage() after the last step.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> boxes;
        std::string kept;
    } cases[] = {
        {"entry point with nothing kept", {{5, true}}, {"E1 (P1)"}, ""},
        {"inner failure stays kept", {{5, false}}, {}, "E1 (P1)"},
        {"inner then entry shows the inner message", {{5, false}, {7, true}}, {"E1 (P1)"}, ""},
        {"kept message surfaces much later", {{5, false}, {6, false}, {9, true}}, {"E1 (P1)"}, ""},
        {"user break in an entry point shows nothing", {{18, true}}, {}, ""},
        {"user break replaces a kept message", {{5, false}, {18, false}, {7, true}}, {}, ""},
        {"user break kept by an inner procedure", {{18, false}}, {}, "UserCancel"},
        {"already reported carries the first message", {{5, false}, {9999, true}}, {"E1 (P1)"}, ""},
        {"boxes one after another", {{5, true}, {6, true}}, {"E1 (P1)", "E2 (P2)"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a cleared handler and journal, so a message kept by one case
        // cannot surface in the next.
        MErrorHandler::Reset();
        host().Journal().Clear();
        // One OK answer is queued for each box the case expects.
        for (size_t i = 0; i < c.boxes.size(); ++i) host().QueueMsgBox(ui::vbOK);
        int n = 0;
        for (const auto& s : c.steps) {
            ++n;
            std::string proc = "P" + std::to_string(n);
            // Step n reports from Pn with "En (Pn)", so a box text names the step whose message
            // surfaced; for example "E1 (P1)" in a three-step case means the first step's message
            // was kept until the end.
            std::string description =
                s.number == 9999 ? "Already reported" : "E" + std::to_string(n) + " (" + proc + ")";
            Handle(s.number, description, proc, s.entry);
        }
        std::vector<std::string> shown;
        for (const auto& b : Boxes()) shown.push_back(b.text);
        std::vector<std::string> expected;
        for (const auto& m : c.boxes) expected.push_back(Box(m));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(MErrorHandler::LastErrorMessage(), c.kept);
    }
}

// A user break (number 18) is logged with "UserCancel" in place of its description.
TEST_F(MErrorHandlerTest, UserBreakLineCarriesUserCancel) {
    Handle(18, "User break (Proc)", "Proc", true);
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(" Entry point - [Error]; Mod.Proc; Error 18: UserCancel; ; "));
}

// Screen updating is switched off first and appending to the log is made to fail with 70. The
// handler still returns false instead of raising, and screen updating is on afterwards.
TEST_F(MErrorHandlerTest, SwitchesScreenUpdatingOnAndNeverRaises) {
    app().SetScreenUpdating(false);
    host().Fail("FileSystem.AppendLine", 70, "Permission denied");
    EXPECT_FALSE(MErrorHandler::HandleError(VbError(5, "x"), "Mod", "Proc", "", false));
    EXPECT_TRUE(app().ScreenUpdating());
}

TEST_F(MErrorHandlerTest, WorksWithoutTheApplicationObject) {
    // With no application object the handler still logs and shows its box; only the host version
    // field is left empty.
    MGlobalVariables::ExcelApp = nullptr;
    host().QueueMsgBox(ui::vbOK);
    EXPECT_FALSE(MErrorHandler::HandleError(VbError(5, "Failed (Connect)"), "dsrConnect", "Connect", "", true));
    EXPECT_THAT(Log(), HasSubstr("; Excel: ; Windows Vista"));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MErrorHandlerTest, WindowsNames) {
    struct {
        long major, minor, platform;
        const char* name;
    } cases[] = {{3, 51, 2, "Windows NT 3.x"}, {3, 10, 1, "Windows 3.x"}, {4, 0, 2, "Windows NT 4.0"},
                 {4, 0, 1, "Windows 95"},      {4, 10, 1, "Windows 98"}, {4, 90, 1, "Windows 98"},
                 {5, 0, 2, "Windows 2000"},    {5, 1, 2, "Windows XP"},  {5, 2, 2, "Windows XP x64"},
                 {6, 0, 2, "Windows Vista"},   {6, 1, 2, "Windows Vista"}, {10, 0, 2, "Windows Unknown"},
                 {0, 0, 0, "Windows Unknown"}};
    for (const auto& c : cases) {
        host().System().SetVersion({c.major, c.minor, 0, c.platform});
        EXPECT_EQ(MErrorHandler::GetOSName(), c.name) << c.major << "." << c.minor;
        EXPECT_EQ(MErrorHandler::GetOSMajorVersion(), c.major);
    }
    // When the version query fails, the name falls back to "Windows Unknown" and the major version
    // to 0.
    host().Fail("GetVersionEx", 5, "failed");
    EXPECT_EQ(MErrorHandler::GetOSName(), "Windows Unknown");
    EXPECT_EQ(MErrorHandler::GetOSMajorVersion(), 0);
}

TEST_F(MErrorHandlerTest, TimeStampUsesTheLocaleSeparators) {
    // With the locale's separators set, the date is written as month, day and two-digit year
    // joined by '.', and the time with ':'.
    host().System().SetLocale({',', '.', '.', ':'});
    host().System().FixClock({2011, 12, 24, 18, 5, 9});
    MErrorHandler::LogEvent("M", "P", "T");
    EXPECT_THAT(Log(), ::testing::StartsWith("12.24.11 18:05:09 [Event]; M.P; T; ; "));
}

TEST_F(MErrorHandlerTest, LogGoesToTheInstallFolderWithoutAppData) {
    // An empty application-data path sends the log to a fixed subfolder of the install folder.
    host().Files().Folders().appData = "";
    MErrorHandler::LogEvent("M", "P", "T");
    EXPECT_THAT(ReadFile(InstallFolder() + "/Dovrane/Quillfen/error.log"), HasSubstr("[Event]; M.P; T; "));
}

// A new user's home has no application-data folder yet: the folder query
// makes it, so the first lines (logged before anything else made the
// per-user folder) are kept, not lost. One that cannot be made is no
// folder: the log goes to the install folder then.
TEST_F(MErrorHandlerTest, TheFirstLinesInAFreshHomeAreKept) {
    // Removing the folder makes the first LogEvent the call that has to create it.
    std::filesystem::remove_all(AppDataFolder());
    MErrorHandler::LogEvent("dsrConnect", "AddinInstance_OnConnection", "Install file missing: x");
    Handle(53, "File not found (Inner)", "Inner", false);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("[Event]; dsrConnect.AddinInstance_OnConnection; Install file missing: x; "));
    EXPECT_THAT(lines[1], HasSubstr("[Error]; Mod.Inner; Error 53: File not found (Inner); "));

    // A plain file where a folder should be makes the application-data path impossible to create.
    WriteFile(TempFolder() + "/not-a-folder", "");
    host().Files().Folders().appData = TempFolder() + "/not-a-folder/share";
    MErrorHandler::LogEvent("M", "P", "T");
    EXPECT_THAT(ReadFile(InstallFolder() + "/Dovrane/Quillfen/error.log"), HasSubstr("[Event]; M.P; T; "));
}

TEST_F(MErrorHandlerTest, ReadingTheLogBeforeAnythingWasLogged) {
    // With no log file, ReadLogText returns empty after a box with no icon that says only "File
    // not found".
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(MErrorHandler::ReadLogText(), "");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillfen");
    EXPECT_EQ(boxes[0].text, "File not found");
    EXPECT_EQ(boxes[0].Detail("icon"), "none");
}

TEST_F(MErrorHandlerTest, ReadLogTextTrimsLinesAndReadsAnyLineEnd) {
    // CR, LF and CRLF each end a line. Every line is trimmed and joined again with CRLF, and a
    // later LogEvent appends after "four".
    WriteFile(UserFolder() + "/error.log", "  one  \r\ntwo\rthree\n four\n");
    EXPECT_EQ(MErrorHandler::ReadLogText(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    MErrorHandler::LogEvent("M", "P", "T");
    EXPECT_THAT(MErrorHandler::ReadLogText(), HasSubstr("four\r\n03/05/08 09:41:07 [Event]; M.P; T; ; "));
}

}  // namespace
}  // namespace quillfen
