/*
 * Lays out a branch of new flowchart items below an existing symbol. A standard branch sets the
 * items side by side in one row; a hanging branch stacks them down one column to the left or right
 * of the symbol's centre. Build first plans every item's cell and checks it against the sheet's
 * edges before any shape is added. Only then are the items, their flow lines from the source
 * symbol and any labels added, each one recorded in m_Added. If an item still runs off the sheet,
 * everything added is removed and lastShapeName is restored. The BranchRoom result tells whether
 * the branch fits or which edge it passes.
 */
#include "flowcharting/BranchLayout.h"

#include <algorithm>
#include <optional>
#include <set>

#include "foundation/CConfig.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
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
#include "shapes/BranchLabelPlacement.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/CShapeAdder.h"
#include "shapes/CShapeDimensions.h"
#include "shapes/CShapeFormatter.h"

namespace quillfen {
namespace {

// Passed to Trap together with each method name, so an error report names where it arose.
const char* const kModule = "frmInsertTree";
// The label box's starting size; autosizing replaces it once the text is in.
constexpr float kLabelWidth = 100.0f;
constexpr float kLabelHeight = 25.5f;
// A right-hanging item's label starts this many columns left of the item.
constexpr long kLeftLabelColumns = 4;

// On host version 12 and later the branch starts one row lower; FirstPlace adds this to the start
// row.
std::int32_t NewerHostRow() { return MGlobalVariables::ExcelVersion >= 12 ? 1 : 0; }

// Each '|' in an item's text becomes a line break, so "Check|stock" shows as two lines.
std::string WithLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '|', '\n');
    return text;
}

// Shapes are kept in single precision: an edge that meets the sheet's own
// edge within this much still lies on the sheet.
constexpr double kEdgeTolerance = 0.01;

// The cell index under a shape's right or bottom edge: an edge on a cell
// boundary belongs to the cell before it, as the host reports it.
template <class At, class Start>
std::int32_t CellUnder(double edge, At at, Start start) {
    // An edge that falls exactly on a cell's left boundary belongs to the cell before. For
    // example, if at(edge) gives column 5 and column 5 starts exactly at edge, the result is 4.
    // Index 1 is never stepped back.
    long index = at(edge);
    if (index > 1 && start(index) >= edge) --index;
    return static_cast<std::int32_t>(index);
}

// Looks only at the group's direct members, by exact name. Returns null when no member matches.
std::shared_ptr<excel::Shape> FindInGroup(excel::Shape& group, const std::string& name) {
    excel::GroupShapes& members = group.GroupItems();
    for (long i = 1; i <= members.Count(); ++i) {
        std::shared_ptr<excel::Shape> member = members.Item(i);
        if (member->Name() == name) return member;
    }
    return nullptr;
}

}  // namespace

// The formatter, adder, flow-line adder and dimensions helper are created here, one per layout,
// and used by every build.
BranchLayout::BranchLayout(std::shared_ptr<excel::Worksheet> wks, const CSymbolData& symbols, const CConfig& config)
    : m_wks(std::move(wks)),
      m_Symbols(symbols),
      m_Config(config),
      m_Formatter(std::make_unique<CShapeFormatter>()),
      m_Adder(std::make_unique<CShapeAdder>()),
      m_FlowLines(std::make_unique<CFlowLineAdder>()),
      m_Dimensions(std::make_unique<CShapeDimensions>()) {}

BranchLayout::~BranchLayout() = default;

// Top-level names are searched first, so a top-level shape wins over a group member of the same
// name. Only then are group members searched, one level deep.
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

// Takes the integer midpoint between the first and last covered columns, rounding down: columns 3
// to 6 give 3 + 3 / 2 = 4.
std::int32_t BranchLayout::CentreColumn(excel::Shape& shape) {
    const std::int32_t left = static_cast<std::int32_t>(shape.TopLeftCell().Column());
    const std::int32_t right = static_cast<std::int32_t>(shape.BottomRightCell().Column());
    return left + (right - left) / 2;
}

// total includes one spacing after each item, and the last one is taken off before halving. For
// example, centre 10, total 15 and spacing 2 give 10 − 13 / 2 = 4. The result is never left of
// column 2.
std::int32_t BranchLayout::StandardFirstColumn(std::int32_t centre, std::int32_t total, std::int32_t spacing) {
    return std::max(2, centre - (total - spacing) / 2);
}

