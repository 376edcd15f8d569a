#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/MUtilities.h"

namespace quillfen::os {
class Picture;
}  // namespace quillfen::os

namespace quillfen::ui {
class CommonDialog;
class ControlFactory;
class Grid;
struct Font;
class Form;
class ImageList;
class Label;
class Line;
class PictureBox;
class PushButton;
class TextBox;
}  // namespace quillfen::ui

namespace quillfen {

// The frame every dialog of the add-in shares: the window and its look, the
// content panel and its two-pixel shadow, headings and push buttons, the OK
// and Cancel handlers, selecting a text box's whole text on focus, and help
// from the Help button and F1. A dialog derives from it, makes its own
// controls through Controls() on Form(), and calls DrawPanelShadow from its
// set-up.
//
// The window is a fixed dialog without control box, minimise or maximise
// button, not in the taskbar, opening centred on its owner; a dialog whose
// window differs says so in its constructor.
class CDialogFrame {
public:
    // Frame colours, as the system writes them (&H00BBGGRR&).
    static constexpr long kWindowColour = 0xD8E9EC;
    static constexpr long kPanelColour = 0xF2F5F6;
    static constexpr long kBoxColour = 0xFDFDFD;
    static constexpr long kOutlineColour = 0x9C9B91;
    static constexpr long kHeadingColour = 0xD54600;
    static constexpr long kRuleColour = 0xBFD0D0;
    static constexpr long kShadowInnerColour = 12570320;
    static constexpr long kShadowOuterColour = 13689059;
    static constexpr long kButtonDownColour = 15133676;
    // Fonts of the controls and of the grids' cells and headers.
    static const ui::Font kControlFont;
    static const ui::Font kGridFont;
    static const ui::Font kGridHeaderFont;

    virtual ~CDialogFrame();
    CDialogFrame(const CDialogFrame&) = delete;
    CDialogFrame& operator=(const CDialogFrame&) = delete;

    // True only when the dialog was closed with its OK button.
    bool OK() const { return m_OK; }
    ui::Form& Form() const { return *m_Form; }
    // The topic its Help button and F1 open.
    MUtilities::HelpContext HelpTopic() const { return m_HelpContext; }
    // Shows the dialog modally; returns once it is hidden. owner: the dialog
    // that opens this one, or none when the spreadsheet's window owns it.
    void ShowModal(CDialogFrame* owner = nullptr);
    void Unload();

protected:
    // HelpContext::None: the dialog has no help topic (F1 does nothing).
    CDialogFrame(const std::string& name, const std::string& caption,
                 MUtilities::HelpContext helpContext = MUtilities::HelpContext::None);

    ui::ControlFactory& Controls() const;

    // The window's outer size, with its layout in twips.
    void SetWindowSize(double width, double height);
    // That window with its content panel and the panel's outline lines.
    ui::PictureBox& LayOutWindow(double width, double height, double panelWidth, double panelHeight);
    // The fixed single border some dialogs have; such a window keeps the
    // taskbar entry a new window has, which only the fixed dialog style drops.
    void UseFixedSingleBorder();

