// The ribbon description: any bytes as the install folder's
// ribbon/quillfen_ribbon.xml, read by the add-in when the host asks for it.
// A description the add-in hands over is one the host's loader takes: the
// add-in names whatever the host would refuse whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "fuzz/FuzzHost.h"
#include "host/dsrConnect.h"
#include "standin/session/Ribbon.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& fuzz = fuzz::FuzzHost::Get();
    fuzz.Reset();
    fuzz.files().files[std::string(fuzz::MemoryFiles::kInstall) + "/ribbon/quillfen_ribbon.xml"] =
        fuzz::AsText(data, size);
    dsrConnect addIn;
    const std::string handed = addIn.IRibbonExtensibility_GetCustomUI("Microsoft.Excel.Workbook");
    if (!handed.empty()) {
        std::vector<std::string> errors;
        if (!standin::Ribbon::Load(handed, MGlobalVariables::ExcelVersion, addIn, errors)) std::abort();
    }
    return 0;
}
