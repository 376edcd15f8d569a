#include "wizard/frmFlowchartWizard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/standin/Application.h"
#include "platform/standin/Host.h"
#include "platform/standin/Worksheet.h"
#include "platform/standin/ui/DialogHost.h"
#include "platform/standin/ui/UiStandins.h"
#include "platform/standin/ui/UserDriver.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextBox.h"
#include "shapes/CFlowLineAdder.h"
#include "support/StandinTest.h"

namespace quillfen {

class frmFlowchartWizardAccess {
public:
    static ui::Grid& Grid(frmFlowchartWizard& d) { return *d.iGridShapes; }
    static ui::TextBox& Box(frmFlowchartWizard& d, int side) {
        ui::TextBox* boxes[] = {d.txtTopBranchLabel, d.txtRightBranchLabel, d.txtBottomBranchLabel,
                                d.txtLeftBranchLabel};
        return *boxes[side];
    }
};

namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;
using standin::UserDriver;
using Access = frmFlowchartWizardAccess;

class frmFlowchartWizardTest : public testing::StandinTest {
protected:
    excel::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    excel::Shapes& Shapes() { return Sheet().Shapes(); }
    void Put(const std::string& cell, const std::string& text) { Sheet().Range(cell).SetValue(text.c_str()); }
    void Put(const std::map<std::string, std::string>& cells) {
        for (const auto& [cell, text] : cells) Put(cell, text);
    }
    void Show(frmFlowchartWizard& dlg, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue("frmFlowchartWizard", std::move(script));
        dlg.ShowModal();
    }
    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue(dialog, std::move(script));
    }
    void StoreConfig(const std::function<void(CConfig&)>& change) {
        CConfig config;
        config.LoadConfigData();
        change(config);
        config.StoreConfigData();
    }

    static std::vector<std::string> Column(frmFlowchartWizard& dlg, const char* key) {
        ui::Grid& grid = Access::Grid(dlg);
        std::vector<std::string> out;
        for (long r = 1; r <= grid.RowCount(); ++r) out.push_back(grid.CellValue(r, key).ToText());
        return out;
    }
    static std::vector<long> Icons(frmFlowchartWizard& dlg, const char* key) {
        ui::Grid& grid = Access::Grid(dlg);
        std::vector<long> out;
        for (long r = 1; r <= grid.RowCount(); ++r) out.push_back(grid.CellIcon(r, key));
        return out;
    }

    std::vector<ShapePtr> Symbols() {
        std::vector<ShapePtr> out;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            ShapePtr s = Shapes().Item(i);
            if (s->Type() == 1 && !s->Connector()) out.push_back(s);
        }
        return out;
    }
    std::vector<ShapePtr> Connectors() {
        std::vector<ShapePtr> out;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Connector()) out.push_back(Shapes().Item(i));
        return out;
    }
    static std::string Text(const ShapePtr& s) { return s->TextFrame().Characters()->Text(); }
    // The side of a symbol a connection site lies on.
    static std::string Side(const ShapePtr& s, long site) {
        const char* names[] = {"top", "right", "bottom", "left"};
        for (std::int32_t side = 0; side < 4; ++side)
            if (CFlowLineAdder::GetConnectionPoint(static_cast<std::int16_t>(s->AutoShapeType()), side) == site)
                return names[side];
        return "site " + std::to_string(site);
    }
    // Which symbols a connector joins and on which sides.
    static std::string Ends(const ShapePtr& c) {
        excel::ConnectorFormat& f = c->ConnectorFormat();
        return Text(f.BeginConnectedShape()) + "/" + Side(f.BeginConnectedShape(), f.BeginConnectionSite()) +
               " -> " + Text(f.EndConnectedShape()) + "/" + Side(f.EndConnectedShape(), f.EndConnectionSite());
    }
    // Everything a user could see of the cells and the drawing.
    std::string Snapshot() {
        std::string out;
        excel::Range used = Sheet().UsedRange();
        for (long r = 1; r <= used.Row() + used.RowsCount(); ++r)
            for (long c = 1; c <= used.Column() + used.ColumnsCount(); ++c) {
                const std::string t = Sheet().Cells(r, c).Text();
                if (!t.empty()) out += excel::Range::ColumnLetters(c) + std::to_string(r) + "=" + t + ";";
            }
        out += "shapes=" + std::to_string(Shapes().Count());
        out += ";width=" + std::to_string(Sheet().Cells(1, 1).ColumnWidth());
        out += ";height=" + std::to_string(Sheet().Cells(1, 1).RowHeight());
        return out;
    }
};

