/*
 * Exercises the Save as Picture dialog through its test host, reaching private steps through the
 * friend accessor and driving the shown dialog by script. A fake image library keeps all images,
 * calls and failure modes in one shared FakeImages, so the library objects the dialog creates and
 * destroys all see the same state, and any operation can be told to answer False or throw.
 * frmExportTest gives each test fresh fake state, the write fixture saves a held 40 x 20 image
 * through a new dialog each time, and the capture fixture installs the fake library before showing
 * the dialog. The file fixture leaves the host's own library in place so that written files can be
 * read back with FreeImage.
 */
#include "tools/frmExport.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <fstream>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/TextFrame.h"
#include "platform/os/ImageLibrary.h"
#include "platform/os/Picture.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/pictures/Clipboard.h"
#include "standin/pictures/SheetPicture.h"
#include "standin/shapes/StandinShape.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {

// Reaches the dialog's own procedures, as its handlers do.
class frmExportAccess {
public:
    // Holds a reference, so an accessor must not outlive the dialog it was made for; every test
    // keeps both in the same scope.
    explicit frmExportAccess(frmExport& d) : d_(d) {}
    // Each forwarder calls the private member of the same name directly, bypassing the click
    // handlers, so a test can run one step without showing the dialog.
    bool SetSheetContentRange() { return d_.SetSheetContentRange(); }
    void SetPictureImage() { d_.SetPictureImage(); }
    std::string GetFileProperties() { return d_.GetFileProperties(); }
    bool SaveFlowchartAsPicture() { return d_.SaveFlowchartAsPicture(); }
    bool GetClipboardPicture(std::shared_ptr<os::Picture>& p) { return d_.GetClipboardPicture(p); }
    bool GetRangeFromClipboard() { return d_.GetRangeFromClipboard(); }
    void CancelClick() { d_.cmdCancel_Click(); }
    // Gives the dialog an image library and a held image, as a capture does.
    void Hold(std::unique_ptr<os::ImageLibrary> lib, long handle) {
        // Sets both fields directly, which is the state a successful capture leaves; the dialog
        // then owns the library, and the move assignment destroys any library it held before.
        d_.m_ImageLib = std::move(lib);
        d_.m_ImageHandle = handle;
    }
    // Puts the dialog in its set-up phase, where an empty range box is expected to make
    // GetRangeFromClipboard answer false without a message.
    void Initializing(bool on) { d_.m_Initializing = on; }
    // Sets both preview sides to one value; the preview tests use 300, the picture box size the
    // layout test expects.
    void PreviewBox(long side) {
        d_.m_PreviewWidth = side;
        d_.m_PreviewHeight = side;
    }
    // Read-only views of private state for checks after a step; a handle of 0 and no library is
    // what Cancel is expected to leave.
    long ImageHandle() const { return d_.m_ImageHandle; }
    bool HasLibrary() const { return d_.m_ImageLib != nullptr; }
    long ImageFormat() const { return d_.m_ImageFormat; }
    long SaveFlags() const { return d_.m_SaveFlags; }
    const std::string& FileExtension() const { return d_.m_FileExtension; }

private:
    frmExport& d_;
};

namespace {

namespace fs = std::filesystem;
using standin::UserDriver;

// An image library whose images are plain pixel blocks and whose every
// operation can be made to answer False or to raise. Its state outlives the
// library objects the dialog makes and releases.
struct FakeImages {
    // An image is only its size; pixels exist only when ToPicture builds a white bitmap of that
    // size.
    struct Image {
        long width = 0;
        long height = 0;
    };
    // kWorks goes on, kFalse makes the operation answer False, kRaise throws a VbError and
    // kOutOfMemory throws std::bad_alloc; each of the last three first sets lastError.
    enum class Mode { kWorks, kFalse, kRaise, kOutOfMemory };

    // Live images by handle; tests that expect work images to be given back count what is left
    // here.
    std::map<long, Image> images;
    long next = 1;
    // Keyed by the name passed to Enter, such as "create", "save" or "savetemp"; an operation with
    // no entry works.
    std::map<std::string, Mode> modes;
    // Every Enter call plus the descriptive rescale and save lines, in order; tests filter this
    // list by prefix.
    std::vector<std::string> calls;
    // Handles passed to Free stay here after the image is erased, so a test can check that one
    // particular handle was released.
    std::set<long> freed;
    // What each Save recorded, by path; Load takes the size from here, not from disk.
    std::map<std::string, Image> files;
    std::string lastError;
    // Called as each picture is loaded from the clipboard.
    std::function<void()> onCreate;
    // False: Save answers True without writing anything.
    bool writeFiles = true;
    // Incremented by FakeImageLibrary's constructor and destructor, so a test can see how many
    // libraries the dialog created and released.
    int libraries = 0;
    int released = 0;

    // Handles start at 1 and only grow, so 0 never names an image and Free can treat it as nothing
    // held; the first two Adds return 1 and 2.
    long Add(long w, long h) {
        images[next] = {w, h};
        return next++;
    }
    // Answers whether the operation should go on.
    bool Enter(const std::string& op) {
        // The call is recorded before the mode is looked up, so a refused or raising operation
        // still appears in calls.
        calls.push_back(op);
        auto it = modes.find(op);
        if (it == modes.end() || it->second == Mode::kWorks) return true;
        // lastError is set before any throw, so the dialog's report can show LastErrorText even in
        // kRaise mode; the stage test expects "save refused" for both kFalse and kRaise.
        lastError = op + " refused";
        if (it->second == Mode::kRaise) throw VbError(5, op + " raised");
        if (it->second == Mode::kOutOfMemory) throw std::bad_alloc();
        return false;
    }
};

// Forwards every operation to the shared FakeImages, so each library object the dialog creates
// works on the same images and modes.
class FakeImageLibrary : public os::ImageLibrary {
public:
    explicit FakeImageLibrary(std::shared_ptr<FakeImages> s) : s_(std::move(s)) { ++s_->libraries; }
    ~FakeImageLibrary() override { ++s_->released; }

    bool CreateFromPicture(const os::Picture& picture, long& handle, long) override {
        // onCreate runs before Enter, so a test can read sheet state at load time even when
        // "create" is set to fail.
        if (s_->onCreate) s_->onCreate();
        if (!s_->Enter("create")) return false;
        // The new image takes the clipboard picture's size, so the preview and save sizes follow
        // the captured picture.
        handle = s_->Add(picture.Width(), picture.Height());
        return true;
    }
    // map::at throws std::out_of_range for a handle that was freed or never added.
    long Width(long handle) override { return s_->images.at(handle).width; }
    long Height(long handle) override { return s_->images.at(handle).height; }
    bool Clone(long handle, long& out) override {
        if (!s_->Enter("clone")) return false;
        out = s_->Add(Width(handle), Height(handle));
        return true;
    }
    bool Rescale(long& handle, long width, long height, long filter) override {
        // This descriptive line is pushed before Enter adds the plain "rescale" entry, so calls
        // holds both; the preview test looks for the descriptive one with the target size and
        // filter.
        s_->calls.push_back("rescale " + std::to_string(width) + "x" + std::to_string(height) + " filter " +
                            std::to_string(filter));
        if (!s_->Enter("rescale")) return false;
        // Only the size changes; the handle keeps its value.
        s_->images.at(handle) = {width, height};
        return true;
    }
    bool ToPicture(long handle, std::shared_ptr<os::Picture>& picture) override {
        if (!s_->Enter("topicture")) return false;
        const auto& i = s_->images.at(handle);
        // A white bitmap of the image's size, so the preview test can compare the shown picture's
        // width with the rescaled width.
        picture = os::Picture::Bitmap(static_cast<int>(i.width), static_cast<int>(i.height),
                                      std::vector<uint32_t>(static_cast<size_t>(i.width * i.height), 0xFFFFFF));
        return true;
    }
    // Answers False for a handle that is not live, as well as when "prepare" is refused.
    bool PrepareForSave(long handle, long) override { return s_->Enter("prepare") && s_->images.count(handle) > 0; }
    bool CopyForSave(long handle, long& out) override {
        if (!s_->Enter("copy")) return false;
        out = s_->Add(Width(handle), Height(handle));
        return true;
    }
    bool Save(long handle, const std::string& path, long format, long flags, bool) override {
        // The descriptive line has a space after "save", so Calls("save ") keeps these lines and
        // skips the plain "save" and "savetemp" entries that Enter adds.
        s_->calls.push_back("save " + std::to_string(format) + " " + std::to_string(flags) + " " + path);
        // A bitmap write whose path contains the temporary prefix is entered as "savetemp", so a
        // test can fail the temporary bitmap apart from the final write; the literal matches
        // frmExport::kTempFilePrefix.
        if (!s_->Enter(format == os::kImageFormatBmp && path.find("QZT") != std::string::npos ? "savetemp" : "save"))
            return false;
        // An empty path fails only after Enter, with its own last-error text.
        if (path.empty()) {
            s_->lastError = "no file name";
            return false;
        }
        // With writeFiles off nothing reaches disk, yet files still records the save and the call
        // answers True.
        if (s_->writeFiles) std::ofstream(path) << "picture";
        s_->files[path] = s_->images.at(handle);
        return true;
    }
    bool Load(const std::string& path, long& handle, long, long) override {
        if (!s_->Enter("load")) return false;
        // The handle passed in is freed first, so loading over a held image releases it; a path
        // that was never saved makes files.at throw.
        Free(handle);
        handle = s_->Add(s_->files.at(path).width, s_->files.at(path).height);
        return true;
    }
    void Free(long& handle) override {
        // Zero means nothing is held; any other handle is recorded as freed, erased, and zeroed in
        // the caller's variable.
        if (handle == 0) return;
        s_->freed.insert(handle);
        s_->images.erase(handle);
        handle = 0;
    }
    std::string LastErrorText() override { return s_->lastError; }

private:
    std::shared_ptr<FakeImages> s_;
};

class FakeImageLibraries : public os::ImageLibraries {
public:
    explicit FakeImageLibraries(std::shared_ptr<FakeImages> s) : s_(std::move(s)) {}
    // Each Create returns a new library over the same shared state, so images and counters survive
    // the dialog releasing its library.
    std::unique_ptr<os::ImageLibrary> Create() override { return std::make_unique<FakeImageLibrary>(s_); }

private:
    std::shared_ptr<FakeImages> s_;
};

// A save dialog that answers with any filter index and name, as a system
// dialog may.
class RawSaveDialog : public ui::CommonDialogs {
public:
    // Only ChooseSaveFile matters here: it returns answer unchanged, so a test can send a blank
    // name or a filter index beyond the six the dialog offers.
    std::optional<ui::FontChoice> ChooseFont(const ui::FontRequest&) override { return std::nullopt; }
    std::optional<long> ChooseColor(const ui::ColorRequest&) override { return std::nullopt; }
    std::optional<ui::SaveFileChoice> ChooseSaveFile(const ui::SaveFileRequest&) override { return answer; }
    std::optional<ui::SaveFileChoice> answer;
};

class frmExportTest : public testing::StandinTest {
protected:
    // Each test gets fresh FakeImages and a factory over them; the fake library is only used once
    // a test calls UseFakeLibrary.
    void SetUp() override {
        StandinTest::SetUp();
        images = std::make_shared<FakeImages>();
        libraries = std::make_unique<FakeImageLibraries>(images);
    }

