#include "tools/CExtractText.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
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
#include "tools/CFlowchartKey.h"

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
    const bool headed = Trap({kModule, kProcedure}, [&] {
        // A block is reduced to its top-left cell of the sheet the command
        // started on.
        const bool block = chosen.RowsCount() > 1 || chosen.ColumnsCount() > 1;
        outputCell = block ? sheet->Cells(chosen.Row(), chosen.Column()) : chosen;
        outputCell.Select();
        AddHeading(outputCell);
    });
    if (!headed) return;

    WriteSymbolTexts(*sheet, outputCell);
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

void CExtractText::WriteSymbolTexts(excel::Worksheet& sheet, const excel::Range& outputCell) {
    long count = 0;
    if (!IgnoreErrors([&] { count = sheet.Shapes().Count(); })) return;
    long rowOffset = 1;
    // A shape that cannot be read is skipped.
    auto write = [&](excel::Shape& shape) {
        std::string text;
        IgnoreErrors([&] {
            if (shape.Type() != excel::msoAutoShape || shape.Connector()) return;
            text = VbRules::Trim(VbRules::Obj(shape.TextFrame().Characters()).Text());
        });
        if (text.empty()) return;
        IgnoreErrors([&] { WriteLiteralText(outputCell.Offset(rowOffset, 0), text); });
        ++rowOffset;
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
            write(*shape);
            continue;
        }
        // A Decision is grouped with its branch labels: its text belongs to
        // the steps, the labels' text boxes do not. The symbol key only
        // shows samples.
        std::vector<std::shared_ptr<excel::Shape>> members;
        IgnoreErrors([&] {
            if (shape->Name() == CFlowchartKey::kKeyName) return;
            excel::GroupShapes& items = shape->GroupItems();
            for (long k = 1, n = items.Count(); k <= n; ++k) members.push_back(items.Item(k));
        });
        for (const auto& member : members) write(*member);
    }
}

}  // namespace quillfen