// Sets the widest item's width plus 2 columns left of the centre, never left of column 2: centre
// 10 with width 4 gives column 4.
std::int32_t BranchLayout::LeftHangingFirstColumn(std::int32_t centre, std::int32_t width) {
    return std::max(2, centre - width - 2);
}

// The sheet's right and bottom edges, in points, are read from the bottom-right cell.
BranchLayout::Edges BranchLayout::SheetEdges(excel::Worksheet& wks) {
    Edges edges;
    edges.lastRow = wks.MaxRows();
    edges.lastColumn = wks.MaxColumns();
    const excel::Range corner = wks.Cells(edges.lastRow, edges.lastColumn);
    edges.right = corner.Left() + corner.Width();
    edges.bottom = corner.Top() + corner.Height();
    return edges;
}

// Stays empty if any measurement fails; callers then skip the checks that need the edges.
std::optional<BranchLayout::Edges> BranchLayout::MeasureSheet() {
    std::optional<Edges> edges;
    IgnoreErrors([&] { edges = SheetEdges(*m_wks); });
    return edges;
}

BranchRoom BranchLayout::Build(BranchType type, const std::vector<BranchItem>& items, std::int16_t spacing,
                               std::string& lastShapeName) {
    // An empty list adds nothing and reports Fits.
    if (items.empty()) return BranchRoom::Fits;
    // What cannot be found or measured here (the symbol is gone) is left to
    // the build, which reports why.
    Plan plan;
    // A failed step leaves its part of the plan empty. The Add methods then repeat the lookup
    // inside Trap, where the failure is reported.
    IgnoreErrors([&] { plan.from = FindShape(*m_wks, lastShapeName); });
    plan.edges = MeasureSheet();
    if (plan.from) IgnoreErrors([&] { plan.start = FirstPlace(type, items, spacing, *plan.from); });
    BranchRoom room = BranchRoom::Fits;
    // The dry run happens only when both the edges and the start are known; if it fails, Build
    // returns before touching the sheet.
    if (plan.edges && plan.start)
        IgnoreErrors([&] { room = PlanRoom(type, items, spacing, *plan.start, *plan.edges); });
    if (room != BranchRoom::Fits) return room;

    // Kept so lastShapeName can be restored if the real build fails.
    const std::string fromName = lastShapeName;
    // m_ShorterLabelsFit is set by AddLabel only, so it is reset for every build.
    m_ShorterLabelsFit = false;
    m_Added.clear();
    m_Items.clear();
    room = type == BranchType::Standard ? AddStandardBranch(items, spacing, lastShapeName, plan)
                                        : AddHangingBranch(type, items, spacing, lastShapeName, plan);
    if (room != BranchRoom::Fits) {
        RemoveAdded();
        lastShapeName = fromName;
    }
    // Both lists are emptied once the build is over, so no shape reference outlives Build.
    m_Added.clear();
    m_Items.clear();
    return room;
}

// Connectors are first collected and only then deleted, so the walk over the sheet's shapes is not
// disturbed by deletions. Every deletion is guarded, so one failure does not stop the rest.
void BranchLayout::RemoveAdded() {
    // An item grew past the edge: the items, their flow lines and labels
    // drawn so far go again, so the sheet is as it was.
    std::set<const excel::Shape*> added;
    for (const auto& shape : m_Added) added.insert(shape.get());
    IgnoreErrors([&] {
        std::vector<std::shared_ptr<excel::Shape>> lines;
        excel::Shapes& all = m_wks->Shapes();
        for (long i = 1, n = all.Count(); i <= n; ++i) {
            std::shared_ptr<excel::Shape> shape = all.Item(i);
            IgnoreErrors([&] {
                if (!shape->Connector()) return;
                excel::ConnectorFormat& ends = shape->ConnectorFormat();
                // Flow lines are added from the source to the item, so a line belongs to the
                // branch when its end is attached to an added shape.
                if (ends.EndConnected() && added.count(ends.EndConnectedShape().get()) != 0) lines.push_back(shape);
            });
        }
        for (const auto& line : lines) IgnoreErrors([&] { line->Delete(); });
    });
    for (const auto& shape : m_Added) IgnoreErrors([&] { shape->Delete(); });
}

