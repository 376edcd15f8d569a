/*
 * Runs the modal "Add End Terminator?" dialog, which takes the end terminator text and a worksheet
 * cell, and can save that text as the configured default. Display clears the result, loads a fresh
 * CConfig to fill the boxes, and shows the form modally. Yes (cmdOK) checks the entries against
 * the active worksheet and may save the configuration. Yes and No both drop the loaded
 * configuration before hiding the form. The cell picker hides the form while the user picks a
 * range and then shows it again. m_Config exists only between InitializeControls and FreeObjects.
 */
#include "flowcharting/frmTerminator.h"

#include "foundation/CConfig.h"
#include "foundation/CIniDataAccess.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/InputBoxes.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

using MUtilities::MsgBox;

}  // namespace

// Builds every control in the panel and relabels the standard OK and Cancel buttons as Yes and No,
// so the dialog reads as a question.
frmTerminator::frmTerminator() : CDialogFrame("frmTerminator", " Add End Terminator?"), m_ModuleName("frmTerminator") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(5130);
    form.SetHeight(2280);

    ui::PictureBox& panel = AddPanel(4950, 1680);
    PlacePanelOutline(panel, f.NewLine(form, "Line1", &panel), f.NewLine(form, "Line2", &panel),
                      f.NewLine(form, "Line3", &panel), f.NewLine(form, "Line4", &panel));

    ui::Label& lblTerminator = f.NewLabel(form, "lblTerminator", &panel);
    lblTerminator.SetBackStyle(0);
    lblTerminator.SetAutoSize(true);
    lblTerminator.SetCaption("Terminator text");
    lblTerminator.Move(210, 300, 1100, 195);
    m_txtTerminator = &f.NewTextBox(form, "txtTerminator", &panel);
    m_txtTerminator->Move(1500, 240, 3135, 315);
    // Selecting all text on focus lets a new entry replace the default at once.
    SelectAllOnFocus(*m_txtTerminator);

    m_chkSetDefault = &f.NewCheckBox(form, "chkSetDefaultTerminatorText", &panel);
    m_chkSetDefault->Move(1530, 630, 2985, 285);

    ui::Label& lblCell = f.NewLabel(form, "lblCell", &panel);
    lblCell.SetBackStyle(0);
    lblCell.SetAutoSize(true);
    lblCell.SetCaption("Worksheet cell");
    lblCell.Move(210, 1110, 1100, 195);
    m_txtCell = &f.NewTextBox(form, "txtCell", &panel);
    m_txtCell->Move(1500, 1050, 1275, 315);
    SelectAllOnFocus(*m_txtCell);

    ui::PushButton& select = AddButton("cmdSelectRange", "Select Cell...", &panel);
    select.Move(2880, 1035, 1395, 345);
    select.Click.Connect([this] { cmdSelectRange_Click(); });

    AddStandardButtons(false);
    cmdOK->SetCaption("&Yes");
    cmdOK->Move(2685, 1890, 1110, 315);
    cmdCancel->SetCaption("&No");
    cmdCancel->Move(3945, 1890, 1110, 315);
}

frmTerminator::~frmTerminator() = default;

void frmTerminator::Display(const std::string& TargetCellAddress, const std::string& /*sType*/) {
    Trap({m_ModuleName, "Display"}, [&] {
        // Cleared on each display, so a Yes from an earlier showing cannot carry over.
        m_OK = false;
        InitializeControls(TargetCellAddress);
        ShowModal();
    });
}

void frmTerminator::InitializeControls(const std::string& TargetCellAddress) {
    Trap({m_ModuleName, "InitializeControls"}, [&] {
        // The configuration is loaded fresh each time, so the box shows the currently saved
        // default text.
        m_Config = std::make_unique<CConfig>();
        m_Config->LoadConfigData();
        m_txtTerminator->SetText(m_Config->EndTerminatorText);
        m_Form->SetCaption(" Add End Terminator?");
        m_chkSetDefault->SetCaption("Set as default End Terminator text");
        // The save-as-default box always starts unchecked, so nothing is saved unless the user
        // asks each time.
        m_chkSetDefault->SetValue(ui::kUnchecked);
        m_txtCell->SetText(TargetCellAddress);
        DrawPanelShadow();
    });
}

