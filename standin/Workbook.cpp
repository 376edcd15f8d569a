/*
 * Simulates a workbook: an ordered list of sheets with a weakly held active sheet, a window in the
 * host's window tree, before-close/print/save events and defined names. The two collection classes
 * read the workbook's sheet list directly, and the Worksheets one filters it on each call. Close
 * and the destructor both go through Discard, after which CheckOpen, called first by most entries,
 * raises an automation error. New sheets go before the active sheet and become active.
 */
#include "standin/Workbook.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/Application.h"
#include "standin/ChartSheet.h"
#include "standin/Host.h"
#include "standin/MessageBoxes.h"
#include "standin/Window.h"
#include "standin/WindowManager.h"
#include "standin/Worksheet.h"
#include "standin/drawing/Utf8.h"
#include "standin/templates/TemplateFile.h"
#include "standin/templates/TemplateSheet.h"

namespace quillfen::standin {

class Workbook::SheetList_ : public excel::Sheets {
public:
    explicit SheetList_(Workbook& book) : book_(book) {}
    // The comma operator checks that the book is open, then yields the count.
    long Count() override { return book_.CheckOpen(), static_cast<long>(book_.sheets_.size()); }
    std::shared_ptr<excel::Sheet> Item(long index) override {
        // Indexes are 1-based, so 0, or anything past Count, raises subscript out of range.
        if (index < 1 || index > Count()) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
        return book_.sheets_[static_cast<size_t>(index - 1)];
    }
    std::shared_ptr<excel::Sheet> Item(const std::string& name) override {
        book_.CheckOpen();
        for (auto& s : book_.sheets_)
            if (VbRules::TextEquals(s->Name(), name)) return s;
        throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    }
    std::shared_ptr<excel::Sheet> Add(excel::SheetKind kind) override {
        // Worksheet adds and chart adds check different fault names.
        book_.app_.GetHost().Faults().Check(kind == excel::SheetKind::Worksheet ? "Worksheets.Add" : "Charts.Add");
        return book_.AddSheet(kind);
    }
    std::shared_ptr<excel::Sheet> AddFromTemplate(const std::string& path,
                                                  const std::shared_ptr<excel::Sheet>& after) override {
        book_.app_.GetHost().Faults().Check("Sheets.Add");
        if (after) book_.IndexOf(*after);  // a sheet of another workbook raises
        return book_.AddTemplateSheet(path, after);
    }

private:
    Workbook& book_;
};

class Workbook::WorksheetList_ : public excel::Worksheets {
public:
    explicit WorksheetList_(Workbook& book) : book_(book) {}
    // List rebuilds the filtered vector on every call, so Count and indexed Item follow the
    // current sheet order.
    long Count() override { return static_cast<long>(List().size()); }
    std::shared_ptr<excel::Worksheet> Item(long index) override {
        auto list = List();
        if (index < 1 || index > static_cast<long>(list.size()))
            throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
        return list[static_cast<size_t>(index - 1)];
    }
    std::shared_ptr<excel::Worksheet> Item(const std::string& name) override {
        for (auto& s : List())
            if (VbRules::TextEquals(s->Name(), name)) return s;
        throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    }
    std::shared_ptr<excel::Worksheet> Add() override {
        book_.app_.GetHost().Faults().Check("Worksheets.Add");
        return std::static_pointer_cast<excel::Worksheet>(book_.AddSheet(excel::SheetKind::Worksheet));
    }

private:
    std::vector<std::shared_ptr<excel::Worksheet>> List() {
        book_.CheckOpen();
        std::vector<std::shared_ptr<excel::Worksheet>> out;
        for (auto& s : book_.sheets_)
            if (auto ws = std::dynamic_pointer_cast<excel::Worksheet>(s)) out.push_back(ws);
        return out;
    }
    Workbook& book_;
};

Workbook::Workbook(standin::Application& app, std::string name, long sheets)
    : app_(app),
      name_(std::move(name)),
      window_(std::make_shared<standin::Window>(*this)),
      sheetList_(std::make_unique<SheetList_>(*this)),
      worksheetList_(std::make_unique<WorksheetList_>(*this)) {
    // The book's window is an EXCEL7 child of the application's desk window, captioned with the
    // book name.
    windowHandle_ = app_.GetHost().Windows().Create("EXCEL7", name_, app_.DeskWindow());
    // There is at least one sheet: a count of 0 or less still makes Sheet1.
    for (long i = 0; i < std::max(1L, sheets); ++i) {
        auto ws = std::make_shared<Worksheet>(*this, "Sheet" + std::to_string(++sheetCounter_));
        sheets_.push_back(ws);
    }
    // The first sheet starts active; thanks to the max above, sheets_ is not empty here.
    active_ = sheets_.front();
}

Workbook::~Workbook() { Discard(); }

void Workbook::CheckOpen() const {
    if (closed_) throw VbError(-2147221080, "Automation error");
}

std::string Workbook::Name() {
    CheckOpen();
    return name_;
}

excel::Sheets& Workbook::Sheets() {
    CheckOpen();
    return *sheetList_;
}

excel::Worksheets& Workbook::Worksheets() {
    CheckOpen();
    return *worksheetList_;
}

std::shared_ptr<excel::Sheet> Workbook::ActiveSheet() {
    CheckOpen();
    return active_.lock();
}

std::shared_ptr<excel::Window> Workbook::Window() {
    CheckOpen();
    return window_;
}

void Workbook::Activate() {
    CheckOpen();
    // shared_from_this needs the book to be owned by a shared_ptr whenever Activate runs.
    app_.ActivateBook(std::static_pointer_cast<Workbook>(shared_from_this()));
}

excel::Application& Workbook::Application() { return app_; }

excel::EventConnection Workbook::OnBeforeClose(std::function<void(bool&)> handler) {
    return beforeClose_.Connect(std::move(handler));
}
excel::EventConnection Workbook::OnBeforePrint(std::function<void(bool&)> handler) {
    return beforePrint_.Connect(std::move(handler));
}
excel::EventConnection Workbook::OnBeforeSave(std::function<void(bool, bool&)> handler) {
    return beforeSave_.Connect(std::move(handler));
}

void Workbook::Close(bool saveChanges) {
    CheckOpen();
    bool cancel = false;
    // With events off, no BeforeClose handler runs, so nothing can cancel the close.
    if (app_.EnableEvents()) beforeClose_.Raise(cancel);
    if (cancel) return;
    if (saveChanges) ++saves_;
    auto self = shared_from_this();  // keeps this alive while the host lets go of it
    Discard();
    // Discard runs before RemoveBook, so the book is already closed and its window gone when the
    // application drops it.
    app_.RemoveBook(*this);
}

void Workbook::Discard() {
    if (closed_) return;
    closed_ = true;
    for (auto& s : sheets_) {
        // Sheets are marked deleted so that holders of them, such as FindName's check, can tell
        // they no longer belong to a book.
        if (auto ws = std::dynamic_pointer_cast<Worksheet>(s)) ws->MarkDeleted();
        if (auto cs = std::dynamic_pointer_cast<ChartSheet>(s)) cs->MarkDeleted();
    }
    sheets_.clear();
    auto& windows = app_.GetHost().Windows();
    // Checked first, as the window may already have been destroyed, for example along with its
    // parent window.
    if (windows.Exists(windowHandle_)) windows.Destroy(windowHandle_);
}

bool Workbook::UserClose(bool cancelAtPrompt) {
    CheckOpen();
    bool cancel = false;
    if (app_.EnableEvents()) beforeClose_.Raise(cancel);
    // A handler's cancel, cancelAtPrompt, or a handler that closed the book during BeforeClose
    // each leave things as they are and return false.
    if (cancel || cancelAtPrompt || closed_) return false;
    auto self = shared_from_this();
    Discard();
    app_.RemoveBook(*this);
    return true;
}

bool Workbook::UserPrint() {
    CheckOpen();
    bool cancel = false;
    if (app_.EnableEvents()) beforePrint_.Raise(cancel);
    if (cancel) return false;
    ++prints_;
    return true;
}

bool Workbook::UserSave() {
    CheckOpen();
    bool cancel = false;
    if (app_.EnableEvents()) beforeSave_.Raise(false, cancel);
    if (cancel) return false;
    ++saves_;
    return true;
}

long Workbook::IndexOf(const excel::Sheet& sheet) const {
    CheckOpen();
    // Positions are 1-based; a sheet not in this book raises the same automation error as a closed
    // book.
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == &sheet) return static_cast<long>(i + 1);
    throw VbError(-2147221080, "Automation error");
}

