#include "ScenarioRunner.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>

#include "ConfigSetting.h"
#include "PictureNames.h"
#include "SheetDump.h"
#include "UserShapes.h"
#include "foundation/MGlobalVariables.h"
#include "host/CommandWords.h"
#include "host/dsrConnect.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/Application.h"
#include "standin/CommandBars.h"
#include "standin/FileSystem.h"
#include "standin/Host.h"
#include "standin/ScriptFailure.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/session/HostSession.h"
#include "standin/session/Ribbon.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"

namespace quillfen::app {

namespace fs = std::filesystem;

namespace {

// A failure of the scenario's own making (not the host's or the add-in's).
struct LineFailure {
    std::string what;
};

std::string Absolute(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }

// A new sheet named `name` in the book, active. The host refuses the name
// only once the sheet is added, and keeps the sheet; the name is checked by
// the host's own rule first, so that a line that fails leaves the workbook
// as it was.
void AddNamedSheet(standin::Workbook& book, excel::SheetKind kind, const std::string& name) {
    book.CheckSheetName(name, nullptr);
    auto sheet = book.Sheets().Add(kind);
    sheet->SetName(name);
    sheet->Activate();
}

// The host version's surface for messages: "the ribbon" or "the command bar".
std::string Surface(bool commandBar, const std::string& version) {
    return std::string(commandBar ? "the command bar" : "the ribbon") + " (host version " + version + ")";
}

}  // namespace

std::string ScenarioRunner::ScenarioPath(const std::string& path) const {
    if (options_.outFolder.empty() || fs::path(path).is_absolute()) return Absolute(path);
    return (fs::absolute(options_.outFolder) / path).lexically_normal().string();
}

ScenarioRunner::ScenarioRunner(RunOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

ScenarioRunner::~ScenarioRunner() {
    // The host closing unloads the add-in first.
    session_.reset();
    addIn_.reset();
    host_.reset();
}

void ScenarioRunner::EnsureHost() {
    if (host_) return;
    // Until it has started whole: one that cannot (its settings store
    // unreadable) fails the line that needed it, and is not tried again.
    hostRefused_ = true;
    standin::HostOptions o;
    o.version = version_;
    o.folders = standin::KnownFolders::ForUser(options_.installFolder,
                                               options_.home.empty() ? "" : Absolute(options_.home));
    o.settingsFile = o.folders.SettingsFile();
    auto host = std::make_unique<standin::Host>(o);
    host->Install();
    host->Journal().OnEntry([this](const standin::JournalEntry& e) {
        if (e.kind == "msgbox") out_ << "  msgbox \"" << e.title << "\": " << e.text << "\n";
        else if (e.kind == "dialog") out_ << "  dialog " << e.Detail("name") << " \"" << e.title << "\"\n";
        else if (e.kind == "file") out_ << "  file " << (e.Detail("path").empty() ? e.text : e.Detail("path")) << "\n";
        else if (e.kind == "ribbon") out_ << "  ribbon: " << e.text << "\n";
        else if (e.kind == "shell") out_ << "  opened " << e.text << "\n";
        else if (e.kind == "help") out_ << "  help topic " << e.Detail("topic") << ": " << e.text << "\n";
        else if (e.kind == "font" || e.kind == "colour") out_ << "  " << e.kind << " dialog: " << e.text << "\n";
        else if (e.kind == "template") out_ << "  template left out: " << e.text << "\n";
    });
    standin::DialogsOf(*host).SetPictureNames(SymbolPictureNames(options_.installFolder));
    auto session = std::make_unique<standin::HostSession>(*host);
    // Kept only whole: a host without its session would be used half made.
    host_ = std::move(host);
    session_ = std::move(session);
    hostRefused_ = false;
}

void ScenarioRunner::Fail(int line, const std::string& what) {
    // A message box's text keeps its line breaks.
    err_ << options_.scenarioName << ":" << line << ": " << Scenario::Visible(what, true) << "\n";
}

namespace {

// The queue an unused answer that the host reports was in, as the line that
// queued it names it ("msgbox", "answer frmStart", ...); "" when unknown.
std::string QueueOf(const std::string& leftover) {
    static const std::pair<const char*, const char*> kQueues[] = {
        {"an unused answer for ", "answer "},   {"unused message box answer", "msgbox"},
        {"unused input box answer", "inputbox"}, {"unused folder answer", "folder"},
        {"an unused save file answer", "savefile"}, {"an unused font dialog answer", "font"},
        {"an unused colour dialog answer", "colour"},
    };
    for (const auto& [said, queue] : kQueues) {
        const std::string start = said;
        if (leftover.compare(0, start.size(), start) != 0) continue;
        return std::string(queue) == "answer " ? queue + leftover.substr(start.size()) : queue;
    }
    return "";
}

// What a path that is there but is no file is ("a folder", "a named
// pipe", ...); null for a file or nothing.
const char* NotAFile(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a named pipe";
        case fs::file_type::character:
        case fs::file_type::block: return "a device";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::symlink:
        case fs::file_type::unknown: return "a special file";
        case fs::file_type::regular:
        case fs::file_type::not_found:
        case fs::file_type::none: break;
    }
    return nullptr;
}

}  // namespace

void ScenarioRunner::FailLeftovers(const std::vector<std::string>& leftovers, int lastLine) {
    // Each queue is used first in, first out: what is left of one is what
    // its last lines queued.
    std::map<std::string, size_t> left;
    for (const auto& l : leftovers) ++left[QueueOf(l)];
    std::map<std::string, size_t> seen;
    std::multimap<int, std::string> failures;
    for (const auto& l : leftovers) {
        const std::string queue = QueueOf(l);
        const auto lines = queued_.find(queue);
        const size_t index = seen[queue]++;
        if (queue.empty() || lines == queued_.end() || lines->second.size() < left[queue]) {
            failures.emplace(lastLine, l);
            continue;
        }
        failures.emplace(lines->second[lines->second.size() - left[queue] + index], l);
    }
    for (const auto& [line, l] : failures) Fail(line, "left unused at the end: " + l);
}

int ScenarioRunner::Run(const std::vector<Action>& actions) {
    int status = 0;
    for (const Action& a : actions) {
        out_ << Scenario::Visible(a.source) << "\n";
        try {
            Do(a);
        } catch (const LineFailure& f) {
            Fail(a.line, f.what);
            status = 1;
        } catch (const standin::ScriptFailure& f) {
            Fail(a.line, f.what());
            status = 1;
        } catch (const VbError& e) {
            Fail(a.line, e.Description());
            status = 1;
        } catch (const std::exception& e) {
            Fail(a.line, e.what());
            status = 1;
        } catch (...) {
            Fail(a.line, "an unexpected error stopped the line");
            status = 1;
        }
        if (status != 0) break;
    }
    if (status == 0 && host_) {
        const auto left = host_->Leftovers();
        if (!left.empty()) {
            FailLeftovers(left, actions.empty() ? 0 : actions.back().line);
            status = 1;
        }
    }
    if (!options_.dumpPath.empty()) {
        // Lines that needed no host leave the state of a host just started;
        // one that cannot start is told here, as no line told it.
        if (!host_ && !hostRefused_) {
            try {
                EnsureHost();
            } catch (const std::exception& e) {
                err_ << options_.scenarioName << ": " << e.what() << "\n";
                status = 1;
            }
        }
        try {
            if (host_) SheetDump::Write(*host_, Absolute(options_.dumpPath));
            else SheetDump::Write(SheetDump::Unstarted(version_), Absolute(options_.dumpPath));
        } catch (const std::exception& e) {
            err_ << options_.scenarioName << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

void ScenarioRunner::Click(const std::string& word) {
    if (!session_ || !session_->Connected()) throw LineFailure{"click " + word + ": the add-in is not connected"};
    standin::HostSession::Click click = standin::HostSession::Click::NoSuchControl;
    const bool commandBar = host_->App().MajorVersion() < 12;
    if (commandBar) {
        // Before version 12 the add-in's controls are on its command bar.
        auto& bars = dynamic_cast<standin::CommandBars&>(host_->App().CommandBars());
        click = bars.UserClick(bars.FindCommand("Quillfen", word));
    } else {
        standin::Ribbon* ribbon = session_->Ribbon();
        std::string id;
        if (ribbon)
            for (const auto& c : ribbon->Controls())
                if (!c.onAction.empty() && CommandWords::FromRibbonId(c.id) == word) {
                    id = c.id;
                    break;
                }
        if (id.empty()) throw LineFailure{NotOnSurface(word, commandBar)};
        click = session_->ClickControl(id);
    }
    switch (click) {
        case standin::HostSession::Click::Disabled: throw LineFailure{word + " is disabled" + WhyDisabled(word)};
        case standin::HostSession::Click::Hidden: throw LineFailure{word + " is hidden"};
        case standin::HostSession::Click::NoSuchControl: throw LineFailure{NotOnSurface(word, commandBar)};
        case standin::HostSession::Click::Done: break;
    }
    const CommandWords::Row* row = commandBar ? CommandWords::FindCommandBar(word) : CommandWords::FindRibbon(word);
    if (row == nullptr || !row->available) throw LineFailure{word + ": not available in this build"};
}

std::string ScenarioRunner::WhyDisabled(const std::string& word) const {
    // The add-in switches commands off for the length of a run and Stop off
    // without one; any other reason is not the add-in's to tell.
    const bool running = addIn_ && addIn_->FlowchartingInProgress();
    bool stop = false;
    for (const auto& row : CommandWords::Table())
        if (row.word == word) stop = row.command == CommandWords::Command::StopFlowcharting;
    if (running && !stop)
        return " while a flowcharting run is active, until the run is stopped (click stopflowcharting)";
    if (!running && stop) return ": no flowcharting run is active (click startflowcharting to start one)";
    return "";
}

std::string ScenarioRunner::NotOnSurface(const std::string& word, bool commandBar) const {
    const std::string where = Surface(commandBar, host_->App().Version());
    // The word of the same command on this surface, when it has one.
    const CommandWords::Row* row = nullptr;
    for (const auto& r : CommandWords::Table())
        if (r.word == word) row = &r;
    if (row == nullptr) return "\"" + word + "\" is not a command word";
    for (const auto& r : CommandWords::Table())
        if (r.command == row->command && (commandBar ? r.onCommandBar : r.onRibbon))
            // The word is this surface's own: the control is what is missing
            // (the host refused the add-in's description, or it lacks it).
            return "click " + word + ": " + where +
                   (r.word == word ? std::string(" has no control for that command")
                                   : " has no such control; there the command's word is " + std::string(r.word));
    const bool elsewhere = commandBar ? row->onRibbon : row->onCommandBar;
    return "click " + word + ": " + where + " has no such control" +
           (elsewhere ? std::string("; it is on ") + (commandBar ? "the ribbon of versions 12 and later"
                                                                  : "the command bar of versions 9 to 11")
                      : std::string(""));
}

std::string ScenarioRunner::AddPicture(UserShapes& shapes, const std::string& reference, const std::string& file,
                                       const std::string& about) {
    // Only a file is a picture file, and nothing else is opened: a pipe
    // would wait for a writer, a device never end.
    std::error_code ec;
    if (const char* kind = NotAFile(fs::status(file, ec)))
        throw LineFailure{about + ": " + file + " is " + kind + ", not a picture file"};
    try {
        return shapes.AddPicture(reference, file);
    } catch (const VbError& e) {
        // The path looked for, where the host found no file or could not
        // read it.
        if (!fs::is_regular_file(file, ec) || !standin::PictureDecoder::Unreadable(file).empty())
            throw LineFailure{about + ": " + file + ": " + e.Description()};
        // The host's words for a file it could not take as a picture: of no
        // type it inserts, or damaged (its header, its data, or its decoder
        // failing on it). Its other reasons (too large, out of memory) stand
        // alone.
        if (e.Description() == standin::PictureDecoder::kNoPicture)
            throw LineFailure{about + ": the file is not a picture or is damaged; the host inserts PNG, JPEG, GIF, "
                                      "BMP, TIFF, ICO and WebP files (" + e.Description() + ")"};
        throw;
    }
}

void ScenarioRunner::ShapeLine(const Action& a) {
    UserShapes shapes(*host_);
    const std::string& form = a.words.at(0);
    const std::string* text = a.texts.empty() ? nullptr : &a.texts[0];
    // What the host refused is told with the shape or cell it was about.
    std::string about = "shape " + form;
    if (form == "textbox" || form == "line" || form == "picture") about += " " + a.words.at(1);
    else if (!a.texts.empty() && form != "add") {
        std::string names;
        for (const auto& name : a.texts) names += (names.empty() ? "\"" : " | \"") + name + "\"";
        about += " " + Scenario::Shown(names);
    }
    std::string made;
    try {
        if (form == "add") {
            about = "shape add " + a.words.at(2);
            host_->ResolveReference(a.words.at(2));
            about = "shape add " + a.words.at(1);
            made = shapes.Add(std::stol(a.words.at(1)), a.words.at(2), text);
        } else if (form == "picture") {
            host_->ResolveReference(a.words.at(1));
            about = "shape picture \"" + Scenario::Shown(a.texts.at(0)) + "\"";
            made = AddPicture(shapes, a.words.at(1), ScenarioPath(a.texts.at(0)), about);
        } else if (form == "textbox") made = shapes.AddTextbox(a.words.at(1), text);
        else if (form == "line") made = shapes.AddLine(a.words.at(1), a.words.at(2));
        else if (form == "group") made = shapes.Group(a.texts);
        else if (form == "ungroup") shapes.Ungroup(a.texts.at(0));
        else if (form == "delete") shapes.Delete(a.texts.at(0));
        else if (form == "rename") shapes.Rename(a.texts.at(0), a.texts.at(1));
        else if (form == "select") shapes.Select(a.texts);
    } catch (const VbError& e) {
        throw LineFailure{about + ": " + e.Description()};
    }
    if (!made.empty()) out_ << "  shape \"" << made << "\"\n";
}

void ScenarioRunner::Do(const Action& a) {
    const std::string& v = a.verb;
    auto word = [&](size_t i) { return a.words.at(i); };
    auto text = [&](size_t i) { return a.texts.at(i); };
    if (v == "version") {
        if (host_) throw LineFailure{"version: give the version before anything else"};
        version_ = word(0);
        return;
    }
    EnsureHost();
    standin::Host& host = *host_;
    if (v == "connect" || v == "connect-late") {
        if (session_->Connected()) throw LineFailure{v + ": the add-in is already connected"};
        addIn_ = std::make_unique<dsrConnect>();
        session_->Connect(*addIn_, v == "connect-late");
    } else if (v == "disconnect") {
        if (!session_->Connected()) throw LineFailure{"disconnect: the add-in is not connected"};
        session_->Disconnect();
    } else if (v == "workbook") {
        host.App().AddBook();
    } else if (v == "sheet") {
        auto book = host.App().ActiveBook();
        if (!book) throw LineFailure{"sheet: no workbook is open"};
        std::shared_ptr<excel::Sheet> found;
        for (const auto& s : book->SheetList())
            if (VbRules::TextEquals(s->Name(), text(0))) found = s;
        if (found && found->Kind() == excel::SheetKind::Chart)
            throw LineFailure{"sheet: \"" + Scenario::Shown(found->Name()) + "\" is a chart sheet, not a worksheet"};
        if (found) found->Activate();
        else AddNamedSheet(*book, excel::SheetKind::Worksheet, text(0));
    } else if (v == "put") {
        excel::Range r = host.ResolveReference(word(0));
        auto ws = std::dynamic_pointer_cast<standin::Worksheet>(r.Sheet());
        if (!ws) throw LineFailure{"put: " + word(0) + " is not on a worksheet"};
        ws->Put(r.Area(), excel::CellValue(text(0)));
    } else if (v == "type") {
        host.UserEnter(word(0), text(0));
    } else if (v == "enter") {
        host.UserEnterActive(text(0));
    } else if (v == "paste") {
        std::vector<std::vector<std::string>> rows;
        for (const auto& t : a.texts) rows.push_back({t});
        host.UserPaste(word(0), rows);
    } else if (v == "paste-block") {
        host.UserPaste(word(0), a.rows);
    } else if (v == "events") {
        host.App().SetEnableEvents(word(0) == "on");
    } else if (v == "printer") {
        std::set<long> sizes;
        for (const auto& w : a.words) sizes.insert(std::stol(w));
        host.App().SetSupportedPaperSizes(std::move(sizes));
    } else if (v == "setting") {
        ConfigSetting::Write(word(0), text(0));
    } else if (v == "chartsheet") {
        auto book = host.App().ActiveBook();
        if (!book) throw LineFailure{"chartsheet: no workbook is open"};
        for (const auto& s : book->SheetList())
            if (VbRules::TextEquals(s->Name(), text(0)))
                throw LineFailure{"chartsheet: the workbook already has a sheet \"" + Scenario::Shown(text(0)) + "\""};
        AddNamedSheet(*book, excel::SheetKind::Chart, text(0));
    } else if (v == "shape") {
        ShapeLine(a);
    } else if (v == "format") {
        // The font style picked for the range, as the cell format's Font
        // style list sets it: both flags at once.
        const bool bold = std::count(a.words.begin(), a.words.end(), "bold") > 0;
        const bool italic = std::count(a.words.begin(), a.words.end(), "italic") > 0;
        try {
            const excel::RangeFont font = host.ResolveReference(word(0)).Font();
            font.SetBold(bold);
            font.SetItalic(italic);
        } catch (const VbError& e) {
            throw LineFailure{"format " + Scenario::Shown(word(0)) + ": " + e.Description()};
        }
    } else if (v == "clear") {
        host.UserClear(word(0));
    } else if (v == "select") {
        host.UserSelect(word(0));
    } else if (v == "edit") {
        host.UserEditMode(word(0) == "on");
    } else if (v == "click") {
        Click(word(0));
    } else if (v == "save") {
        if (!host.UserSave()) out_ << "  (not saved)\n";
    } else if (v == "print") {
        if (!host.UserPrint()) out_ << "  (not printed)\n";
    } else if (v == "close") {
        if (!host.UserClose(!a.words.empty())) out_ << "  (still open)\n";
    } else if (v == "answer") {
        queued_["answer " + word(0)].push_back(a.line);
        standin::DialogsOf(host).QueueSteps(word(0), a.texts, a.line);
    } else if (v == "msgbox") {
        queued_[v].push_back(a.line);
        host.QueueMsgBox(Scenario::BoxAnswer(word(0)));
    } else if (v == "inputbox") {
        queued_[v].push_back(a.line);
        if (a.words.empty()) host.QueueInputBox(text(0));
        else host.QueueInputBox(std::nullopt);
    } else if (v == "savefile") {
        queued_[v].push_back(a.line);
        if (a.words.empty()) standin::CommonDialogsOf(host).QueueSaveFile(standin::SaveFileAnswer{ScenarioPath(text(0)), text(1)});
        else standin::CommonDialogsOf(host).QueueSaveFile(std::nullopt);
    } else if (v == "folder") {
        queued_[v].push_back(a.line);
        if (a.words.empty()) host.QueueFolder(ScenarioPath(text(0)));
        else host.QueueFolder(std::nullopt);
    } else if (v == "font") {
        queued_[v].push_back(a.line);
        if (word(0) == "cancel") {
            standin::CommonDialogsOf(host).QueueFont(std::nullopt);
        } else {
            const bool bold = std::count(a.words.begin(), a.words.end(), "bold") > 0;
            const bool italic = std::count(a.words.begin(), a.words.end(), "italic") > 0;
            standin::CommonDialogsOf(host).QueueFont(ui::FontChoice{text(0), std::stof(word(0)), bold, italic});
        }
    } else if (v == "colour") {
        queued_[v].push_back(a.line);
        if (word(0) == "cancel") standin::CommonDialogsOf(host).QueueColor(std::nullopt);
        else standin::CommonDialogsOf(host).QueueColor(Scenario::Colour(word(0)));
    } else if (v == "dump") {
        try {
            SheetDump::Write(host, ScenarioPath(text(0)));
        } catch (const std::runtime_error& e) {
            throw LineFailure{std::string("dump: ") + e.what()};
        }
        out_ << "  dump " << ScenarioPath(text(0)) << "\n";
    } else {
        throw LineFailure{"unknown action \"" + v + "\""};
    }
}

}  // namespace quillfen::app
