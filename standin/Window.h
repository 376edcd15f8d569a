#pragma once

#include "platform/excel/Window.h"

namespace quillfen::standin {

class Workbook;

// A workbook's window; its caption is the workbook's name.
class Window : public excel::Window {
public:
    explicit Window(Workbook& book) : book_(book) {}
    std::string Caption() override;
    bool DisplayGridlines() override;
    void SetDisplayGridlines(bool show) override;
    void Activate() override;

private:
    Workbook& book_;
};

}  // namespace quillfen::standin
