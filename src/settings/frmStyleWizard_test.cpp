#include "settings/frmStyleWizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "platform/Platform.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StylePictures.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/shapes/StandinShape.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
#include "support/DrawnFlowchart.h"
#include "support/PickerAnswers.h"
#include "support/StandinTest.h"

namespace quillfen {

// Dereferences the dialog's control pointers without a check, so use it only on a constructed
// dialog.
class frmStyleWizardAccess {
public:
    static ui::Grid& Grid(frmStyleWizard& d) { return *d.iGridShapes; }
    static ui::Label& Sample(frmStyleWizard& d) { return *d.lblCurrentFont; }
};

namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;
using standin::UserDriver;
using testing::AnswerLinePicker;
using testing::AnswerStylePicker;
using testing::PictureSource;

// The size check comes first, so the offset passed to compare cannot wrap below zero. Preview
// sources are matched on their trailing file name only.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What OK may change on a shape, to tell touched shapes from untouched ones.
struct Look {
    // Stays 0 for a shape with no AutoShape type, because LookOf swallows that read's exception.
    long autoShapeType = 0;
    float lineWeight = 0;
    long lineColour = 0;
    long dash = 0;
    std::string font;
    // The defaulted equality compares every member, so EXPECT_EQ on two looks fails if any one
    // field differs.
    bool operator==(const Look&) const = default;
};

// RestartHost gives a fresh sheet for a given spreadsheet version; the loops over cases use it so
// that each case starts empty.
class frmStyleWizardTest : public testing::StandinTest {
protected:
    excel::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }

    // Each new shape is placed 70 points right of the last, by the current shape count: the first
    // at 20, the second at 90. It is styled with a freshly loaded configuration, so GetShapeStyle
    // can read the style back later. Text is set only when given, so a textless shape lists an
    // empty text cell.
    ShapePtr Symbol(long type, const std::string& name, long style, const std::string& text = "") {
        ShapePtr s = Shapes().AddShape(type, 20.0f + 70 * static_cast<float>(Shapes().Count()), 20, 60, 30);
        s->SetName(name);
        if (!text.empty()) s->TextFrame().Characters()->SetText(text);
        CConfig config;
        config.LoadConfigData();
        CShapeFormatter formatter;
        formatter.SetStyleWizardFormatSettings(s, config, static_cast<std::int16_t>(style));
        return s;
    }
    ShapePtr Reported(ShapePtr s, long type) {
        dynamic_cast<standin::StandinShape&>(*s).SetReportedType(type);
        return s;
    }
    // Reads the style number back through the same formatter that Symbol uses, so tests compare
    // style numbers rather than pictures.
    static long StyleOf(const ShapePtr& s) {
        CShapeFormatter formatter;
        return formatter.GetShapeStyle(s);
    }
    // Reading an AutoShape type or a font throws for lines, connectors and similar shapes. The
    // empty catches leave those fields at their defaults, so such shapes can still be compared.
    static Look LookOf(excel::Shape& s) {
        Look look;
        try {
            look.autoShapeType = s.AutoShapeType();
        } catch (...) {
        }
        look.lineWeight = s.Line().Weight();
        look.lineColour = s.Line().ForeColor().RGB();
        look.dash = s.Line().DashStyle();
        try {
            look.font = s.TextFrame().Characters()->Font().Name();
        } catch (...) {
        }
        return look;
    }
    // A dialog built after this starts from the changed values. The file read by ConfigFile after
    // this becomes the baseline that tests expect to find unchanged.
    void StoreConfig(const std::function<void(CConfig&)>& change) {
        CConfig config;
        config.LoadConfigData();
        change(config);
        config.StoreConfigData();
    }

