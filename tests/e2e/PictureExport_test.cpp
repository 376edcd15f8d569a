// The picture export driven as the host drives it: a flowchart typed into
// the sheet, then the ribbon's Export as Picture with the dialog and the
// save dialog answered as a user answers them, and the files read back.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

class PictureExportTest : public testing::RibbonTest {
protected:
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

// Each case exports the same flowchart again, so the checks at the end cover all six exports.
TEST_F(PictureExportTest, TheFlowchartIsSavedInEveryTypeFromTheRibbon) {
    DrawFlowchart();
    const long symbols = host().ActiveWorksheet()->Shapes().Count();
    // Remembered so the end of the test can show the export left the sheet's gridline setting as
    // it found it.
    const bool gridlines = host().ActiveWorksheet()->DisplayGridlines();
    ASSERT_GE(symbols, 5);
    struct Case {
        const char* type;
        FREE_IMAGE_FORMAT format;
    };
    // FIF_UNKNOWN marks EMF, which is checked without FreeImage.
    const Case cases[] = {{"bmp", FIF_BMP}, {"gif", FIF_GIF},   {"jpg", FIF_JPEG},
                          {"png", FIF_PNG}, {"tif", FIF_TIFF}, {"emf", FIF_UNKNOWN}};
    for (const auto& c : cases) {
        // Typed without an extension: the save dialog adds the type's own.
        standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/order", c.type});
        Answer("frmExport", {"click cmdSave"});
        ASSERT_EQ(Press("SavePicture"), Click::Done) << c.type;
        // The expected name has the type added, for example "order.jpg" for "jpg".
        const std::string path = DocumentsFolder() + "/order." + c.type;
        ASSERT_TRUE(fs::exists(path)) << c.type;
        // The last capture entry holds the pixel size the host captured for this export.
        const auto capture = host().Journal().OfKind("capture").back();
        if (c.format == FIF_UNKNOWN) {
            // The EMF is recognised by the " EMF" signature in its header.
            EXPECT_EQ(ReadFile(path).substr(40, 4), " EMF");
            continue;
        }
        // FreeImage_GetFileType reads the file's content, so a file of the wrong format named .png
        // still fails.
        EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), c.format) << c.type;
        FIBITMAP* dib = FreeImage_Load(c.format, path.c_str(), 0);
        ASSERT_NE(dib, nullptr) << c.type;
        // The saved picture must have the captured size, with no scaling.
        EXPECT_EQ(static_cast<long>(FreeImage_GetWidth(dib)), std::stol(capture.Detail("width"))) << c.type;
        EXPECT_EQ(static_cast<long>(FreeImage_GetHeight(dib)), std::stol(capture.Detail("height"))) << c.type;
        FreeImage_Unload(dib);
    }
    EXPECT_TRUE(Boxes().empty());
    // Owned by the workbook's window, shown once per export; the shapes are
    // as they were.
    int shown = 0;
    for (const auto& e : host().Journal().OfKind("dialog")) {
        if (e.Detail("name") != "frmExport") continue;
        ++shown;
        EXPECT_EQ(e.title, " Save as Picture");
        EXPECT_NE(e.Detail("ownerHwnd"), "0");
        EXPECT_FALSE(e.Detail("owner").empty());
    }
    // One dialog is shown per case, which makes six.
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(host().ActiveWorksheet()->Shapes().Count(), symbols);
    EXPECT_EQ(host().ActiveWorksheet()->DisplayGridlines(), gridlines);
}

