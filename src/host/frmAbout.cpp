/*
 * Builds the About dialog in its constructor and fills it in at the end of that constructor. It
 * sizes the form and lays out, on one panel: two headed sections with horizontal rules, the
 * add-in's picture, the title and version labels, the support text and a button styled as a link.
 * It adds an OK button below the panel, then calls Form_Load. Form_Load sets the captions and
 * draws the panel's shadow, and its errors are only logged. The link asks the platform shell to
 * open the support page. OK hides the form and then unloads it, and errors in either click are
 * ignored.
 */
#include "host/frmAbout.h"

#include "foundation/MErrorHandler.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/Shell.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"

namespace quillfen {

namespace {

// Used twice: once prefixed with "About " for the form's caption and once alone for the title
// label.
constexpr const char* kAppTitle = "Quillfen";
// Panel geometry in twips; the OK button is placed from it, e.g. left 90 + 5700 - 1110 = 4680 and
// top 90 + 2760 + 120 = 2970.
constexpr double kPanelLeft = 90, kPanelTop = 90, kPanelWidth = 5700, kPanelHeight = 2760;
// Text colour of the link button, then the back colour it takes while pressed.
constexpr long kLinkColour = 0xFF0000;
constexpr long kLinkDownColour = 0xCFA8AF;

}  // namespace

frmAbout::frmAbout() : CDialogFrame("frmAbout", "") {
    ui::ControlFactory& factory = Controls();
    ui::Form& form = *m_Form;
    // Its close box closes it as well as OK does.
    form.SetControlBox(true);
    form.SetWidth(5880);
    form.SetHeight(3720);

    picAbout = &factory.NewPictureBox(form, "picAbout");
    picAbout->SetBorderStyle(0);
    picAbout->SetBackColor(kPanelColour);
    picAbout->Move(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    // The frame's shadow and outline work on the content panel, whatever it is called.
    picPanel = picAbout;
    AddPanelOutline();

    // Two sections, each a heading with a rule running to 225 twips short of the panel's edge.
    const struct {
        const char* name;
        const char* caption;
        double top;
    } sections[] = {{"lblProgramInfo", "Program", 90}, {"Label1", "Support", 1260}};
    ui::Label* headings[2] = {};
    // Worked numbers: a heading at left 90 and width 1005 gives a rule from x 1155 to 5475, at y
    // 225 for the first section and 1395 for the second.
    for (int i = 0; i < 2; ++i) {
        ui::Label& heading = AddHeading(sections[i].name, sections[i].caption, picAbout);
        heading.Move(90, sections[i].top, 1005, 240);
        headings[i] = &heading;
        // The index makes the two rules members of one control array under the name
        // "linSeparator".
        ui::Line& rule = factory.NewLine(form, "linSeparator", picAbout, i);
        const double y = sections[i].top + 135;
        rule.SetX1(heading.Left() + heading.Width() + 60);
        rule.SetY1(y);
        rule.SetX2(kPanelWidth - 225);
        rule.SetY2(y);
        rule.SetBorderColor(kRuleColour);
        linSeparator[static_cast<size_t>(i)] = &rule;
    }
    // The heading labels are kept under their section names, so the "Support" heading ends up in
    // Label1.
    lblProgramInfo = headings[0];
    Label1 = headings[1];

    // The add-in's own picture, the one its About command shows on the ribbon.
    Image1 = &factory.NewImage(form, "Image1", picAbout);
    Image1->Move(360, 450, 480, 480);
    Image1->SetPicture(DesignPicture("ribbon", "AboutQuillfen.png"));

    lblTitle = &factory.NewLabel(form, "lblTitle", picAbout);
    lblTitle->SetBackStyle(0);
    lblTitle->Move(1080, 450, 3000, 255);
    lblVersion = &factory.NewLabel(form, "lblVersion", picAbout);
    lblVersion->SetBackStyle(0);
    lblVersion->Move(1080, 720, 1965, 255);

    lblSupport = &factory.NewLabel(form, "lblSupport", picAbout);
    lblSupport->SetBackStyle(0);
    lblSupport->SetWordWrap(true);
    lblSupport->Move(300, 1620, 4740, 435);
    lblSupport->SetCaption("Support and contact information can be found on the Dovrane Software website:");

    // Back colour and transparent colour both match the panel, and with the underlined font and
    // link colour the button reads as link text on the panel.
    cmdWebLink = &AddButton("cmdWebLink", "Dovrane Support Page (online)", picAbout);
    cmdWebLink->Move(1440, 2160, 2535, 285);
    cmdWebLink->SetBackColor(kPanelColour);
    cmdWebLink->SetTransparentColor(kPanelColour);
    cmdWebLink->SetBackColorDown(kLinkDownColour);
    cmdWebLink->SetForeColor(kLinkColour);
    ui::Font linkFont{"Tahoma", 8.25};
    linkFont.underline = true;
    cmdWebLink->SetFont(linkFont);
    cmdWebLink->Click.Connect([this] { cmdWebLink_Click(); });

    cmdOK = &AddButton("cmdOK", "&OK");
    cmdOK->SetDefault(true);
    // The OK button is right-aligned with the panel's right edge and sits 120 twips below its
    // bottom edge.
    cmdOK->Move(kPanelLeft + kPanelWidth - 1110, kPanelTop + kPanelHeight + 120, 1110, 315);
    cmdOK->Click.Connect([this] { cmdOK_Click(); });

    // Called only after every control exists, since it writes to lblVersion, lblTitle and
    // picAbout.
    Form_Load();
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load() {
    // Set before the trap, which names this module when it logs a failure.
    m_ModuleName = "frmAbout";
    Trap({m_ModuleName, "Form_Load", kLogOnly}, [&] {
        m_Form->SetCaption(std::string("About ") + kAppTitle);
        // std::to_string writes each number without leading zeros, so the label reads "Version
        // 1.0.0".
        lblVersion->SetCaption("Version " + std::to_string(MErrorHandler::kAddinMajor) + "." +
                               std::to_string(MErrorHandler::kAddinMinor) + "." +
                               std::to_string(MErrorHandler::kAddinRevision));
        lblTitle->SetCaption(kAppTitle);
        picAbout->SetScaleMode(ui::kScalePixels);
        DrawPanelShadow();
    });
}

void frmAbout::cmdWebLink_Click() {
    // Whether a browser could be started is not the dialog's concern; it stays open.
    IgnoreErrors([&] {
        // With no shell nothing happens and no error is raised; the form's window handle is passed
        // as the owner.
        if (auto* shell = platform::Current().shell) shell->ShellExecute(m_Form->hWnd(), "", kSupportPageAddress);
    });
}

void frmAbout::cmdOK_Click() {
    // Two separate guards, so a failing Hide does not stop the Unload.
    IgnoreErrors([&] { m_Form->Hide(); });
    IgnoreErrors([&] { m_Form->Unload(); });
}

}  // namespace quillfen
