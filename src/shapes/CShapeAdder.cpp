/*
 * Adds one AutoShape for a flowchart symbol to a worksheet and fills in its text and format.
 * AddShape puts the shape's top-left corner on the given cell and sizes it from CSymbolData's
 * width and minimum height times the global row unit. It then names the shape, writes the text,
 * short or in pieces, and hands it to CShapeFormatter with the symbol's style. The whole sequence
 * runs under Trap, which logs a failure and returns null; a shape already added when the failure
 * came is deleted afterwards. A refused AddShape returns null without a log entry.
 */
#include "shapes/CShapeAdder.h"

#include "foundation/CConfig.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbRules.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/TextPieces.h"

namespace quillfen {

namespace {
// Holds the place of an empty text while the formatter runs, so the font
// and alignment still reach the shape.
const std::string kPlaceholderText = "Text";
// Throws the not-set error when the host is gone; it is called inside Trap, which logs it.
excel::Application& ExcelApp() {
    if (!MGlobalVariables::ExcelApp) {
        throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    }
    return *MGlobalVariables::ExcelApp;
}
}  // namespace

CShapeAdder::CShapeAdder() : m_ModuleName("CShapeAdder") {}

std::shared_ptr<excel::Shape> CShapeAdder::AddShape(std::shared_ptr<excel::Worksheet>& oWks,
                                                    const CSymbolData& oSymbols, const CConfig& oConfig,
                                                    CShapeFormatter& oShapeFormatter, const std::string& sText,
                                                    const std::string& sRangeAddress, std::int16_t iSymbolId,
                                                    const std::string& sShapeName) {
    // Kept outside the Trap lambda, so the cleanup after Trap can still reach a shape made before
    // a throw.
    std::shared_ptr<excel::Shape> shape;
    std::shared_ptr<excel::Shape> result = Trap({m_ModuleName, "AddShape"}, std::shared_ptr<excel::Shape>(), [&] {
        // A null oWks is filled from the active sheet and written back to the caller; a chart
        // sheet fails the cast, throws Type mismatch and leaves oWks null.
        if (!oWks) {
            const std::shared_ptr<excel::Sheet> active = ExcelApp().ActiveSheet();
            if (!active) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
            auto worksheet = std::dynamic_pointer_cast<excel::Worksheet>(active);
            if (!worksheet) throw VbError(vberr::kTypeMismatch, "Type mismatch");
            oWks = worksheet;
        }
        const excel::Range cell = oWks->Range(sRangeAddress);
        const auto left = static_cast<float>(cell.Left());
        const auto top = static_cast<float>(cell.Top());
        // Sizes are in row units: a symbol listed as 8 by 4 on a 15-point unit gives a 120 by 60
        // point shape.
        const std::int16_t w = oSymbols.GetWidth(iSymbolId);
        const std::int16_t h = oSymbols.GetMinHeight(iSymbolId);
        const std::int16_t style = oSymbols.GetStyle(iSymbolId);

        const float unit = MGlobalVariables::GlobalRowHeight;
        // Returning null from inside the lambda is a normal result, so Trap logs nothing, and
        // shape stays null, so there is nothing to delete.
        try {
            shape = oWks->Shapes().AddShape(iSymbolId, left, top, static_cast<float>(w) * unit,
                                            static_cast<float>(h) * unit);
        } catch (const VbError&) {
            // The host refused the shape: no symbol, and nothing to report.
            return std::shared_ptr<excel::Shape>();
        }
        // An empty name keeps the name the host gave.
        if (!sShapeName.empty()) {
            try {
                shape->SetName(sShapeName);
            } catch (const VbError&) {
                // A refused name leaves the host's own.
            }
        }

        // The path is chosen by the trimmed length, but the untrimmed text is what gets written,
        // so blanks around it stay; text of blanks only counts as 0.
        const std::size_t n = CharCount(VbRules::Trim(sText));
        if (n == 0) {
            // An empty text gets the placeholder first, so the formatter has characters to set the
            // font and alignment on.
            shape->TextFrame().Characters()->SetText(kPlaceholderText);
        } else if (n <= kTextPieceLength) {
            shape->TextFrame().Characters()->SetText(sText);
        } else {
            // Longer texts go in through InsertTextInPieces.
            InsertLongText(*shape, sText);
        }
        oShapeFormatter.SetAllFormatSettings(shape, oConfig, style);
        // The placeholder becomes one blank only after formatting, so the formatter's font stays
        // on the shape while no word shows.
        if (n == 0) shape->TextFrame().Characters()->SetText(" ");
        return shape;
    });
    // Null result with a shape set means something threw after AddShape succeeded; a refused
    // AddShape leaves shape null and skips this.
    if (!result && shape) {
        // A symbol that failed half-way would be left on the sheet while the
        // caller goes on without it.
        IgnoreErrors([&] { shape->Delete(); });
    }
    return result;
}

void CShapeAdder::InsertLongText(excel::Shape& shape, const std::string& text) { InsertTextInPieces(shape, text); }

}  // namespace quillfen