    // The script is used for the next dialog shown under that name, so queue it before the action
    // that opens the dialog.
    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue(dialog, std::move(script));
    }
    // The script runs while ShowModal is active. Every script in these tests ends by clicking OK
    // or Cancel.
    void Show(frmStyleWizard& dlg, standin::DialogHost::Script script) {
        Answer("frmStyleWizard", std::move(script));
        dlg.ShowModal();
    }

    static std::string PreviewSource(frmStyleWizard& dlg) { return PictureSource(dlg, "picCurrentStyle"); }

    // Grid rows are numbered from 1. Collects one column's icon index per row, in row order.
    static std::vector<long> Icons(frmStyleWizard& dlg, const char* key) {
        ui::Grid& grid = frmStyleWizardAccess::Grid(dlg);
        std::vector<long> icons;
        for (long r = 1; r <= grid.RowCount(); ++r) icons.push_back(grid.CellIcon(r, key));
        return icons;
    }
    static std::vector<std::string> Texts(frmStyleWizard& dlg, const char* key) {
        ui::Grid& grid = frmStyleWizardAccess::Grid(dlg);
        std::vector<std::string> texts;
        for (long r = 1; r <= grid.RowCount(); ++r) texts.push_back(grid.CellText(r, key));
        return texts;
    }
    // Read before and after a run to show that the dialog never writes the configuration file.
    std::string ConfigFile() { return ReadFile(UserFolder() + "/quillfen.cfg"); }
};

// A sheet with every kind of shape: only top-level AutoShapes and callouts
// of a real AutoShape type get rows, template shapes included.
TEST_F(frmStyleWizardTest, ListsTopLevelAutoShapesAndCalloutsWithTheirTypeAndStyle) {
    // The textbox, line, connector, the shape reported as 13, and the group with its inner
    // AutoShapes must all be skipped, leaving four rows, template shape included.
    Symbol(61, "Start", 5, "Receive order");
    Symbol(63, "Decide", 50, "In stock?");
    Reported(Symbol(106, "Note", 12, "Call back"), 2);
    Shapes().AddTextbox(1, 10, 200, 60, 30)->SetName("Box");
    Shapes().AddLine(10, 300, 80, 300)->SetName("Rule");
    Shapes().AddConnector(1, 10, 320, 80, 320)->SetName("Flow");
    Reported(Symbol(1, "Photo", 43), 13);
    Symbol(1, "Inner1", 3);
    Symbol(4, "Inner2", 3);
    Shapes().Range({"Inner1", "Inner2"})->Group()->SetName("Key");
    Symbol(69, "TEMPLATE_Title", 20);

    frmStyleWizard dlg;
    ui::Grid& grid = frmStyleWizardAccess::Grid(dlg);
    EXPECT_EQ(Texts(dlg, "shape_name"), (std::vector<std::string>{"Start", "Decide", "Note", "TEMPLATE_Title"}));
    EXPECT_EQ(Texts(dlg, "shape_text"), (std::vector<std::string>{"Receive order", "In stock?", "Call back", ""}));
    // Symbol icons are the built shape type less one: 61 gives 60, 63 gives 62, 69 gives 68. Note
    // gives 105 from its built type 106, not from the reported 2.
    EXPECT_EQ(Icons(dlg, "symbol_id"), (std::vector<long>{60, 62, 105, 68}));
    // Style icons are the style number plus 123, after the symbol icons: style 5 gives 128, 50
    // gives 173, 12 gives 135 and 20 gives 143.
    EXPECT_EQ(Icons(dlg, "style_id"), (std::vector<long>{128, 173, 135, 143}));
    for (long r = 1; r <= grid.RowCount(); ++r) {
        // Each cell's value mirrors its icon, so the value read at OK matches the picture shown.
        EXPECT_EQ(grid.CellValue(r, "symbol_id").ToDouble(), grid.CellIcon(r, "symbol_id"));
        EXPECT_EQ(grid.CellValue(r, "style_id").ToDouble(), grid.CellIcon(r, "style_id"));
    }
    EXPECT_EQ(grid.ColHeader(1), "Text");
    EXPECT_EQ(grid.ColHeader(2), "Symbol (click to change)");
    EXPECT_EQ(grid.ColHeader(3), "Style (click to change)");
    EXPECT_FALSE(grid.ColVisible("shape_name"));
    EXPECT_EQ(grid.DefaultRowHeight(), 33);
    EXPECT_TRUE(grid.Redraw());
    EXPECT_EQ(grid.CurRow(), 1);
    // The first row's style is previewed.
    EXPECT_TRUE(EndsWith(PreviewSource(dlg), StylePictures::SymbolPreviewFile(5))) << PreviewSource(dlg);
    EXPECT_EQ(dlg.Form().Caption(), "Style Wizard");
}

