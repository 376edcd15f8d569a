#pragma once

#include <optional>
#include <string>

#include "platform/os/WindowManager.h"

// The edit-mode and undo-list tests, Boolean registry settings and help
// topics.
namespace quillfen::MUtilities {

// The help topics the add-in opens, by context id. Help is opened only by
// topic, so every id the add-in can pass is one of these, and the help's
// test walks kHelpTopics to find each one's page.
enum class HelpContext : long {
    None = 0,  // a dialog without a help topic
    frmFlowLineInsert = 1400,
    frmStart = 1700,
    frmFlowchartWizard = 2100,
    frmSelectShapes = 2600,
    frmStyleWizard = 4609,
    frmInsertTree = 4611,
    frmHelp = 10000,
    frmFlowLinePrompt = 24000,
    frmSettings = 31000,
    frmSettingsSecondTab = 33000,
    frmAdvancedSettings = 34000,
};
inline constexpr HelpContext kHelpTopics[] = {
    HelpContext::frmFlowLineInsert, HelpContext::frmStart,       HelpContext::frmFlowchartWizard,
    HelpContext::frmSelectShapes,   HelpContext::frmStyleWizard, HelpContext::frmInsertTree,
    HelpContext::frmHelp,           HelpContext::frmFlowLinePrompt, HelpContext::frmSettings,
    HelpContext::frmSettingsSecondTab, HelpContext::frmAdvancedSettings,
};
constexpr long ContextId(HelpContext topic) { return static_cast<long>(topic); }

// A message box: the one way the add-in shows one. Raises 424 when the host
// offers none; a caller that must go on without it ignores that error.
long MsgBox(const std::string& prompt, long style, const std::string& title);

// True while the user is editing a cell (no command may run then).
bool ExcelInEditMode();
// Whether the user's latest change to the cells came by other means than
// typing (a paste, a fill, a drag), as the host's Undo list names it; none
// when the list is empty or cannot be read. Ask before changing anything:
// the host empties the list at the add-in's first change.
std::optional<bool> LatestChangeNotTyped();
// A Boolean of the add-in's registry settings (section "Settings"), or the
// default text's value when the key is absent; False when unreadable.
bool GetBoolSetting(const std::string& key, const std::string& defaultValue);
// Opens the help file at a topic, owned by the calling dialog's window.
void ShowHelpTopic(HelpContext topic, os::Hwnd window);

// The add-in's help file, named by the add-in host at connection: the map
// from context id to page of the help's HTML pages, in this folder of the
// install files.
constexpr const char* kHelpFileName = "help/quillfen-help.map";
void SetHelpFile(const std::string& path);
const std::string& HelpFile();

}  // namespace quillfen::MUtilities