    // The content panel `picPanel`, 90 twips in from the window's left and top.
    ui::PictureBox& AddPanel(double width, double height);
    // Sets four outline lines of a panel, in the panel's own scale in twips:
    // top and left at 0, right at its width less 15, bottom at its height
    // less 15, each long enough to close the corners.
    static void PlacePanelOutline(ui::PictureBox& panel, ui::Line& top, ui::Line& right, ui::Line& bottom,
                                  ui::Line& left);
    // The outline lines `bdrTop`, `bdrRight`, `bdrBottom`, `bdrLeft` on the
    // window (for dialogs whose boxes sit directly on it), or in a container.
    void AddBorderLines(ui::PictureBox* container = nullptr);
    // Those lines inside the content panel, placed around it.
    void AddPanelOutline();
    // A section heading: transparent, sizes itself, Tahoma 9.75 pt in the heading colour.
    ui::Label& AddHeading(const std::string& name, const std::string& caption, ui::PictureBox* container,
                          int index = -1);
    // A push button with the settings every button has.
    ui::PushButton& AddButton(const std::string& name, const std::string& caption,
                              ui::PictureBox* container = nullptr, int index = -1);
    // OK (default button), Cancel (cancel button) and, for a dialog with a
    // help topic, Help, wired to the shared handlers.
    void AddStandardButtons(bool withHelp);
    // Typing replaces the whole entry once the box has the focus.
    void SelectAllOnFocus(ui::TextBox& box);
    // The look every grid of the add-in gets when it is set up. The editing
    // switch is on for grids whose cells the user changes: only then does a
    // click start an edit.
    static void ApplyGridLook(ui::Grid& grid, bool editing);
    // A listing grid before it is filled: redrawing off, the common look,
    // the grid fonts and, where given, its picture list.
    static void BeginGridSetUp(ui::Grid& grid, bool editing, ui::ImageList* images = nullptr);
    // The design settings of the listing grids: flat, single border, whole
    // rows selected, the selection kept in the system colours without focus.
    static void ApplyListGridDesign(ui::Grid& grid);
    // A grid row `twips` high, in whole pixels of the screen, plus one.
    long RowHeightPixels(double twips) const;
    // Gives a self-sizing label a font and keeps its bottom edge where it
    // was: a larger font makes it grow upwards.
    static void SetFontKeepingBottom(ui::Label& label, const ui::Font& font);
    // The font sizes the spreadsheet sets on a shape's text, in points.
    static constexpr long kSmallestFontSize = 1;
    static constexpr long kLargestFontSize = 409;
    // The font dialog as every font button opens it, starting from the given
    // font: screen and printer fonts, sizes 8 to 72 offered (no size-limit
    // flag, so a size outside them may come back and is the choice),
    // cancelling raising 32755. A size outside kSmallestFontSize to
    // kLargestFontSize is refused with a message saying the range. False when
    // the user cancelled or the size was refused; otherwise the dialog's font
    // properties hold the choice, which the callers take as it is.
    static bool ChooseFont(ui::CommonDialog& dialog, const std::string& name, float size, bool bold, bool italic);

    // A picture a control shows from the start, from `folder` of the install
    // folder; none when it cannot be loaded, which leaves the control empty.
    static std::shared_ptr<const os::Picture> DesignPicture(const std::string& folder, const std::string& file);

    // Places and shows the four shadow lines (panel form: around picPanel;
    // border-line form: around the bdr lines, restoring the window's scale).
    // Every step ignores its own failure.
    void DrawPanelShadow();
    void DrawPanelShadowFromBorders();

    virtual void cmdOK_Click();
    virtual void cmdCancel_Click();
    // The OK and Cancel of a dialog that does its work on OK and holds what
    // it works on until it closes. OK: `OK` True, the work, the release,
    // hidden. Cancel: `OK` False, the release, hidden.
    void CloseAfterWork(const std::function<void()>& work, const std::function<void()>& release);
    void CloseCancelled(const std::function<void()>& release);
    // Opens the dialog's help topic; nothing for a dialog without one.
    void ShowHelp();

    bool m_OK = false;
    MUtilities::HelpContext m_HelpContext = MUtilities::HelpContext::None;
    std::unique_ptr<ui::Form> m_Form;
    ui::PictureBox* picPanel = nullptr;
    ui::Line* lineBottom1 = nullptr;
    ui::Line* lineBottom2 = nullptr;
    ui::Line* lineRight1 = nullptr;
    ui::Line* lineRight2 = nullptr;
    ui::Line* bdrTop = nullptr;
    ui::Line* bdrRight = nullptr;
    ui::Line* bdrBottom = nullptr;
    ui::Line* bdrLeft = nullptr;
    ui::PushButton* cmdOK = nullptr;
    ui::PushButton* cmdCancel = nullptr;
    ui::PushButton* cmdHelp = nullptr;

private:
    void PlaceShadow(double left, double top, double right, double bottom, double bottom1End);
};

}  // namespace quillfen
