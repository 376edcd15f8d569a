// The symbol-list reader and its rule tables: any bytes after the first as
// the user's symbols.ini, read with the common symbols or (first byte odd)
// with the user's own list, the configuration's SymbolList.
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "fuzz/FuzzHost.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto& fuzz = fuzz::FuzzHost::Get();
    fuzz.Reset();
    fuzz.files().files[fuzz::FuzzHost::UserFile("quillfen.cfg")] =
        std::string("[Settings]\r\nSymbolList=") + (data[0] & 1 ? "1" : "0") + "\r\n";
    fuzz.files().files[fuzz::FuzzHost::UserFile("symbols.ini")] = fuzz::AsText(data + 1, size - 1);
    CIniSymbolDataAccess access;
    CSymbolData symbols;
    RuleTable prefixes;
    RuleTable keywords;
    access.InitializeRules(symbols, prefixes, keywords);
    return 0;
}
