/*
 * Models the host application object. It owns the open workbooks, tracks the active one through a
 * weak pointer, and answers the calls the add-in makes: screen updating, events, active sheet,
 * window, selection, undo history and references. Version-dependent behaviour is fixed once from
 * the major version in the constructor, which also registers the main and desk windows with the
 * host's window manager. Many members first pass the call's name to the host's Faults registry
 * through Check or Count, so a test can make that call fail. BookList shows books_ as a 1-based
 * collection.
 */
#include "standin/Application.h"

#include <stdexcept>

#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/CommandBars.h"
#include "standin/Faults.h"
#include "standin/Host.h"
#include "standin/Window.h"
#include "standin/WindowManager.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::standin {

// Presents books_ as the Workbooks collection, indexed from 1 or by name under the host's text
// comparison rules; the first matching name wins.
class Application::BookList : public excel::Workbooks {
public:
    explicit BookList(Application& app) : app_(app) {}
    long Count() override { return static_cast<long>(app_.books_.size()); }
    std::shared_ptr<excel::Workbook> Item(long index) override {
        // Index 1 is books_[0]; 0 or anything past the count raises subscript out of range.
        if (index < 1 || index > Count()) throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
        return app_.books_[static_cast<size_t>(index - 1)];
    }
    std::shared_ptr<excel::Workbook> Item(const std::string& name) override {
        for (auto& b : app_.books_)
            if (VbRules::TextEquals(b->Name(), name)) return b;
        throw VbError(vberr::kSubscriptOutOfRange, "Subscript out of range");
    }
    std::shared_ptr<excel::Workbook> Add() override {
        // The fault check runs before a book is made, so a failing Add creates nothing.
        app_.host_.Faults().Check("Workbooks.Add");
        return app_.AddBook();
    }

private:
    Application& app_;
};

namespace {

// Accepts only digits followed by exactly '.0' as a major from 9 to 16 other than 13: '11.0' gives
// 11, while '13.0', '8.0', '16.1' and '.0' throw invalid_argument.
int ParseMajor(const std::string& version) {
    // "9.0" .. "16.0": the versions the add-in knows.
    auto dot = version.find('.');
    if (dot == std::string::npos || dot == 0 || version.substr(dot) != ".0")
        throw std::invalid_argument("not a host version: " + version);
    int major = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (version[i] < '0' || version[i] > '9') throw std::invalid_argument("not a host version: " + version);
        major = major * 10 + (version[i] - '0');
    }
    if (major < 9 || major > 16 || major == 13) throw std::invalid_argument("not a host version: " + version);
    return major;
}

}  // namespace

// Members initialise in declaration order, so major_ must be declared before the values computed
// from it: from version 12 the standard row height is 15 (else 12.75), and from 15 a new workbook
// gets one sheet (else 3).
Application::Application(Host& host, const std::string& version)
    : host_(host),
      version_(version),
      major_(ParseMajor(version)),
      standardRowHeight_(major_ >= 12 ? 15.0 : 12.75),
      sheetsInNewWorkbook_(major_ >= 15 ? 1 : 3),
      workbooks_(std::make_unique<BookList>(*this)),
      commandBars_(std::make_unique<standin::CommandBars>(*this)) {
    mainWindow_ = host_.Windows().Create("XLMAIN", Caption(), 0);
    deskWindow_ = host_.Windows().Create("XLDESK", "", mainWindow_);
}

Application::~Application() {
    for (auto& b : books_) b->Discard();
}

excel::Workbooks& Application::Workbooks() { return *workbooks_; }

std::string Application::Version() {
    host_.Faults().Check("Version");
    return version_;
}

long Application::Hwnd() {
    host_.Faults().Check("Hwnd");
    // Below version 10 the property does not exist and raises not-supported.
    if (major_ < 10) throw VbError(vberr::kNotSupported, "Object doesn't support this property or method");
    return mainWindow_;
}

void Application::SetScreenUpdating(bool on) {
    host_.Faults().Check("ScreenUpdating");
    screenUpdating_ = on;
}

void Application::SetEnableEvents(bool on) {
    host_.Faults().Check("EnableEvents");
    enableEvents_ = on;
}

// The newest step goes first and the list is cut to 100 steps from version 12 (16 before),
// dropping the oldest.
void Application::RecordUndo(const std::string& step) {
    // The host keeps the last 100 steps (16 before version 12).
    const size_t levels = major_ >= 12 ? 100 : 16;
    undo_.insert(undo_.begin(), step);
    if (undo_.size() > levels) undo_.resize(levels);
}

