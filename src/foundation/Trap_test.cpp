#include "foundation/Trap.h"

#include <gmock/gmock.h>

#include "foundation/MGlobalVariables.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/ScriptFailure.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class TrapTest : public testing::StandinTest {
protected:
    // The error log in the user folder, which gets a line for each trapped error.
    std::string Log() { return ReadFile(UserFolder() + "/error.log"); }
};

TEST_F(TrapTest, ReturnsTheBodysResultOrTheZeroValue) {
    EXPECT_EQ(Trap({"M", "P"}, 0, [] { return 7; }), 7);
    EXPECT_EQ(Trap({"M", "P"}, -1, []() -> int { throw VbError(13, "Type mismatch"); }), -1);
    EXPECT_THAT(Log(), HasSubstr(" [Error]; M.P; Error 13: Type mismatch (P); "));
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "Type mismatch (P)");
}

// Each case is a site and error number with the message kept. The default appends the procedure
// verbatim, even with a comma; an empty string appends nothing; a given text replaces the default;
// number 9999 gets nothing appended.
TEST_F(TrapTest, AppendedTextFollowsTheSite) {
    struct {
        TrapSite site;
        long number;
        const char* kept;
    } cases[] = {
        {{"M", "P"}, 5, "boom (P)"},
        {{"MGlobalVariables", "SetGlobalRowHeight, 100"}, 5, "boom (SetGlobalRowHeight, 100)"},
        {{"M", "P", kLogOnly, std::string()}, 5, "boom"},
        {{"M", "P", kLogOnly, std::string(" (Other)")}, 5, "boom (Other)"},
        {{"M", "P"}, 9999, "boom"},
    };
    for (const auto& c : cases) {
        // Cleared before each case so the message checked is the one this case kept.
        MErrorHandler::Reset();
        Trap(c.site, [&] { throw VbError(c.number, "boom"); });
        EXPECT_EQ(MErrorHandler::LastErrorMessage(), c.kept);
    }
}

TEST_F(TrapTest, BodyCanReportItsStep) {
    Trap({"CFlowLineAdder", "AddDefaultFlowLine"}, [](TrapScope& scope) {
        // Set before throwing, so the trap appends this step text instead of the default.
        scope.appended = " (AddDefaultFlowLine - Line 3)";
        throw VbError(1004, "Refused");
    });
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "Refused (AddDefaultFlowLine - Line 3)");
}

TEST_F(TrapTest, EntryPointShowsTheBox) {
    host().QueueMsgBox(ui::vbOK, "Quillfen");
    EXPECT_FALSE(Trap({"CEventHandler", "Run", kEntryPoint}, [] { throw VbError(1004, "No"); }));
    EXPECT_THAT(host().Journal().OfKind("msgbox").at(0).text, HasSubstr("No (Run)"));
    EXPECT_THAT(Log(), HasSubstr(" Entry point - [Error]; CEventHandler.Run; Error 1004: No (Run); "));
}

TEST_F(TrapTest, AKeptMessageBelongsToTheHostCallThatKeptIt) {
    const auto fails = [](const char* procedure, long number, const char* description, bool entry) {
        return [=] { Trap({"M", procedure, entry}, [&] { throw VbError(number, description); }); };
    };
    // One call: an inner step fails and its caller reports it as already
    // reported; the box tells the inner failure.
    host().QueueMsgBox(ui::vbOK, "Quillfen");
    Trap({"M", "Command", kEntryPoint}, [&] {
        fails("Step", 5, "Inner failure", kLogOnly)();
        // The outer error says the failure is already reported, so the box shows the inner step's
        // message instead.
        throw VbError(vberr::kAlreadyReported, "Already reported");
    });
    EXPECT_THAT(host().Journal().OfKind("msgbox").at(0).text, HasSubstr("Inner failure (Step)"));

    // A call that ends with its failure unreported (an event that only logs),
    // then an unrelated failure in a later call: the later box and log line
    // tell the later failure.
    fails("Change", 1004, "Shape refused", kLogOnly)();
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "Shape refused (Change)");
    host().QueueMsgBox(ui::vbOK, "Quillfen");
    // Starts a new host call, so the message kept by the earlier call is dropped before this
    // failure is reported.
    fails("Later", 70, "Permission denied", kEntryPoint)();
    EXPECT_THAT(host().Journal().OfKind("msgbox").at(1).text, HasSubstr("Permission denied (Later)"));
    EXPECT_THAT(host().Journal().OfKind("msgbox").at(1).text, Not(HasSubstr("Shape refused")));
    EXPECT_THAT(Log(), HasSubstr("Entry point - [Error]; M.Later; Error 70: Permission denied (Later); "));
    // Reporting at the entry point leaves no message kept.
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

TEST_F(TrapTest, OnlyHostErrorsAreTrapped) {
    // Failures other than VbError pass through the trap to the caller.
    EXPECT_THROW(Trap({"M", "P"}, [] { throw standin::ScriptFailure("unscripted"); }), standin::ScriptFailure);
    EXPECT_TRUE(Trap({"M", "P"}, [] {}));
}

TEST_F(TrapTest, WithoutTheApplicationAnEntryPointDoesNothing) {
    MGlobalVariables::ExcelApp = nullptr;
    bool ran = false;
    EXPECT_EQ(Trap({"CEventHandler", "Run", kEntryPoint, std::nullopt, true}, -1, [&] {
                  ran = true;
                  return 1;
              }),
              -1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
    // Procedures that do not need it still run (the connection sets it).
    EXPECT_TRUE(Trap({"dsrConnect", "OnConnection", kEntryPoint}, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(TrapTest, IgnoreErrorsGoesOn) {
    int steps = 0;
    EXPECT_FALSE(IgnoreErrors([&] {
        ++steps;
        throw VbError(5, "x");
    }));
    EXPECT_TRUE(IgnoreErrors([&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    // Ignored errors are neither logged nor kept.
    EXPECT_EQ(MErrorHandler::LastErrorMessage(), "");
}

}  // namespace
}  // namespace quillfen