std::shared_ptr<excel::Sheet> Workbook::AddTemplateSheet(const std::string& path,
                                                        const std::shared_ptr<excel::Sheet>& after) {
    CheckOpen();
    TemplateFile file;
    try {
        file = TemplateFile::Read(path);
    } catch (const VbError& e) {
        // Read errors are wrapped so the caller sees the Sheets.Add failure text followed by the
        // original description.
        throw VbError(vberr::kApplicationDefined, "Method 'Add' of object 'Sheets' failed: " + e.Description());
    }
    if (file.sheet.empty())
        throw VbError(vberr::kApplicationDefined, "Method 'Add' of object 'Sheets' failed: '" + path + "' holds no sheet");
    // Kept so the active sheet can be restored if applying the template fails, since AddSheet
    // makes the new sheet active.
    auto previous = active_.lock();
    auto sheet = AddSheet(excel::SheetKind::Worksheet);
    try {
        TemplateSheet::Apply(file.sheet, static_cast<excel::Worksheet&>(*sheet));
    } catch (const VbError& e) {
        // All or nothing, as the host inserts a template.
        sheets_.erase(std::find(sheets_.begin(), sheets_.end(), sheet));
        active_ = previous;
        throw VbError(vberr::kApplicationDefined, "Method 'Add' of object 'Sheets' failed: " + e.Description());
    }
    if (after) {
        // Moved from before the active sheet to right after `after`.
        sheets_.erase(std::find(sheets_.begin(), sheets_.end(), sheet));
        // With sheets A, B and B active, AddSheet gives A, T, B; with after = B the result is A,
        // B, T. If `after` is not found, the sheet goes at the end.
        auto at = std::find(sheets_.begin(), sheets_.end(), after);
        sheets_.insert(at == sheets_.end() ? at : at + 1, sheet);
    }
    return sheet;
}

