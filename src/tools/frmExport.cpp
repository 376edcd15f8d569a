/*
 * Shows a modal dialog that captures either all shapes on the active worksheet or a sheet range as
 * a picture through the clipboard, previews it scaled down into a square box, and writes it to a
 * file in a format chosen from a save dialog. Display picks the worksheet and proposes a range,
 * creates the image library, then captures a first picture; the option buttons, Select Range and
 * Refresh capture again through GetFlowchartFromClipboard or GetRangeFromClipboard. Both capture
 * paths load the clipboard into m_ImageHandle, which SetPictureImage previews through a scaled
 * clone. Save runs GetFileProperties, which sets the format fields that SaveFlowchartAsPicture
 * then reads. m_ImageHandle belongs to m_ImageLib and is freed by ReleasePictureObjects before the
 * library is dropped; m_Initializing silences handlers and prompts during set-up.
 */
#include "tools/frmExport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/MShapeRanges.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Window.h"
#include "platform/excel/Worksheet.h"
#include "platform/excel/XlConstants.h"
#include "platform/os/Clipboard.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ImageLibrary.h"
#include "platform/os/Picture.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/InputBoxes.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/StyleColors.h"

namespace quillfen {

namespace {

constexpr const char* kCrLf = "\r\n";
// Added to the documents folder when it does not already end in it, and put between the parts of
// the proposed file name.
constexpr char kSeparator = '/';

// The save types in the order of the save dialog's filter (index from 1).
struct SaveType {
    // Added to the chosen name when the name does not already end in it.
    const char* extension;
    // The format handed to the library's Save for the final file.
    long format;
    // Save flags for the final file; for JPEG, GetFileProperties replaces this 0 with
    // kJpegQuality.
    long flags;
};
// Entries must stay in the same order as kFilter, because the dialog's FilterIndex n selects
// kSaveTypes[n - 1].
constexpr SaveType kSaveTypes[] = {
    {".bmp", os::kImageFormatBmp, 0}, {".emf", os::kImageFormatEmf, 0},  {".gif", os::kImageFormatGif, 0},
    {".jpg", os::kImageFormatJpeg, 0}, {".png", os::kImageFormatPng, 0}, {".tif", os::kImageFormatTiff, os::kTiffLzw},
};
// The fifth filter entry and the fifth table entry, so the dialog opens on PNG, matching its
// ".png" default extension and the PNG defaults set in InitializePictureSettings.
constexpr long kPngFilterIndex = 5;
constexpr long kJpegQuality = 90;
// Set as the save dialog's Flags.
constexpr long kOverwritePrompt = 2;
// The save dialog refuses a path longer than its file name buffer.
constexpr long kBufferTooSmall = 20476;

// Six description|pattern pairs; their order sets the FilterIndex values 1 to 6 that
// GetFileProperties maps back onto kSaveTypes.
const char* const kFilter =
    "Windows Bitmap  (*.bmp)|*.bmp|"
    "Enhanced Metafile  (*.emf)|*.emf|"
    "Graphics Interchange Format  (*.gif)|*.gif|"
    "Joint Photographic Experts Group  (*.jpg)|*.jpg|"
    "Portable Network Graphics  (*.png)|*.png|"
    "Tag Image File Format  (*.tif)|*.tif|";

using MGlobalVariables::App;

using MUtilities::MsgBox;

// Throws an ordinary "Object required" error instead of handing back null, so the callers'
// IgnoreErrors or Trap handles a missing file system like any other failure.
os::FileSystem& Files() {
    os::FileSystem* files = platform::Current().files;
    if (files == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *files;
}

// The preview's side for a picture side: the quotient rounds half to even,
// and a very flat or tall picture still keeps one pixel.
long ScaledSide(long side, long box, long other) {
    // The product is formed in 64 bits, so a large side times the box size cannot overflow before
    // the division. Example: h=400, box 300, w=1000 gives 120; h=1, box 300, w=1000 gives 0.3,
    // which CLng makes 0 and max raises to 1.
    const double exact = static_cast<double>(static_cast<std::int64_t>(side) * box) / static_cast<double>(other);
    return std::max<long>(1, VbRules::CLng(exact));
}

// Restores what a capture changed on the sheet when it ends, however it
// ends: the gridline display, and the temporary group of all the shapes,
// so a failure never leaves the user's shapes merged.
class CaptureScope {
public:
    CaptureScope() = default;
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;
    // Errors are ignored here, so the destructor never throws while an earlier error is unwinding.
    // Gridlines are restored first, then the group is taken apart.
    ~CaptureScope() {
        if (window_) IgnoreErrors([&] { window_->SetDisplayGridlines(gridlines_); });
        if (group_) IgnoreErrors([&] { group_->Ungroup(); });
    }

    // Only the first call records the window and its original setting, so a later call cannot
    // replace the value to restore with one it already changed.
    void SetGridlines(bool show) {
        std::shared_ptr<excel::Window> window = App().ActiveWindow();
        VbRules::Obj(window);
        const bool before = window->DisplayGridlines();
        if (!window_) {
            window_ = window;
            gridlines_ = before;
        }
        window->SetDisplayGridlines(show);
    }
    // Called straight after Group, so a Copy that fails afterwards still has its group undone by
    // the destructor.
    void Grouped(std::shared_ptr<excel::Shape> group) { group_ = std::move(group); }

private:
    std::shared_ptr<excel::Window> window_;
    // Read only once window_ is set.
    bool gridlines_ = true;
    std::shared_ptr<excel::Shape> group_;
};

// The host's error when memory runs out.
constexpr long kOutOfMemory = 7;
constexpr const char* kOutOfMemoryText = "Out of memory";

// Runs a step whose memory may run out (a picture is tens of megabytes):
// that is the host's error 7, trapped like any other, not the end of the
// program.
template <class F>
auto OutOfMemoryAsError(F&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw VbError(kOutOfMemory, kOutOfMemoryText);
    }
}

// What a save holds while it writes, given back however it ends: the work
// image, and the temporary bitmap a type other than BMP is written through.
class SaveScope {
public:
    // The library must outlive the scope, because Release frees through it.
    explicit SaveScope(os::ImageLibrary& lib) : lib_(lib) {}
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;
    ~SaveScope() { Release(); }

