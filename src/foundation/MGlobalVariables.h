#pragma once

#include <cstdint>

namespace quillfen::excel {
class Application;
}
namespace quillfen::office {
class RibbonUI;
}

// The little state that outlives a command: the host's application object
// and version (set at connection), the ribbon, the shut-down flag and the
// row unit of the drawing grid.
namespace quillfen::MGlobalVariables {

// The host's application; null before connection and after shut-down (every
// user of it then does nothing).
inline excel::Application* ExcelApp = nullptr;
inline office::RibbonUI* RibbonUI = nullptr;
inline bool ShutdownDone = false;
// The row unit in points and the column width (in characters) of a square
// grid cell.
inline float GlobalRowHeight = 0;
inline float GlobalColumnWidth = 0;
inline std::int32_t ExcelVersion = 0;
inline bool GlobalRowHeightSet = false;

// ExcelApp for code that needs it: raises 91 while the add-in is not
// connected.
excel::Application& App();

void InitGlobalVariables();
bool IsGlobalRowHeightSet();
// Measures the row unit on a temporary sheet of the active workbook.
void SetGlobalRowHeight();

}  // namespace quillfen::MGlobalVariables
