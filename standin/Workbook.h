#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/excel/EventSource.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheets.h"
#include "platform/os/WindowManager.h"

namespace quillfen::standin {

class Application;
class Window;

// A stand-in workbook with its sheets and its one window.
class Workbook : public excel::Workbook {
public:
    Workbook(standin::Application& app, std::string name, long sheets);
    ~Workbook() override;

    std::string Name() override;
    excel::Sheets& Sheets() override;
    excel::Worksheets& Worksheets() override;
    std::shared_ptr<excel::Sheet> ActiveSheet() override;
    std::shared_ptr<excel::Window> Window() override;
    void Activate() override;
    void Close(bool saveChanges) override;
    excel::Application& Application() override;
    excel::EventConnection OnBeforeClose(std::function<void(bool&)> handler) override;
    excel::EventConnection OnBeforePrint(std::function<void(bool&)> handler) override;
    excel::EventConnection OnBeforeSave(std::function<void(bool, bool&)> handler) override;

    // The user's actions on the workbook. Each raises its event (when event
    // delivery is on) and does the action unless a handler cancelled it.
    // Close: cancelAtPrompt is the user pressing Cancel in the host's own
    // save prompt after the event. Returns whether the action went ahead.
    bool UserClose(bool cancelAtPrompt);
    bool UserPrint();
    bool UserSave();

    standin::Application& App() { return app_; }
    bool Closed() const { return closed_; }
    void CheckOpen() const;
    const std::vector<std::shared_ptr<excel::Sheet>>& SheetList() const { return sheets_; }
    long IndexOf(const excel::Sheet& sheet) const;
    std::shared_ptr<excel::Sheet> AddSheet(excel::SheetKind kind);
    // The sheet of a template file, laid out from its "QuillfenSheet" stream.
    // Right after `after` when one is given, else before the active sheet.
    std::shared_ptr<excel::Sheet> AddTemplateSheet(const std::string& path,
                                                   const std::shared_ptr<excel::Sheet>& after = nullptr);
    void ActivateSheet(excel::Sheet& sheet);
    // Removes the sheet after the host's checks; false when the user
    // declined the host's confirmation.
    bool RemoveSheet(excel::Sheet& sheet);
    bool NameTaken(const std::string& name, const excel::Sheet* except) const;
    // Raises 1004 with the host's own message unless `name` can name a sheet
    // of this workbook: 1 to 31 characters, none of : \ / ? * [ ], not
    // beginning or ending with an apostrophe, not "History" (reserved), not
    // another sheet's name in any case.
    void CheckSheetName(const std::string& name, const excel::Sheet* except) const;
    static constexpr size_t kMaxSheetNameLength = 31;
    os::Hwnd WindowHandle() const { return windowHandle_; }
    // Closes without events (the host shutting down).
    void Discard();
    long SavedCount() const { return saves_; }
    long PrintedCount() const { return prints_; }
    // Defines a name for a range, for the whole workbook or, with a scope,
    // for that sheet only; defining it again replaces it. A name begins with
    // a letter, an underscore or a backslash, holds letters, digits,
    // underscores, periods and backslashes, and does not read as a cell
    // reference; 1004 otherwise. Fault: "Names.Add".
    void AddName(const std::string& name, const excel::Range& refersTo,
                 const std::shared_ptr<excel::Sheet>& scope = nullptr);
    // The range a name refers to as seen from a sheet: that sheet's own
    // name first, then the workbook's; nothing when undefined.
    std::optional<excel::Range> FindName(const std::string& name, const excel::Sheet& from) const;

private:
    struct DefinedName {
        std::string name;
        std::weak_ptr<excel::Sheet> scope;  // expired and set: the sheet is gone
        bool sheetLevel;
        excel::Range refersTo;
    };
    class SheetList_;
    class WorksheetList_;
    standin::Application& app_;
    std::string name_;
    bool closed_ = false;
    long sheetCounter_ = 0;
    long chartCounter_ = 0;
    long saves_ = 0;
    long prints_ = 0;
    std::vector<std::shared_ptr<excel::Sheet>> sheets_;
    std::vector<DefinedName> names_;
    std::weak_ptr<excel::Sheet> active_;
    std::shared_ptr<standin::Window> window_;
    os::Hwnd windowHandle_ = 0;
    std::unique_ptr<SheetList_> sheetList_;
    std::unique_ptr<WorksheetList_> worksheetList_;
    excel::EventSource<bool&> beforeClose_;
    excel::EventSource<bool&> beforePrint_;
    excel::EventSource<bool, bool&> beforeSave_;
};

}  // namespace quillfen::standin
