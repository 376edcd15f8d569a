#include "standin/CommandBars.h"

#include <gtest/gtest.h>

#include "foundation/MCopyTransparent.h"
#include "platform/Platform.h"
#include "platform/os/Clipboard.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using testing::ErrorOf;
using Click = standin::HostSession::Click;

class CommandBarsTest : public testing::StandinTest {
protected:
    // Version 10 is where Picture and Mask exist; the picture test restarts at 9.0 to see them
    // refused.
    std::string InitialVersion() const override { return "10.0"; }
    standin::CommandBars& bars() { return dynamic_cast<standin::CommandBars&>(app().CommandBars()); }
    std::shared_ptr<standin::CommandBars::Control> Add(office::CommandBarControls& list, long type, long id,
                                                       const std::string& parameter = "") {
        return std::dynamic_pointer_cast<standin::CommandBars::Control>(list.Add(type, id, parameter, true));
    }
};

TEST_F(CommandBarsTest, ABarIsAddedHiddenAndRefusesWhatTheHostRefuses) {
    auto bar = bars().Add("Mine", office::msoBarTop, false, true);
    EXPECT_FALSE(bar->Visible());
    // A new bar goes last, so Item at Count finds it.
    EXPECT_EQ(bars().Item(bars().Count())->Name(), "Mine");
    // Names compare in any letter case, so "MINE" is a duplicate of "Mine" and is refused.
    EXPECT_EQ(ErrorOf([&] { bars().Add("MINE", office::msoBarTop, false, true); }), vberr::kInvalidProcedureCall);
    struct Case {
        long position;
        long error;
    };
    // Only 0 to 4 are accepted; 5 is refused as well because this is no popup bar. The last case,
    // 0, leaves the bar docked again before the width check.
    for (const Case& c : {Case{-1, 5}, Case{5, 5}, Case{6, 5}, Case{4, 0}, Case{0, 0}})
        EXPECT_EQ(ErrorOf([&] { bar->SetPosition(c.position); }), c.error) << c.position;
    // Sizes only when floating; rows from 1, none left empty.
    EXPECT_NE(ErrorOf([&] { bar->SetWidth(100); }), 0);
    EXPECT_EQ(ErrorOf([&] { bar->SetRowIndex(0); }), vberr::kInvalidProcedureCall);
    // Row 5 lies past the last row in use at this edge. The bar is alone there, so it lands in row
    // 1 and no empty rows are left.
    bar->SetRowIndex(5);
    EXPECT_EQ(bar->RowIndex(), 1);
    // Width can be set only once the bar floats.
    bar->SetPosition(office::msoBarFloating);
    bar->SetWidth(100);
    EXPECT_EQ(bar->Width(), 100);
    // Drawing is one of the host's own bars and refuses Delete.
    EXPECT_NE(ErrorOf([&] { bars().Item("Drawing")->Delete(); }), 0);
    bar->Delete();
    // Delete takes the bar out of the collection.
    EXPECT_EQ(bars().BarNamed("Mine"), nullptr);
}

TEST_F(CommandBarsTest, BuiltInControlsComeFromTheCatalogueAndButtonMembersOnlyOnButtons) {
    auto bar = bars().Add("Mine", office::msoBarTop, false, true);
    auto select = Add(bar->Controls(), office::msoControlButton, 182);
    EXPECT_TRUE(select->BuiltIn());
    // A built-in control's face defaults to its own id.
    EXPECT_EQ(select->FaceId(), 182);
    // An id outside the catalogue raises, and so does a catalogue id once withdrawn.
    EXPECT_EQ(ErrorOf([&] { bar->Controls().Add(office::msoControlButton, 99999, "", true); }),
              vberr::kInvalidProcedureCall);
    bars().Withdraw(1576);
    EXPECT_EQ(ErrorOf([&] { bar->Controls().Add(office::msoControlButton, 1576, "", true); }),
              vberr::kInvalidProcedureCall);
    auto popup = Add(bar->Controls(), office::msoControlPopup, office::kCustomControlId, "P");
    // Style is a button member and Controls a pop-up member; each raises on the other kind.
    EXPECT_EQ(ErrorOf([&] { popup->SetStyle(office::msoButtonCaption); }), vberr::kNotSupported);
    EXPECT_EQ(ErrorOf([&] { select->Controls(); }), vberr::kNotSupported);
    auto item = Add(popup->Controls(), office::msoControlButton, office::kCustomControlId, "Item");
    item->Delete();
    // Deleting a control removes it from its parent list.
    EXPECT_EQ(popup->Controls().Count(), 0);
    // No control carries a tag yet, so the search finds nothing.
    EXPECT_EQ(bar->FindControlByTag("T"), nullptr);
}

