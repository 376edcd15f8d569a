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
class CShapeFormatter;
class CSymbolData;

// Puts a symbol with its text on a sheet, its top-left corner on a cell's,
// sized from the symbol list and formatted with the configured font and the
// symbol's default style.
class CShapeAdder {
public:
    CShapeAdder();

    // The new shape, or nothing when it could not be made. Without a
    // worksheet the active sheet is used and handed back through oWks.
    std::shared_ptr<excel::Shape> AddShape(std::shared_ptr<excel::Worksheet>& oWks, const CSymbolData& oSymbols,
                                           const CConfig& oConfig, CShapeFormatter& oShapeFormatter,
                                           const std::string& sText, const std::string& sRangeAddress,
                                           std::int16_t iSymbolId, const std::string& sShapeName);

private:
    void InsertLongText(excel::Shape& shape, const std::string& text);

    std::string m_ModuleName;
};

}  // namespace quillfen
