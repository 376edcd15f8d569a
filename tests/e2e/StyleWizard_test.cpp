// The style wizard driven as the host drives it: a flowchart typed into the
// sheet, then the ribbon's Style Wizard answered as a user answers it, and
// the drawing read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/RibbonTest.h"
#include "foundation/CConfig.h"
#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Sheets.h"
#include "platform/ui/MessageBoxes.h"
#include "shapes/CShapeFormatter.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/DrawnFlowchart.h"
#include "support/PickerAnswers.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using ShapePtr = std::shared_ptr<excel::Shape>;

class StyleWizardTest : public testing::RibbonTest {
protected:
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }
    // Connector() is checked on its own, so a connector whose Type() is also 1 is kept out of the
    // symbol list. The two lists therefore never share a shape.
    std::vector<ShapePtr> Symbols() {
        std::vector<ShapePtr> symbols;
        for (long i = 1; i <= Shapes().Count(); ++i) {
            ShapePtr s = Shapes().Item(i);
            if (s->Type() == 1 && !s->Connector() && s->AutoShapeType() >= 1) symbols.push_back(s);
        }
        return symbols;
    }
    std::vector<ShapePtr> Connectors() {
        std::vector<ShapePtr> lines;
        for (long i = 1; i <= Shapes().Count(); ++i)
            if (Shapes().Item(i)->Connector()) lines.push_back(Shapes().Item(i));
        return lines;
    }
    // A fresh CShapeFormatter is built on each call, and the style is read back from the shape
    // itself rather than from anything the wizard kept.
    static long StyleOf(const ShapePtr& s) {
        CShapeFormatter formatter;
        return formatter.GetShapeStyle(s);
    }
    std::vector<standin::JournalEntry> Boxes() { return host().Journal().OfKind("msgbox"); }
};

// The wizard's two change buttons are clicked before OK, so the queued answers to the symbol
// picker and the line picker are used in that order. After that, every symbol must report the
// picked style.
TEST_F(StyleWizardTest, AStyleForAllSymbolsAndALineStyleRestyleTheFlowchart) {
    DrawFlowchart();
    ASSERT_GE(Symbols().size(), 3u);
    ASSERT_GE(Connectors().size(), 2u);
    const long count = Shapes().Count();
    Answer("frmStyles", testing::StylePickerAnswer(52, 1));
    Answer("frmFlowLineStyles", testing::LinePickerAnswer(12));
    Answer("frmStyleWizard", {"click cmdChangeStyle", "click cmdChangeFlowlineStyle", "click cmdOK"});
    ASSERT_EQ(Press("StyleWizard"), Click::Done);

    for (const ShapePtr& s : Symbols()) EXPECT_EQ(StyleOf(s), 52) << s->Name();
    // The look of line style 12 is worked out from the sheet's own shapes, giving the weight and
    // colour each connector must now carry.
    const testing::LineLook look = testing::LineLookOf(Shapes(), 12);
    for (const ShapePtr& c : Connectors()) {
        EXPECT_EQ(c->Line().Weight(), look.weight) << c->Name();
        EXPECT_EQ(c->Line().ForeColor().RGB(), look.colour) << c->Name();
    }
    // Restyling edits the shapes in place, so the shape count must stay as it was before the
    // press.
    EXPECT_EQ(Shapes().Count(), count);
    EXPECT_TRUE(Boxes().empty());
    const auto shown = host().Journal().OfKind("dialog");
    ASSERT_FALSE(shown.empty());
    // The picker forms are also logged as dialogs, so each entry is checked by name. Every show of
    // the wizard must carry its title and an owner window, and at least one show must have
    // happened.
    bool wizardShown = false;
    for (const auto& d : shown) {
        if (d.Detail("name") != "frmStyleWizard") continue;
        wizardShown = true;
        EXPECT_EQ(d.title, "Style Wizard");
        EXPECT_NE(d.Detail("ownerHwnd"), "0");
    }
    EXPECT_TRUE(wizardShown);
}

// Without the style pictures the wizard's choices show nothing: the user is
// told, when the wizard opens, which install file is missing and what to do,
// as for any other install file the add-in cannot do without.
TEST_F(StyleWizardTest, MissingStylePicturesAreNamedWithTheRemedy) {
    DrawFlowchart();
    // Removing the whole pictures folder before the press makes the first picture load fail. The
    // expected text names that first file inside the message.
    std::filesystem::remove_all(InstallFolder() + "/Styles");
    host().QueueMsgBox(ui::vbOK, "Cannot Locate Critical File");
    Answer("frmStyleWizard", {"click cmdCancel"});
    ASSERT_EQ(Press("StyleWizard"), Click::Done);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Cannot Locate Critical File");
    EXPECT_EQ(boxes[0].Detail("icon"), "critical");
    EXPECT_EQ(boxes[0].text, "The Quillfen symbol and style pictures cannot be loaded (File not found: " +
                                 InstallFolder() +
                                 "/Styles/SymbolStyle01.png).\r\nPlease re-install the software or contact "
                                 "support@dovrane.example for assistance.");
}

// Each symbol is packed into one number, its style times 1000 plus its AutoShapeType. For example,
// style 52 with type 61 gives 52061. The packing keeps style and type apart only while the type
// stays below 1000, and the vectors are compared in shape index order.
TEST_F(StyleWizardTest, CancelLeavesTheFlowchartAsItWas) {
    DrawFlowchart();
    std::vector<long> before;
    for (const ShapePtr& s : Symbols()) before.push_back(StyleOf(s) * 1000 + s->AutoShapeType());
    Answer("frmStyleWizard", {"click cmdCancel"});
    ASSERT_EQ(Press("StyleWizard"), Click::Done);
    std::vector<long> after;
    for (const ShapePtr& s : Symbols()) after.push_back(StyleOf(s) * 1000 + s->AutoShapeType());
    EXPECT_EQ(after, before);
}

TEST_F(StyleWizardTest, ASheetWithoutSymbolsIsToldAndNoDialogOpens) {
    // An empty sheet, then one that holds only a template shape.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass adds a single shape whose name starts with TEMPLATE_, and the wizard
        // must still report that no symbols are found. Boxes accumulate across passes, so pass + 1
        // is the running total.
        if (pass == 1) Shapes().AddShape(1, 10, 10, 50, 30)->SetName("TEMPLATE_Frame");
        host().QueueMsgBox(ui::vbOK);
        ASSERT_EQ(Press("StyleWizard"), Click::Done);
        ASSERT_EQ(Boxes().size(), static_cast<std::size_t>(pass + 1));
        EXPECT_EQ(Boxes().back().title, "No Symbols Found");
        EXPECT_EQ(Boxes().back().text,
                  "No symbols were found on the current worksheet.\r\nThe Style Editor is used to change the "
                  "format\r\nof symbols in an existing flowchart.");
        EXPECT_EQ(Boxes().back().Detail("icon"), "exclamation");
    }
    // On a chart sheet the third box carries the add-in's own title instead of "No Symbols Found".
    // An empty dialog journal over the whole test shows the wizard never opened.
    host().App().ActiveBook()->Sheets().Add(excel::SheetKind::Chart);
    host().QueueMsgBox(ui::vbOK);
    ASSERT_EQ(Press("StyleWizard"), Click::Done);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes().back().title, "Quillfen");
    EXPECT_TRUE(host().Journal().OfKind("dialog").empty());
}

}  // namespace
}  // namespace quillfen
