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

// Puts the branch labels of a new Decision on its sheet: one borderless,
// white text box beside each side whose text is present, from the
// configuration or asked for, grouped with the Decision when configured.
class CDecisionLabelAdder {
public:
    CDecisionLabelAdder();

    void AddBranchLabels(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& oShape, const CConfig& oConfig,
                         CShapeFormatter& oShapeFormatter);

private:
    void SetBranchLabelPosition(excel::Shape& decision, excel::Shape& label, const CConfig& oConfig, int side);

    std::string m_ModuleName;
};

}  // namespace quillfen
