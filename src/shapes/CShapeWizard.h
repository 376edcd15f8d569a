#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;

// The flowchart wizard's shape services: a symbol's text, its size in row
// units to fit the text, and a Decision's branch labels, with the wizard's
// own inputs in place of the symbol list and the label settings.
class CShapeWizard {
public:
    CShapeWizard();

    // Inserts a long text piece by piece, after what the shape holds.
    void AddTextToShape(excel::Shape& curShp, const std::string& sTxt);
    // The whole text at once through the second-generation text frame.
    void AddTextToXL2007Shape(excel::Shape& objShp, const std::string& sNewText);
    void SetShapeDimensions(const std::shared_ptr<excel::Shape>& curShp, std::int16_t shpType,
                            const std::string& shpText, std::int32_t shpRows, std::int32_t shpCols,
                            const CConfig& oConfig);
    // Labels are made for every present text and never grouped.
    void AddBranchLabels(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& curShp, const CConfig& oConfig,
                         const std::string& branchTop, const std::string& branchRight,
                         const std::string& branchBottom, const std::string& branchLeft);

private:
    void SetConnectorDimensions(const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                                std::int32_t shpRows, std::int32_t shpCols, float left, float top,
                                bool SmartSizing);
    void SetTerminatorDimensions(const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                                 std::int32_t shpRows, std::int32_t shpCols, float left, float top);
    void SetNormalShapeDimensions(const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                                  std::int32_t shpRows, std::int32_t shpCols, float left, float top);
    void SizeToRows(const char* procedure, const std::shared_ptr<excel::Shape>& curShp, const std::string& shpText,
                    std::int32_t shpRows, std::int32_t shpCols, float left, float top);
    void SetBranchLabelPosition(excel::Shape& label, excel::Shape& decision, bool offset, int side);

    std::string m_ModuleName;
};

}  // namespace quillfen
