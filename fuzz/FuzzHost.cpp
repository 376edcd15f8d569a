#include "fuzz/FuzzHost.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "platform/ui/Form.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/FileSystem.h"
#include "standin/Host.h"
#include "standin/ScriptFailure.h"
#include "standin/SystemInfo.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"

namespace quillfen::fuzz {

namespace {

// Everything before the last slash: "/a/b.ini" gives "/a", and a name with no slash gives an empty
// string.
std::string Parent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ReadResource(const std::string& name) {
    std::ifstream in(std::string(QF_RESOURCES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// A folder exists if it was made, if some file's name continues it with '/', or if it is one of
// the four roots. "/fuzz/x" exists for "/fuzz/x/y.ini" but not for "/fuzz/xy".
bool MemoryFiles::DirectoryExists(const std::string& path) {
    for (const auto& folder : folders_)
        if (folder == path) return true;
    for (const auto& [name, bytes] : files)
        if (name.size() > path.size() && name.compare(0, path.size(), path) == 0 && name[path.size()] == '/')
            return true;
    return path == kAppData || path == kDocuments || path == kInstall || path == kTemp;
}

void MemoryFiles::CopyFile(const std::string& from, const std::string& to) { files[to] = ReadBytes(from); }

void MemoryFiles::DeleteFile(const std::string& path) {
    if (files.erase(path) == 0) throw VbError(vberr::kFileNotFound, "File not found");
}

// The pattern is ignored. Only direct children are listed, since the parent must equal the folder
// exactly, and each name comes back without its folder.
std::vector<std::string> MemoryFiles::ListFiles(const std::string& folder, const std::string&) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        if (Parent(name) == folder) names.push_back(name.substr(folder.size() + 1));
    return names;
}

// Indexing the map creates the empty file, so FileExists finds it at once. The counter is not
// cleared by Reset, so names stay unique for the whole process.
std::string MemoryFiles::CreateTempFile(const std::string& folder, const std::string& prefix) {
    std::string path = folder + "/" + prefix + std::to_string(++tempCounter_) + ".tmp";
    files[path];
    return path;
}

std::vector<std::string> MemoryFiles::ReadLines(const std::string& path) {
    return standin::FileSystem::SplitLines(ReadBytes(path));
}

// When cut, the last maxBytes plus one bytes go to FromLineStart. For 10 bytes and maxBytes 4,
// that is substr(5), the last five bytes.
std::vector<std::string> MemoryFiles::ReadLastLines(const std::string& path, std::size_t maxBytes, bool& cut) {
    const std::string bytes = ReadBytes(path);
    cut = bytes.size() > maxBytes;
    if (!cut) return standin::FileSystem::SplitLines(bytes);
    return standin::FileSystem::SplitLines(
        standin::FileSystem::FromLineStart(std::string_view(bytes).substr(bytes.size() - maxBytes - 1)));
}

// Every line, the last one included, ends in CRLF.
void MemoryFiles::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    files[path] = std::move(text);
}

void MemoryFiles::AppendLine(const std::string& path, const std::string& line) { files[path] += line + "\r\n"; }

std::string MemoryFiles::ReadBytes(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) throw VbError(vberr::kFileNotFound, "File not found");
    return it->second;
}

// The two resources are read from disk once per process and copied in on every reset. All other
// files and every made folder are dropped.
void MemoryFiles::Reset() {
    static const std::string config = ReadResource("quillfen.cfg");
    static const std::string symbols = ReadResource("symbols.ini");
    files.clear();
    folders_.clear();
    files[std::string(kInstall) + "/quillfen.cfg"] = config;
    files[std::string(kInstall) + "/symbols.ini"] = symbols;
}

// The low three bits choose the button set. Every set not named here, such as OK and Cancel, is
// answered with Cancel.
long CautiousBoxes::MsgBox(const std::string&, long style, const std::string&) {
    switch (style & 7) {
        case ui::vbOKOnly: return ui::vbOK;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        case ui::vbYesNo: return ui::vbNo;
        default: return ui::vbCancel;
    }
}

// The script is queued for the form's name before it is shown. It tries the Cancel button, and if
// that script fails it presses Esc.
void CautiousDialogs::ShowModal(ui::Form& form, ui::Form* owner) {
    auto& dialogs = standin::DialogsOf(host_);
    dialogs.Queue(form.Name(), [](standin::UserDriver& user) {
        try {
            user.Run("click cmdCancel");
        } catch (const standin::ScriptFailure&) {
            user.Run("key ESC");
        }
    });
    dialogs.ShowModal(form, owner);
}

FuzzHost::FuzzHost() {
    standin::HostOptions options;
    options.folders = {MemoryFiles::kAppData, MemoryFiles::kDocuments, MemoryFiles::kInstall, MemoryFiles::kTemp};
    host_ = std::make_unique<standin::Host>(options);
    host_->System().FixClock({2008, 3, 5, 9, 41, 7});
    host_->Install();
    platform::Current().files = &files_;
    platform::Current().messageBoxes = &boxes_;
    dialogs_ = std::make_unique<CautiousDialogs>(*host_);
    platform::Current().dialogs = dialogs_.get();
    MGlobalVariables::ExcelApp = &host_->App();
    MGlobalVariables::ExcelVersion = host_->App().MajorVersion();
    MGlobalVariables::InitGlobalVariables();
    files_.Reset();
}

FuzzHost& FuzzHost::Get() {
    // The instance is never deleted, because the platform keeps pointers to its members for the
    // rest of the process.
    static FuzzHost* instance = new FuzzHost();  // lives as long as the process
    return *instance;
}

void FuzzHost::Reset() {
    files_.Reset();
    host_->Journal().Clear();
    MErrorHandler::Reset();
}

std::string FuzzHost::UserFile(const std::string& name) {
    return std::string(MemoryFiles::kAppData) + "/Dovrane/Quillfen/" + name;
}

}  // namespace quillfen::fuzz
