// Writes the controls a scenario step can act on, dialog by dialog, as the
// add-in's dialogs make them: the table the scenario reader checks each
// step's control against, so a misspelt control stops a scenario before
// anything runs.
//   qf_dialog_controls OUTPUT RESOURCES
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "AddInDialogs.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"

#include "flowcharting/frmFlowLineInsert.h"
#include "flowcharting/frmFlowLinePrompt.h"
#include "flowcharting/frmInsertTree.h"
#include "flowcharting/frmStart.h"
#include "flowcharting/frmTerminator.h"
#include "flowcharting/frmTextBox.h"
#include "host/frmAbout.h"
#include "host/frmEventViewer.h"
#include "host/frmHelp.h"
#include "host/frmRestart.h"
#include "settings/frmAdvancedSettings.h"
#include "settings/frmSettings.h"
#include "settings/frmStyleWizard.h"
#include "settings/frmSymbolLists.h"
#include "shapes/frmBranchLabelPrompt.h"
#include "shapes/frmFlowLineStyles.h"
#include "shapes/frmStyles.h"
#include "tools/frmExport.h"
#include "tools/frmSelectShapes.h"
#include "wizard/frmFlowchartWizard.h"

namespace {

namespace fs = std::filesystem;
using namespace quillfen;

template <class T>
void Write(std::ostream& out, const char* name) {
    auto dialog = std::make_unique<T>();
    auto& form = dynamic_cast<standin::Form&>(dialog->Form());
    // The controls that answer steps, then those that are there and answer none.
    auto list = [&](const std::vector<std::string>& controls) {
        out << "{";
        const char* separator = "";
        for (const auto& control : controls) {
            out << separator << "\"" << control << "\"";
            separator = ", ";
        }
        out << "}";
    };
    out << "    {\"" << name << "\", {";
    list(standin::UserDriver::Controls(form));
    out << ", ";
    list(standin::UserDriver::SilentControls(form));
    out << "}},\n";
}

int Run(const std::string& output, const std::string& resources) {
    std::string pattern = (fs::temp_directory_path() / "quillfen-controls-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    const fs::path root = pattern;
    struct Remove {
        fs::path root;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    } remove{root};
    for (const char* d : {"appdata", "documents", "temp"}) fs::create_directories(root / d);

    // A host of its own, as the add-in has when it shows a dialog.
    standin::HostOptions options;
    options.folders = {(root / "appdata").string(), (root / "documents").string(), resources,
                       (root / "temp").string()};
    standin::Host host(options);
    host.Install();
    MGlobalVariables::ExcelApp = &host.App();
    MGlobalVariables::ExcelVersion = host.App().MajorVersion();
    MGlobalVariables::InitGlobalVariables();
    MErrorHandler::Reset();
    // The event log viewer reads the log when it is made.
    const fs::path userFolder = fs::path(options.folders.UserDataFolder());
    fs::create_directories(userFolder);
    std::ofstream(userFolder / "error.log").flush();

    std::ofstream out(output + ".part", std::ios::binary);
    out << "// Made by app/generate/DialogControls.cpp from the add-in's dialogs.\n";
#define QF_WRITE_DIALOG(Class) Write<Class>(out, #Class);
    QF_ADDIN_DIALOGS(QF_WRITE_DIALOG)
#undef QF_WRITE_DIALOG
    out.close();
    MGlobalVariables::ExcelApp = nullptr;
    if (!out) throw std::runtime_error("cannot write " + output);
    fs::rename(output + ".part", output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qf_dialog_controls OUTPUT RESOURCES\n";
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "qf_dialog_controls: " << e.what() << "\n";
    }
    return 1;
}
