#pragma once

#include <cstdint>
#include <string>

namespace quillfen {

// The configuration record. Every command builds its own from the per-user
// configuration file and hands it down; nothing is cached between commands.
// The fields are public and read and set directly. A new record holds False,
// 0 and empty texts; loading gives every missing key its default.
class CConfig {
public:
    bool BranchesUseDefaultFont = false;
    bool BranchFontBold = false;
    int32_t BranchFontColor = 0;
    bool BranchFontItalic = false;
    std::string BranchFontName;
    float BranchFontSize = 0;
    bool QuestionMarkIsDecision = false;
    int32_t BranchLabelOption = 0;  // stored within the 16-bit range
    int32_t BranchPosition = 0;     // stored within the 16-bit range
    bool GroupBranchLabels = false;
    std::string BottomBranchText;
    std::string LeftBranchText;
    std::string RightBranchText;
    std::string TopBranchText;
    bool AddFlowLine = false;
    bool AlternateProcessDashed = false;
    int16_t FlowLineStyle = 0;
    int16_t FlowLineType = 0;
    int16_t StyleId = 0;
    int32_t SymbolList = 0;  // stored within the 16-bit range
    bool Capitalize = false;
    bool FontBold = false;
    bool FontItalic = false;
    std::string FontName;
    float FontSize = 0;
    int32_t HorizontalAlignment = 0;
    int32_t VerticalAlignment = 0;
    int32_t FlowDirection = 0;  // stored within the 16-bit range
    bool HideGridlines = false;
    bool ShowGuides = false;
    bool OffPageReference = false;
    bool OnPageReference = false;
    std::string PrefixDelimiter;
    bool AutoSizeHeight = false;  // its key is spelled "AutosizeHeight"
    bool SmartSizing = false;
    bool EndTerminator = false;
    std::string EndTerminatorText;
    bool StartTerminator = false;
    std::string StartTerminatorText;
    std::string StartLocation;
    bool CustomLayout = false;
    int16_t PaperSize = 0;
    int16_t Margins = 0;
    int16_t Orientation = 0;
    std::string TemplateFolderPath;

    // Run-time only, never stored; filled by the command layer.
    bool UseTempStartLocation = false;
    std::string TempStartLocation;
    std::string TemplateFilePath;
    bool Grid = false;
    bool LoadTemplate = false;
    bool BlockDiagram = false;

    // Entry points: fill the record from the configuration file, and write
    // its stored fields back.
    void LoadConfigData();
    void StoreConfigData();
};

}  // namespace quillfen
