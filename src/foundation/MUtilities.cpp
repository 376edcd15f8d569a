/*
 * Small host services shared by the add-in: message boxes through the platform, the edit-mode and
 * Undo-list checks on the host's command bars, Boolean settings, and help topics. The help file
 * path is module state; SetHelpFile stores it, and ShowHelpTopic passes it to the help viewer
 * unchanged. Failures inside Trap are logged and answered with a default, while
 * LatestChangeNotTyped ignores errors without logging them.
 */
#include "foundation/MUtilities.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBars.h"
#include "platform/os/HelpViewer.h"
#include "platform/os/SettingsStore.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"

namespace quillfen::MUtilities {

namespace {

constexpr const char* kModule = "MUtilities";
constexpr long kOpenControl = 23;  // disabled by the host while a cell is edited
constexpr long kUndoControl = 128;  // lists the user's latest changes, newest first
// Empty until SetHelpFile is called; ShowHelpTopic passes whatever it holds.
std::string g_helpFile;

// Turns a missing platform service into an object-not-set error, which the calling Trap logs.
template <class T>
T& Service(T* service) {
    if (!service) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *service;
}

}  // namespace

void SetHelpFile(const std::string& path) { g_helpFile = path; }
const std::string& HelpFile() { return g_helpFile; }

long MsgBox(const std::string& prompt, long style, const std::string& title) {
    ui::MessageBoxes* boxes = platform::Current().messageBoxes;
    // There is no Trap here: the error goes to the caller.
    if (boxes == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return boxes->MsgBox(prompt, style, title);
}

bool ExcelInEditMode() {
    // With no host application the answer is false, and nothing is logged.
    if (!MGlobalVariables::ExcelApp) return false;
    return Trap({kModule, "ExcelInEditMode"}, false, [&] {
        auto bar = MGlobalVariables::ExcelApp->CommandBars().Item(1);
        // Obj raises object-not-set for a missing bar or control; Trap then logs it and answers
        // false.
        auto control = VbRules::Obj(bar).FindControl(kOpenControl, true);
        return !VbRules::Obj(control).Enabled();
    });
}

std::optional<bool> LatestChangeNotTyped() {
    std::optional<bool> notTyped;
    // Errors are ignored without logging, so a failed read leaves the answer empty.
    IgnoreErrors([&] {
        auto undo = MGlobalVariables::App().CommandBars().FindControl(kUndoControl);
        if (!undo || undo->ListCount() < 1) return;
        // Typing is "Typing 'TEXT' in CELL"; anything else (Paste, Paste
        // Special, Auto Fill, Drag and Drop) put a value there without Enter.
        notTyped = undo->List(1).rfind("Typing ", 0) != 0;
    });
    return notTyped;
}

bool GetBoolSetting(const std::string& key, const std::string& defaultValue) {
    return Trap({kModule, "GetBoolSetting"}, false, [&] {
        auto& store = Service(platform::Current().settings);
        VbLocale locale;
        // Without system info, the default locale governs the conversion.
        if (auto* system = platform::Current().system) locale = system->Locale();
        // Text that CBool cannot read, such as "yes" or "", raises a type mismatch; Trap logs it
        // and answers false.
        return VbRules::CBool(store.GetSetting("Quillfen", "Settings", key, defaultValue), locale);
    });
}

void ShowHelpTopic(HelpContext topic, os::Hwnd window) {
    Trap({kModule, "ShowHelpTopic"}, [&] {
        auto& help = Service(platform::Current().help);
        // A zero answer means no help window opened: the file is missing or its map lacks the
        // topic.
        if (help.HtmlHelp(window, g_helpFile, os::kHelpContext, ContextId(topic)) == 0)
            MsgBox("Could not find Quillfen help file", ui::vbOKOnly, "Missing Help File");
    });
}

}  // namespace quillfen::MUtilities
