/*
 * Implements the frame every dialog shares. The constructor creates the window through the
 * platform's control factory, gives it the common look and F1 handling, and adds the four hidden
 * shadow lines. The protected helpers then add the panel, the outline, headings, buttons and grid
 * settings, and ShowModal hands the form to the platform's dialog host. AddPanel has to come
 * before AddPanelOutline and DrawPanelShadow, which read picPanel, and AddBorderLines before
 * DrawPanelShadowFromBorders. A platform without a control factory or dialog host raises "Object
 * required".
 */
#include "foundation/CDialogFrame.h"

#include "foundation/MLoadPictureGDI.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Picture.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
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

const ui::Font kDialogFont{"Tahoma", 8.25};
const ui::Font kHeadingFont{"Tahoma", 9.75};

// Every control is created through this, so a missing factory raises at the first control rather
// than being skipped.
ui::ControlFactory& Factory() {
    ui::ControlFactory* f = platform::Current().controls;
    if (f == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *f;
}

// A null line raises inside IgnoreErrors and is swallowed, so nothing is drawn. A failure partway
// leaves the earlier properties set and the line still hidden, because it is made visible last.
void SetLine(ui::Line* line, double x1, double y1, double x2, double y2, long colour) {
    IgnoreErrors([&] {
        if (line == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        line->SetX1(x1);
        line->SetY1(y1);
        line->SetX2(x2);
        line->SetY2(y2);
        line->SetBorderColor(colour);
        line->SetVisible(true);
    });
}

}  // namespace

const ui::Font CDialogFrame::kControlFont{"Tahoma", 8.25};
const ui::Font CDialogFrame::kGridFont{"Tahoma", 8};
const ui::Font CDialogFrame::kGridHeaderFont{"Tahoma", 8, true};

// m_Form comes from the factory in the initialiser list, so the window exists before any of the
// setters in the body run.
CDialogFrame::CDialogFrame(const std::string& name, const std::string& caption, MUtilities::HelpContext helpContext)
    : m_HelpContext(helpContext), m_Form(Factory().NewForm(name)) {
    m_Form->SetCaption(caption);
    m_Form->SetBackColor(kWindowColour);
    m_Form->SetFont(kDialogFont);
    m_Form->SetBorderStyle(ui::kBorderFixedDialog);
    m_Form->SetControlBox(false);
    m_Form->SetMinButton(false);
    m_Form->SetMaxButton(false);
    m_Form->SetShowInTaskbar(false);
    m_Form->SetStartUpPosition(ui::kStartCenterOwner);
    // F1 reaches the dialog wherever the focus is.
    m_Form->SetKeyPreview(true);
    // KeyPreview gives the form the key first, so F1 reaches ShowHelp even while a control has the
    // focus.
    m_Form->KeyDown.Connect([this](int& keyCode, int) {
        if (keyCode == ui::kKeyF1) ShowHelp();
    });
    // The shadow lines sit on the window, hidden until DrawPanelShadow places them.
    ui::Line** lines[] = {&lineBottom1, &lineBottom2, &lineRight1, &lineRight2};
    const char* names[] = {"lineBottom1", "lineBottom2", "lineRight1", "lineRight2"};
    // Made in every constructor so that DrawPanelShadow can place them in any dialog.
    for (int i = 0; i < 4; ++i) {
        *lines[i] = &Controls().NewLine(*m_Form, names[i]);
        (*lines[i])->SetVisible(false);
    }
}

CDialogFrame::~CDialogFrame() = default;

ui::ControlFactory& CDialogFrame::Controls() const { return Factory(); }

// The owner's form is passed so that the window opens centred on that dialog; with no owner the
// host gets null.
void CDialogFrame::ShowModal(CDialogFrame* owner) {
    ui::DialogHost* host = platform::Current().dialogs;
    if (host == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    host->ShowModal(*m_Form, owner == nullptr ? nullptr : owner->m_Form.get());
}

void CDialogFrame::Unload() { m_Form->Unload(); }

void CDialogFrame::SetWindowSize(double width, double height) {
    m_Form->SetScaleMode(ui::kScaleTwips);
    m_Form->SetWidth(width);
    m_Form->SetHeight(height);
}

ui::PictureBox& CDialogFrame::LayOutWindow(double width, double height, double panelWidth, double panelHeight) {
    SetWindowSize(width, height);
    AddPanel(panelWidth, panelHeight);
    AddPanelOutline();
    return *picPanel;
}

void CDialogFrame::UseFixedSingleBorder() {
    m_Form->SetBorderStyle(ui::kBorderFixedSingle);
    m_Form->SetShowInTaskbar(true);
}

// Each call replaces picPanel. The inset is 6 in pixels or 90 in twips, the same distance at 15
// twips a pixel.
ui::PictureBox& CDialogFrame::AddPanel(double width, double height) {
    picPanel = &Controls().NewPictureBox(*m_Form, "picPanel");
    picPanel->SetBorderStyle(0);
    picPanel->SetBackColor(kPanelColour);
    picPanel->SetForeColor(static_cast<long>(0x80000008));
    const int scale = m_Form->ScaleMode();
    const double inset = scale == ui::kScalePixels ? 6 : 90;
    picPanel->Move(inset, inset, width, height);
    return *picPanel;
}

// For a panel 4725 twips wide and 1905 high: top runs 0 to 4740 at y 0, right stands at x 4710
// from 0 to 1920, bottom lies at y 1890 from 0 to 4740, and left runs 0 to 1905 at x 0. The
// panel's scale is switched to twips and then put back.
void CDialogFrame::PlacePanelOutline(ui::PictureBox& panel, ui::Line& top, ui::Line& right, ui::Line& bottom,
                                     ui::Line& left) {
    // In twips of the panel, whatever scale it had.
    const int scale = panel.ScaleMode();
    panel.SetScaleMode(ui::kScaleTwips);
    const double w = panel.ScaleWidth(), h = panel.ScaleHeight();
    SetLine(&top, 0, 0, w + 15, 0, kOutlineColour);
    SetLine(&right, w - 15, 0, w - 15, h + 15, kOutlineColour);
    SetLine(&bottom, 0, h - 15, w + 15, h - 15, kOutlineColour);
    SetLine(&left, 0, 0, 0, h, kOutlineColour);
    panel.SetScaleMode(scale);
}

// The lines get their colour here but are placed only by PlacePanelOutline. A null container puts
// them directly on the window.
void CDialogFrame::AddBorderLines(ui::PictureBox* container) {
    ui::Line** lines[] = {&bdrTop, &bdrRight, &bdrBottom, &bdrLeft};
    const char* names[] = {"bdrTop", "bdrRight", "bdrBottom", "bdrLeft"};
    for (int i = 0; i < 4; ++i) {
        *lines[i] = &Controls().NewLine(*m_Form, names[i], container);
        (*lines[i])->SetBorderColor(kOutlineColour);
    }
}

// Dereferences picPanel and the four bdr lines, so AddPanel has to come first.
void CDialogFrame::AddPanelOutline() {
    AddBorderLines(picPanel);
    PlacePanelOutline(*picPanel, *bdrTop, *bdrRight, *bdrBottom, *bdrLeft);
}

ui::Label& CDialogFrame::AddHeading(const std::string& name, const std::string& caption,
                                    ui::PictureBox* container, int index) {
    ui::Label& label = Controls().NewLabel(*m_Form, name, container, index);
    label.SetBackStyle(0);
    label.SetAutoSize(true);
    label.SetFont(kHeadingFont);
    label.SetForeColor(kHeadingColour);
    label.SetCaption(caption);
    return label;
}

ui::PushButton& CDialogFrame::AddButton(const std::string& name, const std::string& caption,
                                        ui::PictureBox* container, int index) {
    ui::PushButton& button = Controls().NewPushButton(*m_Form, name, container, index);
    button.SetCaption(caption);
    button.SetFont(kDialogFont);
    button.SetBackColorDown(kButtonDownColour);
    button.SetTransparentColor(kWindowColour);
    button.SetDepthEvent(1);
    button.SetShowFocus(true);
    return button;
}

// The handlers go through the virtual cmdOK_Click and cmdCancel_Click, so a dialog's overrides
// run. Default makes Enter press OK, and Cancel makes Esc press Cancel.
void CDialogFrame::AddStandardButtons(bool withHelp) {
    if (withHelp) {
        cmdHelp = &AddButton("cmdHelp", "&Help");
        cmdHelp->Click.Connect([this] { ShowHelp(); });
    }
    cmdOK = &AddButton("cmdOK", "&OK");
    cmdOK->SetDefault(true);
    cmdOK->Click.Connect([this] { cmdOK_Click(); });
    cmdCancel = &AddButton("cmdCancel", "&Cancel");
    cmdCancel->SetCancel(true);
    cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
}

void CDialogFrame::SelectAllOnFocus(ui::TextBox& box) {
    // The handler keeps a reference to the box. It selects from 0 for the byte length of the text,
    // so the whole entry is replaced by the next key typed.
    box.GotFocus.Connect([&box] {
        IgnoreErrors([&] {
            box.SetSelStart(0);
            box.SetSelLength(static_cast<long>(box.Text().size()));
        });
    });
}

void CDialogFrame::ApplyGridLook(ui::Grid& grid, bool editing) {
    grid.SetOption("BackColor", 0xFFFFFFL);
    grid.SetOption("GridLineColor", 0xE0E0E0L);
    grid.SetOption("GridLines", 1L);
    grid.SetOption("HeaderFlat", true);
    grid.SetOption("FocusRect", false);
    grid.SetOption("SelBackColor", static_cast<long>(0x8000000D));
    grid.SetOption("SelForeColor", static_cast<long>(0x8000000E));
    grid.SetEditable(editing);
}

// Redraw is left off when this returns; nothing here turns it back on.
void CDialogFrame::BeginGridSetUp(ui::Grid& grid, bool editing, ui::ImageList* images) {
    grid.SetRedraw(false);
    ApplyGridLook(grid, editing);
    grid.SetCellFont(kGridFont);
    grid.SetHeaderFont(kGridHeaderFont);
    if (images != nullptr) grid.SetImageList(images);
}

void CDialogFrame::ApplyListGridDesign(ui::Grid& grid) {
    grid.SetOption("Appearance", 0L);
    grid.SetOption("BorderStyle", 1L);
    grid.SetRowMode(true);
    grid.SetOption("HighlightBackColorNoFocus", static_cast<long>(0x8000000D));
    grid.SetOption("HighlightForeColorNoFocus", static_cast<long>(0x8000000E));
}

// For 255 twips at 15 twips a pixel: 255 / 15 = 17, plus 1 gives 18.
long CDialogFrame::RowHeightPixels(double twips) const {
    return VbRules::CLng(twips / Controls().TwipsPerPixelY() + 1);
}

// Example: top 100 and height 200 give a bottom of 300; if the new font makes the label 260 high,
// its top moves to 40.
void CDialogFrame::SetFontKeepingBottom(ui::Label& label, const ui::Font& font) {
    const double bottom = label.Top() + label.Height();
    label.SetAutoSize(true);
    label.SetFont(font);
    label.SetTop(bottom - label.Height());
}

// With CancelError set, Cancel raises kCancelled, which becomes False here. Any other error from
// ShowFont propagates.
bool CDialogFrame::ChooseFont(ui::CommonDialog& dialog, const std::string& name, float size, bool bold,
                              bool italic) {
    constexpr long kScreenAndPrinterFonts = 3;
    dialog.CancelError = true;
    dialog.Flags = kScreenAndPrinterFonts;
    dialog.FontName = name;
    dialog.FontSize = size;
    dialog.FontBold = bold;
    dialog.FontItalic = italic;
    dialog.Min = 8;
    dialog.Max = 72;
    try {
        dialog.ShowFont();
    } catch (const VbError& e) {
        if (e.Number() == vberr::kCancelled) return false;
        throw;
    }
    // The dialog offers sizes past what the spreadsheet sets on a shape's
    // text; one it would refuse is never stored, or every symbol would come
    // out in its default size without a word.
    if (!(dialog.FontSize >= kSmallestFontSize && dialog.FontSize <= kLargestFontSize)) {
        MUtilities::MsgBox("Quillfen cannot use a font size of " + VbRules::CStr(dialog.FontSize) + " points.\r\n" +
                               "Please choose a size from " + VbRules::CStr(kSmallestFontSize) + " to " +
                               VbRules::CStr(kLargestFontSize) + " points.",
                           ui::vbOKOnly | ui::vbExclamation, "Invalid Font Size");
        return false;
    }
    return true;
}

// m_OK is set before the form is hidden, so it is already in place when ShowModal returns to the
// caller. A failure to hide is ignored.
void CDialogFrame::cmdOK_Click() {
    m_OK = true;
    IgnoreErrors([&] { m_Form->Hide(); });
}

void CDialogFrame::cmdCancel_Click() {
    m_OK = false;
    IgnoreErrors([&] { m_Form->Hide(); });
}

// Runs work, then release, then hides the form. An exception from work propagates before release
// and the hide, with m_OK already True.
void CDialogFrame::CloseAfterWork(const std::function<void()>& work, const std::function<void()>& release) {
    m_OK = true;
    work();
    release();
    IgnoreErrors([&] { m_Form->Hide(); });
}

void CDialogFrame::CloseCancelled(const std::function<void()>& release) {
    m_OK = false;
    release();
    IgnoreErrors([&] { m_Form->Hide(); });
}

// The path is the install folder, then folder, then file, joined with "/". A missing file system
// or a failed load leaves the result empty.
std::shared_ptr<const os::Picture> CDialogFrame::DesignPicture(const std::string& folder, const std::string& file) {
    std::shared_ptr<const os::Picture> picture;
    IgnoreErrors([&] {
        os::FileSystem* files = platform::Current().files;
        if (files == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        picture = MLoadPictureGDI::LoadPictureGDI(files->InstallFolder() + "/" + folder + "/" + file);
    });
    return picture;
}

// Returns early when there is no topic. A failure to open the help topic is swallowed.
void CDialogFrame::ShowHelp() {
    if (m_HelpContext == MUtilities::HelpContext::None) return;
    IgnoreErrors([&] { MUtilities::ShowHelpTopic(m_HelpContext, m_Form->hWnd()); });
}

// The inner line runs one pixel right of and below the area, the outer line
// two pixels, each starting one pixel further from the top-left corner.
void CDialogFrame::PlaceShadow(double left, double top, double right, double bottom, double bottom1End) {
    // With left 6, top 6, right 321, bottom 133 and bottom1End 323: lineBottom1 runs from (7,133)
    // to (323,133), lineBottom2 from (8,134) to (323,134), lineRight1 at x 321 from 7 to 134, and
    // lineRight2 at x 322 from 8 to 135.
    SetLine(lineBottom1, left + 1, bottom, bottom1End, bottom, kShadowInnerColour);
    SetLine(lineBottom2, left + 2, bottom + 1, right + 2, bottom + 1, kShadowOuterColour);
    SetLine(lineRight1, right, top + 1, right, bottom + 1, kShadowInnerColour);
    SetLine(lineRight2, right + 1, top + 2, right + 1, bottom + 2, kShadowOuterColour);
}

void CDialogFrame::DrawPanelShadow() {
    // The window stays in pixels afterwards.
    IgnoreErrors([&] {
        if (m_Form->ScaleMode() != ui::kScalePixels) m_Form->SetScaleMode(ui::kScalePixels);
    });
    // A null picPanel raises and is swallowed, so all four stay 0 and the shadow is placed from
    // the window's top-left corner.
    double l = 0, t = 0, w = 0, h = 0;
    IgnoreErrors([&] {
        if (picPanel == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        l = picPanel->Left();
        t = picPanel->Top();
        w = picPanel->Width();
        h = picPanel->Height();
    });
    // A panel at 6,6 that is 315 by 127 pixels gives right 321, bottom 133 and bottom1End 323.
    PlaceShadow(l, t, l + w, t + h, l + w + 2);
}

void CDialogFrame::DrawPanelShadowFromBorders() {
    // Twips is the value restored if reading the current scale fails.
    int scale = ui::kScaleTwips;
    IgnoreErrors([&] { scale = m_Form->ScaleMode(); });
    IgnoreErrors([&] { m_Form->SetScaleMode(ui::kScalePixels); });
    double bl = 0, br = 0, bt = 0, bb = 0;
    IgnoreErrors([&] {
        if (bdrLeft == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        bl = bdrLeft->X1();
        br = bdrRight->X1();
        bt = bdrTop->Y1();
        bb = bdrBottom->Y1();
    });
    // With br and bb on the outline's last pixel column and row this is the
    // panel form around it, except that the inner bottom line ends one pixel
    // further left.
    PlaceShadow(bl, bt, br + 1, bb + 1, br + 2);
    // Unlike DrawPanelShadow, this puts back the scale the window had before.
    IgnoreErrors([&] { m_Form->SetScaleMode(scale); });
}

}  // namespace quillfen
