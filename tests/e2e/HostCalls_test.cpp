// What a short flowcharting run asks of the host, member by member: a change
// in the add-in's calls (one more read per shape, a lost write) shows here
// even when the drawing comes out the same.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "e2e/RibbonTest.h"
#include "standin/Faults.h"
#include "standin/Host.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"

namespace quillfen {
namespace {

class HostCallsTest : public testing::RibbonTest {};

const std::set<std::string> kObjects = {"Characters", "ConnectorFormat", "Fill", "Font", "GroupItems", "Interior",
                                        "Line", "Range", "Shadow", "Shape", "ShapeRange", "Shapes", "TextFrame",
                                        "TextFrame2", "Worksheet", "Worksheets"};

// Twelve entries, every fifth a decision, and a branch hung from the
// seventh symbol, between Start and End.
TEST_F(HostCallsTest, AShortRunWithADecisionAndABranchMakesTheseCalls) {
    host().Faults().ResetCalls();
    Answer("frmStart", {"click cmdOK"});
    ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
    auto entry = [](int k) { return k % 5 == 0 ? "Is step " + std::to_string(k) + " done?" : "Step " + std::to_string(k); };
    for (int k = 1; k <= 7; ++k) host().UserEnterActive(entry(k));
    Answer("frmInsertTree", [](standin::UserDriver& user) {
        user.Click("optBranchType(1)");
        user.Set("txtShapeText", "Rework");
        user.Set("txtBranchLabel", "No");
        user.Click("cmdAdd");
        user.Click("cmdOK");
    });
    ASSERT_EQ(Press("InsertBranch"), Click::Done);
    Answer("frmFlowLinePrompt", {"click cmdCancel"});
    for (int k = 8; k <= 12; ++k) host().UserEnterActive(entry(k));
    Answer("frmTerminator", {"click cmdOK"});
    ASSERT_EQ(Press("StopFlowcharting"), Click::Done);
    ASSERT_TRUE(host().Failures().empty());

    // The sheet's object model and the application: dialogs' own controls,
    // files and settings are left out.
    //
    // Where the same answer needs fewer calls, the add-in asks fewer: "fewer
    // than 2 symbols?" stops counting at the second symbol, and reads the
    // sheet's shape count once; a shape that might stand between two
    // symbols is asked where it lies along the way and across it, and only
    // a shape in the way is asked its type, then its name (or its group's
    // members); the first shape in the way ends the search, a For Each over
    // the sheet's shapes (the enumerator, then a fetch for each sixteen
    // shapes). The drawing is the same. Before the branch is drawn its room
    // is checked: the sheet's far corner, the first item's cell, and each
    // item as drawn. The flow-line prompt takes the sheet's groups apart in
    // one scan, going on from each group it took apart. Each symbol drawn,
    // and the group of a Decision and its labels, is checked against the
    // sheet's far corner; a Decision's entry is read before its cell is
    // cleared, so that it can go back should the labels not fit.
    const std::map<std::string, long> expected = {
        {"ActiveCell", 1}, {"ActiveWindow", 17}, {"ActiveWorkbook", 1}, {"DisplayAlerts", 2}, {"EnableEvents", 29},
        {"GetSetting", 2}, {"Hwnd", 4}, {"SaveSetting", 46}, {"ScreenUpdating", 65}, {"Version", 1},
        {"Characters.Count", 19}, {"Characters.Font", 96}, {"Characters.Text", 99},
        {"ConnectorFormat.BeginConnect", 13}, {"ConnectorFormat.EndConnect", 13},
        {"Fill.ForeColor", 38}, {"Fill.Solid", 15}, {"Fill.Visible", 15},
        {"Font.Bold", 20}, {"Font.Color", 20}, {"Font.Italic", 20}, {"Font.Name", 20}, {"Font.Size", 20},
        {"GroupItems.Count", 2}, {"GroupItems.Item", 4},
        {"Interior.Color", 41},
        {"Line.EndArrowheadLength", 13}, {"Line.EndArrowheadStyle", 13}, {"Line.EndArrowheadWidth", 13},
        {"Line.ForeColor", 30}, {"Line.Style", 15}, {"Line.Visible", 24}, {"Line.Weight", 15},
        {"Range.AddressLocal", 43}, {"Range.Cells", 12}, {"Range.ClearContents", 12}, {"Range.Column", 20},
        {"Range.ColumnWidth", 1}, {"Range.Columns", 12}, {"Range.Columns.Count", 12}, {"Range.Height", 17},
        {"Range.Left", 36},
        {"Range.Row", 33}, {"Range.RowHeight", 2}, {"Range.Rows.Count", 12}, {"Range.Select", 18}, {"Range.Text", 12},
        {"Range.Top", 35}, {"Range.Value", 14}, {"Range.Width", 17},
        {"Shadow.Visible", 15},
        {"Shape.AutoShapeType", 163}, {"Shape.BottomRightCell", 17}, {"Shape.ConnectionSiteCount", 26},
        {"Shape.Connector", 220}, {"Shape.ConnectorFormat", 26}, {"Shape.Fill", 49}, {"Shape.GroupItems", 4},
        {"Shape.Height", 353}, {"Shape.Left", 206}, {"Shape.Line", 108}, {"Shape.Name.Get", 139},
        {"Shape.ParentGroup", 2},
        {"Shape.Placement", 26}, {"Shape.RerouteConnections", 12}, {"Shape.Shadow", 15}, {"Shape.ShapeStyle", 13},
        {"Shape.TextFrame", 365}, {"Shape.TextFrame2", 70}, {"Shape.Top", 366}, {"Shape.TopLeftCell", 25},
        {"Shape.Type", 314}, {"Shape.Ungroup", 2}, {"Shape.Width", 236}, {"Shape.ZOrder", 113},
        {"ShapeRange.Group", 2}, {"ShapeRange.Regroup", 2},
        {"Shapes.AddConnector", 13}, {"Shapes.AddShape", 15}, {"Shapes.AddTextbox", 5}, {"Shapes.Count", 51},
        {"Shapes.Item", 411}, {"Shapes.Range", 4}, {"Shapes._NewEnum", 13}, {"Shapes._NewEnum.Next", 19},
        {"TextFrame.AutoMargins", 4}, {"TextFrame.AutoSize", 61}, {"TextFrame.Characters", 214},
        {"TextFrame.HorizontalAlignment", 16}, {"TextFrame.MarginBottom", 4}, {"TextFrame.MarginLeft", 4},
        {"TextFrame.MarginRight", 4}, {"TextFrame.MarginTop", 4}, {"TextFrame.Orientation", 19},
        {"TextFrame.ReadingOrder", 20}, {"TextFrame.VerticalAlignment", 15},
        {"TextFrame2.AutoSize", 35}, {"TextFrame2.WordWrap", 35},
        {"Worksheet.Cells", 56}, {"Worksheet.Columns", 13}, {"Worksheet.Delete", 1}, {"Worksheet.Range", 17},
        {"Worksheet.Rows", 14},
        {"Worksheets.Add", 1},
    };
    std::map<std::string, long> made;
    for (const auto& [member, n] : host().Faults().Calls()) {
        const std::string object = member.substr(0, member.find('.'));
        if (member.find('.') == std::string::npos || kObjects.count(object) != 0) made[member] = n;
    }
    std::ostringstream table;
    for (const auto& [member, n] : made) table << " {\"" << member << "\", " << n << "},";
    EXPECT_EQ(made, expected) << "calls made:" << table.str();
}

}  // namespace
}  // namespace quillfen