    // Frees the work image before deleting the temporary file. Each field is reset afterwards, so
    // a second call, such as the destructor's after an explicit Release, finds nothing to give
    // back.
    void Release() noexcept {
        try {
            if (work != 0) IgnoreErrors([&] { lib_.Free(work); });
            if (!temp.empty()) IgnoreErrors([&] { Files().DeleteFile(temp); });
        } catch (...) {
            // Out of memory while giving back: nothing more can be done.
        }
        work = 0;
        temp.clear();
    }

    // 0 means no work image is held; an empty temp means no temporary file exists.
    long work = 0;
    std::string temp;

private:
    os::ImageLibrary& lib_;
};

}  // namespace

// Positions are in twips until the picture boxes switch to pixels. Both option buttons share one
// name with indexes 0 and 1, and the click handlers learn which one fired from that index.
frmExport::frmExport() : CDialogFrame("frmExport", " Save as Picture"), m_ModuleName("frmExport") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    // Placed in twips, then switched to pixels as the panels work in.
    LayOutWindow(5595, 7560, 5400, 6945);

    lblPictureOptions = &AddHeading("lblPictureOptions", "Picture Options", picPanel);
    lblPictureOptions->Move(90, 90, 1290, 240);
    Line1 = &f.NewLine(form, "Line1", picPanel);
    Line1->SetX1(1620);
    Line1->SetY1(225);
    Line1->SetX2(5250);
    Line1->SetY2(225);
    Line1->SetBorderColor(kRuleColour);

    auto label = [&](const char* name, const char* caption, double l, double t, double w, double h) {
        ui::Label& c = f.NewLabel(form, name, picPanel);
        c.SetCaption(caption);
        c.SetFont(kControlFont);
        c.SetBackStyle(0);
        c.Move(l, t, w, h);
        return &c;
    };
    lblWhatToSave = label("lblWhatToSave", "What would you like to save?", 300, 450, 2100, 195);
    const char* options[] = {"Flowchart (shapes only)", "Flowchart and worksheet range (shapes and cell contents)"};
    const double optionWidths[] = {3285, 4785};
    // Index 0 is the flowchart option and index 1 the range option, which the handlers test.
    for (int i = 0; i < 2; ++i) {
        ui::OptionButton* o = &f.NewOptionButton(form, "optSavePicture", picPanel, i);
        optSavePicture[static_cast<std::size_t>(i)] = o;
        o->SetCaption(options[i]);
        o->SetFont(kControlFont);
        o->SetBackColor(kPanelColour);
        o->Move(390, 750 + 270 * i, optionWidths[i], 255);
    }
    lblWorksheetRange = label("lblWorksheetRange", "Sheet range:", 660, 1320, 945, 195);
    txtWorksheetRange = &f.NewTextBox(form, "txtWorksheetRange", picPanel);
    txtWorksheetRange->SetFont(kControlFont);
    txtWorksheetRange->Move(630, 1560, 2535, 345);
    cmdSelectRange = &AddButton("cmdSelectRange", "Select Range...", picPanel);
    cmdSelectRange->Move(3240, 1575, 1800, 315);
    cmdRefresh = &AddButton("cmdRefresh", "Refresh Preview", picPanel);
    cmdRefresh->Move(3240, 1935, 1800, 315);
    // Created checked but disabled and hidden, so the user cannot change it; with the box checked,
    // GetRangeFromClipboard hides gridlines for range captures.
    chkHideGridlines = &f.NewCheckBox(form, "chkHideGridlines", picPanel);
    chkHideGridlines->SetCaption("Hide Gridlines");
    chkHideGridlines->SetFont(kControlFont);
    chkHideGridlines->SetBackColor(kPanelColour);
    chkHideGridlines->Move(630, 1980, 2355, 285);
    chkHideGridlines->SetValue(ui::kChecked);
    chkHideGridlines->SetEnabled(false);
    chkHideGridlines->SetVisible(false);

