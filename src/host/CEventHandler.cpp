/*
 * Implements the command layer: each user command is wrapped in Trap or IgnoreErrors, so failures
 * are logged or reported instead of escaping to the command surface. The interactive run goes
 * through PrestartChecks, loading the config, and then either the restart notice for a sheet that
 * already holds shapes, or the start dialog followed by page layout, before a new flowcharter is
 * created. The m_FlowchartingInProgress flag and m_Flowcharter are kept in step by the start,
 * restart and stop paths. Dialogs are held by OwnedDialog locals declared outside the Trap body.
 */
#include "host/CEventHandler.h"

#include "flowcharting/CInteractiveFlowcharter.h"
#include "flowcharting/frmFlowLineInsert.h"
#include "flowcharting/frmInsertTree.h"
#include "flowcharting/frmStart.h"
#include "foundation/CConfig.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/MShapeRanges.h"
#include "foundation/Trap.h"
#include "host/frmAbout.h"
#include "host/frmEventViewer.h"
#include "host/frmHelp.h"
#include "host/frmRestart.h"
#include "host/OwnedDialog.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Window.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/XlConstants.h"
#include "platform/os/SettingsStore.h"
#include "platform/os/Shell.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "settings/frmSettings.h"
#include "settings/frmStyleWizard.h"
#include "shapes/CPageLayout.h"
#include "shapes/CStyleWizard.h"
#include "tools/CExtractText.h"
#include "tools/CFlowchartKey.h"
#include "tools/frmExport.h"
#include "tools/frmSelectShapes.h"
#include "wizard/frmFlowchartWizard.h"