std::string frmTerminator::TerminatorText() const { return VbRules::Trim(m_txtTerminator->Text()); }
std::string frmTerminator::StartLocation() const { return VbRules::Trim(m_txtCell->Text()); }

// Returns true only when every check passes. A blank text asks the user, and OK goes on with a
// blank terminator while Cancel returns false with focus on the text. A blank cell, or an address
// the active worksheet's Range rejects, warns the user and returns false with focus on the cell
// box. Any error raised inside also leaves the result false.
bool frmTerminator::ValidateEntries() {
    bool result = false;
    IgnoreErrors([&] {
        if (TerminatorText().empty()) {
            const long answer = MsgBox(
                "The terminator text you entered was blank.\r\n\r\n- Click OK to add a blank Terminator symbol.\r\n"
                "- Click Cancel to to edit the text.",
                ui::vbQuestion | ui::vbOKCancel, "No Terminator Text - Edit Text");
            if (answer == ui::vbCancel) {
                IgnoreErrors([&] { m_txtTerminator->SetFocus(); });
                return;
            }
        }
        const std::string cell = StartLocation();
        const char* const tail =
            "\r\nPlease select a cell using the selector button [...]\r\nor click No to cancel adding a Terminator.";
        if (cell.empty()) {
            MsgBox(std::string("The cell address you entered was blank.") + tail, ui::vbExclamation | ui::vbOKOnly,
                   "Empty Cell Address");
            IgnoreErrors([&] { m_txtCell->SetFocus(); });
            return;
        }
        // The result of IgnoreErrors is used here as the success flag: any throw from the lookup
        // marks the address invalid.
        const bool valid = IgnoreErrors([&] {
            excel::Application& app = *platform::Current().application;
            auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(app.ActiveSheet());
            // An active sheet that is not a worksheet is raised as an error, so it goes through
            // the same invalid-address path.
            if (!sheet) throw VbError(1004, "Method 'Range' of object '_Worksheet' failed");
            sheet->Range(cell);
        });
        if (!valid) {
            MsgBox(std::string("The cell address entered was invalid.") + tail, ui::vbExclamation | ui::vbOKOnly,
                   "Invalid Cell Address");
            IgnoreErrors([&] { m_txtCell->SetFocus(); });
            return;
        }
        result = true;
    });
    return result;
}

void frmTerminator::cmdOK_Click() {
    IgnoreErrors([&] {
        if (!ValidateEntries()) return;
        m_OK = true;
        // The default is saved only when the box is checked and a configuration is loaded. A
        // failed save still lets the dialog close with Yes.
        if (m_chkSetDefault->Value() == ui::kChecked && m_Config) {
            m_Config->EndTerminatorText = TerminatorText();
            IgnoreErrors([&] {
                CIniDataAccess access;
                access.SaveConfigData(*m_Config);
            });
        }
        // The configuration is released before hiding, because after that it is not used until the
        // next Display loads it again.
        FreeObjects();
        m_Form->Hide();
    });
}

// Closes without touching m_OK, which Display left false, so No reads as not confirmed.
void frmTerminator::cmdCancel_Click() {
    IgnoreErrors([&] {
        FreeObjects();
        m_Form->Hide();
    });
}

void frmTerminator::cmdSelectRange_Click() {
    Trap({m_ModuleName, "cmdSelectWorksheetRange_Click"}, [&] {
        // The form is hidden so the user can select cells on the sheet while the range input box
        // is open.
        m_Form->Hide();
        IgnoreErrors([&] {
            const std::string proposed = VbRules::Trim(m_txtCell->Text());
            excel::Range picked = platform::Current().inputBoxes->RangeInputBox(
                "Select the worksheet cell to place the Terminator.", "Select Range", proposed);
            // A cancelled pick leaves the typed address as it was.
            if (picked) m_txtCell->SetText(picked.AddressLocal(true, true));
        });
    });
    // Shown again outside the trapped block, so the dialog comes back even if the pick failed.
    IgnoreErrors([&] { ShowModal(); });
}

void frmTerminator::FreeObjects() { m_Config.reset(); }

}  // namespace quillfen