std::shared_ptr<excel::Sheet> Workbook::AddSheet(excel::SheetKind kind) {
    CheckOpen();
    std::shared_ptr<excel::Sheet> sheet;
    // Worksheet and chart numbers come from separate counters that only go up, so a deleted
    // Sheet2's number is not reused.
    if (kind == excel::SheetKind::Worksheet)
        sheet = std::make_shared<Worksheet>(*this, "Sheet" + std::to_string(++sheetCounter_));
    else
        sheet = std::make_shared<ChartSheet>(*this, "Chart" + std::to_string(++chartCounter_));
    // Before the active sheet, and made active (in the active workbook).
    auto active = active_.lock();
    // If no sheet is active, find returns end and the new sheet goes last.
    auto at = std::find(sheets_.begin(), sheets_.end(), active);
    sheets_.insert(at, sheet);
    active_ = sheet;
    Activate();
    return sheet;
}

void Workbook::ActivateSheet(excel::Sheet& sheet) {
    CheckOpen();
    for (auto& s : sheets_)
        if (s.get() == &sheet) active_ = s;
    Activate();
}

bool Workbook::NameTaken(const std::string& name, const excel::Sheet* except) const {
    for (auto& s : sheets_)
        if (s.get() != except && VbRules::TextEquals(s->Name(), name)) return true;
    return false;
}

void Workbook::CheckSheetName(const std::string& name, const excel::Sheet* except) const {
    // Length is counted in decoded code points, not UTF-8 bytes, against kMaxSheetNameLength.
    const std::u32string chars = DecodeUtf8(name);
    if (chars.empty() || chars.size() > kMaxSheetNameLength || name.find_first_of(":\\/?*[]") != std::string::npos ||
        name.front() == '\'' || name.back() == '\'')
        throw VbError(vberr::kApplicationDefined,
                      "You typed an invalid name for a sheet or chart. Make sure that:\n"
                      "The name that you type does not exceed 31 characters.\n"
                      "The name does not contain any of the following characters: : \\ / ? * [ or ]\n"
                      "You did not leave the name blank.\n"
                      "The name does not begin or end with an apostrophe.");
    if (VbRules::TextEquals(name, "History"))
        throw VbError(vberr::kApplicationDefined, "'History' is a reserved name.");
    if (NameTaken(name, except))
        throw VbError(vberr::kApplicationDefined, "That name is already taken. Try a different one.");
}