    // The fake library in place of the host's.
    void UseFakeLibrary() { platform::Current().imageLibraries = libraries.get(); }

    // Dereferences the host's active worksheet, so activating another sheet or book changes what
    // this returns.
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    // A rectangle lying inside the cells of the block.
    std::shared_ptr<excel::Shape> ShapeOver(const std::string& block) {
        // The rectangle is inset 2 points on each side, so when the edge cells are more than 2
        // points wide and tall its corners fall in the block's first and last cells and the shape
        // spans exactly that block.
        excel::Range r = Sheet().Range(block);
        return Sheet().Shapes().AddShape(1, static_cast<float>(r.Left() + 2), static_cast<float>(r.Top() + 2),
                                         static_cast<float>(r.Width() - 4), static_cast<float>(r.Height() - 4));
    }
    void Put(const std::string& cell, const std::string& text) {
        // Writes the text into the cell's area, giving the sheet content outside any shape.
        Sheet().Put(Sheet().Range(cell).Area(), excel::CellValue(text));
    }
    // The message boxes the host journal recorded since its last Clear, in order.
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
    // The dialog is expected to log handled errors here under the procedure's name, such as
    // frmExport.Display.
    std::string ErrorLog() { return ReadFile(UserFolder() + "/error.log"); }
    // Names left in the temporary folder; once a save finishes, the write tests expect none, the
    // temporary bitmap included.
    std::vector<std::string> TempFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(TempFolder())) names.push_back(e.path().filename().string());
        return names;
    }

    std::shared_ptr<FakeImages> images;
    std::unique_ptr<FakeImageLibraries> libraries;
};

// --- the dialog's look --------------------------------------------------------

TEST_F(frmExportTest, ControlsCarryTheirNamesCaptionsPlacesAndStates) {
    // The layout is read straight from a newly constructed dialog; nothing is shown or captured,
    // so only the constructor's settings are checked.
    frmExport dlg;
    EXPECT_EQ(dlg.Form().Caption(), " Save as Picture");
    EXPECT_EQ(dlg.Form().Width(), 5595);
    EXPECT_EQ(dlg.Form().Height(), 7560);
    EXPECT_EQ(dlg.lblPictureOptions->Caption(), "Picture Options");
    EXPECT_EQ(dlg.lblWhatToSave->Caption(), "What would you like to save?");
    EXPECT_EQ(dlg.optSavePicture[0]->Caption(), "Flowchart (shapes only)");
    EXPECT_EQ(dlg.optSavePicture[1]->Caption(), "Flowchart and worksheet range (shapes and cell contents)");
    EXPECT_TRUE(dlg.optSavePicture[0]->Value());
    EXPECT_FALSE(dlg.optSavePicture[1]->Value());
    EXPECT_EQ(dlg.lblWorksheetRange->Caption(), "Sheet range:");
    EXPECT_EQ(dlg.cmdSelectRange->Caption(), "Select Range...");
    EXPECT_EQ(dlg.cmdRefresh->Caption(), "Refresh Preview");
    EXPECT_EQ(dlg.cmdSave->Caption(), "&Save");
    EXPECT_EQ(dlg.chkHideGridlines->Caption(), "Hide Gridlines");
    // Gridline hiding starts checked, but the check box is hidden and disabled.
    EXPECT_EQ(dlg.chkHideGridlines->Value(), ui::kChecked);
    EXPECT_FALSE(dlg.chkHideGridlines->Visible());
    EXPECT_FALSE(dlg.chkHideGridlines->Enabled());
    // The preview box is 300 pixels square inside its 304-pixel frame.
    EXPECT_EQ(dlg.picExcel->Width(), 300);
    EXPECT_EQ(dlg.picExcel->Height(), 300);
    EXPECT_EQ(dlg.picExcel->Left(), 2);
    // The 304-wide scale leaves 2 pixels on each side of the 300-pixel box, which is where the
    // Left of 2 comes from.
    EXPECT_EQ(dlg.picBorder->ScaleWidth(), 304);
    EXPECT_EQ(dlg.picExcel->BackColor(), 0xFFFFFF);
    EXPECT_EQ(dlg.Line1->X1(), 108);  // 1620 twips in the panel's pixels
    EXPECT_EQ(dlg.Line1->BorderColor(), 0xBFD0D0);
}

// --- the proposed range -------------------------------------------------------

struct ProposalCase {
    // Shape blocks and text cells on the sheet, and the range the box is expected to propose for
    // them.
    std::vector<std::string> shapes;
    std::vector<std::string> cells;
    std::string proposed;
};

TEST_F(frmExportTest, TheBoxProposesTheBlockCoveringShapesAndCells) {
    // Shapes alone get one row and one column of margin above and to the left: C5:F9 becomes
    // B4:F9, and C5:D6 with H3:J4 becomes B2:J6. Shapes touching column A or row 1 get no margin
    // (A3:D6, C1:D2), cells get none (C3 and E7 give C3:E7), and cells above and left of the
    // shapes set the corner (B2:G12).
    const ProposalCase cases[] = {
        {{"C5:F9"}, {}, "B4:F9"},
        {{"A3:D6"}, {}, "A3:D6"},
        {{"C1:D2"}, {}, "C1:D2"},
        {{"F10:G12"}, {"B2", "D4"}, "B2:G12"},
        {{"C5:D6", "H3:J4"}, {}, "B2:J6"},
        {{}, {"C3", "E7"}, "C3:E7"},
    };
    for (const auto& c : cases) {
        // A new host for each case, so shapes and cells from earlier cases cannot widen the block.
        RestartHost("16.0");
        for (const auto& s : c.shapes) ShapeOver(s);
        for (const auto& cell : c.cells) Put(cell, "x");
        frmExport dlg;
        frmExportAccess access(dlg);
        // SetSheetContentRange alone fills the box and leaves it disabled; no display or capture
        // is involved.
        EXPECT_TRUE(access.SetSheetContentRange());
        EXPECT_EQ(dlg.txtWorksheetRange->Text(), c.proposed) << c.proposed;
        EXPECT_FALSE(dlg.txtWorksheetRange->Enabled());
    }
}