// 760 entries, every fifth a Decision, make the captured height pass 65535, which the ASSERT below
// confirms.
TEST_F(PictureExportTest, AFlowchartTallerThanGifAndJpegHoldIsSavedAsPngAndRefusedAsGif) {
    std::vector<std::string> entries;
    for (int k = 1; k <= 760; ++k) entries.push_back(k % 5 == 0 ? "Is step " + std::to_string(k) + " done?" : "Step " + std::to_string(k));
    DrawFlowchart(entries);
    standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/long.png", "png"});
    Answer("frmExport", {"click cmdSave"});
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    const std::string png = DocumentsFolder() + "/long.png";
    ASSERT_TRUE(fs::exists(png));
    const auto capture = host().Journal().OfKind("capture").back();
    ASSERT_GT(std::stol(capture.Detail("height")), 65535);
    // FIF_LOAD_NOPIXELS reads only the header, enough for the height without holding every pixel
    // of the tall image.
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, png.c_str(), FIF_LOAD_NOPIXELS);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(static_cast<long>(FreeImage_GetHeight(dib)), std::stol(capture.Detail("height")));
    FreeImage_Unload(dib);
    EXPECT_TRUE(Boxes().empty());

    // GIF keeps a side in 16 bits: the user is told so, and no file is left.
    host().QueueMsgBox(ui::vbOK);
    standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{DocumentsFolder() + "/long.gif", "gif"});
    // The refused save leaves the export dialog open, so Cancel is what closes it.
    Answer("frmExport", {"click cmdSave", "click cmdCancel"});
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    EXPECT_FALSE(fs::exists(DocumentsFolder() + "/long.gif"));
    ASSERT_EQ(Boxes().size(), 1u);
    // Boxes() reads the journal again on each call.
    EXPECT_EQ(Boxes()[0].title, "Error");
    EXPECT_NE(Boxes()[0].text.find("A GIF picture can be at most 65,535 pixels wide and high"), std::string::npos)
        << Boxes()[0].text;
}

// Two OK answers are queued: the first for the load failure, the second for the save error.
TEST_F(PictureExportTest, ARangeNoMemoryHoldsIsRefusedWithTheLoadMessageAndNothingIsWritten) {
    DrawFlowchart();
    const long symbols = host().ActiveWorksheet()->Shapes().Count();
    const std::string path = DocumentsFolder() + "/whole.png";
    // The whole sheet is over a million pixels a side: the host copies its
    // cells without a picture, so there is none to read, and Save then finds
    // no image.
    host().QueueMsgBox(ui::vbOK);
    host().QueueMsgBox(ui::vbOK);
    standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{path, "png"});
    // optSavePicture(1) switches to a worksheet range, and Refresh is where the load fails.
    Answer("frmExport", {"click optSavePicture(1)", "set txtWorksheetRange A1:XFD1048576", "click cmdRefresh",
                         "click cmdSave", "click cmdCancel"});
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Image Load Failed");
    EXPECT_EQ(boxes[0].text, "There was an error loading the image from the Windows ClipBoard.");
    EXPECT_EQ(boxes[1].title, "Error");
    // rfind from position 0 tests that the text begins with this prefix; whatever follows the
    // colon is not compared.
    EXPECT_EQ(boxes[1].text.rfind("An error occured while trying to save the image (40):", 0), 0u) << boxes[1].text;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(host().ActiveWorksheet()->Shapes().Count(), symbols);
}

// With an empty type, the file is written as PNG at the given path.
TEST_F(PictureExportTest, TheDefaultNameGoesIntoMyFlowcharts) {
    DrawFlowchart();
    const std::string path = DocumentsFolder() + "/My Flowcharts/flowchart.png";
    ASSERT_FALSE(fs::exists(DocumentsFolder() + "/My Flowcharts/flowchart.png"));
    standin::CommonDialogsOf(host()).QueueSaveFile(standin::SaveFileAnswer{path, ""});
    Answer("frmExport", {"click cmdSave"});
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), FIF_PNG);
}

// The first press cancels the export dialog itself; the second cancels the save dialog, which a
// nullopt answer stands for.
TEST_F(PictureExportTest, CancelWritesNothing) {
    DrawFlowchart();
    Answer("frmExport", {"click cmdCancel"});
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    standin::CommonDialogsOf(host()).QueueSaveFile(std::nullopt);
    Answer("frmExport", {"click cmdSave", "click cmdCancel"});
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    EXPECT_TRUE(Boxes().empty());
    // Only folders may remain in My Flowcharts. The folder must exist, since directory_iterator
    // throws on a missing path.
    for (const auto& e : fs::directory_iterator(DocumentsFolder() + "/My Flowcharts"))
        EXPECT_TRUE(e.is_directory()) << e.path();
}

// The first press meets a sheet without shapes; the chart sheet added next is the one the second
// press meets.
TEST_F(PictureExportTest, AChartSheetOrAnEmptySheetOpensNoDialog) {
    host().QueueMsgBox(ui::vbOK);
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    host().App().ActiveBook()->Sheets().Add(excel::SheetKind::Chart);
    host().QueueMsgBox(ui::vbOK);
    ASSERT_EQ(Press("SavePicture"), Click::Done);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "No Content Found");
    EXPECT_EQ(boxes[1].title, "Cannot Export Chart");
    // Neither refusal opens the export dialog.
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
}

}  // namespace
}  // namespace quillfen
