/*
 * Tests the flow-line style picker through the shared dialog test fixture. Each case builds a
 * picker, calls InitializeSettings, shows it modally with a scripted user, then checks OK,
 * StyleId, the frames drawn on the palette and the preview picture. The palette is a 7 x 3 grid,
 * so style s sits at row (s − 1) / 7 and column (s − 1) % 7. Clicks and moves are given in the
 * palette's pixels, or in the window's own units (twips here) when the control name is empty.
 */
#include "shapes/frmFlowLineStyles.h"

#include <gtest/gtest.h>

#include "platform/os/Picture.h"
#include "platform/ui/Line.h"
#include "shapes/ShapesDialogTest.h"
#include "shapes/StylePictures.h"

namespace quillfen {
namespace {

using testing::ShapesDialogTest;

class FlowLineStylesTest : public ShapesDialogTest {
protected:
    // Shows the picker as its callers do, after InitializeSettings.
    void Show(frmFlowLineStyles& picker, standin::DialogHost::Script script) {
        ShowWith(picker.Form(), std::move(script));
    }
    // The palette is the control named picPanel; Frames on it lists the selection, hover and erase
    // frames in the order they were drawn.
    standin::PictureBox& Palette(frmFlowLineStyles& picker) { return Picture(picker.Form(), "picPanel"); }
};

TEST_F(FlowLineStylesTest, InitialStyleSelectsItsCellAndPreviewAndOkReturnsIt) {
    struct Case {
        std::int16_t given;
        std::int16_t selected;
        int row, column;
    };
    // Styles outside the palette, from an edited configuration, select style 1.
    const Case cases[] = {{0, 1, 0, 0},  {-1, 1, 0, 0}, {7, 7, 0, 6},  {14, 14, 1, 6},
                          {21, 21, 2, 6}, {8, 8, 1, 0},  {22, 1, 0, 0}, {30, 1, 0, 0}};
    for (const Case& c : cases) {
        frmFlowLineStyles picker;
        picker.InitializeSettings(c.given);
        Show(picker, [](standin::UserDriver& user) { user.Click("cmdOK"); });
        EXPECT_TRUE(picker.OK());
        EXPECT_EQ(picker.StyleId(), c.selected) << "given " << c.given;
        // Exactly one frame, the selection, is expected; for example given 14 lands on row 1,
        // column 6, and given 8 on row 1, column 0.
        EXPECT_EQ(Frames(Palette(picker)), (std::vector<Frame>{FrameAt(c.row, c.column, kSelection)}))
            << "given " << c.given;
        // The preview comes from the line preview file of the selected style, not the given one,
        // so an out-of-range 22 shows style 1's preview.
        EXPECT_TRUE(EndsWith(PreviewSource(picker.Form()), StylePictures::LinePreviewFile(c.selected)));
        auto preview = Picture(picker.Form(), "picSelected").Picture();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->Width(), 48);
        EXPECT_EQ(preview->Height(), 24);
    }
    // The palette takes its picture's size.
    frmFlowLineStyles picker;
    auto palette = Palette(picker).Picture();
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->Width(), 396);
    EXPECT_EQ(palette->Height(), 172);
    // 396 pixels at 15 twips a pixel gives 5940, which is what the palette reports while the
    // window keeps twips.
    EXPECT_DOUBLE_EQ(Palette(picker).Width(), 396 * 15);  // the window keeps twips
}

TEST_F(FlowLineStylesTest, AClickAnywhereSelectsTheCellOfAnEvenSplitOfThePalette) {
    struct Case {
        double x, y;
        std::int16_t style;
    };
    // Columns every 56.57 pixels, rows every 57.33; a press dragged out of
    // the palette still answers a style of the grid.
    const Case cases[] = {{0, 0, 1},       {395, 171, 21},  {56.56, 0, 1},   {56.58, 0, 2},
                          {0, 57.33, 1},   {0, 57.34, 8},   {339.5, 114.7, 21}, {500, 400, 21},
                          {-5, -5, 1},     {200, 60, 11}};
    for (const Case& c : cases) {
        frmFlowLineStyles picker;
        // Style 3 starts selected and no case answers 3, so each check proves the click replaced
        // it; only the new selection frame remains.
        picker.InitializeSettings(3);
        Show(picker, [&](standin::UserDriver& user) {
            user.MouseDown("picPanel", c.x, c.y);
            user.Click("cmdOK");
        });
        EXPECT_EQ(picker.StyleId(), c.style) << c.x << "," << c.y;
        // Row and column of the answered style, the inverse of the 7-wide numbering: style 11
        // gives row 1, column 3.
        const int row = (c.style - 1) / 7, column = (c.style - 1) % 7;
        EXPECT_EQ(Frames(Palette(picker)), (std::vector<Frame>{FrameAt(row, column, kSelection)}));
        EXPECT_TRUE(EndsWith(PreviewSource(picker.Form()), StylePictures::LinePreviewFile(c.style)));
    }
}

