/*
 * Writes text into flowchart shapes, sizes them in whole multiples of the global row height, and
 * places a Decision's branch labels. SetShapeDimensions reads the row unit and the Excel version
 * from MGlobalVariables. It picks connector sizing, or SizeToRows for terminators and every other
 * symbol; each path measures the wrapped text with CShapeDimensions. AddBranchLabels makes one
 * label box for each non-empty text and passes it to SetBranchLabelPosition. Each public step runs
 * inside Trap under m_ModuleName, and single shape calls are wrapped in IgnoreErrors, so one
 * failing call does not stop the rest.
 */
#include "shapes/CShapeWizard.h"

#include <array>

#include "foundation/CConfig.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/TextRange2.h"
#include "platform/excel/Worksheet.h"
#include "shapes/BranchLabelPlacement.h"
#include "shapes/CShapeDimensions.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StyleColors.h"
#include "shapes/TextPieces.h"

namespace quillfen {

// The module name under which every Trap call in this class reports.
CShapeWizard::CShapeWizard() : m_ModuleName("CShapeGenerator") {}

void CShapeWizard::AddTextToShape(excel::Shape& curShp, const std::string& sTxt) {
    // Each piece lands after what is already there; a failing piece is
    // skipped and the next one still tried.
    for (const TextPiece& piece : SplitIntoPieces(sTxt)) {
        // Each piece goes in at its own start position, so the pieces join up in order; the test
        // expects texts of 251 to 760 characters to arrive whole.
        IgnoreErrors([&] { curShp.TextFrame().Characters(piece.start)->Insert(piece.text); });
    }
}

void CShapeWizard::AddTextToXL2007Shape(excel::Shape& objShp, const std::string& sNewText) {
    // A shape or version without the second-generation frame fails here silently; the test expects
    // an empty text and an empty log under 11.0.
    IgnoreErrors([&] { objShp.TextFrame2().TextRange().SetText(sNewText); });
}

void CShapeWizard::SetShapeDimensions(const std::shared_ptr<excel::Shape>& curShp, std::int16_t shpType,
                                      const std::string& shpText, std::int32_t shpRows, std::int32_t shpCols,
                                      const CConfig& oConfig) {
    Trap({m_ModuleName, "SetShapeDimensions", kLogOnly}, [&] {
        // A null shape leaves the method at once, before any error can be raised or logged.
        if (!curShp) return;
        const float u = MGlobalVariables::GlobalRowHeight;
        // Without auto-size the text is ignored: 8 columns and 2 rows give exactly 8 by 2 units,
        // whatever the text needs.
        if (!oConfig.AutoSizeHeight) {
            curShp->SetWidth(u * static_cast<float>(shpCols));
            curShp->SetHeight(u * static_cast<float>(shpRows));
            return;
        }
        // From version 12, wrapping is turned off and fit-to-text turned on while the size is
        // measured; both are undone at the end.
        const bool textFrame2 = MGlobalVariables::ExcelVersion >= 12;
        if (textFrame2) {
            IgnoreErrors([&] { curShp->TextFrame2().SetWordWrap(excel::msoFalse); });
            IgnoreErrors([&] { curShp->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText); });
        }
        // The corner is read here and handed to each sizing helper, which writes it back, so
        // re-sizing does not move the shape's top-left.
        const float left = curShp->Left();
        const float top = curShp->Top();
        if (shpType == SymbolIds::kConnector || shpType == SymbolIds::kOffPageConnector) {
            SetConnectorDimensions(curShp, shpText, shpRows, shpCols, left, top, oConfig.SmartSizing);
        } else if (shpType == SymbolIds::kTerminator) {
            SetTerminatorDimensions(curShp, shpText, shpRows, shpCols, left, top);
        } else {
            SetNormalShapeDimensions(curShp, shpText, shpRows, shpCols, left, top);
        }
        if (textFrame2) {
            // The size just set stays: the shape must not fit itself to its
            // text again once wrapping is back on (measuring leaves it so,
            // but a blank text is never measured).
            IgnoreErrors([&] { curShp->TextFrame2().SetAutoSize(excel::msoAutoSizeNone); });
            IgnoreErrors([&] { curShp->TextFrame2().SetWordWrap(excel::msoTrue); });
        }
    });
}

