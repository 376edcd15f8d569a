#pragma once

#include "platform/excel/Sheet.h"

namespace quillfen::excel {

// A chart sheet: a sheet without cells or a drawing layer of its own.
class ChartSheet : public Sheet {
public:
    SheetKind Kind() const override { return SheetKind::Chart; }
};

}  // namespace quillfen::excel