TEST_F(frmExportTest, AChartSheetIsRefusedAndNoDialogOpens) {
    UseFakeLibrary();
    host().App().ActiveBook()->Sheets().Add(excel::SheetKind::Chart);
    host().QueueMsgBox(ui::vbOK);
    // Display is expected to refuse a chart sheet with one message box, without showing the dialog
    // or creating an image library; libraries staying 0 confirms that no library was created.
    frmExport dlg;
    dlg.Display();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "Cannot Export Chart");
    EXPECT_EQ(Boxes()[0].text, "Quillfen can only export charts embedded in worksheets");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "none");
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
    EXPECT_EQ(images->libraries, 0);
}

TEST_F(frmExportTest, AnEmptySheetHasNothingToExport) {
    // A fresh host sheet with no shapes or cells has nothing to propose, so Display stops after
    // the exclamation box.
    UseFakeLibrary();
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    dlg.Display();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "No Content Found");
    EXPECT_EQ(Boxes()[0].text, "Quillfen could not find any shapes or content on the current worksheet to copy.");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "exclamation");
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
}

// --- the preview --------------------------------------------------------------

struct ScaleCase {
    // A held image's size and the preview size expected for it in a 300-pixel box.
    long w, h;
    long newW, newH;
};

TEST_F(frmExportTest, ThePreviewKeepsTheAspectAndNeverGrows) {
    // The longer side is fitted to 300 and the other side scaled by the same factor: 600 x 300
    // gives 300 x 150. Halves round to even (301 gives 150.5, then 150; 303 gives 151.5, then
    // 152). An image within 300 keeps its size, and a 1-pixel side stays 1 where 300 / 2000 would
    // round to 0.
    const ScaleCase cases[] = {
        {600, 300, 300, 150}, {300, 600, 150, 300}, {200, 100, 200, 100}, {600, 301, 300, 150},
        {600, 303, 300, 152}, {300, 300, 300, 300}, {1, 2000, 1, 300},   {2000, 1, 300, 1},
    };
    for (const auto& c : cases) {
        frmExport dlg;
        frmExportAccess access(dlg);
        access.PreviewBox(300);
        // The held image is added directly to the shared state, so it is the only live image
        // before the preview is built.
        const long held = images->Add(c.w, c.h);
        access.Hold(std::make_unique<FakeImageLibrary>(images), held);
        // Clearing calls leaves only the preview's own operations for the rescale search.
        images->calls.clear();
        access.SetPictureImage();
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        // For 600 x 300 the box becomes 300 x 150 and sits at Left 2, Top 77, centred on 152.
        EXPECT_EQ(dlg.picExcel->Width(), c.newW) << size;
        EXPECT_EQ(dlg.picExcel->Height(), c.newH) << size;
        // Centred in the 304-pixel frame.
        EXPECT_DOUBLE_EQ(dlg.picExcel->Left(), 152 - c.newW / 2.0) << size;
        EXPECT_DOUBLE_EQ(dlg.picExcel->Top(), 152 - c.newH / 2.0) << size;
        EXPECT_EQ(dlg.picExcel->BorderStyle(), 1);
        ASSERT_TRUE(dlg.picExcel->Picture()) << size;
        EXPECT_EQ(dlg.picExcel->Picture()->Width(), c.newW) << size;
        // The rescale runs even at the same size, with the B-spline filter.
        EXPECT_NE(std::find(images->calls.begin(), images->calls.end(),
                            "rescale " + std::to_string(c.newW) + "x" + std::to_string(c.newH) + " filter 3"),
                  images->calls.end())
            << size;
        // The held image stays; the work image is given back.
        EXPECT_EQ(access.ImageHandle(), held);
        EXPECT_EQ(images->images.size(), 1u) << size;
        EXPECT_TRUE(Boxes().empty()) << size;
        // Clearing the images keeps the single-image count meaningful for the next case, since
        // handles keep growing from one case to the next.
        images->images.clear();
    }
}

TEST_F(frmExportTest, APreviewThatCannotBeMadeSaysWhyAndKeepsNothing) {
    // Each case refuses one operation; a refused clone is reported as a resize error, and a
    // refused rescale or picture conversion as a load error, each followed by the library's
    // last-error text.
    struct Case {
        const char* failing;
        const char* text;
    };
    const Case cases[] = {
        {"clone", "An error occured while trying to resize the image:\r\n\r\nclone refused"},
        {"rescale", "An error occured while trying to load the image:\r\n\r\nrescale refused"},
        {"topicture", "An error occured while trying to load the image:\r\n\r\ntopicture refused"},
    };
    for (const auto& c : cases) {
        // Clearing the journal makes Boxes() count only this case's message.
        host().Journal().Clear();
        images->modes = {{c.failing, FakeImages::Mode::kFalse}};
        frmExport dlg;
        frmExportAccess access(dlg);
        access.PreviewBox(300);
        access.Hold(std::make_unique<FakeImageLibrary>(images), images->Add(800, 400));
        host().QueueMsgBox(ui::vbOK);
        access.SetPictureImage();
        ASSERT_EQ(Boxes().size(), 1u) << c.failing;
        EXPECT_EQ(Boxes()[0].title, "Error");
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_FALSE(dlg.picExcel->Picture());
        EXPECT_EQ(images->images.size(), 1u) << "the work image is freed after " << c.failing;
        images->images.clear();
    }
}

// --- the save dialog ----------------------------------------------------------

struct FileCase {
    // What the save dialog returns (the name typed and the type chosen), against the path, format
    // and flags GetFileProperties is expected to produce.
    std::string typed;
    std::string type;
    std::string name;  // relative to the documents folder
    long format;
    long flags;
};

TEST_F(frmExportTest, TheSaveDialogsAnswerBecomesTheFileNameAndType) {
    // The chosen type's extension is added unless the name already ends in it, compared
    // case-sensitively: Chart.png stays, while Chart.PNG becomes Chart.PNG.png. With no type
    // chosen, the name's own extension decides the type, and surrounding spaces are trimmed.
    const FileCase cases[] = {
        {"Chart", "png", "Chart.png", 13, 0},
        {"Chart.png", "png", "Chart.png", 13, 0},
        {"Chart.PNG", "png", "Chart.PNG.png", 13, 0},
        {"Chart", "jpg", "Chart.jpg", 2, 90},
        {"Chart", "tif", "Chart.tif", 18, 0x4000},
        {"Chart", "bmp", "Chart.bmp", 0, 0},
        {"Chart", "gif", "Chart.gif", 25, 0},
        {"Chart", "emf", "Chart.emf", 99, 0},
        {"  Chart.png  ", "", "Chart.png", 13, 0},
    };
    for (const auto& c : cases) {
        frmExport dlg;
        frmExportAccess access(dlg);
        // For the padded case, the two leading spaces go in front of the folder path and the
        // trailing ones stay, so the whole answer is padded on both sides.
        const std::string typed = c.typed.front() == ' ' ? "  " + DocumentsFolder() + "/" + c.typed.substr(2)
                                                         : DocumentsFolder() + "/" + c.typed;
        // Each GetFileProperties call shows the save dialog once, so the queued answers are used
        // in case order.
        standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{typed, c.type});
        EXPECT_EQ(access.GetFileProperties(), DocumentsFolder() + "/" + c.name) << c.typed << " " << c.type;
        EXPECT_EQ(access.ImageFormat(), c.format) << c.typed << " " << c.type;
        EXPECT_EQ(access.SaveFlags(), c.flags) << c.typed << " " << c.type;
    }
    EXPECT_TRUE(Boxes().empty());
    // Every time: PNG and the proposed name in My Flowcharts.
    const auto& requests = standin::CommonDialogsOf(host()).SaveRequests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const auto& r : requests) {
        EXPECT_EQ(r.title, "Save Picture");
        EXPECT_EQ(r.flags, 2);
        // Counting from 1, index 5 is the png entry of the filter string below.
        EXPECT_EQ(r.filterIndex, 5);
        EXPECT_EQ(r.defaultExt, ".png");
        EXPECT_EQ(r.initDir, DocumentsFolder() + "/");
        EXPECT_EQ(r.fileName, DocumentsFolder() + "/My Flowcharts/flowchart");
        EXPECT_EQ(r.filter,
                  "Windows Bitmap  (*.bmp)|*.bmp|Enhanced Metafile  (*.emf)|*.emf|"
                  "Graphics Interchange Format  (*.gif)|*.gif|Joint Photographic Experts Group  (*.jpg)|*.jpg|"
                  "Portable Network Graphics  (*.png)|*.png|Tag Image File Format  (*.tif)|*.tif|");
    }
}