    // A 4560-twip square frame holds a 4500-twip white preview inset by 30. The scale modes are
    // set only after the Move calls, so those sizes are in twips, and SetPictureImage afterwards
    // centres in pixels.
    picBorder = &f.NewPictureBox(form, "picBorder", picPanel);
    picBorder->SetBorderStyle(0);
    picBorder->SetBackColor(kPanelColour);
    picBorder->Move(480, 2280, 4560, 4560);
    picExcel = &f.NewPictureBox(form, "picExcel", picBorder);
    picExcel->SetBorderStyle(0);
    picExcel->SetBackColor(kWhite);
    picExcel->Move(30, 30, 4500, 4500);
    picExcel->SetScaleMode(ui::kScalePixels);
    picBorder->SetScaleMode(ui::kScalePixels);
    // Changing the scale mode leaves sizes and positions as they are; later reads and moves use
    // pixels.
    picPanel->SetScaleMode(ui::kScalePixels);

    cmdSave = &AddButton("cmdSave", "&Save");
    cmdSave->Move(3060, 7140, 1110, 315);
    cmdCancel = &AddButton("cmdCancel", "&Cancel");
    cmdCancel->Move(4320, 7140, 1110, 315);
    cmdCancel->SetCancel(true);

    // As designed: the flowchart alone (before the handlers listen).
    optSavePicture[0]->SetValue(true);
    for (int i = 0; i < 2; ++i)
        optSavePicture[static_cast<std::size_t>(i)]->Click.Connect([this, i] { optSavePicture_Click(i); });
    cmdSelectRange->Click.Connect([this] { cmdSelectWorksheetRange_Click(); });
    cmdRefresh->Click.Connect([this] { cmdRefresh_Click(); });
    cmdSave->Click.Connect([this] { cmdSave_Click(); });
    cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
}

// A dialog that ends without Save or Cancel (a failed set-up) still gives
// its picture back.
frmExport::~frmExport() { ReleasePictureObjects(); }

// Throws when no library exists: before Display creates one, or after ReleasePictureObjects has
// dropped it.
os::ImageLibrary& frmExport::Library() {
    if (!m_ImageLib) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *m_ImageLib;
}

// True when the chosen worksheet has at least one shape.
bool frmExport::HasShapes() { return VbRules::Obj(m_Worksheet).Shapes().Count() > 0; }

// The order matters: the range is found first and returns early for a chart or an empty sheet, so
// no library is created then. The library must exist before the first capture. With m_Initializing
// set, selecting the range option when there are no shapes does not run its handler, so range
// selection is enabled here directly. The flag is cleared before ShowModal so user clicks act, and
// cleared again after Trap in case set-up failed.
void frmExport::Display() {
    m_Initializing = true;
    m_ModuleName = "frmExport";
    Trap({m_ModuleName, "Display"}, [&] {
        if (!SetSheetContentRange()) return;
        os::ImageLibraries* libraries = platform::Current().imageLibraries;
        if (libraries == nullptr) throw VbError(429, "ActiveX component can't create object");
        m_ImageLib = libraries->Create();
        if (!m_ImageLib) throw VbError(429, "ActiveX component can't create object");
        InitializePictureSettings();
        if (!HasShapes()) {
            optSavePicture[1]->SetValue(true);
            EnableRangeSelection(true);
        }
        DrawPanelShadow();
        m_Initializing = false;
        ShowModal();
    });
    m_Initializing = false;
}

