#include "flowcharting/BranchLayout.h"

#include <algorithm>

#include "foundation/CConfig.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/Font.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/CShapeAdder.h"
#include "shapes/CShapeDimensions.h"
#include "shapes/CShapeFormatter.h"

namespace quillfen {
namespace {

const char* const kModule = "frmInsertTree";
constexpr float kLabelWidth = 100.0f;
constexpr float kLabelHeight = 25.5f;

std::int32_t NewerHostRow() { return MGlobalVariables::ExcelVersion >= 12 ? 1 : 0; }

std::string WithLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '|', '\n');
    return text;
}

std::shared_ptr<excel::Shape> FindInGroup(excel::Shape& group, const std::string& name) {
    excel::GroupShapes& members = group.GroupItems();
    for (long i = 1; i <= members.Count(); ++i) {
        std::shared_ptr<excel::Shape> member = members.Item(i);
        if (member->Name() == name) return member;
    }
    return nullptr;
}

}  // namespace

BranchLayout::BranchLayout(std::shared_ptr<excel::Worksheet> wks, const CSymbolData& symbols, const CConfig& config)
    : m_wks(std::move(wks)),
      m_Symbols(symbols),
      m_Config(config),
      m_Formatter(std::make_unique<CShapeFormatter>()),
      m_Adder(std::make_unique<CShapeAdder>()),
      m_FlowLines(std::make_unique<CFlowLineAdder>()),
      m_Dimensions(std::make_unique<CShapeDimensions>()) {}

BranchLayout::~BranchLayout() = default;

std::shared_ptr<excel::Shape> BranchLayout::FindShape(excel::Worksheet& wks, const std::string& name) {
    excel::Shapes& shapes = wks.Shapes();
    const long count = shapes.Count();
    for (long i = 1; i <= count; ++i) {
        std::shared_ptr<excel::Shape> shape = shapes.Item(i);
        if (shape->Name() == name) return shape;
    }
    for (long i = 1; i <= count; ++i) {
        std::shared_ptr<excel::Shape> shape = shapes.Item(i);
        if (shape->Type() != excel::msoGroup) continue;
        if (std::shared_ptr<excel::Shape> member = FindInGroup(*shape, name)) return member;
    }
    // Not there: the host's own lookup raises its error for the name.
    return shapes.Item(name);
}

std::int32_t BranchLayout::CentreColumn(excel::Shape& shape) {
    const std::int32_t left = static_cast<std::int32_t>(shape.TopLeftCell().Column());
    const std::int32_t right = static_cast<std::int32_t>(shape.BottomRightCell().Column());
    return left + (right - left) / 2;
}

std::int32_t BranchLayout::StandardFirstColumn(std::int32_t centre, std::int32_t total, std::int32_t spacing) {
    return std::max(2, centre - (total - spacing) / 2);
}

std::int32_t BranchLayout::LeftHangingFirstColumn(std::int32_t centre, std::int32_t width) {
    return std::max(2, centre - width - 2);
}

void BranchLayout::Build(BranchType type, const std::vector<BranchItem>& items, std::int16_t spacing,
                         std::string& lastShapeName) {
    if (items.empty()) return;
    if (type == BranchType::Standard) AddStandardBranch(items, spacing, lastShapeName);
    else AddHangingBranch(type, items, spacing, lastShapeName);
}

std::string BranchLayout::GetRangeAddressLocal(std::int32_t column, std::int32_t row) {
    return Trap({kModule, "GetRangeAddressLocal"}, std::string(),
                [&] { return m_wks->Cells(row, column).AddressLocal(false, false); });
}

std::shared_ptr<excel::Shape> BranchLayout::AddItem(const std::shared_ptr<excel::Shape>& from, const BranchItem& item,
                                                    std::int32_t column, std::int32_t row, std::int32_t entrySide) {
    const std::string text = WithLineBreaks(item.text);
    const std::string address = GetRangeAddressLocal(column, row);
    std::shared_ptr<excel::Shape> shape =
        m_Adder->AddShape(m_wks, m_Symbols, m_Config, *m_Formatter, text, address, item.symbolId, "");
    if (!shape) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    m_Dimensions->SetShapeDimensions(shape, m_Config, m_Symbols, 0, false, text);
    m_FlowLines->AddUserDefinedFlowLine(*m_wks, from, shape, kSideBottom, entrySide, m_Config, item.dashed);
    const std::string label = VbRules::Trim(item.label);
    if (!label.empty()) AddLabel(label, *shape, entrySide);
    return shape;
}

void BranchLayout::AddStandardBranch(const std::vector<BranchItem>& items, std::int32_t spacing,
                                     std::string& lastShapeName) {
    Trap({kModule, "AddStandardBranch"}, [&] {
        std::shared_ptr<excel::Shape> from = FindShape(*m_wks, lastShapeName);
        const std::int32_t startRow = static_cast<std::int32_t>(from->BottomRightCell().Row());
        std::int32_t total = 0;
        std::int32_t gap = spacing;
        for (const BranchItem& item : items) {
            total += m_Symbols.GetWidth(item.symbolId) + spacing;
            if (gap == spacing && !VbRules::Trim(item.label).empty()) ++gap;
        }
        std::int32_t column = items.size() > 1 ? StandardFirstColumn(CentreColumn(*from), total, spacing)
                                               : static_cast<std::int32_t>(from->TopLeftCell().Column());
        const std::int32_t row = startRow + gap + NewerHostRow();

        std::vector<std::shared_ptr<excel::Shape>> added;
        float tallest = 0;
        for (const BranchItem& item : items) {
            std::shared_ptr<excel::Shape> shape = AddItem(from, item, column, row, kSideTop);
            column = static_cast<std::int32_t>(shape->BottomRightCell().Column()) + spacing;
            if (added.empty()) lastShapeName = shape->Name();
            tallest = std::max(tallest, shape->Height());
            added.push_back(shape);
        }
        for (const auto& shape : added) IgnoreErrors([&] { shape->SetHeight(tallest); });
        // Below the first item as it finally stands: made as tall as the
        // tallest, it may reach further down than when it was added.
        IgnoreErrors([&] {
            excel::Shape& first = *added.front();
            m_wks->Cells(first.BottomRightCell().Row() + 2, first.TopLeftCell().Column()).Select();
        });
    });
    IgnoreErrors([] {
        if (MGlobalVariables::ExcelApp != nullptr) MGlobalVariables::ExcelApp->SetScreenUpdating(true);
    });
}