bool Workbook::RemoveSheet(excel::Sheet& sheet) {
    CheckOpen();
    // The last sheet cannot be removed; the error names the sheet's type.
    if (sheets_.size() <= 1)
        throw VbError(vberr::kApplicationDefined, "Delete method of " + sheet.TypeName() + " class failed");
    auto ws = dynamic_cast<Worksheet*>(&sheet);
    // With alerts on the host asks before it deletes a sheet holding data.
    if (app_.DisplayAlerts() && ws && (ws->CountValues({1, 1, ws->MaxRows(), ws->MaxColumns()}) > 0)) {
        long answer = app_.GetHost().Boxes().MsgBox(
            "Microsoft Excel will permanently delete this sheet. Do you want to continue?", ui::vbOKCancel,
            "Microsoft Excel");
        // Any answer but OK keeps the sheet and returns false.
        if (answer != ui::vbOK) return false;
    }
    auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](auto& s) { return s.get() == &sheet; });
    auto keep = *it;
    bool wasActive = active_.lock() == keep;
    it = sheets_.erase(it);
    // The next sheet becomes active, or the new last sheet if the removed one was last; for
    // example, removing active C from A, B, C makes B active.
    if (wasActive) active_ = it != sheets_.end() ? *it : sheets_.back();
    if (ws) ws->MarkDeleted();
    if (auto cs = dynamic_cast<ChartSheet*>(&sheet)) cs->MarkDeleted();
    return true;
}

namespace {

// Detects names that read as a cell address. For example, "AB12" and "r2c3" read as references, as
// does "R" alone, while "ABCD1" and "A" do not.
bool ReadsAsCellReference(const std::string& name) {
    auto letters = [&](size_t from) {
        size_t i = from;
        while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) ++i;
        return i - from;
    };
    auto digitsTo = [&](size_t from) {
        size_t i = from;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
        return i;
    };
    // A1 style: one to three letters and a row number.
    const size_t n = letters(0);
    // The check n < size demands at least one digit after the letters.
    if (n >= 1 && n <= 3 && n < name.size() && digitsTo(n) == name.size()) return true;
    // R1C1 style: "R", "C", "R2", "C3", "R2C3".
    size_t i = 0;
    const auto upper = [&](size_t at) { return static_cast<char>(std::toupper(static_cast<unsigned char>(name[at]))); };
    // R and C are each optional, with or without a number after them, but R must come first, so
    // "C2R1" stops at R and fails.
    if (i < name.size() && upper(i) == 'R') i = digitsTo(i + 1);
    if (i < name.size() && upper(i) == 'C') i = digitsTo(i + 1);
    return i == name.size();
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    const auto first = static_cast<unsigned char>(name[0]);
    // Bytes of 0x80 and above, as found in UTF-8 multibyte characters, are accepted anywhere,
    // first position included; digits and '.' cannot come first.
    if (!std::isalpha(first) && first != '_' && first != '\\' && first < 0x80) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '.' && c != '\\' && c < 0x80) return false;
    return !ReadsAsCellReference(name);
}

}  // namespace

void Workbook::AddName(const std::string& name, const excel::Range& refersTo,
                       const std::shared_ptr<excel::Sheet>& scope) {
    CheckOpen();
    app_.GetHost().Faults().Check("Names.Add");
    // A scope sheet that is not in this book makes IndexOf raise its automation error.
    if (!ValidName(name) || !refersTo || (scope && IndexOf(*scope) < 1))
        throw VbError(vberr::kApplicationDefined, "The name that you entered is not valid.");
    for (auto& n : names_) {
        // A workbook-level name matches only another workbook-level name, and a sheet-level one
        // only the same sheet, so one name can exist at both levels.
        const bool sameScope = n.sheetLevel ? (scope && n.scope.lock() == scope) : !scope;
        if (sameScope && VbRules::TextEquals(n.name, name)) {
            // An existing name in the same scope is redefined rather than added again.
            n.refersTo = refersTo;
            return;
        }
    }
    names_.push_back({name, scope, scope != nullptr, refersTo});
}

std::optional<excel::Range> Workbook::FindName(const std::string& name, const excel::Sheet& from) const {
    const DefinedName* found = nullptr;
    for (const auto& n : names_) {
        if (!VbRules::TextEquals(n.name, name)) continue;
        if (n.sheetLevel) {
            // A sheet-level name on the asking sheet wins over a workbook-level one, whatever
            // their order in names_.
            if (n.scope.lock().get() == &from) found = &n;
        } else if (!found) {
            found = &n;
        }
    }
    if (!found) return std::nullopt;
    // A name whose sheet was deleted refers to nothing.
    auto ws = std::dynamic_pointer_cast<Worksheet>(found->refersTo.Sheet());
    if (!ws || ws->Deleted()) return std::nullopt;
    return found->refersTo;
}

}  // namespace quillfen::standin
