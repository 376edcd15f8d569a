/*
 * Tests the symbol-style picker by scripting a user against its modal window: the initial
 * selection and tab, clicks and hover frames on the 7 x 6 palettes, tab switching, the mask on
 * older hosts, the fourth "Apply to" option, a missing preview picture, and the static Choose and
 * RestyleRows. Within a tab, style s (or s − 42 on tab 1) sits at row (s − 1) / 7 and column (s −
 * 1) % 7. After InitializeSettings the window's coordinates are pixels, and indexed controls are
 * addressed as name(index).
 */
#include "shapes/frmStyles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/Picture.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Label.h"
#include "platform/ui/OptionButton.h"
#include "shapes/ShapesDialogTest.h"
#include "shapes/StylePictures.h"
#include "support/PickerAnswers.h"

namespace quillfen {
namespace {

using testing::ShapesDialogTest;

class StylesTest : public ShapesDialogTest {
protected:
    void Show(frmStyles& picker, standin::DialogHost::Script script) { ShowWith(picker.Form(), std::move(script)); }
    standin::PictureBox& Palette(frmStyles& picker, int tab) { return Picture(picker.Form(), "picPanel", tab); }
    template <class T>
    static T& As(standin::Widget& w) {
        // dynamic_cast on a reference throws std::bad_cast when the control is of another type,
        // which fails the test.
        return dynamic_cast<T&>(w.AsControl());
    }
    // The centre of a palette cell, in the palette's pixels.
    static std::pair<double, double> Centre(int row, int column) { return {column * 56 + 30.0, row * 56 + 30.0}; }
};

TEST_F(StylesTest, InitialStyleOpensItsTabWithItsCellSelected) {
    struct Case {
        std::int16_t style;
        int tab, row, column;
    };
    // 42 is the last cell of tab 0 (row 5, column 6), 43 the first of tab 1; 64 is 42 + 22, row 3,
    // column 0 of tab 1.
    const Case cases[] = {{7, 0, 0, 6}, {42, 0, 5, 6}, {43, 1, 0, 0}, {84, 1, 5, 6}, {9, 0, 1, 1}, {64, 1, 3, 0}};
    for (const Case& c : cases) {
        frmStyles picker;
        picker.InitializeSettings(c.style, "");
        std::vector<Frame> shownFrames;
        bool paletteShown = false, otherShown = true;
        Show(picker, [&](standin::UserDriver& user) {
            // Read inside the script, before the click, so they show the state InitializeSettings
            // and the first paint produced.
            shownFrames = Frames(Palette(picker, c.tab));
            paletteShown = Palette(picker, c.tab).Visible();
            otherShown = Palette(picker, 1 - c.tab).Visible();
            const auto [x, y] = Centre(c.row, c.column);
            // Clicking the already selected cell keeps StyleId at the given style.
            user.MouseDown("picPanel(" + std::to_string(c.tab) + ")", x, y);
            user.Click("cmdOK");
        });
        EXPECT_EQ(shownFrames, (std::vector<Frame>{FrameAt(c.row, c.column, kSelection)})) << c.style;
        EXPECT_TRUE(paletteShown) << c.style;
        auto picture = Palette(picker, c.tab).Picture();
        ASSERT_TRUE(picture) << c.style;
        EXPECT_TRUE(EndsWith(picture->Source(), StylePictures::SymbolPaletteFile(c.tab)));
        EXPECT_EQ(picture->Width(), 396);
        EXPECT_EQ(picture->Height(), 340);
        EXPECT_FALSE(otherShown) << c.style;
        EXPECT_TRUE(picker.OK());
        EXPECT_EQ(picker.StyleId(), c.style);
        // No option was clicked, so the answer keeps option 0.
        EXPECT_EQ(picker.AppliesTo(), 0);
        EXPECT_TRUE(EndsWith(PreviewSource(picker.Form()), StylePictures::SymbolPreviewFile(c.style)));
    }
}

TEST_F(StylesTest, NoStyleOrOneOutsideThePalettesSelectsNothing) {
    // Ids below 1 or above 84 leave StyleId 0 and hide the preview, yet OK is still true.
    for (std::int16_t given : {0, -3, 85, 90}) {
        frmStyles picker;
        picker.InitializeSettings(given, "");
        Show(picker, [&](standin::UserDriver& user) {
            EXPECT_TRUE(Palette(picker, 0).Visible());
            EXPECT_TRUE(Frames(Palette(picker, 0)).empty());
            EXPECT_FALSE(Control(picker.Form(), "picSelected").AsControl().Visible());
            EXPECT_FALSE(Control(picker.Form(), "lblSelectedStyle").AsControl().Visible());
            user.Click("cmdOK");
        });
        EXPECT_TRUE(picker.OK());
        EXPECT_EQ(picker.StyleId(), 0) << given;
        EXPECT_EQ(picker.AppliesTo(), 0);
    }
}

TEST_F(StylesTest, TheFourthOptionNamesTheCurrentSymbolType) {
    frmStyles named;
    named.InitializeSettings(12, "Decision");
    auto& option = As<ui::OptionButton>(Control(named.Form(), "optApplyStyle", 3));
    EXPECT_TRUE(option.Visible());
    EXPECT_EQ(option.Caption(), "Apply to all Decision symbols");
    Show(named, [](standin::UserDriver& user) {
        user.Click("optApplyStyle(3)");
        user.Click("cmdOK");
    });
    EXPECT_EQ(named.AppliesTo(), 3);

    frmStyles unnamed;
    unnamed.InitializeSettings(12, "");
    EXPECT_FALSE(As<ui::OptionButton>(Control(unnamed.Form(), "optApplyStyle", 3)).Visible());
    Show(unnamed, [](standin::UserDriver& user) {
        // A hidden option cannot be clicked, and the script reports that as a failure.
        EXPECT_THROW(user.Click("optApplyStyle(3)"), standin::ScriptFailure);
        user.Click("cmdOK");
    });
}

TEST_F(StylesTest, CancelAfterChoosingAnOptionIsNoAnswer) {
    frmStyles picker;
    picker.InitializeSettings(5, "");
    Show(picker, [](standin::UserDriver& user) {
        user.Click("optApplyStyle(2)");
        user.MouseDown("picPanel(0)", 100, 100);
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(picker.OK());
    // The click set AppliesTo immediately and Cancel does not reset it, so only OK tells whether
    // the answer counts.
    EXPECT_EQ(picker.AppliesTo(), 2);
}

TEST_F(StylesTest, ClicksFollowTheEvenSplitOfThePaletteAndStayInsideTheGrid) {
    struct Case {
        double x, y;
        std::int16_t style;
    };
    // Row height 340 / 6 ≈ 56.667, so y 56.66 is row 0 and 56.67 row 1. Points outside are held to
    // the grid: (−3, 400) gives column 0, row 5, style 36, and (900, −50) column 6, row 0, style
    // 7.
    const Case cases[] = {{395, 339, 42}, {56.56, 0, 1},  {56.58, 0, 2}, {0, 56.66, 1},
                          {0, 56.67, 8},  {-3, 400, 36},  {900, -50, 7}};
    for (const Case& c : cases) {
        frmStyles picker;
        picker.InitializeSettings(0, "");
        Show(picker, [&](standin::UserDriver& user) {
            user.MouseDown("picPanel(0)", c.x, c.y);
            user.Click("cmdOK");
        });
        EXPECT_EQ(picker.StyleId(), c.style) << c.x << "," << c.y;
        const int row = (c.style - 1) / 7, column = (c.style - 1) % 7;
        EXPECT_EQ(Frames(Palette(picker, 0)), (std::vector<Frame>{FrameAt(row, column, kSelection)}));
    }
}

TEST_F(StylesTest, TheMaskCoversTheLastThemedRowBeforeVersion12) {
    struct Case {
        const char* version;
        bool mask, note;
    };
    const Case cases[] = {{"9.0", true, true},    {"10.0", true, false}, {"11.0", true, false},
                          {"12.0", false, false}, {"16.0", false, false}};
    for (const Case& c : cases) {
        // Restarts the host reporting the given version before the picker is built.
        RestartHost(c.version);
        frmStyles picker;
        picker.InitializeSettings(1, "");
        Show(picker, [&](standin::UserDriver& user) {
            EXPECT_EQ(Picture(picker.Form(), "picMask").Visible(), c.mask) << c.version;
            EXPECT_EQ(Control(picker.Form(), "lbl2000").AsControl().Visible(), c.note) << c.version;
            // Tab 1 never shows the mask, whatever the version.
            user.Click("lblTabText(1)");
            EXPECT_FALSE(Picture(picker.Form(), "picMask").Visible()) << c.version;
            user.Click("picTab(0)");
            EXPECT_EQ(Picture(picker.Form(), "picMask").Visible(), c.mask) << c.version;
            // Moving over a visible mask counts as leaving the palette and must not disturb the
            // answer.
            if (c.mask) user.MouseMove("picMask", 10, 10);
            user.Click("cmdOK");
        });
        EXPECT_EQ(picker.StyleId(), 1);
    }
}

TEST_F(StylesTest, TabsSwitchPalettesAndRedrawTheSelectionOnlyOnItsOwnTab) {
    frmStyles picker;
    picker.InitializeSettings(3, "");
    Show(picker, [&](standin::UserDriver& user) {
        ui::Form& form = picker.Form();
        auto& tab0 = Picture(form, "picTab", 0);
        auto& tab1 = Picture(form, "picTab", 1);
        // "Solid Fill Styles" at the left, "Themed Styles" raised to its right.
        EXPECT_DOUBLE_EQ(tab1.Left(), 5);
        EXPECT_DOUBLE_EQ(tab1.Width(), 122);
        EXPECT_DOUBLE_EQ(tab0.Left(), 130);
        // Tab 0 is raised (top 1, height 30) and tab 1 at normal size (top 4, height 25).
        EXPECT_DOUBLE_EQ(tab0.Top(), 1);
        EXPECT_DOUBLE_EQ(tab0.Height(), 30);
        EXPECT_DOUBLE_EQ(tab1.Top(), 4);
        EXPECT_DOUBLE_EQ(tab1.Height(), 25);
        EXPECT_TRUE(Control(form, "lblTabText", 0).AsControl().GetFont().bold);
        EXPECT_FALSE(Control(form, "lblTabText", 1).AsControl().GetFont().bold);

        user.Click("picTab(1)");
        EXPECT_TRUE(Palette(picker, 1).Visible());
        EXPECT_FALSE(Palette(picker, 0).Visible());
        EXPECT_DOUBLE_EQ(tab1.Top(), 1);
        EXPECT_DOUBLE_EQ(tab0.Top(), 4);
        // The selection, style 3, belongs to tab 0, so nothing is drawn on tab 1.
        EXPECT_TRUE(Frames(Palette(picker, 1)).empty());
        user.MouseDown("picPanel(1)", 70, 130);  // row 2, column 1: style 58
        // Column Int(70 / 56.57) = 1, row Int(130 / 56.67) = 2, cell 2 · 7 + 1 + 1 = 16 on tab 1,
        // so 42 + 16 = 58.
        EXPECT_EQ(picker.StyleId(), 58);

        user.Click("lblTabText(0)");
        // The selection now belongs to tab 1, so tab 0 shows no frame.
        EXPECT_TRUE(Frames(Palette(picker, 0)).empty());
        EXPECT_EQ(picker.StyleId(), 58);
        user.Click("lblTabText(1)");
        // Switching back redraws the selection on tab 1 at row 2, column 1.
        EXPECT_EQ(Frames(Palette(picker, 1)), (std::vector<Frame>{FrameAt(2, 1, kSelection)}));
        user.Click("cmdOK");
    });
    EXPECT_EQ(picker.StyleId(), 58);
    EXPECT_TRUE(EndsWith(PreviewSource(picker.Form()), StylePictures::SymbolPreviewFile(58)));
}

TEST_F(StylesTest, LeavingThePaletteTakesTheHoverFrameAwayAndKeepsTheSelection) {
    frmStyles picker;
    picker.InitializeSettings(0, "");
    Show(picker, [&](standin::UserDriver& user) {
        auto& palette = Palette(picker, 0);
        // Nothing selected and nothing hovered yet: the first move draws nothing.
        user.MouseMove("picPanel(0)", 100, 100);  // row 1, column 1
        EXPECT_TRUE(Frames(palette).empty());
        user.MouseMove("picPanel(0)", 150, 100);  // row 1, column 2
        // The earlier cell (1, 1) is erased and the new one hovered.
        EXPECT_EQ(Frames(palette), (std::vector<Frame>{FrameAt(1, 1, kErase), FrameAt(1, 2, kHover)}));
        // The palette runs from 6 to 6 + 396 = 402 pixels, so x 402 is its right edge; the frames
        // stay the same.
        user.MouseMove("", 402, 100);  // the window just past the palette's right edge: inside for the picker
        EXPECT_EQ(Frames(palette).size(), 2u);
        user.MouseMove("picOptions", 5, 5);
        // Over the options box the hover is erased; the preview stays hidden since nothing is
        // selected.
        EXPECT_EQ(Frames(palette).back(), FrameAt(1, 2, kErase));
        EXPECT_FALSE(Control(picker.Form(), "picSelected").AsControl().Visible());

        user.MouseDown("picPanel(0)", 10, 10);
        // (200, 200) is row 3, column 3, and (300, 300) row 5, column 5.
        user.MouseMove("picPanel(0)", 200, 200);  // off the selection: nothing on that move
        user.MouseMove("picPanel(0)", 300, 300);
        user.MouseMove("", 2, 2);  // the window's margin
        // The click's selection frame at (0, 0), then (3, 3) erased and (5, 5) hovered, then (5,
        // 5) erased at the margin.
        EXPECT_EQ(Frames(palette), (std::vector<Frame>{FrameAt(0, 0, kSelection), FrameAt(3, 3, kErase),
                                                      FrameAt(5, 5, kHover), FrameAt(5, 5, kErase)}));
        EXPECT_TRUE(Control(picker.Form(), "picSelected").AsControl().Visible());
        user.Click("cmdOK");
    });
    EXPECT_EQ(picker.StyleId(), 1);
}

TEST_F(StylesTest, AMissingPreviewIsLoggedAndEndsTheSetUp) {
    // Without preview 50 the list stops at 49, so style 50 has no picture.
    std::filesystem::remove(InstallFolder() + "/Styles/" + StylePictures::SymbolPreviewFile(50));
    frmStyles picker;
    picker.InitializeSettings(50, "Process");
    // The log line names module and method and carries the error number from the failing lookup.
    EXPECT_THAT(ReadFile(UserFolder() + "/error.log"), ::testing::HasSubstr("frmStyles.InitializeSettings; Error 35600"));
    // The fourth option and the shadow come after the preview.
    EXPECT_FALSE(Control(picker.Form(), "optApplyStyle", 3).AsControl().Visible());
    EXPECT_FALSE(Control(picker.Form(), "lineBottom1").AsControl().Visible());
    Show(picker, [](standin::UserDriver& user) { user.Click("cmdOK"); });
    // StyleId keeps 50 because it is set before the preview lookup fails.
    EXPECT_EQ(picker.StyleId(), 50);

    frmStyles earlier;
    earlier.InitializeSettings(49, "Process");
    // Preview 49 still exists, so setup runs to the end with the shadow and the fourth option.
    EXPECT_TRUE(Control(earlier.Form(), "lineBottom1").AsControl().Visible());
    EXPECT_TRUE(Control(earlier.Form(), "optApplyStyle", 3).AsControl().Visible());
}

TEST_F(StylesTest, ChooseAnswersOnlyAfterOkAndUnloadsThePickerEitherWay) {
    // Another picker serves as owner; Answer scripts whichever frmStyles opens modally next.
    frmStyles owner;
    struct Case {
        const char* shapeType;
        bool ok;
        int style, appliesTo;
    };
    const Case cases[] = {{"", true, 50, 2}, {"Decision", true, 9, 3}, {"Decision", false, 9, 1}};
    for (const Case& c : cases) {
        int unloads = 0;
        std::string fourthOption;
        Answer("frmStyles", [&](standin::UserDriver& user) {
            user.GetForm().Unloading.Connect([&] { ++unloads; });
            auto& option = As<ui::OptionButton>(user.Find("optApplyStyle(3)"));
            fourthOption = option.Visible() ? option.Caption() : "";
            if (c.ok) {
                testing::StylePickerAnswer(c.style, c.appliesTo)(user);
            } else {
                user.Click("optApplyStyle(" + std::to_string(c.appliesTo) + ")");
                user.Click("cmdCancel");
            }
        });
        // Starts as {7, 0} so the Cancel case shows Choose leaves it untouched, even though option
        // 1 was clicked.
        frmStyles::Choice choice{7, 0};
        EXPECT_EQ(frmStyles::Choose(owner, 12, c.shapeType, choice), c.ok) << c.shapeType;
        EXPECT_EQ(choice.style, c.ok ? c.style : 7) << c.shapeType;
        EXPECT_EQ(choice.appliesTo, c.ok ? c.appliesTo : 0) << c.shapeType;
        // Unloading fires exactly once, after OK and after Cancel alike.
        EXPECT_EQ(unloads, 1) << c.shapeType;
        EXPECT_EQ(fourthOption, std::string(c.shapeType).empty() ? "" : "Apply to all Decision symbols");
    }
}

TEST_F(StylesTest, RestyledRowsAreThoseTheApplyToOptionNames) {
    std::unique_ptr<ui::Form> form = platform::Current().controls->NewForm("frmGrid");
    ui::Grid& grid = platform::Current().controls->NewGrid(*form, "iGridShapes");
    grid.AddCol("symbol_id", "Symbol");
    grid.AddCol("style_id", "Style");
    // Row 3 is current: style 5 (picture 128) on a Decision (picture 62).
    const long styles[] = {128, 170, 128, 166, 128};
    const long symbols[] = {0, 62, 62, 0, 60};
    struct Case {
        std::int32_t appliesTo;
        frmStyles::StyleCell cell;
        std::vector<long> pictures;
    };
    const long n = 173;  // style 50
    // Option 2 restyles rows 1, 3 and 5 (picture 128), option 3 rows 2 and 3 (symbol 62), and the
    // unknown 4 changes nothing.
    const Case cases[] = {
        {0, frmStyles::StyleCell::kPicture, {128, 170, n, 166, 128}},
        {1, frmStyles::StyleCell::kPicture, {n, n, n, n, n}},
        {2, frmStyles::StyleCell::kPicture, {n, 170, n, 166, n}},
        {3, frmStyles::StyleCell::kPicture, {128, n, n, 166, 128}},
        {4, frmStyles::StyleCell::kPicture, {128, 170, 128, 166, 128}},
        {2, frmStyles::StyleCell::kPictureAndValue, {n, 170, n, 166, n}},
    };
    for (const Case& c : cases) {
        grid.Clear();
        for (long r = 1; r <= 5; ++r) {
            grid.AddRow();
            grid.SetCellIcon(r, "symbol_id", symbols[r - 1]);
            grid.SetCellIcon(r, "style_id", styles[r - 1]);
            grid.SetCellValue(r, "style_id", styles[r - 1]);
        }
        frmStyles::RestyleRows(grid, 3, {50, c.appliesTo}, c.cell);
        for (long r = 1; r <= 5; ++r) {
            const long picture = c.pictures[static_cast<std::size_t>(r - 1)];
            EXPECT_EQ(grid.CellIcon(r, "style_id"), picture) << c.appliesTo << " row " << r;
            // With kPicture the value keeps its old number; with kPictureAndValue it follows the
            // picture.
            const long value = c.cell == frmStyles::StyleCell::kPictureAndValue ? picture : styles[r - 1];
            EXPECT_EQ(grid.CellValue(r, "style_id").ToDouble(), value) << c.appliesTo << " row " << r;
            // The symbol column never changes, whatever the option.
            EXPECT_EQ(grid.CellIcon(r, "symbol_id"), symbols[r - 1]);
        }
    }
}

}  // namespace
}  // namespace quillfen