// Proposes the smallest rectangle covering both the used cells and the shapes' cells, since
// Range(a, b) spans from the top-left to the bottom-right of both. Example: cells A1:C5 and shapes
// B3:F10 give A1:F10. The text box is enabled only to write the text, then disabled until the
// range option turns it on.
bool frmExport::SetSheetContentRange() {
    return Trap({m_ModuleName, "SetSheetContentRange"}, true, [&] {
        std::shared_ptr<excel::Sheet> active = App().ActiveSheet();
        if (VbRules::Obj(active).TypeName() == "Chart") {
            MsgBox("Quillfen can only export charts embedded in worksheets", ui::vbOKOnly, "Cannot Export Chart");
            return false;
        }
        m_Worksheet = std::dynamic_pointer_cast<excel::Worksheet>(active);
        excel::Worksheet& sheet = VbRules::Obj(m_Worksheet);
        const std::string cells = MShapeRanges::GetUsedCellsAddress(sheet);
        const std::string shapes = GetShapesRange(sheet);
        txtWorksheetRange->SetEnabled(true);
        // With just one of the two addresses present, that one is proposed; with neither there is
        // nothing to export, and false stops Display.
        if (!cells.empty() && !shapes.empty()) {
            txtWorksheetRange->SetText(sheet.Range(sheet.Range(cells), sheet.Range(shapes)).AddressLocal(false, false));
        } else if (!cells.empty() || !shapes.empty()) {
            txtWorksheetRange->SetText(cells.empty() ? shapes : cells);
        } else {
            MsgBox("Quillfen could not find any shapes or content on the current worksheet to copy.",
                   ui::vbOKOnly | ui::vbExclamation, "No Content Found");
            return false;
        }
        txtWorksheetRange->SetEnabled(false);
        return true;
    });
}

// Each shape covers its top-left to bottom-right cell, and Range(a, b) grows the result to the
// bounding rectangle of all of them. Returns an empty string when there are no shapes. Example:
// shapes over C3:E8 give B2:E8; a shape in row 1 or column A gets no margin on either side.
std::string frmExport::GetShapesRange(excel::Worksheet& sheet) {
    excel::Shapes& shapes = sheet.Shapes();
    const long count = shapes.Count();
    if (count == 0) return "";
    auto span = [&](long i) {
        std::shared_ptr<excel::Shape> shape = shapes.Item(i);
        return sheet.Range(shape->TopLeftCell().Address(false, false) + ":" +
                           shape->BottomRightCell().Address(false, false));
    };
    excel::Range covered = span(1);
    for (long i = 2; i <= count; ++i) covered = sheet.Range(covered, span(i));
    // One more row and column around the shapes, where the sheet has them on
    // both sides.
    if (covered.Row() >= 2 && covered.Column() >= 2)
        covered = sheet.Range(covered.Offset(-1, -1).Cells(1), covered);
    return covered.AddressLocal(false, false);
}

// The preview box's current pixel size becomes the largest preview, and the format defaults to PNG
// to match the save dialog. A flowchart capture is tried first; only when it fails, for example
// with no shapes, is the range captured. Because m_Initializing is set, an empty range text fails
// silently here.
void frmExport::InitializePictureSettings() {
    Trap({m_ModuleName, "InitializePictureSettings"}, [&] {
        picExcel->SetScaleMode(ui::kScalePixels);
        m_PreviewHeight = VbRules::CLng(picExcel->Height());
        m_PreviewWidth = VbRules::CLng(picExcel->Width());
        EnableRangeSelection(optSavePicture[1]->Value());
        m_ImageFormat = os::kImageFormatPng;
        m_SaveFlags = 0;
        m_FileExtension = ".png";
        if (GetFlowchartFromClipboard()) {
            SetPictureImage();
        } else if (GetRangeFromClipboard()) {
            SetPictureImage();
        }
    });
}

void frmExport::EnableRangeSelection(bool enable) {
    Trap({m_ModuleName, "EnableRangeSelection"}, [&] {
        lblWorksheetRange->SetEnabled(enable);
        cmdSelectRange->SetEnabled(enable);
        txtWorksheetRange->SetEnabled(enable);
    });
}

// Index 0 captures the shapes and index 1 the range. With no shapes, the flowchart option falls
// back to the range option and nothing is captured in this call.
void frmExport::optSavePicture_Click(int Index) {
    if (m_Initializing) return;
    Trap({m_ModuleName, "optSavePicture_Click"}, [&] {
        EnableRangeSelection(Index == 1);
        if (Index == 0) {
            if (!HasShapes()) {
                MsgBox("There are no shapes on the current worksheet.", ui::vbOKOnly | ui::vbExclamation,
                       "No shapes found");
                optSavePicture[1]->SetValue(true);
                return;
            }
            if (GetFlowchartFromClipboard()) SetPictureImage();
        } else {
            if (GetRangeFromClipboard()) SetPictureImage();
        }
    });
}

