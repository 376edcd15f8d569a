#include "BenchHost.h"

#include <cstdlib>
#include <stdexcept>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shapes.h"
#include "runtime/VbRules.h"
#include "standin/Application.h"
#include "standin/CommandBars.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"

namespace quillfen::bench {

namespace fs = std::filesystem;

// mkdtemp fills in the XXXXXX of the pattern in place, so the string's buffer is passed writable;
// failure throws rather than leaving root_ unset.
BenchHost::BenchHost(const std::string& version) {
    std::string pattern = (fs::temp_directory_path() / "quillfen-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    for (const char* d : {"appdata", "documents", "temp"}) fs::create_directories(root_ / d);
    // Global state is cleared before a host is made, so each bench starts from the same state.
    MGlobalVariables::ExcelApp = nullptr;
    MErrorHandler::Reset();
    standin::HostOptions options;
    options.version = version;
    // Folders in order: appdata, documents, the build's resources, temp.
    options.folders = {(root_ / "appdata").string(), (root_ / "documents").string(), QF_RESOURCES_DIR, (root_ / "temp").string()};
    host_ = std::make_unique<standin::Host>(options);
    host_->Install();
    session_ = std::make_unique<standin::HostSession>(*host_);
    addIn_ = std::make_unique<dsrConnect>();
    session_->Connect(*addIn_, false);
}

BenchHost::~BenchHost() {
    // The session is released first because it was built on *host_ and connected to addIn_. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    session_.reset();
    addIn_.reset();
    host_.reset();
    MGlobalVariables::ExcelApp = nullptr;
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void BenchHost::Press(const std::string& command) {
    standin::HostSession::Click click = standin::HostSession::Click::NoSuchControl;
    // Before version 12 the command is found on the command bar by its lowercased name; later
    // versions click the ribbon control "rxQuillfen" plus the name. Any result other than Done
    // throws.
    if (host_->App().MajorVersion() < 12) {
        // Before version 12 the add-in's commands are on its command bar.
        auto& bars = dynamic_cast<standin::CommandBars&>(host_->App().CommandBars());
        click = bars.UserClick(bars.FindCommand("Quillfen", VbRules::LCase(command)));
    } else {
        click = session_->ClickControl("rxQuillfen" + command);
    }
    if (click != standin::HostSession::Click::Done) {
        throw std::runtime_error(command + " did not run");
    }
}

// Every fifth entry is a question: k = 5 gives "Is step 5 done?", k = 3 gives "Step 3".
std::string BenchHost::EntryText(int k) { return k % 5 == 0 ? "Is step " + std::to_string(k) + " done?" : "Step " + std::to_string(k); }

void BenchHost::Start() {
    standin::DialogsOf(*host_).QueueSteps("frmStart", {"click cmdOK"});
    Press("StartFlowcharting");
}

void BenchHost::Enter(int k) { host_->UserEnterActive(EntryText(k)); }

void BenchHost::Paste(const std::vector<std::vector<std::string>>& rows) {
    host_->UserPaste(host_->ActiveWorksheet()->ActiveCellRange().AddressLocal(false, false), rows);
}

void BenchHost::Stop() {
    standin::DialogsOf(*host_).QueueSteps("frmTerminator", {"click cmdOK"});
    Press("StopFlowcharting");
}

void BenchHost::Chain(int n) {
    Start();
    // With n = 0 the chain is only a start and a stop.
    for (int k = 1; k <= n; ++k) Enter(k);
    Stop();
}

void BenchHost::WriteEntries(int n) {
    // The stand-in's own writing, not the add-in's calls.
    standin::Faults::Quiet quiet(host_->Faults());
    excel::Worksheet& sheet = *host_->ActiveWorksheet();
    // Entries fill column 2 from row 2 down: k = 1 goes to row 2.
    for (int k = 1; k <= n; ++k) sheet.Cells(k + 1, 2).SetValue(EntryText(k).c_str());
}

void BenchHost::RunWizard() {
    standin::DialogsOf(*host_).QueueSteps("frmFlowchartWizard", {"click cmdOK"});
    Press("FlowchartWizard");
}

void BenchHost::Restyle(bool alternate) {
    const double col = alternate ? 3 : 2;
    standin::DialogsOf(*host_).Queue("frmStyles", [col](standin::UserDriver& user) {
        user.Click("picTab(1)");
        // Column 2 clicks at (142, 86) and column 3 at (198, 86).
        user.MouseDown("picPanel(1)", col * 56 + 30.0, 1 * 56 + 30.0);
        user.Click("optApplyStyle(1)");
        user.Click("cmdOK");
    });
    standin::DialogsOf(*host_).Queue("frmFlowLineStyles", [col](standin::UserDriver& user) {
        // The flow-line panel is offset by two cells: column 2 clicks at about (254.3, 85.3).
        user.MouseDown("picPanel", (col + 2) * 56.57 + 28, 1 * 57.33 + 28);
        user.Click("cmdOK");
    });
    standin::DialogsOf(*host_).QueueSteps("frmStyleWizard", {"click cmdChangeStyle", "click cmdChangeFlowlineStyle", "click cmdOK"});
    Press("StyleWizard");
}

std::uintmax_t BenchHost::ExportPng() {
    const fs::path file = root_ / "documents" / "chart.png";
    std::error_code ec;
    // An old picture is removed first, so a size left over from an earlier export is never
    // reported.
    fs::remove(file, ec);
    standin::CommonDialogsOf(*host_).QueueSaveFile(standin::SaveFileAnswer{file.string(), "png"});
    standin::DialogsOf(*host_).QueueSteps("frmExport", {"click cmdSave"});
    Press("SavePicture");
    // Returns 0 when no file was written.
    return fs::exists(file) ? fs::file_size(file) : 0;
}

void BenchHost::SelectShapesAndCancel() {
    standin::DialogsOf(*host_).QueueSteps("frmSelectShapes", {"click cmdCancel"});
    Press("ShapeSelectionTool");
}

std::string BenchHost::Trouble() {
    std::string out;
    // Returns an empty string when there were no unscripted failures and no message boxes.
    for (const auto& f : host_->Failures()) out += "unscripted: " + f + "; ";
    for (const auto& box : host_->Journal().OfKind("msgbox")) out += "message \"" + box.title + "\": " + box.text + "; ";
    return out;
}

long BenchHost::ShapeCount() { return host_->ActiveWorksheet()->Shapes().Count(); }

}  // namespace quillfen::bench