// Expected icon order is 60 to 87, then 32 to 59, then 88 to 122, then 0 to 31. That is 28 + 28 +
// 35 + 32 = 123 items. Icon 123, type 124, never appears.
TEST_F(frmStyleWizardTest, SymbolComboListsFlowchartSymbolsFirstAndNoType124) {
    Symbol(61, "Start", 5);
    frmStyleWizard dlg;
    const auto items = frmStyleWizardAccess::Grid(dlg).ComboItems("Symbols");
    ASSERT_EQ(items.size(), 123u);
    EXPECT_EQ(items.front().icon, 60);
    EXPECT_EQ(items[27].icon, 87);
    EXPECT_EQ(items[28].icon, 32);
    EXPECT_EQ(items[56].icon, 88);
    EXPECT_EQ(items[90].icon, 122);
    EXPECT_EQ(items[91].icon, 0);
    EXPECT_EQ(items.back().icon, 31);
    for (const auto& item : items) {
        EXPECT_EQ(item.text, "");
        EXPECT_EQ(item.value.ToDouble(), item.icon);
        EXPECT_NE(item.icon, 123);
    }
}

// Style icons run from 124 to 207, that is styles 1 to 84. Before version 12 the seven styles 36
// to 42, icons 159 to 165, are left out, giving 77 items.
TEST_F(frmStyleWizardTest, StyleComboOmitsThemedStyles36To42BeforeVersion12) {
    struct Case {
        std::string version;
        std::size_t count;
        bool has36to42;
    };
    for (const Case& c : {Case{"11.0", 77, false}, Case{"12.0", 84, true}, Case{"16.0", 84, true}}) {
        RestartHost(c.version);
        Symbol(61, "Start", 5);
        frmStyleWizard dlg;
        const auto items = frmStyleWizardAccess::Grid(dlg).ComboItems("ShapeStyles");
        ASSERT_EQ(items.size(), c.count) << c.version;
        bool has = false;
        for (const auto& item : items) has |= item.icon >= 36 + 123 && item.icon <= 42 + 123;
        EXPECT_EQ(has, c.has36to42) << c.version;
        EXPECT_EQ(items.front().icon, 124);
        EXPECT_EQ(items.back().icon, 207);
    }
}

// An edit to the text column is refused, so the shape keeps its text, while a symbol edit is
// accepted. Selecting row 2 previews its style 50. Choosing icon 153 previews style 30 at once,
// before OK.
TEST_F(frmStyleWizardTest, TextEditsAreRefusedAndStyleChoicesPreviewAtOnce) {
    Symbol(61, "Start", 5, "Receive order");
    Symbol(63, "Decide", 50, "In stock?");
    frmStyleWizard dlg;
    std::string afterSelect, afterPick;
    long textResult = -1, symbolResult = -1;
    Show(dlg, [&](UserDriver& user) {
        textResult = user.Cell("iGridShapes", 1, "shape_text", "Typed");
        user.Row("iGridShapes", 2);
        afterSelect = PreviewSource(dlg);
        symbolResult = user.Cell("iGridShapes", 2, "symbol_id", "66");
        user.Cell("iGridShapes", 2, "style_id", std::to_string(30 + 123));
        afterPick = PreviewSource(dlg);
        user.Click("cmdCancel");
    });
    EXPECT_EQ(textResult, ui::kCommitRefuse);
    EXPECT_EQ(symbolResult, ui::kCommitAccept);
    EXPECT_TRUE(EndsWith(afterSelect, StylePictures::SymbolPreviewFile(50))) << afterSelect;
    EXPECT_TRUE(EndsWith(afterPick, StylePictures::SymbolPreviewFile(30))) << afterPick;
    EXPECT_EQ(Shapes().Item("Start")->TextFrame().Characters()->Text(), "Receive order");
}