TEST_F(frmFlowchartWizardTest, ReadsEveryNonBlankCellColumnByColumnWithSymbolStyleLinksAndBranchTexts) {
    Put({{"B2", "Receive order"}, {"B5", "D: is it in stock"}, {"D3", "Ship"}, {"C4", "   "}, {"F9", "12"}});
    frmFlowchartWizard dlg;
    ui::Grid& grid = Access::Grid(dlg);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(Column(dlg, "celladdress"), (std::vector<std::string>{"B2", "B5", "D3", "F9"}));
    EXPECT_EQ(Column(dlg, "entry_id"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(dlg, "entry"), (std::vector<std::string>{"Receive order", "Is it in stock", "Ship", "12"}));
    EXPECT_EQ(Icons(dlg, "symbol_id"), (std::vector<long>{60, 62, 60, 73}));
    EXPECT_EQ(Icons(dlg, "style_id"), (std::vector<long>{166, 166, 166, 166}));
    // B2 leads to B5 below it; D3 is not linked from B5.
    // An Arrow To that never got a value is empty, which counts as none.
    EXPECT_EQ(Column(dlg, "connect1"), (std::vector<std::string>{"2", "", "0", "0"}));
    EXPECT_EQ(Column(dlg, "connect2"), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(grid.CellText(1, "connect1"), "  2  ");
    EXPECT_EQ(grid.CellText(3, "connect1"), " ");
    for (long r = 1; r <= 4; ++r) {
        EXPECT_EQ(grid.CellText(r, "branchright"), "No");
        EXPECT_EQ(grid.CellText(r, "branchbottom"), "Yes");
        EXPECT_EQ(grid.CellText(r, "branchtop"), "");
        EXPECT_EQ(grid.CellText(r, "updated"), "False");
        EXPECT_EQ(grid.RowHeight(r), 33);
    }
    // Columns 2, 4 and 6 spread 12 apart (widest symbol 8), then moved to
    // start at column 3 and row 3.
    EXPECT_EQ(Column(dlg, "target_column"), (std::vector<std::string>{"3", "3", "15", "27"}));
    EXPECT_EQ(Column(dlg, "target_row"), (std::vector<std::string>{"3", "6", "4", "10"}));
    EXPECT_EQ(grid.CurRow(), 1);
    EXPECT_EQ(grid.CurCol(), 4);
    EXPECT_TRUE(grid.Redraw());

    const char* headers[] = {"#", "Symbol", "Style", "Text", "Arrow To (1)", "Arrow To (2)", "Arrow To (3)",
                             "BranchTop", "BranchRight", "BranchBottom", "BranchLeft", "CellAddress", "ShapeName",
                             "TargetColumn", "TargetRow", "Updated"};
    ASSERT_EQ(grid.ColCount(), 16);
    for (long c = 1; c <= 16; ++c) {
        EXPECT_EQ(grid.ColHeader(c), headers[c - 1]);
        EXPECT_EQ(grid.ColVisible(c), c <= 7) << c;
    }
    EXPECT_EQ(dlg.Form().Caption(), " Text to Flowchart Wizard");
    // Reading changed nothing.
    EXPECT_EQ(Sheet().Range("B5").Text(), "D: is it in stock");
    EXPECT_EQ(Shapes().Count(), 0);
}

TEST_F(frmFlowchartWizardTest, EntriesListNumbersEveryEntryAndPadsOneDigitNumbersMore) {
    for (int r = 1; r <= 12; ++r) Put("C" + std::to_string(r + 1), "Step " + std::to_string(r));
    frmFlowchartWizard dlg;
    const auto items = Access::Grid(dlg).ComboItems("Entries");
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items[0].text, " ");
    EXPECT_EQ(items[0].value.ToDouble(), 0);
    EXPECT_EQ(items[1].text, "  1  ");
    EXPECT_EQ(items[9].text, "  9  ");
    EXPECT_EQ(items[10].text, " 10  ");
    EXPECT_EQ(items[12].text, " 12  ");
    EXPECT_EQ(items[12].value.ToDouble(), 12);
    EXPECT_EQ(Access::Grid(dlg).ComboItems("Symbols").size(), 123u);
    EXPECT_EQ(Access::Grid(dlg).ComboItems("ShapeStyles").size(), 84u);
}

TEST_F(frmFlowchartWizardTest, CellsOfBlanksOnlyGiveAnEmptyGridAndOkJustCloses) {
    Put({{"B2", "  "}, {"C7", " "}});
    const std::string before = Snapshot();
    frmFlowchartWizard dlg;
    EXPECT_EQ(Access::Grid(dlg).RowCount(), 0);
    EXPECT_EQ(Access::Grid(dlg).ComboItems("Entries").size(), 1u);
    Show(dlg, [](UserDriver& user) { user.Click("cmdOK"); });
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFile(UserFolder() + "/error.log").find("RunFlowchartWizard"), std::string::npos);
}