TEST_F(CommandBarsTest, PictureAndMaskCameWithVersionTenAndPasteFaceNeedsBothFormats) {
    auto face = os::Picture::Bitmap(2, 2, {0xFF00FF, 0x0000FF, 0x0000FF, 0xFF00FF});
    auto bar = bars().Add("Mine", office::msoBarTop, false, true);
    auto button = Add(bar->Controls(), office::msoControlButton, office::kCustomControlId, "B");
    button->SetPicture(face);
    // SetPicture keeps the very picture it was given.
    EXPECT_EQ(button->Face(), face);
    // Only the bitmap on the clipboard: no face to paste.
    platform::Current().clipboard->SetPicture(*face);
    EXPECT_NE(ErrorOf([&] { button->PasteFace(); }), 0);
    // This puts both formats on the clipboard, with the given colour marked transparent.
    MCopyTransparent::CopyTransparentButtonFace(face, 0xFF00FF);
    button->PasteFace();
    ASSERT_NE(button->FaceMask(), nullptr);
    EXPECT_EQ(button->Face()->Pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
    // Pixel (0,0) had the colour marked transparent, so the mask flags it; pixel (1,0) did not and
    // stays 0.
    EXPECT_EQ(button->FaceMask()->Pixel(0, 0), 0x00FFFFFFu);  // transparent
    EXPECT_EQ(button->FaceMask()->Pixel(1, 0), 0u);

    // Restarting at 9.0 makes SetPicture raise kNotSupported.
    RestartHost("9.0");
    auto old = bars().Add("Mine", office::msoBarTop, false, true);
    auto oldButton = Add(old->Controls(), office::msoControlButton, office::kCustomControlId, "B");
    EXPECT_EQ(ErrorOf([&] { oldButton->SetPicture(face); }), vberr::kNotSupported);
}

TEST_F(CommandBarsTest, AClickReachesEverySourceBoundToAControlOfTheSameTag) {
    auto bar = bars().Add("Mine", office::msoBarTop, false, true);
    bar->SetVisible(true);
    auto bound = Add(bar->Controls(), office::msoControlButton, office::kCustomControlId, "First");
    bound->SetTag("T");
    auto popup = Add(bar->Controls(), office::msoControlPopup, office::kCustomControlId, "Menu");
    auto inner = Add(popup->Controls(), office::msoControlButton, office::kCustomControlId, "Inner");
    inner->SetTag("T");
    auto stranger = Add(bar->Controls(), office::msoControlButton, office::kCustomControlId, "Other");
    stranger->SetTag("U");
    std::vector<std::string> heard;
    // Only `bound` has a handler. `inner` shares its tag "T"; `stranger` has "U".
    auto connection = bound->ConnectClick([&](office::CommandBarControl& c, bool& cancel) {
        heard.push_back(c.Parameter());
        EXPECT_FALSE(cancel);
    });
    // The handler receives the clicked control: it hears the Parameter "Inner", not that of
    // `bound`.
    EXPECT_EQ(bars().UserClick(inner), Click::Done);
    EXPECT_EQ(bars().UserClick(stranger), Click::Done);
    EXPECT_EQ(heard, std::vector<std::string>{"Inner"});
    popup->SetEnabled(false);
    // A disabled pop-up blocks the controls inside it.
    EXPECT_EQ(bars().UserClick(inner), Click::Disabled);
    popup->SetEnabled(true);
    bar->SetVisible(false);
    // A hidden bar blocks clicks on all of its controls.
    EXPECT_EQ(bars().UserClick(inner), Click::Hidden);
    bar->SetVisible(true);
    connection.Reset();
    // After Reset the click still succeeds, but nothing is heard.
    EXPECT_EQ(bars().UserClick(inner), Click::Done);
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace quillfen