namespace quillfen {

namespace {

// The maker's update service; the page and its keys are fixed, the host is ours.
constexpr const char* kUpdateService = "https://www.dovrane.example";
// Application name under which the restart notice's ShowRestart setting is read and saved.
constexpr const char* kSettingsApp = "Quillfen";

using MGlobalVariables::App;

using MUtilities::MsgBox;

// Without a settings store this throws "Object required", which the caller's Trap then reports as
// the command's error.
os::SettingsStore& Settings() {
    os::SettingsStore* store = platform::Current().settings;
    if (store == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *store;
}

// When system info is missing or fails, the default-constructed VbLocale is used for conversions.
VbLocale Locale() {
    VbLocale locale;
    if (auto* system = platform::Current().system) IgnoreErrors([&] { locale = system->Locale(); });
    return locale;
}

// A dialog command's check: when it fails, its message (OK button,
// exclamation icon) and true, and the command ends.
bool Fails(bool failed, const std::string& text, const std::string& title) {
    // For example, Fails(count < 2, ...) with count 1 shows the message and returns true, and the
    // caller returns at once.
    if (failed) MsgBox(text, ui::vbOKOnly | ui::vbExclamation, title);
    return failed;
}

// A null active sheet or any other sheet type, such as a chart, gives false.
bool ActiveSheetIsWorksheet(excel::Application& app) {
    auto sheet = app.ActiveSheet();
    return sheet && sheet->TypeName() == "Worksheet";
}

}  // namespace

CEventHandler::CEventHandler() : m_ModuleName("CEventHandler") {}

// A run still going is dropped, not stopped: its own release unbinds the
// sheet and switches event delivery back on.
CEventHandler::~CEventHandler() { m_Flowcharter.reset(); }

void CEventHandler::StopInteractiveFlowcharting(bool SkipTerminator) {
    // The flag is cleared before the flowcharter is told to stop, so a repeated or nested call
    // returns here at once.
    if (!m_FlowchartingInProgress) return;
    m_FlowchartingInProgress = false;
    IgnoreErrors([&] {
        if (m_Flowcharter) m_Flowcharter->StopFlowcharting(SkipTerminator);
    });
    // Events and screen updating are switched back on under separate guards, even when stopping
    // the flowcharter failed.
    IgnoreErrors([&] { App().SetEnableEvents(true); });
    IgnoreErrors([&] { App().SetScreenUpdating(true); });
    m_Flowcharter.reset();
}

bool CEventHandler::StartInteractiveFlowcharting() {
    bool result = false;
    bool checksFailed = false;
    std::shared_ptr<CConfig> config;
    bool ran = Trap({m_ModuleName, "StartInteractiveFlowcharting", kEntryPoint}, [&] {
        // A failed check returns false without touching the flag or the flowcharter, so a run
        // already going stays as it is.
        if (!PrestartChecks()) {
            checksFailed = true;
            return;
        }
        App().SetScreenUpdating(true);
        config = std::make_shared<CConfig>();
        config->LoadConfigData();
        // A sheet that already holds shapes takes the restart path, whose result becomes the
        // start's result.
        if (MShapeRanges::GetNonTemplateShapeCount(1) > 0) {
            result = ShowRestartForm(config);
            return;
        }
        result = StartNormalFlowcharting(*config);
        // A cancelled start dialog gives false, and the cleanup after the Trap clears the flag and
        // releases any flowcharter.
        if (!result) return;
        SetPageLayout(*config);
        // A block diagram gets its sheet, page, start cell and snapping, but no run.
        if (config->LoadTemplate) result = !config->BlockDiagram;
        if (!result) return;
        App().SetEnableEvents(true);
        // The run that is replaced is let go before the new one binds the sheet.
        m_Flowcharter.reset();
        m_Flowcharter = std::make_unique<CInteractiveFlowcharter>();
        result = m_Flowcharter->StartFlowcharting(config);
    });
    if (checksFailed) return false;
    // An error on the way ends the start as one that does not go ahead: no
    // run is left bound to the sheet behind a flag that says idle.
    if (!ran) result = false;
    // The flag and the flowcharter end in step. A start that does not go ahead releases any
    // earlier flowcharter too.
    if (result) {
        m_FlowchartingInProgress = true;
    } else {
        m_FlowchartingInProgress = false;
        IgnoreErrors([&] { App().SetEnableEvents(true); });
        IgnoreErrors([&] { App().SetScreenUpdating(true); });
        m_Flowcharter.reset();
    }
    config.reset();
    return result;
}

bool CEventHandler::PrestartChecks() {
    // Any error inside the checks gives the default false, so the start stops.
    return Trap({m_ModuleName, "PrestartChecks", kEntryPoint}, false, [&] {
        if (NoActiveWorksheet()) return false;
        // The global row height is measured once and reused by later commands.
        if (!MGlobalVariables::IsGlobalRowHeightSet()) MGlobalVariables::SetGlobalRowHeight();
        return true;
    });
}

bool CEventHandler::NoActiveWorksheet() {
    // The answer starts as true, so an error during the check also counts as no worksheet and
    // stops the caller.
    bool answer = true;
    IgnoreErrors([&] {
        excel::Application& app = App();
        if (app.Workbooks().Count() == 0) {
            MsgBox("There are no workbooks open. You must open a workbook before using Quillfen.", ui::vbOKOnly,
                   "No Workbooks Open");
            return;
        }
        if (ActiveSheetIsWorksheet(app)) {
            answer = false;
            return;
        }
        MsgBox(std::string("The current sheet is not a Worksheet. This function cannot be run.") + "\r\n" +
                   "Please select a Worksheet when using this function.",
               ui::vbOKOnly, "Quillfen");
    });
    return answer;
}

bool CEventHandler::StartNormalFlowcharting(CConfig& oConfig) {
    OwnedDialog<frmStart> owned;
    return Trap({m_ModuleName, "StartNormalFlowcharting", kEntryPoint}, false, [&] {
        frmStart& dlg = owned.Open();
        dlg.Display(oConfig);
        // An OK below 1 means the dialog was cancelled; the config is then left unchanged and not
        // stored.
        if (dlg.OK() < 1) return false;
        oConfig.BlockDiagram = dlg.BlockDiagram();
        oConfig.TemplateFolderPath = dlg.TemplateFolderPath();
        oConfig.TemplateFilePath = dlg.TemplateFilePath();
        oConfig.Grid = dlg.IsGrid();
        oConfig.HideGridlines = dlg.HideGridlines();
        oConfig.ShowGuides = dlg.ShowGuidelines();
        oConfig.CustomLayout = dlg.CustomLayout();
        oConfig.PaperSize = dlg.PaperSize();
        // The margins text is converted with the system locale, so it is read with that locale's
        // number format.
        oConfig.Margins = VbRules::CInt(dlg.Margins(), Locale());
        oConfig.Orientation = dlg.Orientation();
        oConfig.StartTerminator = dlg.AddTerminator();
        oConfig.StartTerminatorText = dlg.TerminatorText();
        oConfig.LoadTemplate = dlg.LoadTemplate();
        // A template's own start cell serves this run only; the stored one stays.
        if (oConfig.LoadTemplate) {
            oConfig.TempStartLocation = dlg.StartLocation();
            oConfig.UseTempStartLocation = true;
        } else {
            oConfig.StartLocation = dlg.StartLocation();
            oConfig.TempStartLocation = "";
            oConfig.UseTempStartLocation = false;
        }
        // The config is stored only after every field has been copied from the dialog.
        oConfig.StoreConfigData();
        return true;
    });
}

void CEventHandler::SetPageLayout(CConfig& oConfig) {
    Trap({m_ModuleName, "SetPageLayout", kEntryPoint}, [&] {
        CPageLayout layout;
        excel::Application& app = App();
        std::shared_ptr<excel::Worksheet> target;
        // A template run adds a new sheet from the template before the active one and activates
        // it. The template's own layout is kept and only page breaks are shown; otherwise
        // CPageLayout lays out the active sheet.
        if (oConfig.LoadTemplate) {
            excel::Workbook& book = VbRules::Obj(app.ActiveWorkbook());
            auto sheet = book.Sheets().AddFromTemplate(oConfig.TemplateFilePath, book.ActiveSheet());
            sheet->Activate();
            target = std::dynamic_pointer_cast<excel::Worksheet>(sheet);
            VbRules::Obj(target).SetDisplayPageBreaks(true);
        } else {
            target = std::dynamic_pointer_cast<excel::Worksheet>(app.ActiveSheet());
            layout.SetPageLayout(VbRules::Obj(target), oConfig);
        }
        // This picks the template's one-off start cell when UseTempStartLocation is set, and the
        // stored start cell otherwise.
        const std::string& start = oConfig.UseTempStartLocation ? oConfig.TempStartLocation : oConfig.StartLocation;
        // A start cell the sheet cannot take is this command's error, told
        // as such; the run, when one starts, then says it cannot start there.
        // Snapping stays as it was.
        VbRules::Obj(target).Range(start).Select();
        layout.SnapToGrid(true);
        layout.SnapToShape(true);
    });
}

bool CEventHandler::ShowRestartForm(const std::shared_ptr<CConfig>& oConfig) {
    OwnedDialog<frmRestart> owned;
    return Trap({m_ModuleName, "ShowRestartForm", kEntryPoint}, [&] {
        os::SettingsStore& store = Settings();
        // A missing setting reads as "True", so the notice is shown until the user turns it off.
        std::string stored = store.GetSetting(kSettingsApp, "Settings", "ShowRestart", "True");
        bool show = true;
        // A value that is no Boolean counts as the default and is put right,
        // so one bad value does not break every later restart.
        if (!IgnoreErrors([&] { show = VbRules::CBool(stored, Locale()); }))
            store.Save(kSettingsApp, "Settings", "ShowRestart", "True");
        if (show) {
            frmRestart& notice = owned.Open();
            notice.Display();
            // Only the user's own OK may switch the notice off.
            if (notice.OK())
                store.Save(kSettingsApp, "Settings", "ShowRestart", VbRules::CStr(notice.ShowRestartMessage()));
            // The notice is unloaded only after its choice has been saved.
            owned.Unload();
        }
        CPageLayout layout;
        layout.SnapToGrid(true);
        layout.SnapToShape(true);
        // The flag is set and events are enabled before the restart. The old flowcharter is
        // released before the new one is created, as in the normal start.
        m_FlowchartingInProgress = true;
        App().SetEnableEvents(true);
        m_Flowcharter.reset();
        m_Flowcharter = std::make_unique<CInteractiveFlowcharter>();
        m_Flowcharter->RestartFlowcharting(oConfig);
    });
}

void CEventHandler::ApplyStyles() {
    Trap({m_ModuleName, "ApplyStyles", kEntryPoint}, [&] {
        CStyleWizard wizard;
        wizard.ApplyDefaultStyles();
    });
}

std::string CEventHandler::UpdatePageAddress() {
    // For example, version 3.1.4 gives the service's /updates.php?m=3&n=1&r=4.
    return std::string(kUpdateService) + "/updates.php?m=" + std::to_string(MErrorHandler::kAddinMajor) +
           "&n=" + std::to_string(MErrorHandler::kAddinMinor) + "&r=" + std::to_string(MErrorHandler::kAddinRevision);
}

void CEventHandler::CheckForUpdates() {
    std::string address;
    // If the address cannot be built it stays empty, and that empty address is what gets passed to
    // the shell.
    IgnoreErrors([&] { address = UpdatePageAddress(); });
    // The result is not examined: the page opens in the browser, or nothing happens.
    IgnoreErrors([&] {
        if (auto* shell = platform::Current().shell) shell->ShellExecute(0, "", address);
    });
}

void CEventHandler::CreateWorksheetGrid() {
    IgnoreErrors([&] {
        CPageLayout layout;
        layout.CreateGrid();
    });
}

void CEventHandler::ToggleGridLines(std::optional<bool> vShow) {
    IgnoreErrors([&] {
        excel::Application& app = App();
        if (!ActiveSheetIsWorksheet(app)) return;
        excel::Window& window = VbRules::Obj(app.ActiveWindow());
        // With vShow, gridlines are set to that value. Without it, gridlines that are shown become
        // hidden, and hidden ones become shown.
        window.SetDisplayGridlines(vShow ? *vShow : !window.DisplayGridlines());
    });
}

void CEventHandler::ClearShading() {
    IgnoreErrors([&] {
        excel::Application& app = App();
        if (!ActiveSheetIsWorksheet(app)) return;
        auto ws = std::dynamic_pointer_cast<excel::Worksheet>(app.ActiveSheet());
        // Removes the fill colour of every cell of the active worksheet; other sheet types are
        // left untouched.
        VbRules::Obj(ws).Cells().Interior().SetColorIndex(excel::xlNone);
    });
}

void CEventHandler::SaveFlowchartAsPicture() {
    OwnedDialog<frmExport> dlg;
    Trap({m_ModuleName, "SaveFlowchartAsPicture", kEntryPoint}, [&] { dlg.Open().Display(); });
}

// Without an open workbook there is no sheet to key; the key checks the
// sheet itself and keeps its own failures to itself.
void CEventHandler::CreateFlowchartKey() {
    Trap({m_ModuleName, "CreateFlowchartKey", kEntryPoint}, [&] {
        // With no open workbook the command ends silently, without a message.
        if (App().Workbooks().Count() == 0) return;
        CFlowchartKey key;
        key.CreateFlowchartKey();
    });
}
void CEventHandler::ExtractText() {
    Trap({m_ModuleName, "ExtractText", kEntryPoint}, [&] {
        CExtractText extractor;
        extractor.ExtractTextFromFlowchartSymbols();
    });
}
void CEventHandler::InsertFlowLine() {
    OwnedDialog<frmFlowLineInsert> dlg;
    Trap({m_ModuleName, "InsertFlowLine", kEntryPoint}, [&] {
        // A flow line needs two shapes, so fewer than 2 non-template shapes ends the command with
        // a message.
        if (Fails(MShapeRanges::GetNonTemplateShapeCount(2) < 2,
                  "There must be at least 2 shapes on the current\r\nworksheet to use the Insert Flow Line feature.",
                  "Cannot Insert Flow Line"))
            return;
        // The count is 0 on any other kind of sheet, so this is a worksheet.
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        if (!sheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        dlg.Open().Display(sheet);
    });
}
void CEventHandler::InsertBranch() {
    OwnedDialog<frmInsertTree> dlg;
    Trap({m_ModuleName, "InsertBranch", kEntryPoint}, [&] {
        if (Fails(MShapeRanges::GetNonTemplateShapeCount(1) < 1,
                  "There must be at least 1 shape on the current worksheet\r\nto use the Insert Branch feature",
                  "Cannot Insert Branch"))
            return;
        // Only a running flowchart offers its last symbol; nothing flows back to it.
        std::string lastShapeName;
        // With no run going, lastShapeName stays empty and the dialog is shown without a last
        // symbol.
        if (m_FlowchartingInProgress && m_Flowcharter) lastShapeName = m_Flowcharter->LastShapeName();
        if (!MGlobalVariables::IsGlobalRowHeightSet()) MGlobalVariables::SetGlobalRowHeight();
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        if (!sheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        dlg.Open().Display(sheet, lastShapeName);
    });
}
void CEventHandler::ShowAbout() {
    OwnedDialog<frmAbout> dlg;
    Trap({m_ModuleName, "ShowAbout", kEntryPoint}, [&] { dlg.Open().ShowModal(); });
}
void CEventHandler::ShowFlowchartWizard() {
    OwnedDialog<frmFlowchartWizard> dlg;
    Trap({m_ModuleName, "ShowFlowchartWizard", kEntryPoint}, [&] {
        // NoActiveWorksheet has already shown its own message when it returns true.
        if (NoActiveWorksheet()) return;
        excel::Application& app = App();
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(app.ActiveSheet());
        if (!sheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        // CountA over the used range counts non-empty cells, so a sheet with no text stops the
        // wizard with a message.
        if (Fails(app.CountA(sheet->UsedRange()) == 0,
                  "No text was found on the current worksheet.\r\n"
                  "Run this wizard after the text has been entered on the sheet.",
                  "No Text Found"))
            return;
        dlg.Open().ShowModal();
    });
}
// The event log opens only once the help dialog has gone.
void CEventHandler::ShowHelpContents() {
    OwnedDialog<frmHelp> dlg;
    bool viewLog = false;
    Trap({m_ModuleName, "ShowHelpContents", kLogOnly}, [&] {
        frmHelp& help = dlg.Open();
        help.Display();
        // If Display throws, viewLog stays false and the event log does not open.
        viewLog = help.ViewLog();
    });
    // The dialog is closed after the Trap, whether or not an error occurred.
    dlg.Close();
    if (viewLog) ShowEventViewer();
}
void CEventHandler::ShowEventViewer() {
    OwnedDialog<frmEventViewer> dlg;
    Trap({m_ModuleName, "ShowEventViewer", kEntryPoint}, [&] { dlg.Open().ShowModal(); });
}
void CEventHandler::ShowSettings() {
    OwnedDialog<frmSettings> dlg;
    Trap({m_ModuleName, "ShowSettings", kEntryPoint}, [&] { dlg.Open().ShowModal(); });
}
void CEventHandler::ShowShapeSelectionForm() {
    OwnedDialog<frmSelectShapes> dlg;
    Trap({m_ModuleName, "ShowShapeSelectionForm", kEntryPoint}, [&] {
        excel::Application& app = App();
        // With no open workbook the command ends silently.
        if (app.Workbooks().Count() == 0) return;
        // Another kind of sheet fails here and is reported as the command's error.
        auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(app.ActiveSheet());
        if (!sheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        // Counts all shapes on the sheet, template shapes included, unlike the insert and style
        // commands, which count non-template shapes.
        if (Fails(sheet->Shapes().Count() == 0,
                  "There must be at least 1 shape on the current\r\nworksheet to use the Shape Selection Tool.",
                  "No Shapes Found"))
            return;
        dlg.Open().Display();
    });
}
void CEventHandler::ShowStyleWizard() {
    OwnedDialog<frmStyleWizard> dlg;
    Trap({m_ModuleName, "ShowStyleWizard", kEntryPoint}, [&] {
        if (NoActiveWorksheet()) return;
        // The style wizard needs at least one non-template shape; otherwise it shows its message
        // and stops.
        if (Fails(MShapeRanges::GetNonTemplateShapeCount(1) == 0,
                  "No symbols were found on the current worksheet.\r\n"
                  "The Style Editor is used to change the format\r\nof symbols in an existing flowchart.",
                  "No Symbols Found"))
            return;
        dlg.Open().ShowModal();
    });
}

}  // namespace quillfen