// appliesTo 0 changes only the current row 1; 1 changes every row; 2 changes the rows that share
// row 1's style 5, which are rows 1 and 3. A cancelled picker leaves every icon as it was.
TEST_F(frmStyleWizardTest, StylePickerChangesOneAllOrSameStyleRowsPicturesOnly) {
    struct Case {
        int appliesTo;  // -1: the picker is cancelled
        std::vector<long> icons;
        std::string preview;
    };
    // a, b and n are the style icons of styles 5, 50 and 20.
    const long a = 5 + 123, b = 50 + 123, n = 20 + 123;
    const Case cases[] = {
        {0, {n, b, a}, StylePictures::SymbolPreviewFile(20)},
        {1, {n, n, n}, StylePictures::SymbolPreviewFile(20)},
        {2, {n, b, n}, StylePictures::SymbolPreviewFile(20)},
        {-1, {a, b, a}, StylePictures::SymbolPreviewFile(5)},
    };
    for (const Case& c : cases) {
        RestartHost("16.0");
        Symbol(61, "One", 5);
        Symbol(63, "Two", 50);
        Symbol(67, "Three", 5);
        frmStyleWizard dlg;
        if (c.appliesTo >= 0)
            AnswerStylePicker(host(), 20, c.appliesTo);
        else
            Answer("frmStyles", [](UserDriver& user) { user.Click("cmdCancel"); });
        std::string preview;
        Show(dlg, [&](UserDriver& user) {
            user.Click("cmdChangeStyle");
            preview = PreviewSource(dlg);
            user.Click("cmdCancel");
        });
        EXPECT_EQ(Icons(dlg, "style_id"), c.icons) << c.appliesTo;
        EXPECT_TRUE(EndsWith(preview, c.preview)) << c.appliesTo << " " << preview;
        ui::Grid& grid = frmStyleWizardAccess::Grid(dlg);
        // Row 1's cell value stays at a in every case, so the picker changes the icons and the
        // preview but not the stored value.
        EXPECT_EQ(grid.CellValue(1, "style_id").ToDouble(), a) << c.appliesTo;
    }
}

