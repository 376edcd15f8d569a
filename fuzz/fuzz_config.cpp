// The configuration loader: any bytes as the user's quillfen.cfg.
#include "foundation/CConfig.h"
#include "fuzz/FuzzHost.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& fuzz = fuzz::FuzzHost::Get();
    fuzz.Reset();
    fuzz.files().files[fuzz::FuzzHost::UserFile("quillfen.cfg")] = fuzz::AsText(data, size);
    CConfig config;
    config.LoadConfigData();
    return 0;
}
