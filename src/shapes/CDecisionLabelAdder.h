#pragma once

#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;
class CShapeFormatter;

// The sheet's edge across which a label was pulled back onto the sheet,
// there to lie over its Decision.
enum class CoveredEdge { None, FirstColumn, FirstRow };

// Puts the branch labels of a new Decision on its sheet: one borderless,
// white text box beside each side whose text is present, from the
// configuration or asked for, grouped with the Decision when configured.
class CDecisionLabelAdder {
public:
    CDecisionLabelAdder();

    void AddBranchLabels(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& oShape, const CConfig& oConfig,
                         CShapeFormatter& oShapeFormatter);

    // After AddBranchLabels: the edge of the first label, in the order they
    // were made, that the sheet's edge left lying over the Decision.
    CoveredEdge Covered() const { return m_Covered; }

private:
    void SetBranchLabelPosition(excel::Shape& decision, excel::Shape& label, const CConfig& oConfig, int side);

    std::string m_ModuleName;
    CoveredEdge m_Covered = CoveredEdge::None;
};

}  // namespace quillfen
