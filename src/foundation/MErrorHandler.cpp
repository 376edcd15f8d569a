/*
 * Sends failures to one append-only log and, for entry points, to a message box. HandleError keeps
 * the first unreported message in a module-wide string, so an inner procedure's message survives
 * until the outermost entry point shows and clears it; BeginHostCall and Reset also clear it. Each
 * log line is prefixed by TimeStamp and ends with GetSystemInfo, and the logging steps run under
 * IgnoreErrors, so logging does not raise.
 */
#include "foundation/MErrorHandler.h"

#include <cstdio>

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"

namespace quillfen::MErrorHandler {

namespace {


// Empty means no message is pending; UserCancel marks a break, which is never shown in a box.
std::string g_lastErrorMessage;

os::OsVersionInfo OsVersion() {
    os::OsVersionInfo v;
    // A failed query leaves the record zero.
    IgnoreErrors([&] {
        if (auto* sys = platform::Current().system) v = sys->GetVersionEx();
    });
    return v;
}

std::string WithSeparator(std::string path) {
    // An empty path becomes a lone /, so a failed folder query still gives a path under the root.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

const std::string& LastErrorMessage() { return g_lastErrorMessage; }
void Reset() { g_lastErrorMessage.clear(); }
void BeginHostCall() { g_lastErrorMessage.clear(); }

bool HandleError(const VbError& err, const std::string& ModuleName, const std::string& ProcedureName,
                 const std::string& /*Text*/, bool IsEntryPoint) {
    excel::Application* app = MGlobalVariables::ExcelApp;
    IgnoreErrors([&] {
        if (app) app->SetScreenUpdating(true);
    });
    long number = err.Number();
    if (number == vberr::kUserBreak) g_lastErrorMessage = "UserCancel";
    // An earlier message is not overwritten, so an inner caller's message outlives its frame and
    // reaches the entry point's box.
    if (g_lastErrorMessage.empty()) g_lastErrorMessage = err.Description();
    // A line tells its own error. One raised because a step already
    // reported its failure (9999) carries that failure's message instead,
    // and a break always reads "UserCancel".
    const bool ownText = number != ErrAlreadyReported && number != vberr::kUserBreak;

    IgnoreErrors([&] {
        std::string body = "[Error]; " + ModuleName + "." + ProcedureName + "; Error " + std::to_string(number) +
                           ": " + (ownText ? err.Description() : g_lastErrorMessage) + "; ";
        WriteLogLine(GetLogFilePath(), body + GetSystemInfo(), IsEntryPoint);
    });

    // Only an entry point clears the message; for an inner procedure it stays pending for the
    // outer one, and a break shows no box at either level.
    if (g_lastErrorMessage != "UserCancel") {
        if (IsEntryPoint) {
            IgnoreErrors([&] {
                if (app) app->SetScreenUpdating(true);
            });
            IgnoreErrors([&] {
                MUtilities::MsgBox("We're sorry, but Quillfen has experienced the following problem:\r\n\r\n" +
                                       g_lastErrorMessage + "\r\n\r\nPlease contact " + kSupportContact +
                                       " for assistance.",
                                   ui::vbCritical | ui::vbOKOnly, "Quillfen");
            });
            g_lastErrorMessage.clear();
        }
    } else if (IsEntryPoint) {
        g_lastErrorMessage.clear();
    }
    return false;
}

void LogEvent(const std::string& ModuleName, const std::string& ProcedureName, const std::string& Text) {
    IgnoreErrors([&] {
        std::string body = "[Event]; " + ModuleName + "." + ProcedureName + "; " + Text + "; ";
        WriteLogLine(GetLogFilePath(), body + GetSystemInfo(), false);
    });
}

std::string TimeStamp() {
    os::LocalDateTime t;
    VbLocale locale;
    if (auto* sys = platform::Current().system) {
        t = sys->Now();
        locale = sys->Locale();
    }
    char buf[64];
    // Month, day and two-digit year, then hour, minute and second, joined by the locale's
    // separators; without a system object, default time and locale values are used.
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d %02d%c%02d%c%02d", t.month, locale.dateSeparator, t.day,
                  locale.dateSeparator, t.year % 100, t.hour, locale.timeSeparator, t.minute, locale.timeSeparator,
                  t.second);
    return buf;
}

void WriteLogLine(const std::string& FilePath, const std::string& LineText, bool IsEntryPoint) {
    IgnoreErrors([&] {
        auto* files = platform::Current().files;
        if (!files) return;
        files->AppendLine(FilePath, TimeStamp() + (IsEntryPoint ? " Entry point - " : " ") + LineText);
    });
}

std::string GetSystemInfo() {
    std::string info;
    IgnoreErrors([&] {
        info = "; Quillfen: " + std::to_string(kAddinMajor) + "." + std::to_string(kAddinMinor) + "." +
               std::to_string(kAddinRevision) + "; Excel: ";
        if (auto* app = MGlobalVariables::ExcelApp) info += app->Version();
        info += "; " + GetOSName();
    });
    return info;
}

std::string GetLogFilePath() {
    std::string path;
    IgnoreErrors([&] {
        auto* files = platform::Current().files;
        if (!files) return;
        std::string base;
        // The install folder is used only when reading the app-data folder does not succeed;
        // either result is cut at its first NUL character.
        if (!IgnoreErrors([&] { base = files->AppDataFolder(); }))
            IgnoreErrors([&] { base = files->InstallFolder(); });
        base = base.substr(0, base.find('\0'));
        std::string folder = WithSeparator(base) + "Dovrane";
        // Failures to create a folder are ignored, so the path is returned whether or not the
        // folders exist.
        if (!files->DirectoryExists(folder)) IgnoreErrors([&] { files->CreateDirectory(folder); });
        folder += "/Quillfen";
        if (!files->DirectoryExists(folder)) IgnoreErrors([&] { files->CreateDirectory(folder); });
        path = folder + "/error.log";
    });
    return path;
}

std::string ReadLogText() {
    std::string text;
    auto* files = platform::Current().files;
    if (!files) return text;
    const std::string path = GetLogFilePath();
    std::vector<std::string> lines;
    bool cut = false;
    try {
        lines = files->ReadLastLines(path, kLogTextBytes, cut);
    } catch (const VbError& e) {
        IgnoreErrors([&] {
            MUtilities::MsgBox(e.Description(), ui::vbOKOnly, "Quillfen");
        });
        return "";
    }
    // The leading note appears only when the reader reports that the file was longer than the
    // bytes read.
    if (cut) text = "<Earlier events are left out here; the whole log is " + path + ">\r\n";
    for (const auto& line : lines) text += VbRules::Trim(line) + "\r\n";
    return text.substr(0, text.find('\0'));
}

std::string GetOSName() {
    os::OsVersionInfo v = OsVersion();
    bool nt = v.platformId == 2;
    // A failed query leaves major version 0, which falls to Unknown; major 5 with minor 1 gives XP
    // whatever the platform id.
    switch (v.majorVersion) {
        case 3: return nt ? "Windows NT 3.x" : "Windows 3.x";
        case 4:
            if (nt) return "Windows NT 4.0";
            return v.minorVersion == 0 ? "Windows 95" : "Windows 98";
        case 5:
            if (v.minorVersion == 0) return "Windows 2000";
            if (v.minorVersion == 1) return "Windows XP";
            if (v.minorVersion == 2) return "Windows XP x64";
            return "Windows Unknown";
        case 6: return "Windows Vista";
        default: return "Windows Unknown";
    }
}

// Reads the same record as GetOSName, which is zero when the query fails.
long GetOSMajorVersion() { return OsVersion().majorVersion; }

}  // namespace quillfen::MErrorHandler