void Application::SetDisplayAlerts(bool on) {
    host_.Faults().Check("DisplayAlerts");
    displayAlerts_ = on;
}

excel::Worksheets& Application::Worksheets() {
    auto book = ActiveBook();
    // With no open book this raises an application error rather than returning null.
    if (!book) throw VbError(vberr::kApplicationDefined, "Method 'Worksheets' of object '_Application' failed");
    return book->Worksheets();
}

std::shared_ptr<excel::Workbook> Application::ActiveWorkbook() {
    host_.Faults().Count("ActiveWorkbook");
    return ActiveBook();
}

std::shared_ptr<excel::Sheet> Application::ActiveSheet() {
    auto book = ActiveBook();
    return book ? book->ActiveSheet() : nullptr;
}

std::shared_ptr<Worksheet> Application::ActiveWorksheet() {
    // Null when no book is open or the active sheet is not a Worksheet.
    return std::dynamic_pointer_cast<Worksheet>(ActiveSheet());
}

std::shared_ptr<excel::Window> Application::ActiveWindow() {
    host_.Faults().Check("ActiveWindow");
    auto book = ActiveBook();
    return book ? book->Window() : nullptr;
}

excel::Range Application::ActiveCell() {
    host_.Faults().Count("ActiveCell");
    auto ws = ActiveWorksheet();
    // Without a worksheet an empty Range comes back instead of an error, as for Selection below.
    return ws ? ws->ActiveCellRange() : excel::Range();
}

excel::Range Application::Selection() {
    host_.Faults().Count("Selection");
    auto ws = ActiveWorksheet();
    return ws ? ws->SelectionRange() : excel::Range();
}

std::shared_ptr<excel::ShapeRange> Application::SelectionShapeRange() {
    auto ws = ActiveWorksheet();
    auto* shapes = ws ? dynamic_cast<StandinShapes*>(&ws->Shapes()) : nullptr;
    auto range = shapes ? shapes->SelectionRange() : nullptr;
    // Error 438 covers no worksheet, shapes of another kind, and shapes reporting no selection
    // range.
    if (!range) throw VbError(438, "Object doesn't support this property or method");
    return range;
}

double Application::CountA(const excel::Range& range) {
    host_.Faults().Count("WorksheetFunction.CountA");
    auto ws = std::dynamic_pointer_cast<Worksheet>(range.Sheet());
    if (!ws) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    // Counts the values in the range's area on its own worksheet; a range without a worksheet
    // raises object-not-set.
    return static_cast<double>(ws->CountValues(range.Area()));
}

office::CommandBars& Application::CommandBars() { return *commandBars_; }

void Application::ActivateBook(const std::shared_ptr<Workbook>& book) { active_ = book; }

std::shared_ptr<Workbook> Application::AddBook() {
    auto book = std::make_shared<Workbook>(*this, "Book" + std::to_string(++bookCounter_), sheetsInNewWorkbook_);
    books_.push_back(book);
    active_ = book;
    return book;
}

// If the removed book was active, the last remaining one becomes active; with none left active_ is
// reset to empty.
void Application::RemoveBook(Workbook& book) {
    // Checked before erasing, since erasing may drop the last owner of the book the weak pointer
    // refers to.
    bool wasActive = ActiveBook().get() == &book;
    std::erase_if(books_, [&](const std::shared_ptr<Workbook>& b) { return b.get() == &book; });
    if (wasActive) active_ = books_.empty() ? std::weak_ptr<Workbook>() : books_.back();
}

// Trims, drops a leading '=' and splits at the last '!': "'Sheet 1'!A1" gives sheet Sheet 1 and
// A1, while a reference without '!' uses the active worksheet. Throws when no book is open or the
// sheet is not a worksheet.
excel::Range Application::ResolveReference(const std::string& reference) {
    auto book = ActiveBook();
    if (!book) throw VbError(vberr::kApplicationDefined, "No workbook is open");
    std::string ref = VbRules::Trim(reference);
    if (!ref.empty() && ref[0] == '=') ref = ref.substr(1);
    std::shared_ptr<Worksheet> sheet;
    auto bang = ref.rfind('!');
    if (bang != std::string::npos) {
        std::string name = ref.substr(0, bang);
        if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
        sheet = std::dynamic_pointer_cast<Worksheet>(book->Sheets().Item(name));
        ref = ref.substr(bang + 1);
    } else {
        sheet = ActiveWorksheet();
    }
    if (!sheet) throw VbError(vberr::kApplicationDefined, "The reference is not on a worksheet");
    return sheet->Range(ref);
}

}  // namespace quillfen::standin