TEST_F(frmFlowchartWizardTest, CancelLeavesTheSheetExactlyAsItWas) {
    Put({{"B2", "Receive order"}, {"B3", "In stock?"}, {"D2", "Reorder"}});
    const std::string before = Snapshot();
    frmFlowchartWizard dlg;
    Show(dlg, [](UserDriver& user) {
        user.Cell("iGridShapes", 2, "symbol_id", "60");
        user.Cell("iGridShapes", 1, "connect2", "  3  ");
        user.Click("cmdCancel");
    });
    EXPECT_FALSE(dlg.OK());
    EXPECT_EQ(Snapshot(), before);
}

// Two columns of steps: the main line with a Decision, and a side line the
// Decision branches to, which leads back.
TEST_F(frmFlowchartWizardTest, OkDrawsEverySymbolInPlaceWithItsTextSizeAndFlowLines) {
    Put({{"B2", "Start order"},
         {"B3", "Receive order"},
         {"B4", "In stock?"},
         {"B5", "Ship order"},
         {"B6", "T: Done"},
         {"D2", "Order from supplier"},
         {"D3", "IO: Update stock"}});
    frmFlowchartWizard dlg;
    ASSERT_EQ(Access::Grid(dlg).RowCount(), 7);
    EXPECT_EQ(Icons(dlg, "symbol_id"), (std::vector<long>{68, 60, 62, 60, 68, 60, 63}));
    Show(dlg, [](UserDriver& user) {
        user.Cell("iGridShapes", 3, "connect2", "  6  ");
        user.Cell("iGridShapes", 7, "connect1", "  4  ");
        user.Click("cmdOK");
    });
    EXPECT_TRUE(dlg.OK());

    const float u = MGlobalVariables::GlobalRowHeight;
    ASSERT_GT(u, 0);
    std::map<std::string, ShapePtr> byText;
    for (const ShapePtr& s : Symbols())
        if (s->AutoShapeType() >= 61 && s->AutoShapeType() <= 88) byText[Text(s)] = s;
    ASSERT_EQ(byText.size(), 7u);
    struct Expected {
        const char* text;
        long type;
        const char* cell;
    };
    // Main line in column C from row 3, each below the one before it with
    // three free rows (version 16); the side line at column O.
    const Expected expected[] = {{"Start order", 69, "C3"},  {"Receive order", 61, "C8"},
                                 {"In stock?", 63, "C13"},   {"Ship order", 61, "C20"},
                                 {"Done", 69, "C25"},        {"Order from supplier", 61, "O3"},
                                 {"Update stock", 64, "O8"}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(byText.count(e.text)) << e.text;
        const ShapePtr& s = byText[e.text];
        EXPECT_EQ(s->AutoShapeType(), e.type) << e.text;
        EXPECT_EQ(s->TopLeftCell().Address(false, false), e.cell) << e.text;
        EXPECT_NEAR(s->Width(), 8 * u, 0.01) << e.text;
        EXPECT_GE(s->Height(), 2 * u - 0.01) << e.text;
    }
    EXPECT_NEAR(byText["In stock?"]->Height(), 4 * u, 0.01);
    // Every source cell was emptied; the grid is square.
    for (const char* cell : {"B2", "B3", "B4", "B5", "B6", "D2", "D3"}) EXPECT_EQ(Sheet().Range(cell).Text(), "") << cell;
    EXPECT_NEAR(Sheet().Range("A1").Width(), Sheet().Range("A1").Height(), 0.01);

    std::vector<std::string> lines;
    for (const ShapePtr& c : Connectors()) lines.push_back(Ends(c));
    std::sort(lines.begin(), lines.end());
    // Down the columns by default lines (bottom site to top site); the
    // Decision to the side line on the right, and from its foot up-left
    // back to Ship order.
    const std::vector<std::string> want = {"In stock?/bottom -> Ship order/top",
                                           "In stock?/right -> Order from supplier/left",
                                           "Order from supplier/bottom -> Update stock/top",
                                           "Receive order/bottom -> In stock?/top",
                                           "Ship order/bottom -> Done/top",
                                           "Start order/bottom -> Receive order/top",
                                           "Update stock/left -> Ship order/right"};
    EXPECT_EQ(lines, want);
    // The Decision got its configured labels.
    int labels = 0;
    for (long i = 1; i <= Shapes().Count(); ++i)
        if (Shapes().Item(i)->Type() == 17) ++labels;
    EXPECT_EQ(labels, 2);
    EXPECT_TRUE(app().ScreenUpdating());
    EXPECT_TRUE(app().EnableEvents());
}

}  // namespace
}  // namespace quillfen
