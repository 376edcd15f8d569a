#pragma once

#include <cstddef>
#include <string>

#include "runtime/VbError.h"

// The one place failures end up: the error log, the kept first unreported
// message, and the error box of entry points.
namespace quillfen::MErrorHandler {

// Marks a failure of a called step that has already been reported.
constexpr long ErrAlreadyReported = vberr::kAlreadyReported;

// The add-in's own version, as the log, the About box and the update page
// give it.
inline constexpr int kAddinMajor = 1;
inline constexpr int kAddinMinor = 0;
inline constexpr int kAddinRevision = 0;

// Where the error boxes send the user.
inline constexpr const char* kSupportContact = "support@dovrane.example";

// Handles a trapped error: logs it with its own description, keeps the
// first unreported message and, for an entry point, shows it. `err` is the
// error being handled, with the failing procedure's name already appended
// to its description. Never raises; always returns False (the failing
// statement is not retried).
// Safe to call before the host's application object is set or after it is
// gone.
bool HandleError(const VbError& err, const std::string& ModuleName, const std::string& ProcedureName,
                 const std::string& Text, bool IsEntryPoint);

// Appends an event line; never raises, shows nothing.
void LogEvent(const std::string& ModuleName, const std::string& ProcedureName, const std::string& Text);

// The log for display; a box and an empty text when it cannot be read. The
// log is only ever appended to, so it may grow without end: of a longer one
// only the last kLogTextBytes (some 7,000 lines) are read, after a line that
// says so and where the whole log is.
inline constexpr std::size_t kLogTextBytes = std::size_t{1} << 20;
std::string ReadLogText();

// The operating system's major version (0 when the query fails).
long GetOSMajorVersion();

// Helpers of the above, public for the tests.
void WriteLogLine(const std::string& FilePath, const std::string& LineText, bool IsEntryPoint);
std::string GetSystemInfo();
std::string GetLogFilePath();
std::string GetOSName();
std::string TimeStamp();

// The kept message, and a reset for a fresh start (tests, a new load).
const std::string& LastErrorMessage();
void Reset();
// A call from the host begins (the outermost trapped procedure): a message
// kept from an earlier call, which ended without reporting it, belongs to
// that call and was logged there; it is dropped, so that it is never shown
// for a later, unrelated failure.
void BeginHostCall();

}  // namespace quillfen::MErrorHandler
