#include "tools/CExtractText.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/InputBoxes.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

constexpr const char* kModule = "CExtractText";
constexpr const char* kProcedure = "ExtractTextFromFlowchartSymbols";

using MGlobalVariables::App;

// The selection is cells when it has no shapes to answer for.
bool SelectionIsRange(excel::Application& app) {
    if (!app.Selection()) return false;
    std::shared_ptr<excel::ShapeRange> shapes;
    return !IgnoreErrors([&] { shapes = app.SelectionShapeRange(); }) || !shapes;
}

// The cell or block the user picks for the text; Nothing when the prompt
// was cancelled or could not be shown.
excel::Range AskForOutputRange() {
    excel::Range chosen;
    IgnoreErrors([&] {
        excel::Application& app = App();
        ui::InputBoxes* inputs = platform::Current().inputBoxes;
        if (inputs == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
        std::string proposed = "A1";
        if (SelectionIsRange(app)) proposed = app.ActiveCell().AddressLocal(true, true);
        chosen = inputs->RangeInputBox(
            "Click on the worksheet cell where you would like to output the flowchart text, then click OK.",
            "Extract Text Location", proposed);
    });
    return chosen;
}

// A branch label as a run makes it: a text box without an outline, sized
// to its text. A text box the user draws has an outline and a fixed size.
bool IsBranchLabel(excel::Shape& box) {
    return box.Type() == excel::msoTextBox && box.Line().Visible() == excel::msoFalse && box.TextFrame().AutoSize();
}

// The one kind of group whose symbol is a step of the flowchart: a run
// groups a new Decision with its branch labels, one a side at most. Any
// other group (the user's own, even of a Decision and text boxes; the
// symbol key) is not entered.
bool IsDecisionWithLabels(excel::Shape& group) {
    constexpr long kSides = 4;
    excel::GroupShapes& members = group.GroupItems();
    const long count = members.Count();
    if (count < 2 || count > kSides + 1) return false;
    long decisions = 0;
    for (long k = 1; k <= count; ++k) {
        std::shared_ptr<excel::Shape> member = members.Item(k);
        if (member->Type() == excel::msoTextBox) {
            if (!IsBranchLabel(*member)) return false;
            continue;
        }
        if (member->Type() != excel::msoAutoShape || member->Connector() ||
            member->AutoShapeType() != SymbolIds::kDecision)
            return false;
        ++decisions;
    }
    return decisions == 1;
}

}  // namespace

void CExtractText::ExtractTextFromFlowchartSymbols() {
    std::shared_ptr<excel::Worksheet> sheet;
    const bool hasShapes = Trap({kModule, kProcedure}, false, [&] {
        std::shared_ptr<excel::Sheet> active = App().ActiveSheet();
        sheet = std::dynamic_pointer_cast<excel::Worksheet>(active);
        if (!sheet) {
            if (!active) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
            throw VbError(vberr::kTypeMismatch, "Type mismatch");
        }
        if (sheet->Shapes().Count() == 0) {
            MUtilities::MsgBox("There are no shapes on the current sheet.", ui::vbOKOnly, "Quillfen - Extract Text");
            return false;
        }
        return true;
    });
    if (!hasShapes) return;

    // A cancelled or failed prompt ends the command quietly.
    excel::Range chosen = AskForOutputRange();
    if (!chosen) return;

    excel::Range outputCell;
    std::vector<std::string> texts;
    const bool headed = Trap({kModule, kProcedure}, false, [&] {
        // A block is reduced to its top-left cell of the sheet the command
        // started on.
        const bool block = chosen.RowsCount() > 1 || chosen.ColumnsCount() > 1;
        outputCell = block ? sheet->Cells(chosen.Row(), chosen.Column()) : chosen;
        // Nothing is written unless the heading and every text fit above
        // the sheet's last row.
        texts = SymbolTexts(*sheet);
        const long row = outputCell.Row();
        const long lastRow = sheet->MaxRows();
        const long needed = row + static_cast<long>(texts.size());
        if (needed > lastRow) {
            const std::string at = outputCell.AddressLocal(false, false);
            MUtilities::MsgBox("There is no room below cell " + at + " for the flowchart text: the heading and " +
                                   std::to_string(texts.size()) + " texts would reach row " + std::to_string(needed) +
                                   ", beyond the worksheet's last row (" + std::to_string(lastRow) +
                                   ").\r\nNothing was written. Please choose a cell higher up on the worksheet.",
                               ui::vbOKOnly, "Quillfen - Extract Text");
            return false;
        }
        outputCell.Select();
        AddHeading(outputCell);
        return true;
    });
    if (!headed) return;

    WriteSymbolTexts(outputCell, texts);
}

void CExtractText::AddHeading(const excel::Range& cell) {
    IgnoreErrors([&] { cell.SetValue("Process Steps"); });
    IgnoreErrors([&] { cell.Font().SetBold(true); });
}

void CExtractText::WriteLiteralText(const excel::Range& cell, const std::string& text) {
    // The host reads an assigned text as typed input ("007" a number, "=A1"
    // a formula, "1/2" a date); its text prefix keeps the text exactly.
    cell.SetValue(excel::CellValue("'" + text));
}

std::vector<std::string> CExtractText::SymbolTexts(excel::Worksheet& sheet) {
    std::vector<std::string> texts;
    long count = 0;
    if (!IgnoreErrors([&] { count = sheet.Shapes().Count(); })) return texts;
    // A shape that cannot be read is skipped, and so is one without text.
    auto read = [&](excel::Shape& shape) {
        std::string text;
        IgnoreErrors([&] {
            if (shape.Type() != excel::msoAutoShape || shape.Connector()) return;
            text = VbRules::Trim(VbRules::Obj(shape.TextFrame().Characters()).Text());
        });
        if (!text.empty()) texts.push_back(std::move(text));
    };
    for (long i = 1; i <= count; ++i) {
        std::shared_ptr<excel::Shape> shape;
        bool group = false;
        if (!IgnoreErrors([&] {
                shape = sheet.Shapes().Item(i);
                group = shape->Type() == excel::msoGroup;
            }))
            continue;
        if (!group) {
            read(*shape);
            continue;
        }
        // A Decision grouped with its branch labels gives its own text; the
        // labels' text boxes are no steps.
        std::vector<std::shared_ptr<excel::Shape>> members;
        IgnoreErrors([&] {
            if (!IsDecisionWithLabels(*shape)) return;
            excel::GroupShapes& items = shape->GroupItems();
            for (long k = 1, n = items.Count(); k <= n; ++k) members.push_back(items.Item(k));
        });
        for (const auto& member : members) read(*member);
    }
    return texts;
}

void CExtractText::WriteSymbolTexts(const excel::Range& outputCell, const std::vector<std::string>& texts) {
    long rowOffset = 1;
    for (const std::string& text : texts) {
        IgnoreErrors([&] { WriteLiteralText(outputCell.Offset(rowOffset, 0), text); });
        ++rowOffset;
    }
}

}  // namespace quillfen
