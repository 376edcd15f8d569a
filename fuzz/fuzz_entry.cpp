// The entry parser: any text as a typed entry, under the settings the first
// byte picks, against the rule tables of the symbol list the add-in installs.
#include <cstring>
#include <memory>
#include <string>

#include "flowcharting/CTextParser.h"
#include "foundation/CConfig.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "fuzz/FuzzHost.h"
#include "platform/excel/Application.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "standin/Application.h"
#include "standin/Host.h"

using namespace quillfen;

namespace {

struct Rules {
    CConfig config;
    CSymbolData symbols;
    RuleTable prefixes;
    RuleTable keywords;
};

Rules& Installed() {
    static Rules* rules = [] {
        auto* r = new Rules();
        auto& fuzz = fuzz::FuzzHost::Get();
        fuzz.Reset();
        r->config.LoadConfigData();
        CIniSymbolDataAccess().InitializeRules(r->symbols, r->prefixes, r->keywords);
        fuzz.host().App().SetDisplayAlerts(false);
        return r;
    }();
    return *rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Rules& rules = Installed();
    fuzz::FuzzHost::Get().Reset();
    CConfig config = rules.config;
    const uint8_t flags = data[0];
    config.Capitalize = flags & 1;
    config.QuestionMarkIsDecision = flags & 2;
    config.OffPageReference = flags & 4;
    config.OnPageReference = flags & 8;
    static const char* const delimiters[] = {":", "", ".", "::"};
    config.PrefixDelimiter = delimiters[(flags >> 4) & 3];
    // Each input gets a sheet of its own, removed afterwards: the host keeps
    // every shape made on a sheet (the labels of label entries) for as long
    // as the sheet lives, so one sheet for every input would only grow.
    excel::Sheets& sheets = fuzz::FuzzHost::Get().host().App().ActiveWorkbook()->Sheets();
    auto sheet = std::dynamic_pointer_cast<excel::Worksheet>(sheets.Add());
    CTextParser parser;
    // A pasted entry may have been typed elsewhere than the entry cell.
    const std::string typedIn = (flags & 64) ? "C9" : "";
    parser.ParseText(fuzz::AsText(data + 1, size - 1), config, sheet, rules.prefixes, rules.keywords, rules.symbols,
                     "C5", "Flowchart: Process 3", typedIn);
    sheet->Delete();
    return 0;
}

// The font machinery the label and tool dialogs reach keeps caches of its
// own from first use on; they are made here, before inputs are counted.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* warm : {"\x0f" "LBL: x", "\x01" "FL", "\x01" "BR", "\x01" "LBL"})
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(warm), std::strlen(warm));
    return 0;
}