// Standard branch: the widths of all items plus spacing are summed, and the gap grows by one row,
// once only, if any item has a label. With spacing 2 and one labelled item the gap is 3. A single
// item keeps the source symbol's left column. Hanging branch: the rows start spacing below the
// source.
BranchLayout::Start BranchLayout::FirstPlace(BranchType type, const std::vector<BranchItem>& items,
                                             std::int32_t spacing, excel::Shape& from) {
    Start start;
    const std::int32_t startRow = static_cast<std::int32_t>(from.BottomRightCell().Row());
    start.column = static_cast<std::int32_t>(from.TopLeftCell().Column());
    if (type == BranchType::Standard) {
        std::int32_t total = 0;
        std::int32_t gap = spacing;
        for (const BranchItem& item : items) {
            total += m_Symbols.GetWidth(item.symbolId) + spacing;
            if (gap == spacing && !VbRules::Trim(item.label).empty()) ++gap;
        }
        if (items.size() > 1) start.column = StandardFirstColumn(CentreColumn(from), total, spacing);
        start.row = startRow + gap + NewerHostRow();
        return start;
    }
    if (items.size() > 1) {
        // Offset by the widest item, so no item reaches the centre column
        // down which the flow lines run.
        std::int32_t widest = 0;
        for (const BranchItem& item : items) widest = std::max<std::int32_t>(widest, m_Symbols.GetWidth(item.symbolId));
        start.column = type == BranchType::LeftHanging ? LeftHangingFirstColumn(CentreColumn(from), widest)
                                                       : CentreColumn(from) + 2;
    }
    start.row = startRow + spacing + NewerHostRow();
    return start;
}

BranchRoom BranchLayout::Place(const Edges& edges, BranchType type, const BranchItem& item, std::int32_t column,
                               std::int32_t row, std::int32_t& lastColumn, std::int32_t& lastRow) {
    // The start cell is checked first, so a start cell beyond the sheet is reported before any
    // width is measured.
    const BranchRoom room = OnSheet(edges, column, row);
    if (room != BranchRoom::Fits) return room;
    excel::Worksheet& wks = *m_wks;
    // The symbol data's width and minimum height are counted in units of the global row height.
    const float unit = MGlobalVariables::GlobalRowHeight;
    const excel::Range cell = wks.Cells(row, column);
    // In single precision, as the host keeps a shape's position and size.
    const double right = static_cast<double>(static_cast<float>(cell.Left())) +
                         static_cast<double>(static_cast<float>(m_Symbols.GetWidth(item.symbolId)) * unit);
    const double bottom = static_cast<double>(static_cast<float>(cell.Top())) +
                          static_cast<double>(static_cast<float>(m_Symbols.GetMinHeight(item.symbolId)) * unit);
    if (right > edges.right + kEdgeTolerance) return BranchRoom::PastLastColumn;
    if (bottom > edges.bottom + kEdgeTolerance) return BranchRoom::PastLastRow;
    // The last column and row the item covers, passed back so the caller can place the next item
    // after them.
    lastColumn = CellUnder(right, [&](double x) { return wks.ColumnAt(x); }, [&](long c) { return wks.ColumnLeft(c); });
    lastRow = CellUnder(bottom, [&](double y) { return wks.RowAt(y); }, [&](long r) { return wks.RowTop(r); });
    // A left-hanging item's label starts three columns right of it. One on
    // the left is kept on the sheet at its first column, and judged there
    // once its width is known.
    if (type == BranchType::LeftHanging && !VbRules::Trim(item.label).empty() && lastColumn + 3 > edges.lastColumn)
        return BranchRoom::PastLastColumn;
    return BranchRoom::Fits;
}

BranchRoom BranchLayout::OnSheet(const Edges& edges, std::int32_t column, std::int32_t row) {
    // The column is checked before the row, so a place past both reports PastLastColumn.
    if (column > edges.lastColumn) return BranchRoom::PastLastColumn;
    if (row > edges.lastRow) return BranchRoom::PastLastRow;
    return BranchRoom::Fits;
}

BranchRoom BranchLayout::Within(const std::optional<Edges>& edges, double left, double top, double width,
                                double height) {
    // The left edge is judged even when the edges are unknown. Without edges, nothing else is
    // judged, and a top above the sheet is never checked.
    if (left < -kEdgeTolerance) return BranchRoom::PastFirstColumn;
    if (!edges) return BranchRoom::Fits;
    if (left + width > edges->right + kEdgeTolerance) return BranchRoom::PastLastColumn;
    if (top + height > edges->bottom + kEdgeTolerance) return BranchRoom::PastLastRow;
    return BranchRoom::Fits;
}