// Row 1 changes to icon 62, that is type 63, and row 2 changes to style 30. Plain is left alone in
// the grid and keeps its type, style and font. The chosen font reaches the listed symbols' text,
// and line style 9 reaches the line and the connector. The textbox and the shapes inside the group
// keep their look, and the configuration file is not written.
TEST_F(frmStyleWizardTest, OkRetypesAndRestylesEveryRowAndFormatsLinesWithTheChosenFontAndLineStyle) {
    ShapePtr start = Symbol(61, "Start", 5, "Receive order");
    ShapePtr decide = Symbol(63, "Decide", 50, "In stock?");
    ShapePtr plain = Symbol(1, "Plain", 9);
    const std::string plainFont = LookOf(*plain).font;
    ShapePtr flow = Shapes().AddConnector(1, 10, 320, 80, 320);
    ShapePtr rule = Shapes().AddLine(10, 300, 80, 300);
    ShapePtr box = Shapes().AddTextbox(1, 10, 200, 60, 30);
    box->TextFrame().Characters()->SetText("note");
    Symbol(1, "Inner1", 3);
    Symbol(4, "Inner2", 3);
    ShapePtr group = Shapes().Range({"Inner1", "Inner2"})->Group();
    const Look boxBefore = LookOf(*box);
    const Look innerBefore = LookOf(*Shapes().Item("Inner1"));
    const std::string configBefore = ConfigFile();

    // Both answers are queued before the dialog opens, so they are waiting when the font and line
    // style buttons are clicked.
    standin::CommonDialogsOf(host()).QueueFont(ui::FontChoice{"Arial", 12, true, false});
    AnswerLinePicker(host(), 9);
    frmStyleWizard dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Click("cmdChangeFont");
        user.Click("cmdChangeFlowlineStyle");
        user.Cell("iGridShapes", 1, "symbol_id", "62");  // Alternate Process
        user.Cell("iGridShapes", 2, "style_id", std::to_string(30 + 123));
        user.Click("cmdOK");
    });
    EXPECT_TRUE(dlg.OK());
    EXPECT_EQ(start->AutoShapeType(), 63);
    EXPECT_EQ(StyleOf(start), 5);
    EXPECT_EQ(decide->AutoShapeType(), 63);
    EXPECT_EQ(StyleOf(decide), 30);
    EXPECT_EQ(plain->AutoShapeType(), 1);
    EXPECT_EQ(StyleOf(plain), 9);
    EXPECT_EQ(start->TextFrame().Characters()->Font().Name(), "Arial");
    EXPECT_TRUE(decide->TextFrame().Characters()->Font().Bold());
    EXPECT_EQ(LookOf(*plain).font, plainFont);
    const testing::LineLook line = testing::LineLookOf(Shapes(), 9);
    EXPECT_EQ(LookOf(*rule).lineWeight, line.weight);
    EXPECT_EQ(LookOf(*rule).lineColour, line.colour);
    EXPECT_EQ(LookOf(*flow).lineWeight, line.weight);
    EXPECT_EQ(LookOf(*flow).lineColour, line.colour);
    EXPECT_EQ(LookOf(*box), boxBefore);
    EXPECT_EQ(LookOf(*Shapes().Item("Inner1")), innerBefore);
    EXPECT_EQ(ConfigFile(), configBefore);
}

// The font, the line style and a row are all changed, yet Cancel leaves the shapes, the line and
// the configuration file unchanged.
TEST_F(frmStyleWizardTest, CancelLeavesTheSheetAndTheConfigurationAsTheyWere) {
    ShapePtr start = Symbol(61, "Start", 5, "Receive order");
    ShapePtr rule = Shapes().AddLine(10, 300, 80, 300);
    const Look startBefore = LookOf(*start), ruleBefore = LookOf(*rule);
    const std::string configBefore = ConfigFile();
    standin::CommonDialogsOf(host()).QueueFont(ui::FontChoice{"Arial", 12, true, false});
    AnswerLinePicker(host(), 9);
    frmStyleWizard dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Click("cmdChangeFont");
        user.Click("cmdChangeFlowlineStyle");
        user.Cell("iGridShapes", 1, "symbol_id", "62");
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(LookOf(*start), startBefore);
    EXPECT_EQ(StyleOf(start), 5);
    EXPECT_EQ(LookOf(*rule), ruleBefore);
    EXPECT_EQ(ConfigFile(), configBefore);
}

