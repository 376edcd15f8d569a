#pragma once

#include <memory>
#include <string>

#include "platform/excel/Sheet.h"

namespace quillfen::excel {

// Every sheet of a workbook, both kinds, in tab order. Item raises 9 for an
// index or name that is not there (names ignore case).
class Sheets {
public:
    virtual ~Sheets() = default;
    virtual long Count() = 0;
    virtual std::shared_ptr<Sheet> Item(long index) = 0;
    virtual std::shared_ptr<Sheet> Item(const std::string& name) = 0;
    // A new sheet of the kind, before the active sheet, made active.
    virtual std::shared_ptr<Sheet> Add(SheetKind kind = SheetKind::Worksheet) = 0;
    // The worksheet of a template file (the host's Add with a template path
    // as its type), inserted and made active as above, or right after the
    // sheet `after` when one is given. Raises 1004 when the file is not a
    // template the host can read; nothing is inserted then.
    virtual std::shared_ptr<Sheet> AddFromTemplate(const std::string& path,
                                                   const std::shared_ptr<Sheet>& after = nullptr) = 0;
};

}  // namespace quillfen::excel
