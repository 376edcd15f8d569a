/*
 * Tests the picture loader with real PNG files written by FreeImage into the temp folder. A
 * readable file gives a bitmap of its pixel size, while a missing or corrupt file gives null with
 * no message. When the image service is unavailable, the failure is shown in a box because the
 * call is an entry point.
 */
#include "foundation/MLoadPictureGDI.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include "platform/os/Picture.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/decoding/PictureLoader.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

class MLoadPictureGDITest : public testing::StandinTest {
protected:
    // Writes a w-by-h 24-bit bitmap as PNG; only its size matters to the tests.
    std::string WritePng(int w, int h) {
        FIBITMAP* bmp = FreeImage_Allocate(w, h, 24);
        const std::string path = TempFolder() + "/rxStartFlowcharting.png";
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, bmp, path.c_str(), 0));
        FreeImage_Unload(bmp);
        return path;
    }
};

TEST_F(MLoadPictureGDITest, APngBecomesABitmapPictureOfItsSize) {
    const auto picture = MLoadPictureGDI::LoadPictureGDI(WritePng(32, 20));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Type(), os::PictureType::kBitmap);
    EXPECT_EQ(picture->Width(), 32);
    EXPECT_EQ(picture->Height(), 20);
}

TEST_F(MLoadPictureGDITest, AFileThatCannotLoadGivesNoPictureAndNoMessage) {
    EXPECT_EQ(MLoadPictureGDI::LoadPictureGDI(TempFolder() + "/missing.png"), nullptr);
    WriteFile(TempFolder() + "/broken.png", "no picture in here");
    EXPECT_EQ(MLoadPictureGDI::LoadPictureGDI(TempFolder() + "/broken.png"), nullptr);
    EXPECT_TRUE(host().Journal().OfKind("msgbox").empty());
}

TEST_F(MLoadPictureGDITest, AFailingLoaderIsReportedToTheUserAsAnEntryPoint) {
    // An unavailable service is a failure of the loader itself, not of the file, so it raises
    // inside the trap and the box names the procedure.
    standin::ImagesOf(host()).SetUnavailable(true);
    host().QueueMsgBox(ui::vbOK);
    EXPECT_EQ(MLoadPictureGDI::LoadPictureGDI(WritePng(4, 4)), nullptr);
    const auto boxes = host().Journal().OfKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillfen");
    EXPECT_NE(boxes[0].text.find("(LoadPictureGDI)"), std::string::npos);
}

}  // namespace
}  // namespace quillfen
