/*
 * Forwards a workbook window's caption, gridlines and activation to its workbook. Gridlines belong
 * to the active sheet, so they exist only when that sheet is a worksheet.
 */
#include "standin/Window.h"

#include "runtime/VbError.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"

namespace quillfen::standin {

std::string Window::Caption() {
    book_.CheckOpen();
    return book_.Name();
}

bool Window::DisplayGridlines() {
    auto ws = std::dynamic_pointer_cast<Worksheet>(book_.ActiveSheet());
    // A chart sheet, or no active sheet at all, raises an application-defined error.
    if (!ws) throw VbError(vberr::kApplicationDefined, "Unable to get the DisplayGridlines property of the Window class");
    return ws->DisplayGridlines();
}

void Window::SetDisplayGridlines(bool show) {
    auto ws = std::dynamic_pointer_cast<Worksheet>(book_.ActiveSheet());
    if (!ws) throw VbError(vberr::kApplicationDefined, "Unable to set the DisplayGridlines property of the Window class");
    ws->SetDisplayGridlines(show);
}

void Window::Activate() { book_.Activate(); }

}  // namespace quillfen::standin
