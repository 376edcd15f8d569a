#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/excel/Application.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheets.h"
#include "platform/os/WindowManager.h"

namespace quillfen::standin {

class CommandBars;
class Faults;
class Host;
class Workbook;
class Worksheet;

// The stand-in spreadsheet program, built for one version "9.0" .. "16.0".
// Faults: "Version", "Worksheets.Add", "Workbooks.Add", "ScreenUpdating",
// "EnableEvents", "DisplayAlerts", "ActiveWindow", "Hwnd".
class Application : public excel::Application {
public:
    Application(Host& host, const std::string& version);
    ~Application() override;

    std::string Version() override;
    std::string Name() override { return "Microsoft Excel"; }
    std::string Caption() override { return "Microsoft Excel"; }
    long Hwnd() override;
    bool ScreenUpdating() override { return screenUpdating_; }
    void SetScreenUpdating(bool on) override;
    bool EnableEvents() override { return enableEvents_; }
    void SetEnableEvents(bool on) override;
    bool DisplayAlerts() override { return displayAlerts_; }
    void SetDisplayAlerts(bool on) override;
    excel::Workbooks& Workbooks() override;
    excel::Worksheets& Worksheets() override;
    std::shared_ptr<excel::Workbook> ActiveWorkbook() override;
    std::shared_ptr<excel::Sheet> ActiveSheet() override;
    std::shared_ptr<excel::Window> ActiveWindow() override;
    excel::Range ActiveCell() override;
    excel::Range Selection() override;
    std::shared_ptr<excel::ShapeRange> SelectionShapeRange() override;
    double InchesToPoints(double inches) override { return inches * 72.0; }
    double CountA(const excel::Range& range) override;
    office::CommandBars& CommandBars() override;
    std::string StandardFont() override { return major_ >= 12 ? "Calibri" : "Arial"; }
    double StandardFontSize() override { return major_ >= 12 ? 11.0 : 10.0; }

    // Stand-in state and settings.
    int MajorVersion() const { return major_; }
    Host& GetHost() { return host_; }
    os::Hwnd MainWindow() const { return mainWindow_; }
    os::Hwnd DeskWindow() const { return deskWindow_; }
    // The standard row height of new sheets (by the standard font: 15 from
    // version 12, 12.75 before); tests set others to model other fonts.
    double StandardRowHeight() const { return standardRowHeight_; }
    void SetStandardRowHeight(double points) { standardRowHeight_ = points; }
    // The paper sizes the current printer offers.
    const std::set<long>& SupportedPaperSizes() const { return paperSizes_; }
    void SetSupportedPaperSizes(std::set<long> sizes) { paperSizes_ = std::move(sizes); }
    // Cell edit mode: the user is typing into a cell.
    bool EditMode() const { return editMode_; }
    void SetEditMode(bool on) { editMode_ = on; }
    // What the Undo button lists, the latest first: the user's changes to
    // cells as the host names them ("Typing 'Ship order' in C5", "Paste",
    // "Clear"). A change made through the object model (a macro's, the
    // add-in's) empties it, as the host does.
    const std::vector<std::string>& UndoList() const { return undo_; }
    void RecordUndo(const std::string& step);
    void ForgetUndo() { undo_.clear(); }
    // The drawing options behind the Drawing bar's Snap buttons.
    bool SnapToGrid() const { return snapToGrid_; }
    bool SnapToShape() const { return snapToShape_; }
    void SetSnapToGrid(bool on) { snapToGrid_ = on; }
    void SetSnapToShape(bool on) { snapToShape_ = on; }
    long SheetsInNewWorkbook() const { return sheetsInNewWorkbook_; }
    void SetSheetsInNewWorkbook(long n) { sheetsInNewWorkbook_ = n; }

    std::shared_ptr<Workbook> ActiveBook() { return active_.lock(); }
    std::shared_ptr<Worksheet> ActiveWorksheet();
    void ActivateBook(const std::shared_ptr<Workbook>& book);
    void RemoveBook(Workbook& book);
    const std::vector<std::shared_ptr<Workbook>>& Books() const { return books_; }
    std::shared_ptr<Workbook> AddBook();
    // A reference as the user gives it: "B3", "B2:D4", "Sheet2!C3" (quoted
    // sheet names allowed), on the active workbook.
    excel::Range ResolveReference(const std::string& reference);

private:
    class BookList;
    Host& host_;
    std::string version_;
    int major_;
    bool screenUpdating_ = true;
    bool enableEvents_ = true;
    bool displayAlerts_ = true;
    bool editMode_ = false;
    bool snapToGrid_ = false;
    bool snapToShape_ = false;
    double standardRowHeight_;
    long sheetsInNewWorkbook_;
    long bookCounter_ = 0;
    std::set<long> paperSizes_{1, 3, 5, 8, 9, 11, 17};
    os::Hwnd mainWindow_ = 0;
    os::Hwnd deskWindow_ = 0;
    std::vector<std::shared_ptr<Workbook>> books_;
    std::vector<std::string> undo_;
    std::weak_ptr<Workbook> active_;
    std::unique_ptr<BookList> workbooks_;
    std::unique_ptr<standin::CommandBars> commandBars_;
};

}  // namespace quillfen::standin
