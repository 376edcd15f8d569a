/*
 * Builds the event log viewer in its constructor and loads the log text at its end. The form has a
 * fixed single border, a panel holding a heading with a rule, an editable multi-line text box, and
 * Copy and OK buttons. Form_Load puts the log's text in the box, or a placeholder line when the
 * log is empty, then draws the panel's shadow. Copy sends the box's current text to the platform
 * clipboard. OK only hides the form.
 */
#include "host/frmEventViewer.h"

#include "foundation/MErrorHandler.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/Clipboard.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbError.h"

namespace quillfen {

namespace {

constexpr long kButtonShadowColour = static_cast<long>(0x80000010);
// Shown in place of the log when ReadLogText returns an empty string.
constexpr const char* kNoEvents = "<There have been no events logged for Quillfen.>";

}  // namespace

frmEventViewer::frmEventViewer() : CDialogFrame("frmEventViewer", "  Quillfen Event Log") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    UseFixedSingleBorder();
    form.SetWidth(9870);
    form.SetHeight(8400);

    ui::PictureBox& panel = AddPanel(9675, 7755);
    AddPanelOutline();

    lblMessage = &AddHeading("lblMessage", "Quillfen Events", &panel);
    lblMessage->Move(180, 90, 1275, 240);
    // The rule runs at y 225 from x 2070 to 9540, to the right of the heading that ends at 180 +
    // 1275 = 1455.
    linSeparator = &factory.NewLine(form, "linSeparator", &panel);
    linSeparator->SetX1(2070);
    linSeparator->SetY1(225);
    linSeparator->SetX2(9540);
    linSeparator->SetY2(225);
    linSeparator->SetBorderColor(kButtonShadowColour);

    txtEvents = &factory.NewTextBox(form, "txtEvents", &panel);
    txtEvents->Move(90, 450, 9465, 7215);
    txtEvents->SetMultiLine(true);
    // Left unlocked, so the user can edit the text, and Copy takes what is in the box.
    txtEvents->SetLocked(false);
    // The platform's copy key then takes the whole log as well.
    SelectAllOnFocus(*txtEvents);

    cmdCopyToClipboard = &AddButton("cmdCopyToClipboard", "&Copy to Clipboard");
    cmdCopyToClipboard->Move(3960, 7980, 1635, 315);
    cmdCopyToClipboard->Click.Connect([this] { cmdCopyToClipboard_Click(); });

    cmdOK = &AddButton("cmdOK", "&OK");
    cmdOK->SetDefault(true);
    cmdOK->Move(8640, 7965, 1110, 315);
    cmdOK->Click.Connect([this] { cmdOK_Click(); });

    Form_Load();
}

frmEventViewer::~frmEventViewer() = default;

void frmEventViewer::Form_Load() {
    m_ModuleName = "frmEventViewer";
    Trap({m_ModuleName, "Form_Load", kLogOnly}, [&] {
        // GetLogText runs its own trap, so a failed read is logged under its own procedure name.
        GetLogText();
        DrawPanelShadow();
    });
}

void frmEventViewer::GetLogText() {
    Trap({m_ModuleName, "GetLogText", kLogOnly}, [&] {
        const std::string text = MErrorHandler::ReadLogText();
        txtEvents->SetText(text.empty() ? std::string(kNoEvents) : text);
    });
}

// What the box shows now, edits included, goes to the clipboard. A clipboard
// held by another program must not take the host down: the failure is
// logged and the viewer stays open.
void frmEventViewer::cmdCopyToClipboard_Click() {
    Trap({m_ModuleName, "cmdCopyToClipboard_Click", kLogOnly}, [&] {
        os::Clipboard* clipboard = platform::Current().clipboard;
        // A missing clipboard is raised as an error, so it is logged through the same trap as a
        // failing copy.
        if (clipboard == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
        clipboard->SetText(txtEvents->Text());
    });
}

// Unlike the About box, OK only hides the form and does not unload it; any error is ignored.
void frmEventViewer::cmdOK_Click() { IgnoreErrors([&] { m_Form->Hide(); }); }

}  // namespace quillfen