// The proposed folder is the user's to make: the dialog makes none, and where
// it is missing the save dialog proposes the name in the documents folder.
TEST_F(frmExportTest, SavingAsProposedMakesNoFolder) {
    const std::string mine = DocumentsFolder() + "/My Flowcharts";
    ASSERT_FALSE(fs::exists(mine));
    frmExport dlg;
    frmExportAccess access(dlg);
    auto& common = standin::CommonDialogsOf(host());
    // An empty name and type take the proposal; with My Flowcharts absent, the proposal is in the
    // documents folder and the type is png.
    common.QueueSaveFile(standin::SaveFileAnswer{"", ""});
    EXPECT_EQ(access.GetFileProperties(), DocumentsFolder() + "/flowchart.png");
    EXPECT_FALSE(fs::exists(mine));

    fs::create_directories(mine);
    // Once the folder exists, the proposal lands in it, and the chosen jpg type sets the
    // extension.
    common.QueueSaveFile(standin::SaveFileAnswer{"", "jpg"});
    EXPECT_EQ(access.GetFileProperties(), mine + "/flowchart.jpg");
    // SaveViews records the folder each save dialog opened in: the documents folder first, then My
    // Flowcharts.
    ASSERT_EQ(common.SaveViews().size(), 2u);
    EXPECT_EQ(common.SaveViews()[0].folder, DocumentsFolder() + "/");
    EXPECT_EQ(common.SaveViews()[1].folder, mine);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmExportTest, AnUnknownDocumentsFolderMakesNoFolderWhereTheProgramRuns) {
    // The working folder is one of the test's own, so nothing else writes there.
    const fs::path before = fs::current_path();
    fs::current_path(TempFolder());
    // DocumentsFolder is made to raise, so the dialog has to build its proposal without it; the
    // save dialog is then cancelled.
    host().Fail("FileSystem.DocumentsFolder", 5, "Invalid procedure call or argument");
    standin::CommonDialogsOf(host()).QueueSaveFile(std::nullopt);
    frmExport dlg;
    frmExportAccess(dlg).GetFileProperties();
    const bool made = fs::exists(fs::path(TempFolder()) / "c:");
    // The working folder is restored before the expectation, so a failure cannot leave later tests
    // running in the temporary folder.
    fs::current_path(before);
    EXPECT_FALSE(made) << "a folder made relative to the working folder";
}

TEST_F(frmExportTest, ANameChangedAfterTheDialogIsAskedAboutBeforeReplacingAFile) {
    // The returned name Chart.PNG gets .png appended, so the final name is one the save dialog
    // never checked; this file already exists under that name.
    const std::string existing = DocumentsFolder() + "/Chart.PNG.png";
    WriteFile(existing, "old");
    frmExport dlg;
    frmExportAccess access(dlg);
    auto& common = standin::CommonDialogsOf(host());

    common.QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/Chart.PNG", "png"});
    // No keeps the file and gives an empty name; Yes on the next try returns the appended name.
    host().QueueMsgBox(ui::vbNo);
    EXPECT_EQ(access.GetFileProperties(), "");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Detail("buttons"), "YesNo");
    EXPECT_NE(Boxes()[0].text.find(existing), std::string::npos);

    common.QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/Chart.PNG", "png"});
    host().QueueMsgBox(ui::vbYes);
    EXPECT_EQ(access.GetFileProperties(), existing);

    // A name the dialog itself returned was asked about by the dialog.
    WriteFile(DocumentsFolder() + "/Other.png", "old");
    common.QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/Other.png", "png"});
    // Other.png needs no appending, so no box is shown and the count stays at 2.
    EXPECT_EQ(access.GetFileProperties(), DocumentsFolder() + "/Other.png");
    EXPECT_EQ(Boxes().size(), 2u);
    // GetFileProperties only chooses a name; even after Yes, nothing is written.
    EXPECT_EQ(ReadFile(existing), "old");
}

TEST_F(frmExportTest, RefusedNamesAndTypesSayWhyCancelSaysNothing) {
    RawSaveDialog raw;
    // The raw dialog replaces the host's common dialogs for this test, so its answers reach
    // GetFileProperties unchecked.
    platform::Current().commonDialogs = &raw;
    frmExport dlg;
    frmExportAccess access(dlg);

    // A blank name with the png index is refused as no file name.
    raw.answer = ui::SaveFileChoice{"   ", 5};
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(access.GetFileProperties(), "");
    // Index 7 is beyond the six filters, so no format is chosen and ImageFormat becomes -1.
    raw.answer = ui::SaveFileChoice{DocumentsFolder() + "/Chart", 7};
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(access.GetFileProperties(), "");
    EXPECT_EQ(access.ImageFormat(), -1);
    // Cancel gives an empty name with no box, which the count of 2 below confirms.
    raw.answer = std::nullopt;
    EXPECT_EQ(access.GetFileProperties(), "");

    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].title, "No File Name");
    EXPECT_EQ(Boxes()[0].text,
              "You didn't enter a file name.\r\n\r\nIf you want to export a picture, please click Save and try again.");
    EXPECT_EQ(Boxes()[1].title, "Invalid Image Format Specified");
    EXPECT_EQ(Boxes()[1].text,
              "An unknown file format was specified to save as.\r\n\r\n"
              "Please select the file format to save as from the drop down.");
    // Refusals are handled without being logged as errors.
    EXPECT_EQ(ErrorLog().find("GetFileProperties"), std::string::npos);
}

// --- writing ------------------------------------------------------------------

