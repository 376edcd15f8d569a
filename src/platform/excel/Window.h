#pragma once

#include <string>

namespace quillfen::excel {

// A workbook's window.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string Caption() = 0;
    // Gridlines of the sheet the window shows.
    virtual bool DisplayGridlines() = 0;
    virtual void SetDisplayGridlines(bool show) = 0;
    virtual void Activate() = 0;
};

}  // namespace quillfen::excel