BranchRoom BranchLayout::Within(const std::optional<Edges>& edges, excel::Shape& shape) {
    return Within(edges, shape.Left(), shape.Top(), shape.Width(), shape.Height());
}

// A dry run that steps just as the Add methods do, using listed sizes instead of real shapes. For
// example, a standard item in column 4 covering columns 4 to 7, with spacing 2, puts the next one
// in column 9.
BranchRoom BranchLayout::PlanRoom(BranchType type, const std::vector<BranchItem>& items, std::int32_t spacing,
                                  Start at, const Edges& edges) {
    for (const BranchItem& item : items) {
        std::int32_t lastColumn = 0, lastRow = 0;
        const BranchRoom room = Place(edges, type, item, at.column, at.row, lastColumn, lastRow);
        if (room != BranchRoom::Fits) return room;
        if (type == BranchType::Standard) at.column = lastColumn + spacing;
        else at.row = lastRow + spacing;
    }
    return BranchRoom::Fits;
}

std::string BranchLayout::GetRangeAddressLocal(std::int32_t column, std::int32_t row) {
    // Returns an empty string if the cell address cannot be read.
    return Trap({kModule, "GetRangeAddressLocal"}, std::string(),
                [&] { return m_wks->Cells(row, column).AddressLocal(false, false); });
}

BranchRoom BranchLayout::AddItem(const std::shared_ptr<excel::Shape>& from, const BranchItem& item,
                                std::int32_t column, std::int32_t row, std::int32_t entrySide,
                                const std::optional<Edges>& edges, std::shared_ptr<excel::Shape>& shape) {
    const std::string text = WithLineBreaks(item.text);
    const std::string address = GetRangeAddressLocal(column, row);
    shape = m_Adder->AddShape(m_wks, m_Symbols, m_Config, *m_Formatter, text, address, item.symbolId, "");
    if (!shape) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    // Recorded before the edge check, so RemoveAdded also removes an item that turns out too
    // large.
    m_Added.push_back(shape);
    m_Dimensions->SetShapeDimensions(shape, m_Config, m_Symbols, 0, false, text);
    const BranchRoom room = Within(edges, *shape);
    if (room != BranchRoom::Fits) return room;
    // Only items that fit go into m_Items, which CoversASymbol checks labels against.
    m_Items.push_back(shape);
    // The flow line leaves the source symbol's bottom and enters the item on entrySide.
    m_FlowLines->AddUserDefinedFlowLine(*m_wks, from, shape, kSideBottom, entrySide, m_Config, item.dashed);
    const std::string label = VbRules::Trim(item.label);
    if (label.empty()) return BranchRoom::Fits;
    return AddLabel(label, *shape, entrySide, edges, *from);
}

// Values the plan could not supply are computed again here inside Trap, so failures are reported.
// Each next item is placed from the real shape's last column, not the listed width. lastShapeName
// becomes the first item's name.
BranchRoom BranchLayout::AddStandardBranch(const std::vector<BranchItem>& items, std::int32_t spacing,
                                           std::string& lastShapeName, Plan plan) {
    BranchRoom room = BranchRoom::Fits;
    Trap({kModule, "AddStandardBranch"}, [&] {
        std::shared_ptr<excel::Shape> from = plan.from ? plan.from : FindShape(*m_wks, lastShapeName);
        const std::optional<Edges> edges = plan.edges ? plan.edges : MeasureSheet();
        const Start start = plan.start ? *plan.start : FirstPlace(BranchType::Standard, items, spacing, *from);
        std::int32_t column = start.column;
        const std::int32_t row = start.row;

        std::vector<std::shared_ptr<excel::Shape>> added;
        float tallest = 0;
        for (const BranchItem& item : items) {
            // The first items may have come out wider than listed.
            if (edges) room = OnSheet(*edges, column, row);
            if (room != BranchRoom::Fits) return;
            std::shared_ptr<excel::Shape> shape;
            room = AddItem(from, item, column, row, kSideTop, edges, shape);
            if (room != BranchRoom::Fits) return;
            column = static_cast<std::int32_t>(shape->BottomRightCell().Column()) + spacing;
            if (added.empty()) lastShapeName = shape->Name();
            tallest = std::max(tallest, shape->Height());
            added.push_back(shape);
        }
        // Every item is set to the tallest height so the row lines up; a failure on one shape does
        // not stop the others.
        for (const auto& shape : added) IgnoreErrors([&] { shape->SetHeight(tallest); });
        // Below the first item as it finally stands: made as tall as the
        // tallest, it may reach further down than when it was added.
        IgnoreErrors([&] {
            excel::Shape& first = *added.front();
            m_wks->Cells(first.BottomRightCell().Row() + 2, first.TopLeftCell().Column()).Select();
        });
    });
    // Screen updating is switched back on after Trap, whether or not the branch was built.
    IgnoreErrors([] {
        if (MGlobalVariables::ExcelApp != nullptr) MGlobalVariables::ExcelApp->SetScreenUpdating(true);
    });
    return room;
}

