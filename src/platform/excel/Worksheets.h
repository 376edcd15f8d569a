#pragma once

#include <memory>
#include <string>

#include "platform/excel/Worksheet.h"

namespace quillfen::excel {

// The worksheets of a workbook in tab order (chart sheets left out).
class Worksheets {
public:
    virtual ~Worksheets() = default;
    virtual long Count() = 0;
    virtual std::shared_ptr<Worksheet> Item(long index) = 0;              // raises 9
    virtual std::shared_ptr<Worksheet> Item(const std::string& name) = 0;  // raises 9
    // A new worksheet before the active sheet, made active.
    virtual std::shared_ptr<Worksheet> Add() = 0;
};

}  // namespace quillfen::excel