class frmExportWriteTest : public frmExportTest {
protected:
    // Saves a held 40 x 20 image in the type; answers what the save answered.
    bool Save(const std::string& name, const std::string& type) {
        // A fresh dialog per call; it is destroyed on return, which is when its held image is
        // expected to be freed.
        frmExport dlg;
        frmExportAccess access(dlg);
        // held is kept in the fixture, so a test can check this handle after the dialog is gone.
        held = images->Add(40, 20);
        access.Hold(std::make_unique<FakeImageLibrary>(images), held);
        standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/" + name, type});
        return access.SaveFlowchartAsPicture();
    }
    std::vector<std::string> Calls(const std::string& prefix) {
        // rfind at position 0 works as a starts-with test.
        std::vector<std::string> out;
        for (const auto& c : images->calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    long held = 0;
};

TEST_F(frmExportWriteTest, EveryTypeButBmpGoesThroughATemporaryBitmapWhichIsRemoved) {
    struct Case {
        const char* type;
        long format;
        long flags;
    };
    // The format and flag numbers are the ones GetFileProperties is expected to set for each type,
    // as in the save-dialog table.
    const Case cases[] = {{"png", 13, 0}, {"gif", 25, 0}, {"jpg", 2, 90}, {"tif", 18, 0x4000}, {"emf", 99, 0}};
    for (const auto& c : cases) {
        images->calls.clear();
        ASSERT_TRUE(Save("chart", c.type)) << c.type;
        const std::string file = DocumentsFolder() + "/chart." + c.type;
        const auto saves = Calls("save ");
        ASSERT_EQ(saves.size(), 2u) << c.type;
        // The first write is the temporary bitmap, format 0 and flags 0, in the temp folder with
        // the QZT prefix; the second is the final file.
        EXPECT_EQ(saves[0].rfind("save 0 0 " + TempFolder() + "/QZT", 0), 0u) << saves[0];
        EXPECT_EQ(saves[1], "save " + std::to_string(c.format) + " " + std::to_string(c.flags) + " " + file);
        // Exactly one load; the fake can only load paths a save recorded.
        EXPECT_EQ(Calls("load").size(), 1u) << c.type;
        EXPECT_TRUE(fs::exists(file)) << c.type;
        EXPECT_TRUE(TempFiles().empty()) << c.type;
        // The work image and, with the dialog gone, the held image are given back.
        EXPECT_TRUE(images->images.empty()) << c.type;
        EXPECT_EQ(images->freed.count(held), 1u) << c.type;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmExportWriteTest, ABitmapIsWrittenDirectly) {
    ASSERT_TRUE(Save("chart", "bmp"));
    // A bmp is written once, straight to the final path, with nothing loaded back.
    EXPECT_EQ(Calls("save "), std::vector<std::string>{"save 0 0 " + DocumentsFolder() + "/chart.bmp"});
    EXPECT_TRUE(Calls("load").empty());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(frmExportWriteTest, AFailingStageIsReportedWithItsNumberAndTheLibrarysText) {
    struct Case {
        const char* op;
        FakeImages::Mode mode;
        int stage;
        const char* error;
    };
    // A failing save is reported as stage 110, prepare as 40 and copy as 50; refusing and raising
    // give the same text because Enter sets lastError first.
    const Case cases[] = {
        {"save", FakeImages::Mode::kFalse, 110, "save refused"},
        {"save", FakeImages::Mode::kRaise, 110, "save refused"},
        {"prepare", FakeImages::Mode::kFalse, 40, "prepare refused"},
        {"copy", FakeImages::Mode::kRaise, 50, "copy refused"},
    };
    for (const auto& c : cases) {
        host().Journal().Clear();
        // Assigning modes replaces the previous case's failure instead of adding to it.
        images->modes = {{c.op, c.mode}};
        host().QueueMsgBox(ui::vbOK);
        EXPECT_FALSE(Save("chart", "png")) << c.op;
        ASSERT_EQ(Boxes().size(), 1u) << c.op;
        EXPECT_EQ(Boxes()[0].title, "Error");
        EXPECT_EQ(Boxes()[0].Detail("icon"), "exclamation");
        EXPECT_EQ(Boxes()[0].text, "An error occured while trying to save the image (" + std::to_string(c.stage) +
                                       "):\r\n\r\n" + c.error)
            << c.op;
        // Neither the final file nor the temporary bitmap is left behind.
        EXPECT_FALSE(fs::exists(DocumentsFolder() + "/chart.png")) << c.op;
        EXPECT_TRUE(TempFiles().empty()) << c.op;
    }
}

// A long chart's picture is tens of megabytes: memory that runs out in a
// stage is the host's error 7 on the save's own failure path, not the end of
// the program, and the temporary bitmap is removed all the same. Out of
// memory in the temporary bitmap's stages leaves the final write to decide,
// as any failure there does.
TEST_F(frmExportWriteTest, OutOfMemoryIsTheHostsErrorAndLeavesNoTemporaryBitmap) {
    const struct {
        const char* op;
        int stage;
    } cases[] = {{"save", 110}, {"copy", 50}, {"prepare", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        host().Journal().Clear();
        images->modes = {{c.op, FakeImages::Mode::kOutOfMemory}};
        host().QueueMsgBox(ui::vbOK);
        // emf goes through the temporary bitmap, so every stage of that path runs.
        EXPECT_FALSE(Save("chart", "emf"));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].title, "Error");
        EXPECT_EQ(Boxes()[0].text,
                  "An error occured while trying to save the image (" + std::to_string(c.stage) +
                      "):\r\n\r\nOut of memory");
        EXPECT_FALSE(fs::exists(DocumentsFolder() + "/chart.emf"));
        EXPECT_TRUE(TempFiles().empty());
        // Even when memory runs out, every image the save made is freed.
        EXPECT_TRUE(images->images.empty());
    }
    // Running out of memory while writing or reloading the temporary bitmap is absorbed: the final
    // write still succeeds and no box appears.
    for (const char* op : {"savetemp", "load"}) {
        SCOPED_TRACE(op);
        host().Journal().Clear();
        images->modes = {{op, FakeImages::Mode::kOutOfMemory}};
        EXPECT_TRUE(Save("chart", "emf"));
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(fs::exists(DocumentsFolder() + "/chart.emf"));
        EXPECT_TRUE(TempFiles().empty());
        // Removing the file keeps the next case's existence check meaningful.
        fs::remove(DocumentsFolder() + "/chart.emf");
    }
}

TEST_F(frmExportWriteTest, ASaveThatLeavesNoFileIsNoSuccess) {
    // Save answers True without a file; lastError is emptied, so the message is just the stage
    // prefix, which is all the test checks.
    images->writeFiles = false;
    images->lastError = "";
    host().QueueMsgBox(ui::vbOK);
    // With bmp the only write is the final one, so its missing file must count as stage 110 by
    // itself.
    EXPECT_FALSE(Save("chart", "bmp"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("An error occured while trying to save the image (110):", 0), 0u);
}

TEST_F(frmExportWriteTest, AFailedTemporaryBitmapStillLeavesTheFinalWriteToDecide) {
    // Whether the temporary bitmap write answers False or raises, nothing is loaded and the final
    // write still produces the file.
    for (auto mode : {FakeImages::Mode::kFalse, FakeImages::Mode::kRaise}) {
        images->calls.clear();
        images->modes = {{"savetemp", mode}};
        EXPECT_TRUE(Save("chart", "png"));
        EXPECT_TRUE(Calls("load").empty());
        EXPECT_TRUE(fs::exists(DocumentsFolder() + "/chart.png"));
        fs::remove(DocumentsFolder() + "/chart.png");
    }
    // A raising load is absorbed too, and the temporary bitmap is still removed.
    images->modes = {{"load", FakeImages::Mode::kRaise}};
    EXPECT_TRUE(Save("chart", "gif"));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmExportWriteTest, CancelInTheSaveDialogWritesNothingAndSaysNothing) {
    frmExport dlg;
    frmExportAccess access(dlg);
    // An image is held, so only the cancelled save dialog stands between the dialog and a write.
    access.Hold(std::make_unique<FakeImageLibrary>(images), images->Add(40, 20));
    standin::CommonDialogsOf(host()).QueueSaveFile(std::nullopt);
    EXPECT_FALSE(access.SaveFlowchartAsPicture());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Calls("save").empty());
    // Either there is no error log or it names nothing in frmExport: a cancel is not logged.
    EXPECT_FALSE(fs::exists(UserFolder() + "/error.log") && ErrorLog().find("frmExport") != std::string::npos);
}

TEST_F(frmExportWriteTest, CancelFreesTheHeldImageAndTheLibrary) {
    frmExport dlg;
    frmExportAccess access(dlg);
    const long h = images->Add(40, 20);
    access.Hold(std::make_unique<FakeImageLibrary>(images), h);
    // Cancel frees the held image, zeroes the handle and destroys the library, which released
    // counts once.
    access.CancelClick();
    EXPECT_EQ(images->freed.count(h), 1u);
    EXPECT_EQ(access.ImageHandle(), 0);
    EXPECT_FALSE(access.HasLibrary());
    EXPECT_EQ(images->released, 1);
}

// --- capture ------------------------------------------------------------------

class frmExportCaptureTest : public frmExportTest {
protected:
    void SetUp() override {
        // Every capture test uses the fake library unless it removes the factory itself.
        frmExportTest::SetUp();
        UseFakeLibrary();
    }
    void Restart(const std::string& version) {
        // Installs the fake library again after restarting the host, so each case in a loop starts
        // from a new host.
        RestartHost(version);
        UseFakeLibrary();
    }
    // Shows the dialog with the user's part; the script ends with Cancel
    // unless it closed the dialog itself.
    void Run(frmExport& dlg, std::function<void(UserDriver&)> script = nullptr) {
        // The script is queued for the form named frmExport and runs while Display shows it
        // modally; the closing Cancel lets Display return.
        standin::DialogsOf(host()).Queue("frmExport", [script](UserDriver& u) {
            if (script) script(u);
            if (u.GetForm().Visible()) u.Click("cmdCancel");
        });
        dlg.Display();
    }
    std::vector<standin::JournalEntry> Captures() { return host().Journal().OfKind("capture"); }
    standin::Clipboard& Clip() { return standin::ClipboardOf(host()); }
    // Top-level shapes only; a group counts as one.
    long TopLevelCount() { return Sheet().Shapes().Count(); }
};

TEST_F(frmExportCaptureTest, ShapesAreCopiedByVersionAndShapeCountAndLeftAsTheyWere) {
    struct Case {
        const char* version;
        int shapes;
        const char* method;
        bool gridlinesInPicture;
    };
    // Version 16.0 uses Copy and 11.0 uses CopyPicture(1, 2); only 16.0 with three shapes keeps
    // gridlines on in the picture, and with one shape the capture names that shape.
    const Case cases[] = {
        {"16.0", 3, "Copy", true},
        {"11.0", 3, "CopyPicture(1, 2)", false},
        {"16.0", 1, "Copy", false},
        {"11.0", 1, "CopyPicture(1, 2)", false},
    };
    const char* blocks[] = {"C3:D4", "F3:G4", "C7:D8"};
    for (const auto& c : cases) {
        const std::string what = std::string(c.version) + " x " + std::to_string(c.shapes);
        Restart(c.version);
        std::vector<std::string> names;
        for (int i = 0; i < c.shapes; ++i) names.push_back(ShapeOver(blocks[i])->Name());
        bool gridlinesAtLoad = false;
        // onCreate reads the gridline setting at the moment the picture is loaded, which shows the
        // sheet's state during capture.
        images->onCreate = [&] { gridlinesAtLoad = Sheet().DisplayGridlines(); };
        frmExport dlg;
        Run(dlg, [&](UserDriver&) {
            // The dialog opens on the flowchart with the range controls off.
            EXPECT_TRUE(dlg.optSavePicture[0]->Value()) << what;
            EXPECT_FALSE(dlg.txtWorksheetRange->Enabled()) << what;
            EXPECT_FALSE(dlg.cmdSelectRange->Enabled()) << what;
            EXPECT_FALSE(dlg.lblWorksheetRange->Enabled()) << what;
            EXPECT_TRUE(dlg.picExcel->Picture()) << what;
        });
        const auto captures = Captures();
        ASSERT_EQ(captures.size(), 1u) << what;
        EXPECT_EQ(captures[0].Detail("method"), c.method) << what;
        EXPECT_EQ(captures[0].Detail("gridlines"), c.gridlinesInPicture ? "True" : "False") << what;
        EXPECT_EQ(captures[0].Detail("format"), "2") << what;
        if (c.shapes == 1) {
            EXPECT_EQ(captures[0].text, names[0]) << what;
        }
        EXPECT_EQ(gridlinesAtLoad, c.gridlinesInPicture) << what;
        // Afterwards the shapes are separate again and the gridlines back.
        EXPECT_EQ(TopLevelCount(), c.shapes) << what;
        // Every top-level shape still has the type it was added with, 1, not the group type seen
        // in the group test.
        for (long i = 1; i <= TopLevelCount(); ++i) EXPECT_EQ(Sheet().Shapes().Item(i)->Type(), 1) << what;
        EXPECT_TRUE(Sheet().DisplayGridlines()) << what;
        EXPECT_TRUE(Boxes().empty()) << what;
    }
}

TEST_F(frmExportCaptureTest, WithoutAnImageLibraryTheDialogDoesNotOpen) {
    ShapeOver("C3:D4");
    // With no image-library factory, Display is expected to log its failure under
    // frmExport.Display and show nothing.
    platform::Current().imageLibraries = nullptr;
    frmExport dlg;
    dlg.Display();
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
    EXPECT_NE(ErrorLog().find("frmExport.Display"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmExportCaptureTest, AFlowchartThatCannotBeLoadedSaysSoAndIsUngrouped) {
    for (const char* block : {"C3:D4", "F3:G4"}) ShapeOver(block);
    // Every picture load fails, so at set-up both the flowchart and the range fail; the two
    // messages differ only in the capital B of ClipBoard, which tells them apart.
    images->modes["create"] = FakeImages::Mode::kFalse;
    // The flowchart's failure, then the range's at set-up.
    host().QueueMsgBox(ui::vbOK);
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    Run(dlg);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Image Load Failed");
    EXPECT_EQ(boxes[0].text, "There was an error loading the image from the Windows Clipboard.");
    EXPECT_EQ(boxes[0].Detail("icon"), "exclamation");
    EXPECT_EQ(boxes[1].text, "There was an error loading the image from the Windows ClipBoard.");
    // The two shapes are separate again and the gridlines are back, even though both loads failed.
    EXPECT_EQ(TopLevelCount(), 2);
    EXPECT_TRUE(Sheet().DisplayGridlines());
}

TEST_F(frmExportCaptureTest, AGroupThatWasThereStaysAGroup) {
    auto a = ShapeOver("C3:D4");
    auto b = ShapeOver("F3:G4");
    ShapeOver("C7:D8");
    // The first two shapes are grouped before the dialog runs, which leaves two top-level items.
    auto group = Sheet().Shapes().Range({a->Name(), b->Name()})->Group();
    const std::string groupName = group->Name();
    frmExport dlg;
    Run(dlg);
    ASSERT_EQ(TopLevelCount(), 2);
    // The group that existed before keeps its group type after the capture.
    EXPECT_EQ(Sheet().Shapes().Item(groupName)->Type(), 6);
    EXPECT_EQ(Captures().size(), 1u);
}

TEST_F(frmExportCaptureTest, ACaptureThatFailsHalfwayLeavesTheShapesAndGridlinesAsTheyWere) {
    for (const char* version : {"16.0", "11.0"}) {
        Restart(version);
        for (const char* block : {"C3:D4", "F3:G4", "C7:D8"}) ShapeOver(block);
        // Failing the version's copy method makes the flowchart capture raise partway through.
        host().Fail(std::string(version) == "16.0" ? "Shape.Copy" : "Shape.CopyPicture", 1004,
                    "Copy method of Shape class failed");
        frmExport dlg;
        // The flowchart could not be copied: the dialog opens on a picture
        // of the range instead.
        Run(dlg, [&](UserDriver&) { EXPECT_TRUE(dlg.picExcel->Picture()) << version; });
        EXPECT_EQ(TopLevelCount(), 3) << version;
        EXPECT_TRUE(Sheet().DisplayGridlines()) << version;
        EXPECT_NE(ErrorLog().find("frmExport.GetFlowchartFromClipboard"), std::string::npos) << version;
        ASSERT_EQ(Captures().size(), 1u) << version;
        // The fallback range is the proposal: C3 gives B2 with the margin, and the last shape ends
        // at G8.
        EXPECT_EQ(Captures()[0].text, "$B$2:$G$8") << version;
    }
}

TEST_F(frmExportCaptureTest, ARangeThatCannotBeCopiedNeverExportsTheFormerClipboard) {
    Put("B2", "Receive order");
    // A green picture is already on the clipboard; it must not be loaded once the range copy
    // fails.
    Clip().PutPicture(*os::Picture::Bitmap(5, 5, std::vector<uint32_t>(25, 0x00FF00)), {os::kClipBitmap});
    host().Fail("Range.Copy", 1004, "Copy method of Range class failed");
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    frmExportAccess access(dlg);
    Run(dlg);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "Image Load Failed");
    EXPECT_EQ(Boxes()[0].text, "There was an error loading the image from the Windows ClipBoard.");
    // No create call means the earlier clipboard picture never became an image.
    EXPECT_EQ(std::count(images->calls.begin(), images->calls.end(), "create"), 0);
    EXPECT_FALSE(dlg.picExcel->Picture());
    EXPECT_TRUE(Sheet().DisplayGridlines());
}

TEST_F(frmExportCaptureTest, ACellOnlySheetOpensOnTheRangeAndTheFlowchartChoiceSendsItBack) {
    Put("B2", "Receive order");
    Put("D5", "Ship order");
    // This OK answers the no-shapes message shown at set-up.
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    Run(dlg, [&](UserDriver& u) {
        EXPECT_TRUE(dlg.optSavePicture[1]->Value());
        EXPECT_TRUE(dlg.txtWorksheetRange->Enabled());
        EXPECT_TRUE(dlg.cmdSelectRange->Enabled());
        EXPECT_TRUE(dlg.lblWorksheetRange->Enabled());
        EXPECT_EQ(dlg.txtWorksheetRange->Text(), "B2:D5");
        EXPECT_TRUE(dlg.picExcel->Picture());
        // With no shapes, choosing the flowchart option sends the choice back to the range option.
        u.Click("optSavePicture(0)");
        EXPECT_TRUE(dlg.optSavePicture[1]->Value());
        EXPECT_TRUE(dlg.txtWorksheetRange->Enabled());
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "No shapes found");
    EXPECT_EQ(Boxes()[0].text, "There are no shapes on the current worksheet.");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "exclamation");
    // The range was captured at set-up and once more when the option came back,
    // with the gridlines hidden.
    const auto captures = Captures();
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].text, "$B$2:$D$5");
    EXPECT_EQ(captures[0].Detail("gridlines"), "False");
    EXPECT_TRUE(Sheet().DisplayGridlines());
}

TEST_F(frmExportCaptureTest, ARangeIsCopiedByVersionWithoutGridlinesWhichComeBackEvenAfterAFailedLoad) {
    struct Case {
        const char* version;
        bool loads;
        const char* method;
    };
    const Case cases[] = {
        {"16.0", true, "Copy"},
        {"11.0", true, "CopyPicture(1, 2)"},
        {"16.0", false, "Copy"},
        {"11.0", false, "CopyPicture(1, 2)"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.version) + (c.loads ? " loads" : " fails");
        Restart(c.version);
        Put("B2", "Receive order");
        Put("C4", "Ship order");
        // onCreate runs before the create mode is checked, so the gridline setting is read even in
        // the failing cases.
        bool gridlinesAtLoad = true;
        images->onCreate = [&] { gridlinesAtLoad = Sheet().DisplayGridlines(); };
        images->modes.clear();
        if (!c.loads) {
            images->modes["create"] = FakeImages::Mode::kFalse;
            host().QueueMsgBox(ui::vbOK);
        }
        frmExport dlg;
        // The preview has a picture only when the load works.
        Run(dlg, [&](UserDriver&) { EXPECT_EQ(static_cast<bool>(dlg.picExcel->Picture()), c.loads) << what; });
        const auto captures = Captures();
        ASSERT_EQ(captures.size(), 1u) << what;
        EXPECT_EQ(captures[0].Detail("method"), c.method) << what;
        EXPECT_EQ(captures[0].Detail("gridlines"), "False") << what;
        EXPECT_FALSE(gridlinesAtLoad) << what;
        EXPECT_TRUE(Sheet().DisplayGridlines()) << what;
        if (!c.loads) {
            ASSERT_EQ(Boxes().size(), 1u) << what;
            EXPECT_EQ(Boxes()[0].title, "Image Load Failed");
            EXPECT_EQ(Boxes()[0].text, "There was an error loading the image from the Windows ClipBoard.");
        }
    }
}

TEST_F(frmExportCaptureTest, TheRangeBoxTakesReferencesAndDefinedNamesOnly) {
    ShapeOver("C3:D4");
    auto book = host().App().ActiveBook();
    // A defined name on the book covering B2:E6, which the range box should accept.
    book->AddName("Flow", Sheet().Range("B2:E6"));
    // One OK for the invalid reference and one for the blank box.
    host().QueueMsgBox(ui::vbOK);
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    Run(dlg, [&](UserDriver& u) {
        u.Click("optSavePicture(1)");
        // A1:Q is not a reference, so Refresh refuses it with a box and captures nothing.
        u.Set("txtWorksheetRange", "A1:Q");
        u.Click("cmdRefresh");
        u.Set("txtWorksheetRange", "Flow");
        u.Click("cmdRefresh");
        u.Set("txtWorksheetRange", "   ");
        u.Click("cmdRefresh");
    });
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Invalid Range");
    EXPECT_EQ(boxes[0].text, "The range entered is invalid.\r\nPlease enter a valid worksheet range and try again.");
    EXPECT_EQ(boxes[1].title, "Invalid Range");
    EXPECT_EQ(boxes[1].text, "There is no range entered.\r\nPlease enter a worksheet range and try again.");
    const auto captures = Captures();
    ASSERT_FALSE(captures.empty());
    // The last capture is the defined name resolved to its cells.
    EXPECT_EQ(captures.back().text, "$B$2:$E$6");
}

TEST_F(frmExportCaptureTest, AnEmptyBoxDuringSetUpIsNoError) {
    ShapeOver("C3:D4");
    frmExport dlg;
    frmExportAccess access(dlg);
    ASSERT_TRUE(access.SetSheetContentRange());
    // Handle 0: a library is present but no image is held.
    access.Hold(std::make_unique<FakeImageLibrary>(images), 0);
    dlg.txtWorksheetRange->SetText("");
    // In set-up, an empty box makes the capture answer false with no message.
    access.Initializing(true);
    EXPECT_FALSE(access.GetRangeFromClipboard());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(frmExportCaptureTest, RefreshCapturesTheRangeWhicheverOptionIsChosen) {
    ShapeOver("C3:D4");
    Put("F8", "x");
    frmExport dlg;
    frmExportAccess access(dlg);
    Run(dlg, [&](UserDriver& u) {
        EXPECT_TRUE(dlg.optSavePicture[0]->Value());
        // Refresh captures the range even with the flowchart option chosen, replacing the held
        // image.
        const long first = access.ImageHandle();
        u.Click("cmdRefresh");
        EXPECT_NE(access.ImageHandle(), first);
        EXPECT_EQ(images->freed.count(first), 1u) << "the capture replaced is given back";
    });
    const auto captures = Captures();
    ASSERT_EQ(captures.size(), 2u);
    // The range runs from B2, the shape's margin, to the text cell F8.
    EXPECT_EQ(captures[1].text, "$B$2:$F$8");
}

TEST_F(frmExportCaptureTest, SelectRangeHidesTheDialogAndAlwaysBringsItBack) {
    ShapeOver("C3:D4");
    auto flowchart = host().ActiveWorksheet();
    auto other = host().App().ActiveBook()->Sheets().Add();
    other->SetName("Other");
    flowchart->Activate();
    // Input answers in order: cancel, a range on another sheet, then a range on this sheet.
    host().QueueInputBox(std::nullopt);
    host().QueueInputBox(std::string("Other!B2:C3"));
    // This OK answers the sheet-selection error for the Other!B2:C3 pick.
    host().QueueMsgBox(ui::vbOK);
    host().QueueInputBox(std::string("E5:G9"));
    frmExport dlg;
    Run(dlg, [&](UserDriver& u) {
        u.Click("optSavePicture(1)");
        u.Click("cmdSelectRange");
        // A cancelled pick leaves the proposed B2:D4, the margin around C3:D4.
        EXPECT_EQ(dlg.txtWorksheetRange->Text(), "B2:D4");
        u.Click("cmdSelectRange");
        // A refused pick leaves the text as it was.
        EXPECT_EQ(dlg.txtWorksheetRange->Text(), "B2:D4");
        u.Click("cmdSelectRange");
        EXPECT_EQ(dlg.txtWorksheetRange->Text(), "E5:G9");
    });
    const auto inputs = host().Journal().OfKind("inputbox");
    ASSERT_EQ(inputs.size(), 3u);
    // Set-up, the range option and the last pick; the cancelled pick and
    // the refused one captured nothing.
    EXPECT_EQ(Captures().size(), 3u);
    EXPECT_EQ(inputs[0].title, "Select Range");
    EXPECT_EQ(inputs[0].text, "Select the worksheet range to save as a picture.");
    EXPECT_EQ(inputs[0].Detail("default"), "B2:D4");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Sheet Selection Error");
    EXPECT_EQ(boxes[0].Detail("icon"), "information");
    EXPECT_EQ(boxes[0].text,
              "You must select a range from the current worksheet.\r\n\r\n"
              "To save a range from another worksheet, please close the Save as Picture window,\r\n"
              "switch sheets, then select Save Flowchart as Picture from the Quillfen menu again.");
    // Shown once by the command and again after each pick.
    EXPECT_EQ(host().Journal().OfKind("dialog").size(), 4u);
    EXPECT_EQ(Captures().back().text, "$E$5:$G$9");
}

TEST_F(frmExportCaptureTest, ARangeFromASameNamedSheetOfAnotherWorkbookIsTakenForThisSheet) {
    ShapeOver("C3:D4");
    auto first = host().App().ActiveBook();
    const std::string sheetName = Sheet().Name();
    frmExport dlg;
    std::shared_ptr<standin::Workbook> second;
    Run(dlg, [&](UserDriver& u) {
        // While the input box is up the user clicks into another workbook.
        host().App().AddBook();
        second = host().App().ActiveBook();
        // The sheet now active has the flowchart sheet's name but belongs to another workbook.
        ASSERT_EQ(host().ActiveWorksheet()->Name(), sheetName);
        host().QueueInputBox(std::string("B2:C3"));
        u.Click("optSavePicture(1)");
        u.Click("cmdSelectRange");
    });
    // The pick is taken without a box and captured as B2:C3 of this sheet.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(dlg.txtWorksheetRange->Text(), "B2:C3");
    ASSERT_FALSE(Captures().empty());
    EXPECT_EQ(Captures().back().text, "$B$2:$C$3");
}

TEST_F(frmExportCaptureTest, TheClipboardsPictureFormatsAreReadInOrder) {
    struct Case {
        std::vector<unsigned> held;
        std::string read;
    };
    // Each case puts one picture on the clipboard in the listed formats and expects exactly one
    // read: of the enhanced metafile alone, or of the preferred format when two are held.
    const Case cases[] = {
        {{os::kClipEnhancedMetafile}, "read 14"},
        {{os::kClipDib, os::kClipBitmap}, "read 2"},
        {{os::kClipMetafilePicture, os::kClipEnhancedMetafile}, "read 3"},
    };
    frmExport dlg;
    frmExportAccess access(dlg);
    for (const auto& c : cases) {
        Clip().PutPicture(*os::Picture::Bitmap(4, 3, std::vector<uint32_t>(12, 0x123456)), c.held);
        // Only traffic after this point is counted, since the clipboard's log grows from case to
        // case.
        const size_t before = Clip().Traffic().size();
        std::shared_ptr<os::Picture> picture;
        ASSERT_TRUE(access.GetClipboardPicture(picture)) << c.read;
        ASSERT_TRUE(picture) << c.read;
        EXPECT_EQ(picture->Width(), 4);
        std::vector<std::string> reads;
        for (size_t i = before; i < Clip().Traffic().size(); ++i)
            if (Clip().Traffic()[i].rfind("read", 0) == 0) reads.push_back(Clip().Traffic()[i]);
        EXPECT_EQ(reads, std::vector<std::string>{c.read});
    }
    // Text only, so there is no picture format: the call answers False and leaves the pointer
    // empty.
    Clip().SetText("no picture");
    std::shared_ptr<os::Picture> picture;
    EXPECT_FALSE(access.GetClipboardPicture(picture));
    EXPECT_FALSE(picture);
}

// --- the files, through the host's image library ------------------------------

class frmExportFileTest : public frmExportCaptureTest {
protected:
    void SetUp() override {
        // Calls the base fixture's SetUp directly, skipping the capture fixture's, so the fake
        // library is never installed and the host's own library writes real files.
        frmExportTest::SetUp();  // the host's own image library
    }
    struct Read {
        FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
        long width = 0;
        long height = 0;
        long bpp = 0;
        // Dark pixels (all channels below 128) in a block, by top-down rows.
        std::function<long(long, long, long, long)> dark;
    };
    // A Save that fails keeps the dialog open with its picture.
    static void SaveAndStay(UserDriver& u, frmExport& dlg) {
        // Relies on a save being queued that fails; the picture must survive the failure.
        u.Click("cmdSave");
        EXPECT_TRUE(u.GetForm().Visible());
        EXPECT_TRUE(dlg.picExcel->Picture());
    }
    // The 24-bit copy is kept in keep, whose deleter is FreeImage_Unload; dark captures its raw
    // pointer, so keep must outlive every call to dark.
    static Read ReadBack(const std::string& path, std::shared_ptr<FIBITMAP>& keep) {
        Read r;
        // The type is read from the file's contents, so a file with the right extension but
        // another format fails the format check.
        r.format = FreeImage_GetFileType(path.c_str(), 0);
        FIBITMAP* loaded = FreeImage_Load(r.format, path.c_str(), 0);
        if (loaded == nullptr) return r;
        // Converting to 24 bits gives every format three bytes per pixel, which dark relies on;
        // bpp is taken from the bitmap as loaded, before it is unloaded.
        keep.reset(FreeImage_ConvertTo24Bits(loaded), FreeImage_Unload);
        r.bpp = FreeImage_GetBPP(loaded);
        FreeImage_Unload(loaded);
        FIBITMAP* dib = keep.get();
        r.width = FreeImage_GetWidth(dib);
        r.height = FreeImage_GetHeight(dib);
        const long h = r.height;
        r.dark = [dib, h, w = r.width](long x0, long y0, long x1, long y1) {
            long n = 0;
            // The block is clipped to the image, so a window near an edge counts only the pixels
            // inside.
            for (long y = std::max(0L, y0); y < std::min(h, y1); ++y) {
                // FreeImage stores scan lines bottom-up, so top-down row y is line h - 1 - y.
                const BYTE* line = FreeImage_GetScanLine(dib, static_cast<int>(h - 1 - y));
                for (long x = std::max(0L, x0); x < std::min(w, x1); ++x) {
                    const BYTE* p = line + 3 * x;
                    // Three bytes per pixel, and all three must be below 128 for the pixel to
                    // count, whatever their channel order.
                    if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++n;
                }
            }
            return n;
        };
        return r;
    }
};

TEST_F(frmExportFileTest, EachTypeIsWrittenAndReadsBackAsTheFlowchart) {
    // Two shapes with text joined by a connector, and one shape without text.
    auto first = ShapeOver("C3:E4");
    first->TextFrame().Characters()->SetText("Receive order");
    auto second = ShapeOver("C7:E8");
    second->TextFrame().Characters()->SetText("Ship order");
    auto blank = ShapeOver("H3:J4");
    auto line = Sheet().Shapes().AddConnector(1, 0, 0, 10, 10);
    line->ConnectorFormat().BeginConnect(first, 3);
    line->ConnectorFormat().EndConnect(second, 1);

    struct Case {
        const char* type;
        FREE_IMAGE_FORMAT format;
    };
    const Case cases[] = {{"bmp", FIF_BMP}, {"gif", FIF_GIF}, {"jpg", FIF_JPEG},
                          {"png", FIF_PNG}, {"tif", FIF_TIFF}};
    for (const auto& c : cases) {
        const std::string path = DocumentsFolder() + "/chart." + c.type;
        standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{path, c.type});
        frmExport dlg;
        // The queued answer makes the Save click write to path; the script's Cancel then closes
        // the dialog.
        Run(dlg, [&](UserDriver& u) { u.Click("cmdSave"); });
        EXPECT_TRUE(Boxes().empty()) << c.type;
        const auto capture = Captures().back();
        std::shared_ptr<FIBITMAP> keep;
        const Read r = ReadBack(path, keep);
        ASSERT_EQ(r.format, c.format) << c.type;
        // The written picture must have the capture's own size.
        EXPECT_EQ(r.width, std::stol(capture.Detail("width"))) << c.type;
        EXPECT_EQ(r.height, std::stol(capture.Detail("height"))) << c.type;
        if (c.format == FIF_GIF) {
            // A GIF is read back as 8 bits per pixel.
            EXPECT_EQ(r.bpp, 8);
        }
        // Where the symbols' texts are, something is written; the symbol
        // without text is empty inside.
        std::vector<std::shared_ptr<standin::StandinShape>> all;
        for (long i = 1; i <= Sheet().Shapes().Count(); ++i)
            all.push_back(std::dynamic_pointer_cast<standin::StandinShape>(Sheet().Shapes().Item(i)));
        // The box around all shapes is the picture's origin; each shape's centre is measured from
        // its top-left corner.
        const standin::PixelBox box = standin::SheetPicture::ShapesBox(all);
        auto inside = [&](const std::shared_ptr<excel::Shape>& s) {
            const auto b = standin::SheetPicture::ShapesBox({std::dynamic_pointer_cast<standin::StandinShape>(s)});
            const long cx = static_cast<long>((b.left + b.right) / 2 - box.left);
            const long cy = static_cast<long>((b.top + b.bottom) / 2 - box.top);
            // An 80 x 16 pixel window around each shape's centre, where its text is drawn.
            return r.dark(cx - 40, cy - 8, cx + 40, cy + 8);
        };
        EXPECT_GT(inside(first), 10) << c.type;
        EXPECT_GT(inside(second), 10) << c.type;
        EXPECT_EQ(inside(blank), 0) << c.type;
        EXPECT_TRUE(TempFiles().empty()) << c.type;
    }
}

TEST_F(frmExportFileTest, AnEnhancedMetafileWrapsThePicture) {
    ShapeOver("C3:E4");
    const std::string path = DocumentsFolder() + "/chart.emf";
    standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{path, "emf"});
    frmExport dlg;
    Run(dlg, [&](UserDriver& u) { u.Click("cmdSave"); });
    EXPECT_TRUE(Boxes().empty());
    const std::string bytes = ReadFile(path);
    // At least 88 bytes, so the header record read below is present.
    ASSERT_GE(bytes.size(), 88u);
    // The header record (type 1) with the metafile signature " EMF".
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes.substr(40, 4), " EMF");
}

