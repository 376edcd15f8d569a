#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SymbolIds.h"

namespace quillfen {
namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;
class CShapeAdder;
class CShapeDimensions;
class CShapeFormatter;
class CFlowLineAdder;
class CSymbolData;
struct LabelBox;

// The branch types the Insert Branch dialog offers, by option index.
enum class BranchType : int { Standard = 0, LeftHanging = 1, RightHanging = 2 };

// Whether a branch fits on its worksheet, or the edge it would run past. At
// the first column a label is kept on the sheet: it is past that edge only
// when it then lies over a symbol.
enum class BranchRoom : int { Fits = 0, PastLastColumn = 1, PastLastRow = 2, PastFirstColumn = 3 };

// One item of a branch as the dialog's item list holds it.
struct BranchItem {
    std::int16_t symbolId = SymbolIds::kProcess;
    bool dashed = false;
    std::string text;   // "|" stands for a line break
    std::string label;  // may be empty or blank
};

// Builds a branch of new symbols below an existing one: side by side and
// centred under it, or stacked to its left or right. Failures are logged
// under the dialog's module; what was added before a failure stays.
class BranchLayout {
public:
    BranchLayout(std::shared_ptr<excel::Worksheet> wks, const CSymbolData& symbols, const CConfig& config);
    ~BranchLayout();
    BranchLayout(const BranchLayout&) = delete;
    BranchLayout& operator=(const BranchLayout&) = delete;

    // Adds the items below the symbol named `lastShapeName`, which then names
    // the item the flowchart continues from (the first of a standard branch,
    // the last of a hanging one). It stays unchanged when nothing is added.
    // A branch whose items or labels would run past the sheet's edge (its
    // last column or row, or its first column) is not built, and the edge is
    // answered: checked before anything is drawn, and again item by item,
    // since a text may make an item taller than listed and a label's width
    // is its text's; what was drawn before that is taken away again.
    BranchRoom Build(BranchType type, const std::vector<BranchItem>& items, std::int16_t spacing,
                     std::string& lastShapeName);
    // After a build refused at the first column: whether a shorter label
    // (down to one character) would have stood clear of the symbols there.
    bool ShorterLabelsFit() const { return m_ShorterLabelsFit; }

    // The shape of that exact name: top-level first, then inside groups, as
    // the list of symbols to connect from also offers grouped ones.
    static std::shared_ptr<excel::Shape> FindShape(excel::Worksheet& wks, const std::string& name);

    // First column of a standard branch of several items: centred on the
    // from-symbol's centre column, but never left of column 2.
    static std::int32_t StandardFirstColumn(std::int32_t centre, std::int32_t total, std::int32_t spacing);
    // First column of a left-hanging stack of several items whose widest
    // symbol is `width` columns wide.
    static std::int32_t LeftHangingFirstColumn(std::int32_t centre, std::int32_t width);
    static std::int32_t CentreColumn(excel::Shape& shape);

    // The sheet's last row and column and its far edges in points.
    struct Edges {
        long lastRow = 0;
        long lastColumn = 0;
        double right = 0;
        double bottom = 0;
    };
    static Edges SheetEdges(excel::Worksheet& wks);
    // Whether a box as drawn stays on the sheet; only its left edge is
    // judged when the sheet's far edges are not known.
    static BranchRoom Within(const std::optional<Edges>& edges, double left, double top, double width,
                             double height);
    static BranchRoom Within(const std::optional<Edges>& edges, excel::Shape& shape);

private:
    // Nothing when the host will not say: the branch is then built as
    // asked, unchecked.
    std::optional<Edges> MeasureSheet();
    // The cell of the first item.
    struct Start {
        std::int32_t column = 0;
        std::int32_t row = 0;
    };
    Start FirstPlace(BranchType type, const std::vector<BranchItem>& items, std::int32_t spacing,
                     excel::Shape& from);
    // Whether an item at its listed size, put at (column, row), stays on the
    // sheet with its label; the cells under its bottom-right corner go to
    // lastColumn and lastRow.
    BranchRoom Place(const Edges& edges, BranchType type, const BranchItem& item, std::int32_t column,
                     std::int32_t row, std::int32_t& lastColumn, std::int32_t& lastRow);
    // Whether the sheet has that cell.
    static BranchRoom OnSheet(const Edges& edges, std::int32_t column, std::int32_t row);
    // The whole branch laid out at the symbol list's sizes from its first cell.
    BranchRoom PlanRoom(BranchType type, const std::vector<BranchItem>& items, std::int32_t spacing, Start at,
                        const Edges& edges);
    // What the check before the build found out; a build finds what is
    // missing itself, and reports why it cannot find the symbol.
    struct Plan {
        std::shared_ptr<excel::Shape> from;
        std::optional<Edges> edges;
        std::optional<Start> start;
    };
    // Takes away what this build drew.
    void RemoveAdded();
    // Adds one item with its flow line and label (`shape`), and answers
    // whether the item and its label stay on the sheet; a label is not added
    // below an item that does not.
    BranchRoom AddItem(const std::shared_ptr<excel::Shape>& from, const BranchItem& item, std::int32_t column,
                       std::int32_t row, std::int32_t entrySide, const std::optional<Edges>& edges,
                       std::shared_ptr<excel::Shape>& shape);
    BranchRoom AddStandardBranch(const std::vector<BranchItem>& items, std::int32_t spacing,
                                 std::string& lastShapeName, Plan plan);
    BranchRoom AddHangingBranch(BranchType type, const std::vector<BranchItem>& items, std::int32_t spacing,
                                std::string& lastShapeName, Plan plan);
    // Answers whether the label stays on the sheet; one that would not is
    // left where it was first put, to be taken away with the branch. One
    // that the host keeps at column A is past the first column when it
    // lies over the from-symbol or an item there.
    BranchRoom AddLabel(const std::string& label, excel::Shape& shape, std::int32_t side,
                        const std::optional<Edges>& edges, excel::Shape& from);
    bool CoversASymbol(const LabelBox& label, excel::Shape& from);
    std::string GetRangeAddressLocal(std::int32_t column, std::int32_t row);

    std::shared_ptr<excel::Worksheet> m_wks;
    const CSymbolData& m_Symbols;
    const CConfig& m_Config;
    std::unique_ptr<CShapeFormatter> m_Formatter;
    std::unique_ptr<CShapeAdder> m_Adder;
    std::unique_ptr<CFlowLineAdder> m_FlowLines;
    std::unique_ptr<CShapeDimensions> m_Dimensions;
    // The items and labels the build has drawn so far, and of them the items.
    std::vector<std::shared_ptr<excel::Shape>> m_Added;
    std::vector<std::shared_ptr<excel::Shape>> m_Items;
    bool m_ShorterLabelsFit = false;
};

}  // namespace quillfen
