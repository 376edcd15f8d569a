// The template sheet reader: any text as a template's sheet description,
// laid onto a new worksheet that is removed again afterwards.
#include <memory>

#include "fuzz/FuzzHost.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/templates/TemplateSheet.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& fuzz = fuzz::FuzzHost::Get();
    fuzz.Reset();
    auto& app = fuzz.host().App();
    app.SetDisplayAlerts(false);
    excel::Sheets& sheets = app.ActiveWorkbook()->Sheets();
    auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(sheets.Add());
    try {
        standin::TemplateSheet::Apply(fuzz::AsText(data, size), *sheet);
    } catch (const VbError&) {
    }
    sheet->Delete();
    return 0;
}
