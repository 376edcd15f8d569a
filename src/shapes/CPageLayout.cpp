/*
 * Prepares a worksheet's cells and page set-up for flowcharting, and switches two Drawing-bar
 * toggles. SetPageLayout reads the CConfig flags and runs each change inside its own IgnoreErrors,
 * so one refused property does not stop the rest. SetPaperAndMargins sets the paper first; if no
 * size takes, it shows a message and skips orientation and margins. CreateGrid squares only the
 * active sheet's cells, measuring the global row unit first if it is unset, and logs failures
 * through Trap. SnapToGrid and SnapToShape both go through SetDrawingToggle, which presses a
 * control only when its state differs from the one asked.
 */
#include "shapes/CPageLayout.h"

#include <memory>

#include "foundation/CConfig.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "foundation/MGlobalVariables.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/PageSetup.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/XlConstants.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBars.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "shapes/StyleColors.h"

namespace quillfen {

namespace {

// Control IDs looked up on the Drawing command bar; SetDrawingToggle passes them to FindControl.
constexpr long kSnapToGrid = 549;
constexpr long kSnapToShape = 1402;

// An OK-only box with an empty title; an error while showing it is swallowed, so the caller
// carries on.
void ShowMessage(const std::string& text) {
    IgnoreErrors([&] { MUtilities::MsgBox(text, ui::vbOKOnly, ""); });
}

}  // namespace

// The module name labels Trap's log entries, as in "CPageLayout.CreateGrid; Error 1004: ...".
CPageLayout::CPageLayout() : m_ModuleName("CPageLayout") {}

void CPageLayout::SetPageLayout(excel::Worksheet& ws, const CConfig& oConfig) {
    // Every step runs whether or not the ones before it failed.
    if (oConfig.Grid) {
        // Column width and row height both take the global unit, so the cells come out square;
        // GlobalRowHeight is read as it stands, and unlike CreateGrid this path does not measure
        // it when unset.
        IgnoreErrors([&] { ws.Cells().SetColumnWidth(MGlobalVariables::GlobalColumnWidth); });
        IgnoreErrors([&] { ws.Cells().SetRowHeight(MGlobalVariables::GlobalRowHeight); });
    }
    // Gridlines are hidden by filling every cell's interior white, which covers them on screen.
    if (oConfig.HideGridlines) IgnoreErrors([&] { ws.Cells().Interior().SetColor(kWhite); });
    if (oConfig.CustomLayout) SetPaperAndMargins(ws, oConfig);
    // Page breaks are shown last and in every case, even when the paper was refused and
    // SetPaperAndMargins returned early.
    IgnoreErrors([&] { ws.SetDisplayPageBreaks(true); });
}

void CPageLayout::SetPaperAndMargins(excel::Worksheet& ws, const CConfig& oConfig) {
    // Turns true only when a SetPaperSize call returns; any throw inside the lambda leaves it
    // false.
    bool paperSet = false;
    IgnoreErrors([&] {
        excel::PageSetup& page = ws.PageSetup();
        if (oConfig.PaperSize == excel::xlPaperTabloid) {
            // Tabloid is tried first; if it is refused the 11 x 17 constant is tried, and a throw
            // from that one too leaves paperSet false.
            try {
                page.SetPaperSize(excel::xlPaperTabloid);
            } catch (const VbError&) {
                // The other 11 x 17 inch size, for printers that only know that one.
                page.SetPaperSize(excel::xlPaper11x17);
            }
        } else {
            page.SetPaperSize(oConfig.PaperSize);
        }
        paperSet = true;
    });
    // With no paper size set, orientation and margins are skipped, and the caller still goes on to
    // show page breaks.
    if (!paperSet) {
        IgnoreErrors([] {
            ShowMessage(std::string("The paper size you selected is not supported by your current printer.") +
                        "\r\n" + "No page breaks, margins, or orientation can be preset.");
        });
        return;
    }

    // Fetches the PageSetup anew for each step instead of holding one reference across the calls.
    auto page = [&]() -> excel::PageSetup& { return ws.PageSetup(); };
    // Throws the not-set error when the host is gone; each margin setter below runs inside
    // IgnoreErrors, so that error only skips that one margin.
    auto inches = [](double value) {
        if (MGlobalVariables::ExcelApp == nullptr)
            throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        return MGlobalVariables::ExcelApp->InchesToPoints(value);
    };
    // Orientation is applied before the switch; preset 2 then overrides it with landscape,
    // whatever was asked.
    IgnoreErrors([&] { page().SetOrientation(oConfig.Orientation); });

    double top = 0, bottom = 0, left = 0, right = 0;
    // Margins in inches by preset: 0 gives 1 top and bottom and 0.75 sides; 1 gives 1 and 1.25 in
    // portrait, otherwise 1.25 and 1; 2 gives 1.8 and 1. For example, preset 1 in landscape puts
    // the top at 1.25 in, which is 90 points.
    switch (oConfig.Margins) {
        case 0:
            top = bottom = 1;
            left = right = 0.75;
            break;
        case 1:
            if (oConfig.Orientation == excel::xlPortrait) {
                top = bottom = 1;
                left = right = 1.25;
            } else {
                top = bottom = 1.25;
                left = right = 1;
            }
            break;
        case 2:
            IgnoreErrors([&] { page().SetOrientation(excel::xlLandscape); });
            top = bottom = 1.8;
            left = right = 1;
            break;
        // Any other preset leaves all four margins as they were, although the orientation above
        // has already been set.
        default:
            return;
    }
    // Each side is its own step, so one refused margin does not stop the others.
    IgnoreErrors([&] { page().SetBottomMargin(inches(bottom)); });
    IgnoreErrors([&] { page().SetTopMargin(inches(top)); });
    IgnoreErrors([&] { page().SetLeftMargin(inches(left)); });
    IgnoreErrors([&] { page().SetRightMargin(inches(right)); });
}

void CPageLayout::CreateGrid() {
    // Without the host (after shut-down) there is nothing to lay out.
    if (MGlobalVariables::ExcelApp == nullptr) return;
    // kLogOnly writes an error to the error log without a box; the steps done before the failure
    // stay applied.
    Trap({m_ModuleName, "CreateGrid", kLogOnly}, [&] {
        excel::Application& app = *MGlobalVariables::ExcelApp;
        // No workbook open: returns silently, before the active sheet is read.
        if (app.Workbooks().Count() == 0) return;
        std::shared_ptr<excel::Sheet> sheet = app.ActiveSheet();
        auto ws = std::dynamic_pointer_cast<excel::Worksheet>(sheet);
        // A chart sheet, or any sheet that fails the type-name test or the cast, gets an
        // explanation and no change.
        if (!sheet || sheet->TypeName() != "Worksheet" || !ws) {
            ShowMessage(std::string("The current sheet is not a worksheet, so a grid cannot be created.") + "\r\n" +
                        "Please select a worksheet when using this function.");
            return;
        }
        // The global row unit is measured only on first need; later calls reuse it.
        if (!MGlobalVariables::IsGlobalRowHeightSet()) MGlobalVariables::SetGlobalRowHeight();
        ws->Cells().SetColumnWidth(MGlobalVariables::GlobalColumnWidth);
        ws->Cells().SetRowHeight(MGlobalVariables::GlobalRowHeight);
    });
}

void CPageLayout::SnapToGrid(bool SnapOn) { SetDrawingToggle(kSnapToGrid, SnapOn); }

void CPageLayout::SnapToShape(bool SnapOn) { SetDrawingToggle(kSnapToShape, SnapOn); }

void CPageLayout::SetDrawingToggle(long controlId, bool on) {
    if (MGlobalVariables::ExcelApp == nullptr) return;
    IgnoreErrors([&] {
        auto bar = MGlobalVariables::ExcelApp->CommandBars().Item("Drawing");
        if (!bar) return;
        auto control = bar->FindControl(controlId, true);
        if (!control) return;
        // Any non-zero State counts as pressed. Execute flips the control, so pressing it only
        // when on differs from down makes repeated calls harmless: SnapToGrid(true) twice leaves
        // it on.
        const bool down = control->State() != 0;
        if (on != down) control->Execute();
    });
}

}  // namespace quillfen
