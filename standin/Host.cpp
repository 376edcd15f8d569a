#include "standin/Host.h"

#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/HelpViewer.h"
#include "standin/InputBoxes.h"
#include "standin/MessageBoxes.h"
#include "standin/SettingsStore.h"
#include "standin/Shell.h"
#include "standin/SystemInfo.h"
#include "standin/WindowManager.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/templates/OleDocumentProperties.h"

namespace quillfen::standin {

Host::Host(HostOptions options) {
    // SystemInfo comes first because the window manager is built with its current process id, and
    // the help viewer in turn needs that window manager.
    system_ = std::make_unique<standin::SystemInfo>(faults_);
    windows_ = std::make_unique<standin::WindowManager>(system_->CurrentProcessId());
    files_ = std::make_unique<standin::FileSystem>(options.folders, faults_, journal_);
    settings_ = std::make_unique<standin::SettingsStore>(faults_, options.settingsFile);
    help_ = std::make_unique<standin::HelpViewer>(journal_, *windows_);
    shell_ = std::make_unique<standin::Shell>(journal_);
    boxes_ = std::make_unique<standin::MessageBoxes>(journal_, failures_);
    inputs_ = std::make_unique<standin::InputBoxes>(journal_, failures_,
                                                    [this](const std::string& ref) { return ResolveReference(ref); });
    // The Application receives the host itself, so it is created only after every service above it
    // exists.
    app_ = std::make_unique<standin::Application>(*this, options.version);
    if (options.openWorkbook) app_->AddBook();

    services_.application = app_.get();
    services_.files = files_.get();
    services_.settings = settings_.get();
    services_.system = system_.get();
    services_.windows = windows_.get();
    services_.help = help_.get();
    services_.shell = shell_.get();
    services_.messageBoxes = boxes_.get();
    services_.inputBoxes = inputs_.get();
    // services_ keeps only a raw pointer; Own holds the shared pointer so the object lives as long
    // as the host.
    auto documentProperties = std::make_shared<OleDocumentProperties>(&journal_);
    services_.documentProperties = documentProperties.get();
    Own(documentProperties);
    // Leftovers reports these checks in this order: message boxes, then input boxes, then the
    // shell.
    AddLeftoverCheck([this] { return boxes_->Leftovers(); });
    AddLeftoverCheck([this] { return inputs_->Leftovers(); });
    AddLeftoverCheck([this] { return shell_->Leftovers(); });
    AttachUiServices(*this);
}

Host::~Host() {
    // Uninstalls only when the installed services are this host's, so destroying one host does not
    // clear another host's installation.
    if (platform::Current().application == app_.get()) platform::Install(platform::Services{});
    // The workbooks go before the services their sheets reach.
    app_.reset();
    owned_.clear();
}

void Host::Install() { platform::Install(services_); }

void Host::QueueMsgBox(long answer, const std::string& expect) { boxes_->Queue(answer, expect); }
void Host::QueueInputBox(std::optional<std::string> answer) { inputs_->Queue(std::move(answer)); }
void Host::QueueFolder(std::optional<std::string> folder) { shell_->QueueFolder(std::move(folder)); }

std::vector<std::string> Host::Leftovers() const {
    std::vector<std::string> out;
    // Concatenates the strings from each check; an empty result means no check reported anything.
    for (const auto& check : leftoverChecks_)
        for (auto& s : check()) out.push_back(std::move(s));
    return out;
}

excel::Range Host::ResolveReference(const std::string& reference) {
    // The Faults::Quiet guard on faults_ lasts for the whole resolution.
    const Faults::Quiet own(faults_);
    return app_->ResolveReference(reference);
}

std::shared_ptr<Worksheet> Host::ActiveWorksheet() {
    auto ws = app_->ActiveWorksheet();
    if (!ws) throw VbError(vberr::kApplicationDefined, "The active sheet is not a worksheet");
    return ws;
}

excel::Range Host::UserEnter(const std::string& cell, const std::string& text) {
    UserSelect(cell);
    return UserEnterActive(text);
}

excel::Range Host::UserEnterActive(const std::string& text) {
    // Typing first leaves edit mode.
    if (app_->EditMode()) app_->SetEditMode(false);
    auto ws = ActiveWorksheet();
    excel::Range target = ws->ActiveCellRange();
    {
        // The guard closes before RaiseChange, so the Change handler runs outside it.
        const Faults::Quiet user(faults_);
        ws->Put(target.Area(), excel::CellValue(text));
        app_->RecordUndo("Typing '" + text + "' in " + target.AddressLocal(false, false));
        // Enter moves the active cell down before the host raises Change.
        long next = std::min(target.Row() + 1, ws->MaxRows());
        auto sel = ws->SelectionRange().Area();
        bool inSelection = sel.top != sel.bottom || sel.left != sel.right;
        if (inSelection && next <= sel.bottom) ws->Cells(next, target.Column()).Activate();
        else ws->Cells(next, target.Column()).Select();
    }
    ws->RaiseChange(target.Area());
    return target;
}

excel::Range Host::UserPaste(const std::string& cell, const std::vector<std::vector<std::string>>& rows) {
    excel::Range at = ResolveReference(cell);
    auto ws = std::dynamic_pointer_cast<Worksheet>(at.Sheet());
    long width = 0;
    // The block is as wide as the longest row, and shorter rows leave their trailing cells
    // untouched; for example, {{"a","b"},{"c"}} fills three cells of a 2 by 2 block.
    for (const auto& r : rows) width = std::max(width, static_cast<long>(r.size()));
    // No rows, or only empty rows, returns an empty Range with no undo entry and no Change.
    if (rows.empty() || width == 0) return excel::Range();
    excel::Range block;
    {
        const Faults::Quiet user(faults_);
        block = at.Resize(static_cast<long>(rows.size()), width);
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = 0; j < rows[i].size(); ++j) {
                long r = at.Row() + static_cast<long>(i), c = at.Column() + static_cast<long>(j);
                ws->Put({r, c, r, c}, excel::CellValue(rows[i][j]));
            }
        app_->RecordUndo("Paste");
        block.Select();
    }
    ws->RaiseChange(block.Area());
    return block;
}

void Host::UserClear(const std::string& range) {
    excel::Range r = ResolveReference(range);
    auto ws = std::dynamic_pointer_cast<Worksheet>(r.Sheet());
    // monostate stores empty cells across the whole range; one undo entry and one Change follow.
    ws->Put(r.Area(), std::monostate{});
    app_->RecordUndo("Clear");
    ws->RaiseChange(r.Area());
}

void Host::UserSelect(const std::string& range) {
    excel::Range r = ResolveReference(range);
    // The range's sheet is activated first, so selecting a range on another sheet also switches to
    // that sheet.
    r.Sheet()->Activate();
    const Faults::Quiet user(faults_);
    r.Select();
}

void Host::UserEditMode(bool on) { app_->SetEditMode(on); }

bool Host::UserClose(bool cancelAtPrompt) {
    auto book = app_->ActiveBook();
    // Close, print and save all act on the active workbook and throw an application-defined
    // VbError when none is open.
    if (!book) throw VbError(vberr::kApplicationDefined, "No workbook is open");
    return book->UserClose(cancelAtPrompt);
}

bool Host::UserPrint() {
    auto book = app_->ActiveBook();
    if (!book) throw VbError(vberr::kApplicationDefined, "No workbook is open");
    return book->UserPrint();
}

bool Host::UserSave() {
    auto book = app_->ActiveBook();
    if (!book) throw VbError(vberr::kApplicationDefined, "No workbook is open");
    return book->UserSave();
}

}  // namespace quillfen::standin