TEST_F(frmExportFileTest, ANameLongerThanTheSaveDialogTakesIsRefusedAloudAndTheDialogStays) {
    ShapeOver("C3:E4");
    // A path longer than the dialog's buffer, of names a file system takes.
    const std::string tooLong =
        DocumentsFolder() + "/" + std::string(150, 'x') + "/" + std::string(150, 'y') + ".png";
    const std::string good = DocumentsFolder() + "/chart.png";
    auto& common = standin::CommonDialogsOf(host());
    // The long path answers the first Save click and the short one the second.
    common.QueueSaveFile(standin::SaveFileAnswer{tooLong, "png"});
    common.QueueSaveFile(standin::SaveFileAnswer{good, "png"});
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    Run(dlg, [&](UserDriver& u) {
        SaveAndStay(u, dlg);
        // Told why, the user saves under a shorter name.
        u.Click("cmdSave");
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "File Name Too Long");
    EXPECT_EQ(Boxes()[0].text,
              "The file name you entered is too long.\r\n\r\nPlease choose a shorter file name or folder and click Save "
              "again.");
    EXPECT_EQ(Boxes()[0].Detail("icon"), "exclamation");
    EXPECT_EQ(Boxes()[0].Detail("buttons"), "OK");
    // The one file written is the one under the shorter name.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(DocumentsFolder()))
        if (entry.is_regular_file()) written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"chart.png"});
    // The refusal is reported to the user, not logged as an error.
    EXPECT_EQ(ErrorLog().find("GetFileProperties"), std::string::npos);
}

TEST_F(frmExportFileTest, AWriterThatFailsSaysSoWithTheLibrarysTextAndTheDialogStays) {
    ShapeOver("C3:E4");
    // A folder that is not there cannot take the file.
    const std::string path = DocumentsFolder() + "/missing/chart.png";
    standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{path, "png"});
    host().QueueMsgBox(ui::vbOK);
    frmExport dlg;
    Run(dlg, [&](UserDriver& u) { SaveAndStay(u, dlg); });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "Error");
    const std::string head = "An error occured while trying to save the image (110):\r\n\r\n";
    EXPECT_EQ(Boxes()[0].text.substr(0, head.size()), head);
    // The text must continue past the stage prefix with whatever the library reports.
    EXPECT_GT(Boxes()[0].text.size(), head.size()) << "the library's own text follows";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace quillfen
