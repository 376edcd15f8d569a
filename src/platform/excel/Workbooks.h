#pragma once

#include <memory>
#include <string>

#include "platform/excel/Workbook.h"

namespace quillfen::excel {

// The open workbooks.
class Workbooks {
public:
    virtual ~Workbooks() = default;
    virtual long Count() = 0;
    virtual std::shared_ptr<Workbook> Item(long index) = 0;              // raises 9
    virtual std::shared_ptr<Workbook> Item(const std::string& name) = 0;  // raises 9
    // A new workbook, made active.
    virtual std::shared_ptr<Workbook> Add() = 0;
};

}  // namespace quillfen::excel
