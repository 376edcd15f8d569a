#pragma once

#include <string>

#include "platform/os/WindowManager.h"

// The edit-mode test, Boolean registry settings and help topics.
namespace quillfen::MUtilities {

// Help context ids of the dialogs.
namespace HelpContext {
constexpr long frmFlowLineInsert = 1400;
constexpr long frmStart = 1700;
constexpr long frmFlowchartWizard = 2100;
constexpr long frmSelectShapes = 2600;
constexpr long frmStyleWizard = 4609;
constexpr long frmInsertTree = 4611;
constexpr long frmHelp = 10000;
constexpr long frmFlowLinePrompt = 24000;
constexpr long frmSettings = 31000;
constexpr long frmSettingsSecondTab = 33000;
constexpr long frmAdvancedSettings = 34000;
}  // namespace HelpContext

// A message box; raises 424 when the host offers none.
long MsgBox(const std::string& prompt, long style, const std::string& title);

// True while the user is editing a cell (no command may run then).
bool ExcelInEditMode();
// A Boolean of the add-in's registry settings (section "Settings"), or the
// default text's value when the key is absent; False when unreadable.
bool GetBoolSetting(const std::string& key, const std::string& defaultValue);
// Opens the help file at a topic, owned by the calling dialog's window.
void ShowHelpTopic(long contextId, os::Hwnd window);

// The add-in's help file, named by the add-in host at connection: the map
// from context id to page of the help's HTML pages, in this folder of the
// install files.
constexpr const char* kHelpFileName = "help/quillfen-help.map";
void SetHelpFile(const std::string& path);
const std::string& HelpFile();

}  // namespace quillfen::MUtilities
