#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quillfen {

class CConfig;
class CInteractiveFlowcharter;

// The command layer: one method per user command, and the owner of the
// interactive flowcharting run. A command surface (the ribbon, the command
// bar) keeps one and calls it by command word. Letting it go drops a run
// that is still going, without an end terminator.
class CEventHandler {
public:
    CEventHandler();
    ~CEventHandler();
    CEventHandler(const CEventHandler&) = delete;
    CEventHandler& operator=(const CEventHandler&) = delete;

    void SetFlowchartingInProgress(bool value) { m_FlowchartingInProgress = value; }
    bool FlowchartingInProgress() const { return m_FlowchartingInProgress; }
    // Ends the run, if there is one; SkipTerminator leaves out the end
    // terminator's offer (the watched workbook is being closed, printed or saved).
    void StopInteractiveFlowcharting(bool SkipTerminator);
    // Starts a run on the active sheet, or restarts one on a sheet that
    // already holds shapes. True: a run is going.
    bool StartInteractiveFlowcharting();

    void ApplyStyles();
    void CheckForUpdates();
    void CreateFlowchartKey();
    void CreateWorksheetGrid();
    void ExtractText();
    void InsertFlowLine();
    void InsertBranch();
    void SaveFlowchartAsPicture();
    void ShowAbout();
    void ShowFlowchartWizard();
    void ShowHelpContents();
    void ShowSettings();
    void ShowShapeSelectionForm();
    void ShowStyleWizard();
    // Without vShow the active window's gridlines flip.
    void ToggleGridLines(std::optional<bool> vShow = std::nullopt);
    void ClearShading();

    // The address of the update page for this version of the add-in.
    static std::string UpdatePageAddress();

private:
    bool PrestartChecks();
    bool StartNormalFlowcharting(CConfig& oConfig);
    void SetPageLayout(CConfig& oConfig);
    bool ShowRestartForm(const std::shared_ptr<CConfig>& oConfig);
    bool NoActiveWorksheet();
    // Only the help command opens the event log, after its own dialog has gone.
    void ShowEventViewer();

    std::string m_ModuleName;
    std::unique_ptr<CInteractiveFlowcharter> m_Flowcharter;
    bool m_FlowchartingInProgress = false;
};

}  // namespace quillfen