// The modal form is hidden so the user can pick cells on the sheet, then shown again whatever the
// input box did. A cancelled input box gives an empty range, which leaves the proposed text
// unchanged.
void frmExport::cmdSelectWorksheetRange_Click() {
    Trap({m_ModuleName, "cmdSelectWorksheetRange_Click"}, [&] { m_Form->Hide(); });
    IgnoreErrors([&] {
        ui::InputBoxes* inputs = platform::Current().inputBoxes;
        if (inputs == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
        const std::string proposed = VbRules::Trim(txtWorksheetRange->Text());
        excel::Range picked =
            inputs->RangeInputBox("Select the worksheet range to save as a picture.", "Select Range", proposed);
        if (!picked) return;
        // Sheets are compared by name, so a range from any other sheet is refused.
        if (picked.Parent().Name() != VbRules::Obj(m_Worksheet).Name()) {
            MsgBox(std::string("You must select a range from the current worksheet.") + kCrLf + kCrLf +
                       "To save a range from another worksheet, please close the Save as Picture window," + kCrLf +
                       "switch sheets, then select Save Flowchart as Picture from the Quillfen menu again.",
                   ui::vbOKOnly | ui::vbInformation, "Sheet Selection Error");
            return;
        }
        txtWorksheetRange->SetText(picked.AddressLocal(false, false));
        if (GetRangeFromClipboard()) SetPictureImage();
    });
    IgnoreErrors([&] { ShowModal(); });
}

// Always captures the typed range, never the shapes, whichever option is selected.
void frmExport::cmdRefresh_Click() {
    Trap({m_ModuleName, "cmdRefresh_Click"}, [&] {
        if (GetRangeFromClipboard()) SetPictureImage();
    });
}

// Fits the captured image into the preview, keeping its proportions and never enlarging it.
// Example with a 300x300 preview: 1000x400 becomes 300x120, and 200x900 becomes 67x300. The clone
// is scaled and shown, so m_ImageHandle keeps full size for saving. work and shown live outside
// Trap so they are given back even after an error.
void frmExport::SetPictureImage() {
    long work = 0;
    std::shared_ptr<os::Picture> shown;
    Trap({m_ModuleName, "SetPictureImage"}, [&] {
        os::ImageLibrary& lib = Library();
        picExcel->SetScaleMode(ui::kScalePixels);
        const long w = lib.Width(m_ImageHandle);
        const long h = lib.Height(m_ImageHandle);
        long newWidth = w, newHeight = h;
        if (h <= m_PreviewHeight && w <= m_PreviewWidth) {
            // Never enlarged.
        } else if (w >= h) {
            newWidth = m_PreviewWidth;
            newHeight = ScaledSide(h, m_PreviewWidth, w);
        } else {
            newHeight = m_PreviewHeight;
            newWidth = ScaledSide(w, m_PreviewHeight, h);
        }
        picExcel->SetVisible(false);
        picExcel->SetWidth(static_cast<double>(newWidth));
        picExcel->SetHeight(static_cast<double>(newHeight));
        // The border's inner width in pixels serves for both left and top, which relies on the
        // border being square; each offset is half the border minus half the image.
        const double side = picBorder->ScaleWidth();
        picExcel->SetLeft(side / 2 - static_cast<double>(newWidth) / 2);
        picExcel->SetTop(side / 2 - static_cast<double>(newHeight) / 2);
        picExcel->SetBorderStyle(1);
        picExcel->SetVisible(true);

        if (!lib.Clone(m_ImageHandle, work)) {
            MsgBox(std::string("An error occured while trying to resize the image:") + kCrLf + kCrLf + lib.LastErrorText(),
                   ui::vbOKOnly | ui::vbExclamation, "Error");
            return;
        }
        // The || stops at the first failing call, so LastErrorText describes that call.
        if (!lib.Rescale(work, newWidth, newHeight, os::kFilterBSpline) || !lib.ToPicture(work, shown) || !shown) {
            MsgBox(std::string("An error occured while trying to load the image:") + kCrLf + kCrLf + lib.LastErrorText(),
                   ui::vbOKOnly | ui::vbExclamation, "Error");
            return;
        }
        picExcel->SetPicture(shown);
    });
    // Checks m_ImageLib itself, because Library() throws when it is gone.
    if (work != 0 && m_ImageLib) IgnoreErrors([&] { m_ImageLib->Free(work); });
    shown.reset();
}

// The form stays open when the save is cancelled or fails, so the user can try again; the picture
// is released only after a success.
void frmExport::cmdSave_Click() {
    IgnoreErrors([&] {
        if (!SaveFlowchartAsPicture()) return;
        ReleasePictureObjects();
        m_Form->Hide();
    });
}

void frmExport::cmdCancel_Click() {
    ReleasePictureObjects();
    IgnoreErrors([&] { m_Form->Hide(); });
}

// Frees the image through the library that made it, before dropping that library. The handle is
// zeroed, so a later call, such as the destructor's, frees nothing twice.
void frmExport::ReleasePictureObjects() {
    m_Worksheet.reset();
    if (m_ImageLib && m_ImageHandle != 0) IgnoreErrors([&] { m_ImageLib->Free(m_ImageHandle); });
    m_ImageHandle = 0;
    m_ImageLib.reset();
}

// --- capture -------------------------------------------------------------

bool frmExport::GetFlowchartFromClipboard() {
    // Returns false without a message when the worksheet has no shapes. Several shapes are
    // selected and grouped into one so a single copy captures them all, and the group is handed to
    // the scope at once so it is ungrouped however the capture ends. One shape is copied by itself
    // with gridlines hidden in both branches; several shapes hide gridlines only for the
    // CopyPicture branch.
    return Trap({m_ModuleName, "GetFlowchartFromClipboard"}, false, [&] {
        if (VbRules::Obj(App().ActiveSheet()).TypeName() != "Worksheet") {
            MsgBox(std::string("The current sheet is not a Worksheet, so a picture cannot created of it.") + kCrLf +
                       "Please select a Worksheet when using this function.",
                   ui::vbOKOnly, "Quillfen");
            return false;
        }
        excel::Shapes& shapes = VbRules::Obj(m_Worksheet).Shapes();
        const long count = shapes.Count();
        if (count == 0) return false;
        // ExcelVersion 12 and later copy the shapes with Copy; earlier versions use CopyPicture as
        // a screen bitmap.
        const bool copyAsShown = MGlobalVariables::ExcelVersion >= 12;
        bool loaded = false;
        {
            CaptureScope scope;
            if (count > 1) {
                shapes.SelectAll();
                std::shared_ptr<excel::Shape> group = VbRules::Obj(App().SelectionShapeRange()).Group();
                scope.Grouped(group);
                if (copyAsShown) {
                    VbRules::Obj(group).Copy();
                } else {
                    scope.SetGridlines(false);
                    VbRules::Obj(group).CopyPicture(excel::xlScreen, excel::xlBitmap);
                }
            } else {
                scope.SetGridlines(false);
                std::shared_ptr<excel::Shape> shape = shapes.Item(1);
                if (copyAsShown) VbRules::Obj(shape).Copy();
                else VbRules::Obj(shape).CopyPicture(excel::xlScreen, excel::xlBitmap);
            }
            // The picture is drawn when the clipboard is read, so the sheet
            // stays as copied until the load is done.
            loaded = LoadImageFromClipboard(m_ImageHandle);
            if (!loaded)
                MsgBox("There was an error loading the image from the Windows Clipboard.",
                       ui::vbOKOnly | ui::vbExclamation, "Image Load Failed");
        }
        return loaded;
    });
}

// The text is parsed by the worksheet itself; a parse error and an empty result get the same
// invalid-range message. An empty text during set-up returns false silently.
bool frmExport::GetRangeFromClipboard() {
    return Trap({m_ModuleName, "GetRangeFromClipboard"}, false, [&] {
        const std::string reference = VbRules::Trim(txtWorksheetRange->Text());
        if (reference.empty()) {
            if (m_Initializing) return false;
            MsgBox(std::string("There is no range entered.") + kCrLf + "Please enter a worksheet range and try again.",
                   ui::vbOKOnly | ui::vbExclamation, "Invalid Range");
            return false;
        }
        excel::Range range;
        if (!IgnoreErrors([&] { range = VbRules::Obj(m_Worksheet).Range(reference); }) || !range) {
            MsgBox(std::string("The range entered is invalid.") + kCrLf +
                       "Please enter a valid worksheet range and try again.",
                   ui::vbOKOnly | ui::vbExclamation, "Invalid Range");
            return false;
        }
        auto loadFailed = [] {
            MsgBox("There was an error loading the image from the Windows ClipBoard.", ui::vbOKOnly | ui::vbExclamation,
                   "Image Load Failed");
            return false;
        };
        CaptureScope scope;
        // A window whose gridlines cannot be changed does not stop the capture. The checked box
        // gives SetGridlines(false).
        IgnoreErrors([&] { scope.SetGridlines(chkHideGridlines->Value() != ui::kChecked); });
        // A copy that fails leaves the clipboard as it was: reading it then
        // would export whatever the user last copied.
        const bool copied = IgnoreErrors([&] {
            if (MGlobalVariables::ExcelVersion >= 12) range.Copy();
            else range.CopyPicture(excel::xlScreen, excel::xlBitmap);
        });
        if (!copied) return loadFailed();
        bool loaded = false;
        // The scope is still alive here, so the gridlines stay as copied while the clipboard is
        // read and are restored when the lambda returns.
        if (!IgnoreErrors([&] { loaded = LoadImageFromClipboard(m_ImageHandle); }) || !loaded) return loadFailed();
        return true;
    });
}

// The previous image is freed first, so on any later failure the handle is 0 and the earlier
// capture is gone. Throws, through Library(), when no library exists. A picture of type none
// counts as a failure.
bool frmExport::LoadImageFromClipboard(long& handle) {
    os::ImageLibrary& lib = Library();
    // The image this one replaces is given back, not just forgotten.
    if (handle != 0) IgnoreErrors([&] { lib.Free(handle); });
    handle = 0;
    std::shared_ptr<os::Picture> picture;
    if (!GetClipboardPicture(picture) || !picture || picture->Type() == os::PictureType::kNone) return false;
    const bool created = lib.CreateFromPicture(*picture, handle, 0);
    picture.reset();
    return created;
}

// Pending events run before the clipboard is read. The first format present wins, in the order
// bitmap, DIB, metafile picture, enhanced metafile; true is returned even when that format yields
// no picture, which LoadImageFromClipboard checks.
bool frmExport::GetClipboardPicture(std::shared_ptr<os::Picture>& picture) {
    if (os::SystemInfo* system = platform::Current().system) system->DoEvents();
    picture.reset();
    os::Clipboard* clipboard = platform::Current().clipboard;
    if (clipboard == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    for (unsigned format : {os::kClipBitmap, os::kClipDib, os::kClipMetafilePicture, os::kClipEnhancedMetafile}) {
        if (clipboard->HasFormat(format)) {
            picture = clipboard->GetPictureOf(format);
            return true;
        }
    }
    return false;
}

// --- writing -------------------------------------------------------------

std::string frmExport::GetFileProperties() {
    // Returns the full path with its extension, or an empty string for cancel or any refused
    // input. As a side effect it sets m_FileExtension, m_ImageFormat and m_SaveFlags, which
    // SaveFlowchartAsPicture reads; they may have changed even when the result is empty.
    return Trap<std::string>({m_ModuleName, "GetFileProperties"}, "", [&]() -> std::string {
        std::string folder = MSpecialFolders::GetMyDocumentsPath();
        if (folder.empty() || folder.back() != kSeparator) folder += kSeparator;
        // The proposed folder is not made: where it is missing, the save
        // dialog opens in the documents folder and proposes the name there.
        const std::string proposed = folder + "My Flowcharts" + kSeparator + "flowchart";

        // With CancelError set, Cancel raises kCancelled instead of returning, which the catch
        // below turns into an empty result.
        CommonDialog1.CancelError = true;
        CommonDialog1.DialogTitle = "Save Picture";
        CommonDialog1.Flags = kOverwritePrompt;
        CommonDialog1.InitDir = folder;
        CommonDialog1.Filter = kFilter;
        CommonDialog1.DefaultExt = ".png";
        CommonDialog1.FilterIndex = kPngFilterIndex;
        CommonDialog1.FileName = proposed;
        try {
            CommonDialog1.ShowSave();
        } catch (const VbError& e) {
            if (e.Number() == vberr::kCancelled) return "";
            // Nothing is written under a name the dialog could not hand
            // back whole; the user is told and may choose again.
            if (e.Number() == kBufferTooSmall) {
                MsgBox(std::string("The file name you entered is too long.") + kCrLf + kCrLf +
                           "Please choose a shorter file name or folder and click Save again.",
                       ui::vbOKOnly | ui::vbExclamation, "File Name Too Long");
                return "";
            }
            // Any other dialog error goes on to Trap.
            throw;
        }

        // After ShowSave, FilterIndex holds the type the user picked; an index outside 1 to 6
        // marks the format unknown with -1.
        const long index = CommonDialog1.FilterIndex;
        if (index >= 1 && index <= static_cast<long>(std::size(kSaveTypes))) {
            const SaveType& type = kSaveTypes[index - 1];
            m_FileExtension = type.extension;
            m_ImageFormat = type.format;
            m_SaveFlags = type.flags;
        } else {
            m_FileExtension = "";
            m_ImageFormat = -1;
            m_SaveFlags = 0;
        }

        const std::string chosen = VbRules::Trim(CommonDialog1.FileName);
        if (chosen.empty()) {
            MsgBox(std::string("You didn't enter a file name.") + kCrLf + kCrLf +
                       "If you want to export a picture, please click Save and try again.",
                   ui::vbOKOnly | ui::vbExclamation, "No File Name");
            return "";
        }
        if (m_ImageFormat == -1) {
            MsgBox(std::string("An unknown file format was specified to save as.") + kCrLf + kCrLf +
                       "Please select the file format to save as from the drop down.",
                   ui::vbOKOnly | ui::vbExclamation, "Invalid Image Format Specified");
            return "";
        }
        std::string name = chosen;
        const std::string& ext = m_FileExtension;
        // The extension check is case-sensitive. Example: "chart.PNG" with PNG chosen becomes
        // "chart.PNG.png", while "chart" becomes "chart.png".
        if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) name += ext;
        if (m_ImageFormat == os::kImageFormatJpeg) m_SaveFlags = kJpegQuality;
        // The save dialog asked about the name it returned; a name changed
        // here is asked about once more before a file is replaced.
        if (name != chosen && Files().FileExists(name)) {
            const long answer = MsgBox(name + " already exists." + kCrLf + "Do you want to replace it?",
                                       ui::vbYesNo | ui::vbExclamation, "Save Picture");
            if (answer != ui::vbYes) return "";
        }
        return name;
    });
}

// Each library step is numbered, and the number of the last step tried appears in the error
// message. A type other than BMP is first written as BMP to a temporary file and loaded back into
// the work image before the final save. Stages 70 and 80 set only the number; a temporary file
// that cannot be made raises out to Trap instead of reaching the message below.
bool frmExport::SaveFlowchartAsPicture() {
    return Trap({m_ModuleName, "SaveFlowchartAsPicture"}, false, [&] {
        return OutOfMemoryAsError([&] {
            const std::string name = GetFileProperties();
            if (VbRules::Trim(name).empty()) return false;
            os::ImageLibrary& lib = Library();

            int stage = 0;
            bool answer = false;
            bool outOfMemory = false;
            // A stage whose call raises counts as having answered False; one
            // that runs out of memory fails with the host's error 7.
            auto run = [&](int number, auto&& call) {
                stage = number;
                answer = false;
                outOfMemory = false;
                try {
                    answer = call();
                } catch (const VbError&) {
                } catch (const std::bad_alloc&) {
                    outOfMemory = true;
                }
                return answer;
            };
            // The work image and the temporary bitmap (tens of megabytes) are
            // given back however the save ends.
            SaveScope scope(lib);
            if (run(40, [&] { return lib.PrepareForSave(m_ImageHandle, 0); }) &&
                run(50, [&] { return lib.CopyForSave(m_ImageHandle, scope.work); })) {
                if (m_ImageFormat != os::kImageFormatBmp) {
                    stage = 70;
                    scope.temp = MSpecialFolders::CreateTempFile(kTempFilePrefix);
                    stage = 80;
                    if (run(90, [&] { return lib.Save(scope.work, scope.temp, os::kImageFormatBmp, 0, true); }))
                        run(100, [&] { return lib.Load(scope.temp, scope.work, 0, 0); });
                }
                // A library success is replaced by whether the file now exists; an error while
                // checking leaves it false.
                if (run(110, [&] { return lib.Save(scope.work, name, m_ImageFormat, m_SaveFlags, true); })) {
                    // No file means no success, whatever the library answered.
                    bool written = false;
                    IgnoreErrors([&] { written = Files().FileExists(name); });
                    answer = written;
                }
            }
            // The library's text names the failure only until its next call.
            std::string text = outOfMemory ? kOutOfMemoryText : "";
            if (!answer && !outOfMemory) IgnoreErrors([&] { text = lib.LastErrorText(); });
            // Released before the message box, so the memory and the temporary file are given back
            // while the user reads it.
            scope.Release();
            if (!answer) {
                // Example: a final write that fails shows "(110)" with the library's text.
                MsgBox("An error occured while trying to save the image (" + std::to_string(stage) + "):" + kCrLf +
                           kCrLf + text,
                       ui::vbOKOnly | ui::vbExclamation, "Error");
                return false;
            }
            return true;
        });
    });
}

}  // namespace quillfen