// The column stays fixed and the row advances past each real item. The flow line enters the side
// that faces the source symbol. lastShapeName becomes the last item's name.
BranchRoom BranchLayout::AddHangingBranch(BranchType type, const std::vector<BranchItem>& items,
                                          std::int32_t spacing, std::string& lastShapeName, Plan plan) {
    const bool left = type == BranchType::LeftHanging;
    BranchRoom room = BranchRoom::Fits;
    Trap({kModule, left ? "AddLeftHangingBranch" : "AddRightHangingBranch"}, [&] {
        std::shared_ptr<excel::Shape> from = plan.from ? plan.from : FindShape(*m_wks, lastShapeName);
        const std::optional<Edges> edges = plan.edges ? plan.edges : MeasureSheet();
        const Start start = plan.start ? *plan.start : FirstPlace(type, items, spacing, *from);
        const std::int32_t column = start.column;
        std::int32_t row = start.row;
        const std::int32_t entrySide = left ? kSideRight : kSideLeft;
        long selectColumn = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The items above may have come out taller than listed.
            if (edges) room = OnSheet(*edges, column, row);
            if (room != BranchRoom::Fits) return;
            std::shared_ptr<excel::Shape> shape;
            room = AddItem(from, items[i], column, row, entrySide, edges, shape);
            if (room != BranchRoom::Fits) return;
            row = static_cast<std::int32_t>(shape->BottomRightCell().Row()) + spacing;
            if (i + 1 == items.size()) {
                lastShapeName = shape->Name();
                selectColumn = shape->TopLeftCell().Column();
            }
        }
        // Below the last item when the sheet goes on that far.
        if (!edges || row <= edges->lastRow) m_wks->Cells(row, selectColumn).Select();
    });
    IgnoreErrors([] {
        if (MGlobalVariables::ExcelApp != nullptr) MGlobalVariables::ExcelApp->SetScreenUpdating(true);
    });
    return room;
}

