#pragma once

// The services of the host program and the operating system, as product code
// reaches them. Whoever plays the host (the stand-in in tests and the CLI, a
// real host binding elsewhere) installs one set before the add-in connects.
// Product code never creates these itself.

namespace quillfen {
namespace excel {
class Application;
}
namespace os {
class FileSystem;       // files, folders, temporary files, known folders
class SettingsStore;    // the per-user registry settings store
class SystemInfo;       // OS version, process id, clock and locale
class WindowManager;    // window tree and ownership
class HelpViewer;       // HTML Help calls
class Shell;            // opening documents and web pages, folder browsing
class Clipboard;        // clipboard formats and pictures
class ImageLoader;      // picture files to bitmaps
class DocumentProperties;  // summary title and custom properties of OLE files
class ImageLibraries;   // the picture export's image library
}  // namespace os
namespace ui {
class MessageBoxes;     // MsgBox
class InputBoxes;       // InputBox (text and Application.InputBox type 8)
class DialogHost;       // modal shows of the add-in's dialogs
class ControlFactory;   // the controls dialogs are built from
class CommonDialogs;    // font, colour, save-file dialogs
}  // namespace ui

namespace platform {

struct Services {
    excel::Application* application = nullptr;
    os::FileSystem* files = nullptr;
    os::SettingsStore* settings = nullptr;
    os::SystemInfo* system = nullptr;
    os::WindowManager* windows = nullptr;
    os::HelpViewer* help = nullptr;
    os::Shell* shell = nullptr;
    os::Clipboard* clipboard = nullptr;
    os::ImageLoader* images = nullptr;
    os::DocumentProperties* documentProperties = nullptr;
    os::ImageLibraries* imageLibraries = nullptr;
    ui::MessageBoxes* messageBoxes = nullptr;
    ui::InputBoxes* inputBoxes = nullptr;
    ui::DialogHost* dialogs = nullptr;
    ui::ControlFactory* controls = nullptr;
    ui::CommonDialogs* commonDialogs = nullptr;
};

// The installed services; every pointer is null until a host installs them.
Services& Current();
void Install(const Services& services);

}  // namespace platform
}  // namespace quillfen