void BranchLayout::AddHangingBranch(BranchType type, const std::vector<BranchItem>& items, std::int32_t spacing,
                                    std::string& lastShapeName) {
    const bool left = type == BranchType::LeftHanging;
    Trap({kModule, left ? "AddLeftHangingBranch" : "AddRightHangingBranch"}, [&] {
        std::shared_ptr<excel::Shape> from = FindShape(*m_wks, lastShapeName);
        const std::int32_t startRow = static_cast<std::int32_t>(from->BottomRightCell().Row());
        std::int32_t column = static_cast<std::int32_t>(from->TopLeftCell().Column());
        if (items.size() > 1) {
            // Offset by the widest item, so no item reaches the centre column
            // down which the flow lines run.
            std::int32_t widest = 0;
            for (const BranchItem& item : items) widest = std::max<std::int32_t>(widest, m_Symbols.GetWidth(item.symbolId));
            column = left ? LeftHangingFirstColumn(CentreColumn(*from), widest) : CentreColumn(*from) + 2;
        }
        std::int32_t row = startRow + spacing + NewerHostRow();
        const std::int32_t entrySide = left ? kSideRight : kSideLeft;
        long selectColumn = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::shared_ptr<excel::Shape> shape = AddItem(from, items[i], column, row, entrySide);
            row = static_cast<std::int32_t>(shape->BottomRightCell().Row()) + spacing;
            if (i + 1 == items.size()) {
                lastShapeName = shape->Name();
                selectColumn = shape->TopLeftCell().Column();
            }
        }
        m_wks->Cells(row, selectColumn).Select();
    });
    IgnoreErrors([] {
        if (MGlobalVariables::ExcelApp != nullptr) MGlobalVariables::ExcelApp->SetScreenUpdating(true);
    });
}

void BranchLayout::AddLabel(const std::string& label, excel::Shape& shape, std::int32_t side) {
    Trap({kModule, "AddLabel"}, [&] {
        if (side != kSideTop && side != kSideRight && side != kSideLeft) return;
        const long topRow = shape.TopLeftCell().Row();
        const long leftColumn = shape.TopLeftCell().Column();
        // A start beside the sheet's first row or column is pulled onto it
        // rather than losing the label.
        float left = 0;
        float top = 0;
        if (side == kSideTop) {
            left = static_cast<float>(m_wks->Cells(topRow, leftColumn).Left());
            top = static_cast<float>(m_wks->Cells(std::max(1L, topRow - 2), leftColumn).Top());
        } else if (side == kSideRight) {
            left = static_cast<float>(m_wks->Cells(topRow, shape.BottomRightCell().Column() + 3).Left());
            top = static_cast<float>(m_wks->Cells(topRow, leftColumn).Top());
        } else {
            left = static_cast<float>(m_wks->Cells(topRow, std::max(1L, leftColumn - 4)).Left());
            top = static_cast<float>(m_wks->Cells(topRow, leftColumn).Top());
        }
        std::shared_ptr<excel::Shape> box =
            m_wks->Shapes().AddTextbox(excel::msoTextOrientationHorizontal, left, top, kLabelWidth, kLabelHeight);
        box->TextFrame().Characters()->SetText(label);
        box->Line().SetVisible(excel::msoFalse);
        excel::Font& font = box->TextFrame().Characters()->Font();
        font.SetName(m_Config.BranchFontName);
        font.SetBold(m_Config.BranchFontBold);
        font.SetItalic(m_Config.BranchFontItalic);
        font.SetSize(m_Config.BranchFontSize);
        font.SetColor(m_Config.BranchFontColor);
        box->SetPlacement(excel::xlMove);
        box->ZOrder(excel::msoBringToFront);
        if (MGlobalVariables::ExcelVersion < 12) {
            box->TextFrame().SetAutoSize(true);
        } else {
            box->TextFrame2().SetWordWrap(excel::msoFalse);
            box->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
        }
        const double firstColumn =
            m_wks->Cells(topRow, leftColumn + 1).Left() - m_wks->Cells(topRow, leftColumn).Left();
        const float q = static_cast<float>(firstColumn * 3 / 4);
        const float middle = shape.Top() + shape.Height() / 2 - box->Height() / 2;
        if (side == kSideTop) {
            box->SetLeft(shape.Left() + shape.Width() / 2 - box->Width() / 2);
            box->TextFrame().SetHorizontalAlignment(excel::xlHAlignCenter);
        } else if (side == kSideLeft) {
            const float edge = static_cast<float>(m_wks->Cells(topRow, std::max(1L, leftColumn - 3)).Left());
            box->SetLeft(std::max(0.0f, edge - box->Width() + q));
            box->SetTop(middle);
            box->TextFrame().SetHorizontalAlignment(excel::xlHAlignRight);
        } else {
            box->SetLeft(box->Left() - q);
            box->SetTop(middle);
            box->TextFrame().SetHorizontalAlignment(excel::xlHAlignLeft);
        }
    });
}

}  // namespace quillfen
