/*
 * Exercises the libraries the host offers: faults shared with the host's table, a create fault
 * that fires once, journalling of written files, and a library that keeps working after its host
 * restarts.
 */
#include "standin/pictures/FreeImageLibraries.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Journal.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

class FreeImageLibrariesTest : public testing::StandinTest {};

TEST_F(FreeImageLibrariesTest, TheHostOffersLibrariesThatShareItsFaults) {
    os::ImageLibraries* libraries = platform::Current().imageLibraries;
    ASSERT_NE(libraries, nullptr);
    auto lib = libraries->Create();
    ASSERT_NE(lib, nullptr);
    long handle = 0;
    // A 2 x 2 bitmap gives the library an image to query.
    ASSERT_TRUE(lib->CreateFromPicture(*os::Picture::Bitmap(2, 2, {1, 2, 3, 4}), handle, 0));
    EXPECT_EQ(lib->Width(handle), 2);

    // A fault armed on the host's table reaches a library made before it; clearing the fault lets
    // later calls through.
    host().Faults().Fail("ImageLibrary.Width", 440, "Automation error");
    EXPECT_THROW(lib->Width(handle), VbError);
    host().Faults().Clear("ImageLibrary.Width");
    EXPECT_EQ(lib->Height(handle), 2);
}

TEST_F(FreeImageLibrariesTest, CreateRaisesWhenTheComponentCannotBeCreated) {
    // Armed with a count of 1: only the first Create raises, as the next Create succeeding shows.
    host().Faults().Fail("ImageLibrary.Create", 429, "ActiveX component can't create object", 1);
    try {
        platform::Current().imageLibraries->Create();
        ADD_FAILURE() << "did not raise";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 429);
        EXPECT_EQ(e.Description(), "ActiveX component can't create object");
    }
    EXPECT_NE(platform::Current().imageLibraries->Create(), nullptr);
}

TEST_F(FreeImageLibrariesTest, WrittenPictureFilesAreJournalled) {
    auto lib = platform::Current().imageLibraries->Create();
    long handle = 0;
    ASSERT_TRUE(lib->CreateFromPicture(*os::Picture::Bitmap(2, 2, {1, 2, 3, 4}), handle, 0));
    const std::string png = DocumentsFolder() + "/chart.png";
    const std::string emf = DocumentsFolder() + "/chart.emf";
    host().Journal().Clear();
    ASSERT_TRUE(lib->Save(handle, png, os::kImageFormatPng, 0, true));
    ASSERT_TRUE(lib->Save(handle, emf, os::kImageFormatEmf, 0, true));
    // The save into a missing folder fails, and the journal holds only the two files actually
    // written, in order.
    EXPECT_FALSE(lib->Save(handle, DocumentsFolder() + "/missing/chart.png", os::kImageFormatPng, 0, true));
    const auto files = host().Journal().OfKind("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Detail("path"), png);
    EXPECT_EQ(files[1].Detail("path"), emf);
}

TEST_F(FreeImageLibrariesTest, ALibraryOutlivingItsHostStillWorks) {
    auto lib = platform::Current().imageLibraries->Create();
    long handle = 0;
    ASSERT_TRUE(lib->CreateFromPicture(*os::Picture::Bitmap(2, 2, {1, 2, 3, 4}), handle, 0));
    // This fault belongs to the old host. After the restart the Save succeeds, and no file entry
    // reaches the new host's journal.
    host().Faults().Fail("ImageLibrary.Save", 440, "Automation error");
    RestartHost("16.0");
    // The old host's faults and journal are gone with it.
    EXPECT_TRUE(lib->Save(handle, DocumentsFolder() + "/late.png", os::kImageFormatPng, 0, true));
    EXPECT_TRUE(host().Journal().OfKind("file").empty());
    // Free zeroes the caller's handle.
    lib->Free(handle);
    EXPECT_EQ(handle, 0);
}

}  // namespace
}  // namespace quillfen::standin
