#pragma once

#include <string>
#include <vector>

// The dialogs the add-in shows, by class; each names its window as its
// class. A scenario's answers are checked against them, and the
// reference's test makes each one and checks that no dialog class of the
// add-in is missing here.
#define QF_ADDIN_DIALOGS(X) \
    X(frmAbout) \
    X(frmAdvancedSettings) \
    X(frmBranchLabelPrompt) \
    X(frmEventViewer) \
    X(frmExport) \
    X(frmFlowLineInsert) \
    X(frmFlowLinePrompt) \
    X(frmFlowLineStyles) \
    X(frmFlowchartWizard) \
    X(frmHelp) \
    X(frmInsertTree) \
    X(frmRestart) \
    X(frmSelectShapes) \
    X(frmSettings) \
    X(frmStart) \
    X(frmStyleWizard) \
    X(frmStyles) \
    X(frmSymbolLists) \
    X(frmTerminator) \
    X(frmTextBox)

namespace quillfen::app::AddInDialogs {

// Their names, sorted.
const std::vector<std::string>& Names();

// The controls of a dialog a step can act on (NAME, or NAME(i) for an item
// of a control array), in the dialog's order, as the dialog makes them;
// none for a name that is no dialog of the add-in.
const std::vector<std::string>& Controls(const std::string& dialog);
// The dialog's other controls, which are there but answer no step (a
// picture nothing listens to, a label, a line), in the dialog's order.
const std::vector<std::string>& SilentControls(const std::string& dialog);

}  // namespace quillfen::app::AddInDialogs