void CShapeWizard::SetConnectorDimensions(const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                                          std::int32_t shpRows, std::int32_t shpCols, float left, float top,
                                          bool SmartSizing) {
    Trap({m_ModuleName, "SetConnectorDimensions", kLogOnly}, [&] {
        const float u = MGlobalVariables::GlobalRowHeight;
        CShapeDimensions measure;
        // Smart sizing ignores shpRows: in the test a minimum of 7 still gives a 2 by 2 square for
        // "A".
        if (SmartSizing) {
            // A square that grows two rows at a time until the text fits,
            // centred on the symbol's width.
            std::int32_t n = 2;
            while (measure.GetWrappedTextRowCount(shpText, curShp, n) > n) n += 2;
            // The column difference is cast before halving, so a half-unit offset survives: 3
            // columns and n = 2 give left + 0.5 units.
            curShp->SetLeft(left + (static_cast<float>(shpCols - n) / 2.0f) * u);
            curShp->SetWidth(static_cast<float>(n) * u);
            curShp->SetTop(top);
            curShp->SetHeight(static_cast<float>(n) * u);
            return;
        }
        // Measured at the full column width. An odd count is first made even and only then raised
        // to the minimum, so an odd minimum stays odd. For example, 3 needed rows and a minimum of
        // 1 give 4, and 2 needed rows and a minimum of 5 give 5.
        std::int32_t rows = measure.GetWrappedTextRowCount(shpText, curShp, shpCols);
        if (rows % 2 != 0) rows += 1;
        if (rows < shpRows) rows = shpRows;
        curShp->SetLeft(left);
        curShp->SetWidth(static_cast<float>(shpCols) * u);
        curShp->SetTop(top);
        curShp->SetHeight(static_cast<float>(rows) * u);
    });
}

void CShapeWizard::SetTerminatorDimensions(const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                                           std::int32_t shpRows, std::int32_t shpCols, float left, float top) {
    SizeToRows("SetTerminatorDimensions", curShp, shpText, shpRows, shpCols, left, top);
}

void CShapeWizard::SetNormalShapeDimensions(const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                                            std::int32_t shpRows, std::int32_t shpCols, float left, float top) {
    SizeToRows("SetNormalShapeDimensions", curShp, shpText, shpRows, shpCols, left, top);
}

// Height is the larger of the measured rows and shpRows; width is always shpCols units. For
// example, "Ship" with a minimum of 2 stays at 2 rows. procedure only names the caller in the log.
void CShapeWizard::SizeToRows(const char* procedure, const std::shared_ptr<excel::Shape>& curShp,
                              const std::string& shpText, std::int32_t shpRows, std::int32_t shpCols, float left,
                              float top) {
    Trap({m_ModuleName, procedure, kLogOnly}, [&] {
        const float u = MGlobalVariables::GlobalRowHeight;
        CShapeDimensions measure;
        std::int32_t rows = measure.GetWrappedTextRowCount(shpText, curShp, shpCols);
        if (rows < shpRows) rows = shpRows;
        curShp->SetLeft(left);
        curShp->SetWidth(static_cast<float>(shpCols) * u);
        curShp->SetTop(top);
        curShp->SetHeight(static_cast<float>(rows) * u);
    });
}

void CShapeWizard::AddBranchLabels(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& curShp,
                                   const CConfig& oConfig, const std::string& branchTop,
                                   const std::string& branchRight, const std::string& branchBottom,
                                   const std::string& branchLeft) {
    Trap({m_ModuleName, "AddBranchLabels", kLogOnly}, [&] {
        // The order fixes the side number passed on: top 1, right 2, bottom 3, left 4.
        const std::array<const std::string*, 4> texts{&branchTop, &branchRight, &branchBottom, &branchLeft};
        CShapeFormatter formatter;
        for (int i = 0; i < 4; ++i) {
            const std::string& text = *texts[static_cast<std::size_t>(i)];
            // An empty text gets no label box at all, so four empty texts leave the sheet
            // unchanged.
            if (text.empty()) continue;
            std::shared_ptr<excel::Shape> label = AddBranchLabelBox(oWks, text, oConfig, formatter);
            // Only BranchPosition 0 gives offset placement; 1, 2 and any other value centre the
            // label.
            SetBranchLabelPosition(*label, *curShp, oConfig.BranchPosition == 0, i + 1);
        }
    });
}

void CShapeWizard::SetBranchLabelPosition(excel::Shape& label, excel::Shape& decision, bool offset, int side) {
    Trap({m_ModuleName, "SetBranchLabelPosition", kLogOnly}, [&] {
        // The label's own width and height are read first, since BranchLabelPlace uses them with
        // the decision's box to find the corner.
        const float w = label.Width();
        const float h = label.Height();
        const LabelBox box{decision.Left(), decision.Top(), decision.Width(), decision.Height()};
        const LabelPlace place = BranchLabelPlace(box, w, h, MGlobalVariables::GlobalRowHeight, offset, side);
        label.SetTop(place.top);
        label.SetLeft(place.left);
        // Offset labels go behind; the wizard brings every other one to the front.
        IgnoreErrors([&] { label.ZOrder(offset ? excel::msoSendToBack : excel::msoBringToFront); });
    });
}

}  // namespace quillfen