// A size the spreadsheet cannot set on a shape's text is refused when the
// font dialog returns it, saying the range: the symbols keep the stored size,
// where before they came out in the spreadsheet's default size. The sizes at
// both ends of the range are drawn.
TEST_F(frmStyleWizardTest, AFontSizeTheSpreadsheetCannotSetIsRefusedAndTheStoredSizeKept) {
    // 500 and 409.5 are refused, and the stored 10-point Tahoma is kept. 409 and 1, the two ends
    // of the allowed range, are drawn as chosen.
    const struct {
        float size;
        float drawn;
        bool refused;
    } cases[] = {{500.0f, 10.0f, true}, {409.5f, 10.0f, true}, {409.0f, 409.0f, false}, {1.0f, 1.0f, false}};
    StoreConfig([](CConfig& c) {
        c.FontName = "Tahoma";
        c.FontSize = 10;
    });
    const std::string configBefore = ConfigFile();
    ShapePtr start = Symbol(61, "Start", 5, "Receive order");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Counted per case, so that the size check below counts only the box raised by this case.
        const size_t boxesBefore = host().Journal().OfKind("msgbox").size();
        standin::CommonDialogsOf(host()).QueueFont(ui::FontChoice{"Arial", c.size, false, false});
        // A refused size raises one message box, answered here by its title.
        if (c.refused) host().Boxes().Queue(ui::vbOK, "Invalid Font Size");
        frmStyleWizard dlg;
        ui::Label& sample = frmStyleWizardAccess::Sample(dlg);
        Show(dlg, [&](UserDriver& user) {
            user.Click("cmdChangeFont");
            user.Click("cmdOK");
        });
        EXPECT_FLOAT_EQ(start->TextFrame().Characters()->Font().Size(), c.drawn);
        EXPECT_EQ(start->TextFrame().Characters()->Font().Name(), c.refused ? "Tahoma" : "Arial");
        // The sample label follows the same rule, showing the stored size when the chosen one is
        // refused.
        EXPECT_EQ(sample.GetFont().size, c.drawn);
        const auto boxes = host().Journal().OfKind("msgbox");
        ASSERT_EQ(boxes.size(), boxesBefore + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(boxes.back().title, "Invalid Font Size");
            // The number is built with VbRules::CStr, so the expected text matches however the
            // dialog formats c.size.
            EXPECT_EQ(boxes.back().text, "Quillfen cannot use a font size of " + VbRules::CStr(c.size) +
                                             " points.\r\nPlease choose a size from 1 to 409 points.");
        }
    }
    // Accepted and refused fonts alike serve only the run; the configuration file is the same
    // after all four cases.
    EXPECT_EQ(ConfigFile(), configBefore);
}

// A cancelled font dialog, queued as nullopt, changes neither the tooltip nor the sample. The
// chosen italic 24-point Arial then makes the sample taller, and it grows upward so that its
// bottom edge stays where it was.
TEST_F(frmStyleWizardTest, FontSampleKeepsItsBottomEdgeAndNamesTheFont) {
    StoreConfig([](CConfig& c) {
        c.FontName = "Tahoma";
        c.FontSize = 10.5f;
    });
    Symbol(61, "Start", 5, "Receive order");
    frmStyleWizard dlg;
    ui::Label& sample = frmStyleWizardAccess::Sample(dlg);
    const double bottom = sample.Top() + sample.Height();
    EXPECT_EQ(sample.ToolTipText(), "Tahoma, 10.5pt");
    EXPECT_EQ(sample.GetFont().size, 10.5);
    EXPECT_EQ(sample.Caption(), "Sample Text");

    auto& fonts = standin::CommonDialogsOf(host());
    fonts.QueueFont(std::nullopt);
    fonts.QueueFont(ui::FontChoice{"Arial", 24, false, true});
    double cancelledTip = 0;
    std::string tipAfterCancel;
    Show(dlg, [&](UserDriver& user) {
        user.Click("cmdChangeFont");
        tipAfterCancel = sample.ToolTipText();
        cancelledTip = sample.Height();
        user.Click("cmdChangeFont");
        user.Click("cmdCancel");
    });
    EXPECT_EQ(tipAfterCancel, "Tahoma, 10.5pt");
    EXPECT_EQ(sample.ToolTipText(), "Arial, 24 pt");
    EXPECT_EQ(sample.GetFont().name, "Arial");
    EXPECT_TRUE(sample.GetFont().italic);
    EXPECT_GT(sample.Height(), cancelledTip);
    EXPECT_DOUBLE_EQ(sample.Top() + sample.Height(), bottom);
    // Two clicks make two requests. The first opens on the stored font name with a size range of 8
    // to 72.
    ASSERT_EQ(fonts.FontRequests().size(), 2u);
    const ui::FontRequest& request = fonts.FontRequests().front();
    EXPECT_EQ(request.flags, 3);
    EXPECT_EQ(request.minSize, 8);
    EXPECT_EQ(request.maxSize, 72);
    EXPECT_EQ(request.name, "Tahoma");
}