// Adds the label as a text box, lets it autosize, then moves it into place. A top label is centred
// over the item; a side label is centred on the item's height and overlaps it by q, three quarters
// of the item's first column. Any other side adds nothing and reports Fits.
BranchRoom BranchLayout::AddLabel(const std::string& label, excel::Shape& shape, std::int32_t side,
                                  const std::optional<Edges>& edges, excel::Shape& from) {
    BranchRoom room = BranchRoom::Fits;
    Trap({kModule, "AddLabel"}, [&] {
        if (side != kSideTop && side != kSideRight && side != kSideLeft) return;
        const long topRow = shape.TopLeftCell().Row();
        const long leftColumn = shape.TopLeftCell().Column();
        const double itemLeft = m_wks->Cells(topRow, leftColumn).Left();
        // The width of the item's first column, used for the overlap and for the end point of a
        // label near column A.
        const double firstColumn = m_wks->Cells(topRow, leftColumn + 1).Left() - itemLeft;
        float left = 0;
        float top = 0;
        if (side == kSideTop) {
            left = static_cast<float>(itemLeft);
            // A labelled standard item stands in row 3 at the highest.
            top = static_cast<float>(m_wks->Cells(std::max(1L, topRow - 2), leftColumn).Top());
        } else if (side == kSideRight) {
            // The starting point is three columns past the item's last covered column.
            left = static_cast<float>(m_wks->Cells(topRow, shape.BottomRightCell().Column() + 3).Left());
            top = static_cast<float>(m_wks->Cells(topRow, leftColumn).Top());
        } else {
            // Only a start at column A is left for an item in columns A to D;
            // the box is moved to its place below anyway.
            if (leftColumn > kLeftLabelColumns)
                left = static_cast<float>(m_wks->Cells(topRow, leftColumn - kLeftLabelColumns).Left());
            top = static_cast<float>(m_wks->Cells(topRow, leftColumn).Top());
        }
        std::shared_ptr<excel::Shape> box =
            m_wks->Shapes().AddTextbox(excel::msoTextOrientationHorizontal, left, top, kLabelWidth, kLabelHeight);
        m_Added.push_back(box);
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
        // Hosts before version 12 autosize through TextFrame. Newer hosts turn word wrap off
        // first, so the box grows to a single line.
        if (MGlobalVariables::ExcelVersion < 12) {
            box->TextFrame().SetAutoSize(true);
        } else {
            box->TextFrame2().SetWordWrap(excel::msoFalse);
            box->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
        }
        // For example, a first column 48 wide gives q = 36, so a right label starts 36 left of its
        // starting point.
        const float q = static_cast<float>(firstColumn * 3 / 4);
        const float startLeft = box->Left();
        const float startTop = box->Top();
        // A label on the left ends q into the third column left of the item;
        // left of column D that column is not there, and the label ends as
        // far from its item, three of the item's first columns.
        double end = 0;
        // For example, an item in column 6 gives the left of column 3. An item in column 2 gives
        // itemLeft minus three of its first-column widths.
        if (side == kSideLeft)
            end = leftColumn > 3 ? m_wks->Cells(topRow, leftColumn - 3).Left() : itemLeft - 3 * firstColumn;
        // A box of that size in its place beside the item; left of the sheet
        // the host keeps it at column A, where it is judged.
        auto placed = [&](float width, float height, bool& pulled) {
            LabelBox at{0, startTop, width, height};
            if (side == kSideTop) {
                at.left = shape.Left() + shape.Width() / 2 - width / 2;
            } else {
                at.top = shape.Top() + shape.Height() / 2 - height / 2;
                // A left label ends at end + q, so its left edge depends on its width.
                at.left = side == kSideRight ? startLeft - q : static_cast<float>(end) - width + q;
            }
            // A label that would start left of the sheet is pulled to 0, and the caller is told
            // so.
            pulled = at.left < 0;
            if (pulled) at.left = 0;
            return at;
        };
        bool pulled = false;
        const LabelBox at = placed(box->Width(), box->Height(), pulled);
        // If the label passes an edge, it stays in m_Added so Build removes it with the branch.
        room = Within(edges, at.left, at.top, at.width, at.height);
        if (room != BranchRoom::Fits) return;
        box->SetLeft(at.left);
        if (side != kSideTop) box->SetTop(at.top);
        box->TextFrame().SetHorizontalAlignment(side == kSideTop    ? excel::xlHAlignCenter
                                                : side == kSideLeft ? excel::xlHAlignRight
                                                                    : excel::xlHAlignLeft);
        // Only a label pulled to column A that lies over the source or an earlier item of this
        // branch goes on to the probe below.
        if (!pulled || !CoversASymbol(BoxOf(*box), from)) return;
        room = BranchRoom::PastFirstColumn;
        // Whether the narrowest label the user could type, one character in
        // the label font, would stand clear; measured in this box, which goes
        // with the branch.
        float width = box->Width();
        float height = box->Height();
        // Sets each printable ASCII character in turn and keeps the smallest width with its
        // matching height.
        for (char c = '!'; c <= '~'; ++c) {
            box->TextFrame().Characters()->SetText(std::string(1, c));
            if (box->Width() < width) {
                width = box->Width();
                height = box->Height();
            }
        }
        bool shortPulled = false;
        const LabelBox shortest = placed(width, height, shortPulled);
        // True only if the narrowest one-character label would be on the sheet and, when pulled to
        // column A, would cover no symbol.
        m_ShorterLabelsFit = Within(edges, shortest.left, shortest.top, shortest.width, shortest.height) ==
                                 BranchRoom::Fits &&
                             !(shortPulled && CoversASymbol(shortest, from));
    });
    return room;
}

// Checks only the source symbol and the items of this branch placed so far, not other shapes on
// the sheet.
bool BranchLayout::CoversASymbol(const LabelBox& label, excel::Shape& from) {
    if (LiesOver(label, BoxOf(from))) return true;
    for (const auto& item : m_Items)
        if (LiesOver(label, BoxOf(*item))) return true;
    return false;
}

}  // namespace quillfen
