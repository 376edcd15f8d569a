#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillfen {

// Formats symbols and label text boxes: font, alignment, margins and the 84
// symbol styles. The style tables are built once, when the object is made.
class CShapeFormatter {
public:
    CShapeFormatter();
    ~CShapeFormatter();
    CShapeFormatter(const CShapeFormatter&) = delete;
    CShapeFormatter& operator=(const CShapeFormatter&) = delete;

    struct Margins {
        float top, bottom, left, right;
    };

    // Table look-ups; an index outside a table raises "Subscript out of range"
    // as an array access would.
    std::int32_t LineColorOf(long styleId) const;
    std::int32_t BackColorOf(long styleId) const;
    std::int32_t FillColorOf(long styleId) const;
    Margins MarginsOf(long autoShapeType) const;

    // Text colour of a solid fill style.
    static std::int32_t SolidFillTextColor(long styleId);

private:
    static constexpr long kFirstMarginType = 62;

    void InitializeStyleTables();

    std::string m_ModuleName;
    std::array<std::int32_t, 42> StyleLineColor{};  // ids 1 to 42
    std::array<std::int32_t, 21> StyleBackColor{};  // ids 22 to 42
    std::array<std::int32_t, 77> StyleFillColor{};  // ids 8 to 84
    std::array<float, 27> TextMarginTop{};          // AutoShape types 62 to 88
    std::array<float, 27> TextMarginBottom{};
    std::array<float, 27> TextMarginLeft{};
    std::array<float, 27> TextMarginRight{};
};

}  // namespace quillfen