TEST_F(FlowLineStylesTest, HoverFramesFollowThePointerAndGoWhenItLeavesThePalette) {
    frmFlowLineStyles picker;
    picker.InitializeSettings(1);
    std::vector<std::vector<Frame>> seen;
    Show(picker, [&](standin::UserDriver& user) {
        auto& palette = Palette(picker);
        seen.push_back(Frames(palette));                 // shown: the selection frame
        user.MouseMove("picPanel", 10, 10);              // onto the selected cell: hover over it
        seen.push_back(Frames(palette));
        // Column Int(130 / 56.571) = 2, row 0: cell (0, 2), which gets no hover on this move.
        user.MouseMove("picPanel", 130, 10);             // off it: nothing drawn on that move
        seen.push_back(Frames(palette));
        // On the next move the earlier cell (0, 2) is erased and (1, 2) hovered, which is why the
        // expected list gains both frames here.
        user.MouseMove("picPanel", 130, 70);             // row 1, column 2: hover there
        seen.push_back(Frames(palette));
        // The palette spans 90 to 6030 twips across the window, so 6045 lies past its right edge;
        // the expected frames stay unchanged.
        user.MouseMove("", 6045, 1000);                  // the window just past the palette's right edge: inside for the picker
        seen.push_back(Frames(palette));
        user.MouseMove("picCurStyle", 50, 50);           // the preview strip: hover erased
        seen.push_back(Frames(palette));
        // Column Int(300 / 56.571) = 5, row Int(120 / 57.333) = 2.
        user.MouseMove("picPanel", 300, 120);            // row 2, column 5
        user.MouseMove("", 30, 30);                      // the window's margin
        seen.push_back(Frames(palette));
        user.Click("cmdCancel");
    });
    // Each move compares with the cell the pointer was over before it.
    std::vector<Frame> expected{FrameAt(0, 0, kSelection)};
    EXPECT_EQ(seen[0], expected);
    expected.push_back(FrameAt(0, 0, kHover));
    EXPECT_EQ(seen[1], expected);
    EXPECT_EQ(seen[2], expected);
    expected.push_back(FrameAt(0, 2, kErase));
    expected.push_back(FrameAt(1, 2, kHover));
    EXPECT_EQ(seen[3], expected);
    EXPECT_EQ(seen[4], expected);
    expected.push_back(FrameAt(1, 2, kErase));
    EXPECT_EQ(seen[5], expected);
    expected.push_back(FrameAt(2, 5, kHover));
    expected.push_back(FrameAt(2, 5, kErase));
    EXPECT_EQ(seen[6], expected);
    // Cancel leaves OK false and StyleId at the style given to InitializeSettings.
    EXPECT_FALSE(picker.OK());
    EXPECT_EQ(picker.StyleId(), 1);
}

// Style 9 is row 1, column 1. The two moves add hover and erase frames to the selection frame,
// four in all; Refresh repaints the window and only the selection frame is expected afterwards.
TEST_F(FlowLineStylesTest, RepaintLeavesOnlyTheSelectionFrame) {
    frmFlowLineStyles picker;
    picker.InitializeSettings(9);
    Show(picker, [&](standin::UserDriver& user) {
        user.MouseMove("picPanel", 10, 10);
        user.MouseMove("picPanel", 10, 130);
        EXPECT_EQ(Frames(Palette(picker)).size(), 4u);
        user.GetForm().Refresh();
        EXPECT_EQ(Frames(Palette(picker)), (std::vector<Frame>{FrameAt(1, 1, kSelection)}));
        user.Click("cmdOK");
    });
}

TEST_F(FlowLineStylesTest, CancelAfterAClickIsNoAnswer) {
    frmFlowLineStyles picker;
    picker.InitializeSettings(4);
    Show(picker, [](standin::UserDriver& user) {
        user.MouseDown("picPanel", 390, 160);
        user.Click("cmdCancel");
    });
    // Cancel answers no even though a click at (390, 160) chose style 21 first.
    EXPECT_FALSE(picker.OK());
}

// The form starts in twips and is switched to pixels to read the shadow lines. Each shadow is two
// lines, one and two pixels outside the outline's bottom (246) and right (403) edges, each also
// starting one and two pixels further along than the outline's corner, so the second line runs one
// pixel past the first.
TEST_F(FlowLineStylesTest, TheShadowLiesRightOfAndBelowTheOutlineInPixels) {
    frmFlowLineStyles picker;
    picker.InitializeSettings(1);
    ui::Form& form = picker.Form();
    EXPECT_EQ(form.ScaleMode(), ui::kScaleTwips);
    form.SetScaleMode(ui::kScalePixels);
    // The outline: left 6, right 403, top 6, bottom 246 pixels.
    ExpectShadow(form, {{"lineBottom1", 7, 247, 405, 247, 12570320},
                        {"lineBottom2", 8, 248, 406, 248, 13689059},
                        {"lineRight1", 404, 7, 404, 248, 12570320},
                        {"lineRight2", 405, 8, 405, 249, 13689059}});
}

}  // namespace
}  // namespace quillfen
