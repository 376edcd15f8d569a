#pragma once

#include <string>

#include "platform/excel/ChartSheet.h"

namespace quillfen::standin {

class Workbook;

// A chart sheet: it exists so that the add-in meets a sheet that is not a
// worksheet.
class ChartSheet : public excel::ChartSheet {
public:
    ChartSheet(Workbook& book, std::string name) : book_(&book), name_(std::move(name)) {}
    std::string Name() override;
    void SetName(const std::string& name) override;
    long Index() override;
    void Activate() override;
    void Delete() override;
    excel::Workbook& Parent() override;
    excel::Application& Application() override;
    void MarkDeleted() { book_ = nullptr; }

private:
    Workbook& Book();
    Workbook* book_;
    std::string name_;
};

}  // namespace quillfen::standin