// Shapes may share a name; each row still acts on the shape it was listed from.
TEST_F(frmStyleWizardTest, RowsKeepTheirOwnShapeWhenNamesAreShared) {
    // Both shapes are named Twin. Changing row 2 to icon 66 retypes only the second shape, to 67,
    // while the first keeps type 61 and style 5.
    ShapePtr first = Symbol(61, "Twin", 5);
    ShapePtr second = Symbol(63, "Twin", 50);
    frmStyleWizard dlg;
    Show(dlg, [&](UserDriver& user) {
        user.Cell("iGridShapes", 2, "symbol_id", "66");
        user.Click("cmdOK");
    });
    EXPECT_EQ(first->AutoShapeType(), 61);
    EXPECT_EQ(StyleOf(first), 5);
    EXPECT_EQ(second->AutoShapeType(), 67);
    EXPECT_EQ(StyleOf(second), 50);
}

TEST_F(frmStyleWizardTest, WithoutListedShapesOkStillFormatsTheLines) {
    // With no listable shape the grid is empty and there is no style preview. OK still restyles
    // the line with the stored line style 14, which the line preview shows.
    ShapePtr rule = Shapes().AddLine(10, 300, 80, 300);
    Shapes().AddTextbox(1, 10, 200, 60, 30);
    StoreConfig([](CConfig& c) { c.FlowLineStyle = 14; });
    frmStyleWizard dlg;
    EXPECT_EQ(frmStyleWizardAccess::Grid(dlg).RowCount(), 0);
    EXPECT_EQ(PreviewSource(dlg), "");
    EXPECT_TRUE(EndsWith(PictureSource(dlg, "picFlowLineStyle"), StylePictures::LinePreviewFile(14)));
    Show(dlg, [&](UserDriver& user) { user.Click("cmdOK"); });
    const testing::LineLook line = testing::LineLookOf(Shapes(), 14);
    EXPECT_EQ(LookOf(*rule).lineWeight, line.weight);
    EXPECT_EQ(LookOf(*rule).lineColour, line.colour);
}

// A row whose shape has gone ends the run there, as logged; the dialog
// still closes with its objects released and the default pointer back.
TEST_F(frmStyleWizardTest, AFailingRowEndsTheRunAndTheDialogStillCloses) {
    // All three rows get style 20, icon 143, and then Gone is deleted before OK. The run styles
    // First, stops at row 2, and never reaches Last or the line.
    ShapePtr first = Symbol(61, "First", 5);
    ShapePtr gone = Symbol(63, "Gone", 5);
    ShapePtr last = Symbol(67, "Last", 5);
    ShapePtr rule = Shapes().AddLine(10, 300, 80, 300);
    const Look ruleBefore = LookOf(*rule);
    frmStyleWizard dlg;
    Show(dlg, [&](UserDriver& user) {
        for (long row = 1; row <= 3; ++row) user.Cell("iGridShapes", row, "style_id", std::to_string(20 + 123));
        gone->Delete();
        user.Click("cmdOK");
    });
    EXPECT_FALSE(dlg.Form().Visible());
    // MousePointer 0 is the default pointer, which is restored even after the failed run.
    EXPECT_EQ(dlg.Form().MousePointer(), 0);
    EXPECT_EQ(StyleOf(first), 20);
    EXPECT_EQ(StyleOf(last), 5);
    EXPECT_EQ(LookOf(*rule), ruleBefore);
    EXPECT_NE(ReadFile(UserFolder() + "/error.log").find("frmStyleWizard.RunStyleWizard"), std::string::npos);
}

}  // namespace
}  // namespace quillfen
