/*
 * Builds the Help and Support dialog in code and handles its buttons. The constructor lays out a
 * panel with a heading, a rule, three wrapped message labels and three action buttons, plus an OK
 * button outside the panel, and connects each Click to a member handler. Display clears m_ViewLog,
 * then draws the panel shadow and shows the form modally inside a Trap that only logs. Every
 * handler ends in Close, whose hide ends the modal show; the caller then reads ViewLog to learn
 * whether the event log was asked for.
 */
#include "host/frmHelp.h"

#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "host/frmAbout.h"
#include "platform/Platform.h"
#include "platform/os/Shell.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"

namespace quillfen {

namespace {

// Spliced into the third message's text.
constexpr const char* kSupportEmail = "support@dovrane.example";

}  // namespace

// Only builds controls; nothing is shown until Display.
frmHelp::frmHelp() : CDialogFrame("frmHelp", " Quillfen Help Resources") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    UseFixedSingleBorder();
    form.SetWidth(6090);
    form.SetHeight(5325);

    ui::PictureBox& panel = AddPanel(5895, 4695);
    AddPanelOutline();

    Label1 = &AddHeading("Label1", "Help and Support", &panel);
    Label1->Move(90, 180, 1530, 240);
    // The rule is horizontal (Y1 = Y2 = 315). It runs from 1710 to 5580, just right of the
    // heading, which ends at 90 + 1530 = 1620.
    linSeparator = &factory.NewLine(form, "linSeparator", &panel);
    linSeparator->SetX1(1710);
    linSeparator->SetY1(315);
    linSeparator->SetX2(5580);
    linSeparator->SetY2(315);
    linSeparator->SetBorderColor(kRuleColour);

    const struct {
        double top;
        std::string caption;
    } messages[] = {
        {630,
         "Quillfen has an extensive help file. In addition to covering Quillfen usage and screens, it also has a "
         "helpful 'How do I...'  section."},
        {1890,
         "If you can't find what you are looking for in the help file, please contact Dovrane via the web support "
         "page."},
        {3150, std::string("If you need to email support (") + kSupportEmail +
                   "), it may be helpful to include the contents of the Event Log. Click the button below and copy "
                   "and paste the contents into your support request."},
    };
    for (int i = 0; i < 3; ++i) {
        // All three labels share the name lblMessage with index i, forming a control array; tests
        // look them up by name and index.
        ui::Label& label = factory.NewLabel(form, "lblMessage", &panel, i);
        // Back style 0 lets the panel show through behind the wrapped text.
        label.SetBackStyle(0);
        label.SetWordWrap(true);
        label.Move(180, messages[i].top, 5385, 615);
        label.SetCaption(messages[i].caption);
        lblMessage[static_cast<size_t>(i)] = &label;
    }

    cmdHelp = &AddButton("cmdHelp", "Open &Help File", &panel);
    cmdHelp->Move(2070, 1170, 1815, 375);
    cmdHelp->Click.Connect([this] { cmdHelp_Click(); });
    cmdOnlineSupport = &AddButton("cmdOnlineSupport", "Online &Support Page", &panel);
    cmdOnlineSupport->Move(2070, 2430, 1815, 375);
    cmdOnlineSupport->Click.Connect([this] { cmdOnlineSupport_Click(); });
    cmdViewLog = &AddButton("cmdViewLog", "&View Event Log", &panel);
    cmdViewLog->Move(2070, 3870, 1815, 375);
    cmdViewLog->Click.Connect([this] { cmdViewLog_Click(); });

    // OK sits outside the panel (no parent given) and is the default button, so Enter fires it.
    cmdOK = &AddButton("cmdOK", "&OK");
    cmdOK->SetDefault(true);
    cmdOK->Move(4860, 4905, 1110, 315);
    cmdOK->Click.Connect([this] { cmdOK_Click(); });
}

frmHelp::~frmHelp() = default;

void frmHelp::Display() {
    m_ModuleName = "frmHelp";
    // Reset on every call, so an earlier View Event Log choice cannot leak into this show. If the
    // Trap catches a failed show, the flag stays false.
    m_ViewLog = false;
    Trap({m_ModuleName, "Display", kLogOnly}, [&] {
        DrawPanelShadow();
        ShowModal();
    });
}

// Hide errors are swallowed so each handler always finishes; hiding is what ends ShowModal.
void frmHelp::Close() { IgnoreErrors([&] { m_Form->Hide(); }); }

void frmHelp::cmdHelp_Click() {
    // A help file that cannot be opened is reported by the help service itself.
    IgnoreErrors([&] { MUtilities::ShowHelpTopic(MUtilities::HelpContext::frmHelp, m_Form->hWnd()); });
    // The dialog closes whether or not the help call succeeded.
    Close();
}

void frmHelp::cmdOnlineSupport_Click() {
    IgnoreErrors([&] {
        // With no shell service installed, nothing opens, but the dialog still closes below.
        if (auto* shell = platform::Current().shell) shell->ShellExecute(m_Form->hWnd(), "", kSupportPageAddress);
    });
    Close();
}

void frmHelp::cmdViewLog_Click() {
    // Only the flag is set here; acting on it is left to Display's caller.
    m_ViewLog = true;
    Close();
}

void frmHelp::cmdOK_Click() { Close(); }

}  // namespace quillfen
