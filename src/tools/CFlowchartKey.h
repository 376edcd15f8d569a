#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillfen {

namespace excel {
class Shape;
class Worksheet;
}  // namespace excel

// The symbol key: a legend of the symbol types and flow-line kinds found on
// the active sheet, drawn at a cell the user picks as samples with their
// names in a white frame, all grouped as "Flowchart Key". A key already on
// the sheet is replaced once the user agrees. One object per run; every step
// skips its own failure and the run goes on, so nothing is reported.
class CFlowchartKey {
public:
    CFlowchartKey();
    ~CFlowchartKey();
    CFlowchartKey(const CFlowchartKey&) = delete;
    CFlowchartKey& operator=(const CFlowchartKey&) = delete;

    void CreateFlowchartKey();

    // The name other parts know a finished key by.
    static constexpr const char* kKeyName = "Flowchart Key";

private:
    friend class CFlowchartKeyAccess;

    // kKeyName when a top-level shape has exactly that name, else "".
    std::string FindFlowchartKey();
    // True when the user declined to replace the key on the sheet.
    bool ConfirmReplaceFlowchartKey();
    void CollectSheetSymbols();
    void CollectGroupSymbols(excel::Shape& group);
    void AddSymbolType(std::int16_t SymbolId);
    void AddFlowLineKind(const std::string& kind);
    void SetKeyLabelAutoSize(excel::Shape& shape);

    // A line or connector's kind from its dash style.
    void AddLineKindOf(excel::Shape& line);

    std::vector<std::int16_t> m_SymbolTypes;
    std::vector<std::string> m_FlowLineKinds;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    // The key FindFlowchartKey met; deleting it, not the first shape whose
    // name matches in any letter case, keeps other shapes safe.
    std::shared_ptr<excel::Shape> m_ExistingKey;
    std::string m_ModuleName;
};

}  // namespace quillfen
