#pragma once

#include <cstdint>
#include <memory>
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

// The branch types the Insert Branch dialog offers, by option index.
enum class BranchType : int { Standard = 0, LeftHanging = 1, RightHanging = 2 };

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
    void Build(BranchType type, const std::vector<BranchItem>& items, std::int16_t spacing,
               std::string& lastShapeName);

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

private:
    std::shared_ptr<excel::Shape> AddItem(const std::shared_ptr<excel::Shape>& from, const BranchItem& item,
                                          std::int32_t column, std::int32_t row, std::int32_t entrySide);
    void AddStandardBranch(const std::vector<BranchItem>& items, std::int32_t spacing, std::string& lastShapeName);
    void AddHangingBranch(BranchType type, const std::vector<BranchItem>& items, std::int32_t spacing,
                          std::string& lastShapeName);
    void AddLabel(const std::string& label, excel::Shape& shape, std::int32_t side);
    std::string GetRangeAddressLocal(std::int32_t column, std::int32_t row);

    std::shared_ptr<excel::Worksheet> m_wks;
    const CSymbolData& m_Symbols;
    const CConfig& m_Config;
    std::unique_ptr<CShapeFormatter> m_Formatter;
    std::unique_ptr<CShapeAdder> m_Adder;
    std::unique_ptr<CFlowLineAdder> m_FlowLines;
    std::unique_ptr<CShapeDimensions> m_Dimensions;
};

}  // namespace quillfen
