#include "foundation/MGlobalVariables.h"

#include <memory>
#include <optional>

#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/Worksheets.h"
#include "runtime/VbError.h"

namespace quillfen {

bool trap_detail::ApplicationPresent() { return MGlobalVariables::ExcelApp != nullptr; }

namespace MGlobalVariables {

excel::Application& App() {
    if (ExcelApp == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *ExcelApp;
}

void InitGlobalVariables() {
    ShutdownDone = false;
    GlobalRowHeightSet = false;
}

bool IsGlobalRowHeightSet() { return GlobalRowHeightSet; }

void SetGlobalRowHeight() {
    excel::Application* app = ExcelApp;
    if (!app) return;
    std::optional<bool> savedScreenUpdating, savedDisplayAlerts;
    std::shared_ptr<excel::Worksheet> sheet;
    std::shared_ptr<excel::Sheet> usersSheet;
    bool ok = Trap({"MGlobalVariables", "SetGlobalRowHeight, 100", kLogOnly}, [&] {
        usersSheet = app->ActiveSheet();
        savedScreenUpdating = app->ScreenUpdating();
        savedDisplayAlerts = app->DisplayAlerts();
        app->SetScreenUpdating(true);
        app->SetDisplayAlerts(false);
        sheet = app->Worksheets().Add();
        GlobalRowHeight = static_cast<float>(sheet->Rows(1).RowHeight());
        if (GlobalRowHeight == 12.75f) {
            GlobalColumnWidth = 1.71f;
        } else if (GlobalRowHeight == 15.0f) {
            GlobalColumnWidth = 2.14f;
        } else if (GlobalRowHeight <= 0) {
            GlobalRowHeight = 12.75f;
            GlobalColumnWidth = 1.71f;
        } else {
            // The host snaps the width to what it can show; keep what it reports.
            sheet->Columns(1).SetColumnWidth(1.67f);
            GlobalColumnWidth = static_cast<float>(sheet->Columns(1).ColumnWidth());
        }
        sheet->Delete();
        sheet.reset();
        app->SetDisplayAlerts(*savedDisplayAlerts);
        app->SetScreenUpdating(*savedScreenUpdating);
        GlobalRowHeightSet = true;
    });
    if (!ok) {
        // Screen updating stays on: the error handler switched it on.
        if (sheet) IgnoreErrors([&] { sheet->Delete(); });
        sheet.reset();
        // A scratch sheet the host kept must not take the user's typing.
        if (usersSheet) IgnoreErrors([&] { usersSheet->Activate(); });
        // Nothing measured: symbols are sized in the oldest hosts' units
        // rather than collapsing to nothing.
        if (GlobalRowHeight <= 0) {
            GlobalRowHeight = 12.75f;
            GlobalColumnWidth = 1.71f;
        }
        if (savedDisplayAlerts) IgnoreErrors([&] { app->SetDisplayAlerts(*savedDisplayAlerts); });
    }
}

}  // namespace MGlobalVariables
}  // namespace quillfen
